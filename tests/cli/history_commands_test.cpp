// `skyticker-cli guidance --hours|--meteogram` and `skyticker-cli history` run from
// outside, as a script would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"

namespace {

namespace fs = std::filesystem;

// Splits on '\n' with getline, so a final newline adds no empty last element but a blank line in
// the middle does: "a\n\nb\n" gives {"a", "", "b"}.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// "DDHHMMZ" and "YYYY-MM-DDTHH:MMZ" of a moment `ago` seconds back, on minute 56.
struct Moment {
  // dtg is the day-hour-minute group that goes into a report's text; iso is the same instant as
  // the CLI lists it, so the expected listing can be built from the report itself.
  std::string dtg, iso;
};
// Rounds the moment down to the hour, moves it to minute 56, and steps back an hour if that lands
// after now. At 10:20 with ago 3600: 09:20, then 09:00, then 09:56, kept. With ago 0 at 10:20:
// 10:56 is after now, so 09:56. The result is never in the future, and different whole-hour ago
// values land in different hours.
Moment Ago(int64_t ago) {
  const std::time_t now = std::time(nullptr);
  std::time_t t = now - ago;
  // Epoch seconds are aligned to UTC hours, so the remainder modulo 3600 is the part past the
  // hour.
  t -= t % 3600;
  t += 56 * 60;
  if (t > now) t -= 3600;
  std::tm tm{};
  // UTC breakdown, so the 'Z' written by both formats is right.
  gmtime_r(&t, &tm);
  char dtg[16], iso[32];
  std::strftime(dtg, sizeof dtg, "%d%H%MZ", &tm);
  std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%MZ", &tm);
  return {dtg, iso};
}

// Each test gets its own folder under the test temp dir, removed in TearDown, so nothing is left
// behind between tests.
class HistoryCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time from sharing a
    // folder.
    dir_ = fs::path(testing::TempDir()) / ("history_cli_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // Only a path; the fixture creates no file there.
    db_ = (dir_ / "h.sqlite3").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs with dir_ as the working folder and points XDG config and data into it, so no file of the
  // user running the tests takes part; the offscreen Qt platform lets picture output run without a
  // display. input is fed to standard input.
  cli_test::CliResult Cli(const std::vector<std::string>& args, const std::string& input = "") {
    return cli_test::RunCli(args, input, dir_.string(),
                            {"XDG_CONFIG_HOME=" + (dir_ / "config").string(),
                             "XDG_DATA_HOME=" + (dir_ / "data").string(), "QT_QPA_PLATFORM=offscreen"});
  }

  fs::path dir_;
  std::string db_;
};

TEST_F(HistoryCommands, GuidanceHoursPrintsOneLinePerForecastHour) {
  const std::string bulletin = std::string(SKY_FIXTURES) + "/mav-kbis-12z.txt";
  cli_test::CliResult r = Cli({"guidance", "--hours", bulletin});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  // The 12Z fixture bulletin has 21 forecast columns, one JSON object per line.
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines.front(),
            R"({"time":"2005-08-21T18:00Z","tmp":80,"dpt":52,"cld":"CL","wdr":320,"wsp":7,)"
            R"("p06":null,"p12":null,"pos":0,"typ":"R"})");
  EXPECT_EQ(lines.back(),
            R"({"time":"2005-08-24T12:00Z","tmp":63,"dpt":57,"cld":"BK","wdr":160,"wsp":6,)"
            R"("p06":5,"p12":12,"pos":0,"typ":"R"})");

  // Rows the bulletin lacks are null in every line; standard input works the same.
  r = Cli({"guidance", "--hours", "-"}, cli_test::ReadWhole(std::string(SKY_FIXTURES) + "/mav-kbis-00z.txt"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Lines(r.out).front(),
            R"({"time":"2005-08-22T06:00Z","tmp":62,"dpt":55,"cld":null,"wdr":null,"wsp":null,)"
            R"("p06":null,"p12":null,"pos":null,"typ":null})");

  // Text with no bulletin heading fails with exit 1, prints nothing on standard output and gives
  // the reason on standard error.
  r = Cli({"guidance", "--hours", "-"}, "<html>no bulletin</html>");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("no GFS MOS GUIDANCE heading"), std::string::npos) << r.err;

  // The picture of the same bulletin.
  const std::string png = (dir_ / "m.png").string();
  r = Cli({"guidance", "--meteogram", png, bulletin});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Only the PNG signature at the front is checked, not the picture itself.
  EXPECT_EQ(cli_test::ReadWhole(png).substr(0, 4), "\x89PNG");
}

TEST_F(HistoryCommands, ImportListAndPlot) {
  // Times are taken relative to now so the --hours window below holds on any day of the run.
  const Moment m1 = Ago(3600), m2 = Ago(2 * 3600), m5 = Ago(5 * 3600);
  const std::string r1 = "KBIS " + m1.dtg + " 31008KT 10SM CLR 05/M03 A3012";
  const std::string r2 = "KBIS " + m2.dtg + " 31006KT 10SM CLR 04/M03 A3011";
  const std::string r5 = "KBIS " + m5.dtg + " 31006KT 10SM CLR 02/M03 A3010";
  const std::string other = "KFAR " + m1.dtg + " 00000KT 10SM CLR 01/M01 A3000";
  // The input mixes a "METAR " prefix, a "SPECI " prefix with a trailing '=', another station, a
  // repeat of r1, one line that is no report and a blank line. Four distinct reports are stored,
  // the repeat is not counted, and only "not a report" is named on standard error as "1 line(s)".
  cli_test::CliResult r = Cli({"history", "--import", "-", "--db", db_},
                              "METAR " + r2 + "\nSPECI " + r1 + "=\n" + r5 + "\n" + other + "\n" + r1 +
                                  "\nnot a report\n\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "4\n");
  EXPECT_NE(r.err.find("1 line(s)"), std::string::npos) << r.err;
  // The same report again adds nothing, so the count printed is 0.
  r = Cli({"history", "--import", "-", "--db", db_}, r1 + "\n");
  EXPECT_EQ(r.out, "0\n");  // already stored

  // The station is matched regardless of case; lines come newest first, each the observation time
  // then the report with its prefix and '=' removed.
  r = Cli({"history", "--station", "kbis", "--db", db_});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, m1.iso + " " + r1 + "\n" + m2.iso + " " + r2 + "\n" + m5.iso + " " + r5 + "\n");
  // With --hours 3, m1 (under an hour back) and m2 (about one to two hours back) remain; m5 is
  // more than four hours back and is left out.
  r = Cli({"history", "--station", "KBIS", "--hours", "3", "--db", db_});
  EXPECT_EQ(r.out, m1.iso + " " + r1 + "\n" + m2.iso + " " + r2 + "\n");
  r = Cli({"history", "--station", "KFAR", "--db", db_});
  EXPECT_EQ(r.out, m1.iso + " " + other + "\n");

  const std::string png = (dir_ / "h.png").string();
  r = Cli({"history", "--station", "KBIS", "--db", db_, "--plot", png});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(cli_test::ReadWhole(png).substr(0, 4), "\x89PNG");

  // The user's own history when no --db is given.
  r = Cli({"history", "--import", "-"}, r1 + "\n");
  // With no --db the import goes to the history under XDG_DATA_HOME, a different file from db_, so
  // r1 counts again as 1.
  EXPECT_EQ(r.out, "1\n");
  EXPECT_TRUE(fs::exists(dir_ / "data" / "skyticker" / "history.sqlite3"));
}

// Usage mistakes exit 2; a file that cannot be read exits 1.
TEST_F(HistoryCommands, WrongArgumentsAndFiles) {
  const struct {
    std::vector<std::string> args;
    int exit;
  } cases[] = {
      {{"history", "--hours", "0"}, 2},
      {{"history", "--hours", "x"}, 2},
      {{"history", "--station"}, 2},
      {{"history", "--import", "-", "--station", "KBIS"}, 2},
      {{"history", "--units", "Kelvin", "--plot", "x.png"}, 2},
      {{"history", "extra"}, 2},
      {{"history", "--import", "/nonexistent/file"}, 1},
      {{"guidance", "--meteogram"}, 2},
  };
  for (const auto& c : cases) {
    const cli_test::CliResult r = Cli(c.args);
    // The last argument names the failing case in the message.
    EXPECT_EQ(r.exit_code, c.exit) << c.args.back() << ": " << r.err;
  }
  // A damaged database is an error message, not a crash.
  std::ofstream(db_) << std::string(4096, 'x');
  const cli_test::CliResult r = Cli({"history", "--station", "KBIS", "--db", db_});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("skyticker-cli: history:"), std::string::npos) << r.err;
}

}  // namespace
