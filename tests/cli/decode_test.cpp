// `skyticker-cli decode` run from outside: the JSON line contract, the escaping
// of the report text, standard-input mode and usage errors.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_process.h"

namespace {

using cli_test::RunCli;

// The JSON line of a report in which nothing but the weather mask and the
// date-time group may be recognised.
std::string Line(const std::string& raw_json, long wx_flags = 0, long dtg = -1) {
  return "{\"RawOb\":" + raw_json + ",\"WxFlags\":" + std::to_string(wx_flags) +
         ",\"Temp\":-999,\"DewPt\":-999,\"WindSpd\":-1,\"WindGust\":-1,\"WindDir\":-1,"
         "\"PkWndSpd\":-1,\"PkWndDir\":-1,\"SkyCon\":-1,\"Cig\":-1,\"Slp\":-1,"
         "\"Altimeter\":-1,\"Vis\":-1,\"DTG\":" + std::to_string(dtg) + "}\n";
}

TEST(DecodeCommand, OneJsonLinePerArgumentInRecordOrder) {
  const auto r = RunCli({"decode", "KBIS 211756Z 27015KT 10SM CLR 24/18 A2992=",
                         "EGLL 211750Z 27015KT 9999 -RA FEW020 12/08 Q1013 RMK T01230081"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "{\"RawOb\":\"KBIS 211756Z 27015KT 10SM CLR 24/18 A2992 \",\"WxFlags\":-2147483646,"
            "\"Temp\":24,\"DewPt\":18,\"WindSpd\":15,\"WindGust\":-1,\"WindDir\":270,"
            "\"PkWndSpd\":-1,\"PkWndDir\":-1,\"SkyCon\":1,\"Cig\":-1,\"Slp\":-1,"
            "\"Altimeter\":29.92,\"Vis\":10,\"DTG\":211756}\n"
            "{\"RawOb\":\"EGLL 211750Z 27015KT 9999 -RA FEW020 12/08 Q1013 RMK T01230081\","
            "\"WxFlags\":-2147483391,\"Temp\":12.3,\"DewPt\":8.1,\"WindSpd\":15,\"WindGust\":-1,"
            "\"WindDir\":270,\"PkWndSpd\":-1,\"PkWndDir\":-1,\"SkyCon\":2,\"Cig\":-1,"
            "\"Slp\":1013,\"Altimeter\":29.911419,\"Vis\":6.249375,\"DTG\":211750}\n");
}

TEST(DecodeCommand, EmptyArgumentIsAReportWithDefaults) {
  const auto r = RunCli({"decode", ""});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, Line("\"\""));
}

struct EscapeCase {
  std::string bytes;
  std::string json;
};

TEST(DecodeCommand, EscapesTheReportText) {
  const EscapeCase cases[] = {
      {"A\"B\\C/D", "\"A\\\"B\\\\C/D\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
      // Bytes from 0x80 up are Latin-1 characters: UTF-8 input shows as two.
      {"\x80\xff", "\"\\u0080\\u00ff\""},
      {"caf\xc3\xa9", "\"caf\\u00c3\\u00a9\""},
  };
  for (const EscapeCase& c : cases) {
    const auto r = RunCli({"decode", c.bytes});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, Line(c.json)) << c.json;
  }
}

TEST(DecodeCommand, StandardInputLinesKeepTheirCarriageReturn) {
  // Only the line feed ends a line: the carriage return stays in the report (so
  // the closing "=" is not replaced); an empty line is an empty report; the text
  // after the last line feed is a report of its own.
  const auto r = RunCli({"decode"},
                        "KBIS 211756Z 27015KT 10SM CLR 24/18 A2992=\r\n"
                        "\n"
                        "A\tB\n"
                        "KBIS 211756Z 27015KT\n"
                        "XYZ");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out,
            "{\"RawOb\":\"KBIS 211756Z 27015KT 10SM CLR 24/18 A2992=\\r\",\"WxFlags\":-2147483646,"
            "\"Temp\":24,\"DewPt\":18,\"WindSpd\":15,\"WindGust\":-1,\"WindDir\":270,"
            "\"PkWndSpd\":-1,\"PkWndDir\":-1,\"SkyCon\":1,\"Cig\":-1,\"Slp\":-1,"
            "\"Altimeter\":29.92,\"Vis\":10,\"DTG\":211756}\n" +
                Line("\"\"") + Line("\"A\\tB\"") +
                Line("\"KBIS 211756Z 27015KT\"", -2147483646, 211756) + Line("\"XYZ\""));
}

TEST(DecodeCommand, NulByteFromStandardInputIsEscaped) {
  const auto r = RunCli({"decode"}, std::string("A\0B\n", 4));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, Line("\"A\\u0000B\""));
}

TEST(DecodeCommand, EmptyStandardInputPrintsNothing) {
  const auto r = RunCli({"decode"}, "");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  const auto one = RunCli({"decode"}, "\n");
  EXPECT_EQ(one.out, Line("\"\""));
}

TEST(DecodeCommand, UsageErrorsExitTwoWithOneLine) {
  const auto r = RunCli({"decode", "--bogus", "KBIS 211756Z"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.out, "");
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;

  const auto multi_line = RunCli({"decode", "--bo\ngus"});
  EXPECT_EQ(multi_line.exit_code, 2);
  EXPECT_EQ(multi_line.err.find('\n'), multi_line.err.size() - 1) << multi_line.err;

  const auto help = RunCli({"decode", "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("decode [REPORT ...]"), std::string::npos);

  // After "--" everything is a report, even text that looks like an option.
  const auto dashed = RunCli({"decode", "--", "--bogus"});
  EXPECT_EQ(dashed.exit_code, 0);
  EXPECT_EQ(dashed.out, Line("\"--bogus\""));
}

}  // namespace
