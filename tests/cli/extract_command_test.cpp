// `skyticker-cli extract` run from outside: reply bytes in, delivered text out.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/cli/cli_process.h"

namespace {

using cli_test::RunCli;

const std::string FF(1, static_cast<char>(255));

struct Case {
  const char* name;
  const char* kind;
  const char* station;
  std::string reply;
  int exitCode;
  std::string out;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ExtractCommand : public ::testing::TestWithParam<Case> {};

TEST_P(ExtractCommand, PrintsTheDeliveredTextOrNothing) {
  const Case& c = GetParam();
  const auto r = RunCli({"extract", c.kind, c.station, "-"}, c.reply);
  EXPECT_EQ(r.exit_code, c.exitCode) << r.err;
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractCommand,
    ::testing::Values(
        Case{"StationFile", "obs", "KBIS",
             "2005/08/21 12:56\nKBIS 211256Z 00000KT 10SM CLR 14/11 A3004\n", 0,
             "KBIS 211256Z 00000KT 10SM CLR 14/11 A3004 \n"},
        Case{"LowerCaseStationIsUpperCased", "obs", "kbis", "x\nKBIS 211256Z 00000KT\n", 0,
             "KBIS 211256Z 00000KT \n"},
        Case{"QueryPage", "obs", "EGLL", "<pre>\nEGLL 211250Z 24010KT 9999 Q1015\n</pre>", 0,
             "EGLL 211250Z 24010KT 9999 Q1015\n"},
        Case{"NoReportLine", "obs", "KBIS", "x\nKBIS 2112Z 00000KT\n", 1, ""},
        Case{"ReportInTheFirstByte", "obs", "KBIS", "KBIS 211256Z 00000KT\n", 1, ""},
        Case{"EmptyReply", "obs", "KBIS", "", 1, ""},
        Case{"GuidancePage", "gfs", "kbis", "<html><pre>\r\n kbis  gfs\n dt /aug</pre>", 0,
             "KBIS  GFS" + FF + "DT /AUG\n"},
        Case{"EmptyGuidanceBlockIsStillDelivered", "gfs", "KBIS", "x<PRE>\r\n  </PRE>", 0, "\n"},
        Case{"NoGuidanceBlock", "gfs", "KBIS", "x<html>nothing</html>", 1, ""},
        Case{"NoGuidanceStation", "gfs", "++++", "x<PRE>\r\nKBIS</PRE>", 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExtractCommandFile, ReadsTheReplyFromAFile) {
  const std::string path = testing::TempDir() + "extract_reply.txt";
  std::ofstream(path, std::ios::binary) << "2005/08/21 12:56\nKBIS 211256Z 00000KT\n";
  const auto r = RunCli({"extract", "obs", "KBIS", path});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "KBIS 211256Z 00000KT \n");
}

TEST(ExtractCommandFile, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"extract"},
      {"extract", "obs", "KBIS"},
      {"extract", "radar", "KBIS", "-"},
      {"extract", "obs", "KBIS", "-", "extra"},
  };
  for (const auto& args : cases) {
    const auto r = RunCli(args);
    EXPECT_EQ(r.exit_code, 2) << args.size();
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: skyticker-cli extract"), std::string::npos) << r.err;
  }
  const auto missing = RunCli({"extract", "obs", "KBIS", "/nonexistent/reply.txt"});
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_NE(missing.err.find("cannot read /nonexistent/reply.txt"), std::string::npos);
}

}  // namespace
