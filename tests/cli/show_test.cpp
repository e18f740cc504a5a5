// `skyticker-cli show` run from outside, as a script would.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"

namespace {

using CliRun = cli_test::CliResult;

// Runs the CLI with "show" placed before the given arguments. Every test here passes the report as
// the last argument.
CliRun Show(std::initializer_list<std::string> args) {
  std::vector<std::string> argv = {"show"};
  argv.insert(argv.end(), args.begin(), args.end());
  return cli_test::RunCli(argv);
}

// NW wind at 12 kt gusting to 25, 10 miles visibility, light rain and mist, overcast at 2,500 ft,
// 20/10 C and 29.92 inHg. The tests below check these values after conversion.
constexpr const char* kReport = "KBIS 211756Z 32012G25KT 10SM -RA BR OVC025 20/10 A2992";

TEST(ShowCommand, EnglishDefaultsAsOneJsonLine) {
  const CliRun r = Show({kReport});
  EXPECT_EQ(r.exit_code, 0);
  // The whole output is compared: one JSON object on one line plus a newline. Worked values: 20 C
  // is 68 F, 10 C is 50 F, 12 kt is about 13.8 mph (shown as 14) and 25 kt is about 28.8 mph
  // (shown as 29). The CR LF inside trayTip appears escaped.
  EXPECT_EQ(r.out,
            "{\"lblTemp\":\"Temp. (F)\",\"lblDP\":\"Dew Point (F)\",\"lblVis\":\"Visibility (mi)\","
            "\"lblPress\":\"Press. (in Hg)\",\"lblCig\":\"Ceiling (ft)\",\"lblTempOut\":\"68\","
            "\"lblDPOut\":\"50\",\"lblVisOut\":\"10.0\",\"lblPressOut\":\"29.92\","
            "\"lblCigOut\":\"2,500\",\"lblFcstHighOut\":\"Missing\",\"lblFcstLowOut\":\"Missing\","
            "\"mnuValid\":\"Valid: 1756UTC\",\"mnuValidOb\":\"" +
                std::string(kReport) +
                "\",\"windText\":\"From the NW @ 14MPH\",\"gustText\":\"Gusting to 29MPH\","
                "\"skyKey\":\"OVD\",\"skyTip\":\"Overcast Sky\",\"wxKey\":\"RA\","
                "\"wxTip\":\"Weather: mist, rain\","
                "\"trayTip\":\"Valid: 1756Z\\r\\nOvercast Sky\\r\\nTemp: 68\\r\\nDP: 50\","
                "\"caption\":\"Bismarck - Sky Ticker Lite\"}\n");
}

TEST(ShowCommand, MetricWithGuidanceAndTheTimeServerClock) {
  // 03:00 UTC on 21 August is evening at Bismarck: the night picture, although the
  // default local clock says noon.
  const CliRun r = Show({"--units", "Metric", "--high", "45", "--low", "-4", "--nist", "8/21/0300",
                      "--name", "Fargo", kReport});
  EXPECT_EQ(r.exit_code, 0);
  for (const char* part :
       {"\"lblTemp\":\"Temp. (C)\"", "\"lblTempOut\":\"20\"", "\"lblVisOut\":\"16\"",
        "\"lblPressOut\":\"1013\"", "\"lblCigOut\":\"762\"", "\"lblFcstHighOut\":\"7\"",
        "\"lblFcstLowOut\":\"-20\"", "\"windText\":\"From the NW @ 6.2 m/s\"",
        "\"gustText\":\"Gusting to 12.9 m/s\"", "\"skyKey\":\"OVN\"",
        "\"caption\":\"Fargo - Sky Ticker Lite\"}"}) {
    // Only these fragments are checked, wherever they fall in the line.
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  }
}

TEST(ShowCommand, NullsWhenNoGustAndNoSkyPicture) {
  // With calm wind and no cloud group, gustText and skyKey are JSON null and skyTip reads Missing.
  const CliRun r = Show({"--local", "19:00:00", "KBIS 211756Z 00000KT 10SM 20/10 A2992"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("\"windText\":\"Calm Winds\",\"gustText\":null,\"skyKey\":null,"
                       "\"skyTip\":\"Missing\""),
            std::string::npos)
      << r.out;
}

TEST(ShowCommand, LocalClockDecidesWithoutTheTimeServer) {
  // The same clear report at 18:59 and at 05:59 local time gives the fair day picture FRD for the
  // first and the night one FRN for the second.
  const CliRun day = Show({"--local", "18:59:00", "KBIS 211756Z 00000KT 10SM CLR 20/10 A2992"});
  const CliRun night = Show({"--local", "05:59:00", "KBIS 211756Z 00000KT 10SM CLR 20/10 A2992"});
  EXPECT_NE(day.out.find("\"skyKey\":\"FRD\",\"skyTip\":\"Fair Sky\""), std::string::npos) << day.out;
  EXPECT_NE(night.out.find("\"skyKey\":\"FRN\""), std::string::npos) << night.out;
}

TEST(ShowCommand, BadArgumentsAreUsageErrors) {
  // Each set is a usage error: exit 2 with nothing on stdout. The sets are no report, --nist not
  // in the 8/21/0300 form, --local without seconds, a non-numeric latitude, longitude 200, --units
  // with no value, and an unknown option.
  for (const auto& args : {std::initializer_list<std::string>{},
                           {"--nist", "8/21/17", kReport},
                           {"--nist", "8-21-1756", kReport},
                           {"--local", "7:00", kReport},
                           {"--lat", "north", kReport},
                           {"--lon", "200", kReport},
                           {"--units"},
                           {"--colour", "red", kReport}}) {
    const CliRun r = Show(args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
