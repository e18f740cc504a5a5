// Every command explains itself the same way, and help is only taken from the word
// right after the command (later words may be values that look like options).
#include <gtest/gtest.h>

#include <string>

#include "config/file_locations.h"
#include "tests/cli/cli_process.h"

namespace {

using cli_test::RunCli;

TEST(CliHelp, EveryCommandPrintsItsUsageAndWhatItDoes) {
  const auto overview = RunCli({"--help"});
  ASSERT_EQ(overview.exit_code, 0);
  for (const char* name : {"alerts", "decode", "extract", "guidance", "now", "radar", "show", "stations", "sun",
                           "time"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(overview.out.find(std::string("  skyticker-cli ") + name + " "), std::string::npos);
    for (const char* word : {"--help", "-h"}) {
      const auto r = RunCli({name, word});
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out.rfind(std::string("usage: skyticker-cli ") + name, 0), 0u) << r.out;
      const size_t firstLineEnd = r.out.find('\n');
      ASSERT_NE(firstLineEnd, std::string::npos);
      EXPECT_GT(r.out.size(), firstLineEnd + 20) << "a description follows the usage line";
      EXPECT_EQ(r.out.back(), '\n');
    }
  }
}

TEST(CliHelp, VersionIsTheProjectVersion) {
  const auto r = RunCli({"--version"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, std::string("skyticker-cli ") + ProgramVersion() + "\n");
  EXPECT_EQ(r.err, "");
}

TEST(CliHelp, LaterWordsAreArgumentsNotHelp) {
  // A report word "-h" is decoded like any other text.
  const auto decoded = RunCli({"decode", "KBIS", "-h"});
  EXPECT_EQ(decoded.exit_code, 0);
  EXPECT_EQ(decoded.out.rfind("{", 0), 0u) << decoded.out;

  // An option parser that meets --help later says what it expects.
  const auto late = RunCli({"show", "--units", "Metric", "--help"});
  EXPECT_EQ(late.exit_code, 2);
  EXPECT_NE(late.err.find("usage: skyticker-cli show"), std::string::npos) << late.err;
}

}  // namespace
