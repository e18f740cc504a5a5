// The desktop program's own options, taken out of the command line before the
// endpoint options are read.
#include "config/program_options.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(ProgramOptions, TakesItsOwnOptionsAndLeavesTheRestInOrder) {
  struct Case {
    Args args;
    bool demo, help;
    int timeout;
    Args rest;
  } cases[] = {
      {{}, false, false, 0, {}},
      {{"--demo"}, true, false, 0, {}},
      {{"--endpoint", "time=127.0.0.1:13", "--demo"}, true, false, 0, {"--endpoint", "time=127.0.0.1:13"}},
      {{"--demo", "--endpoints", "a.ini", "--read-timeout", "5"}, true, false, 5, {"--endpoints", "a.ini"}},
      {{"--read-timeout=3600", "-h"}, false, true, 3600, {}},
      {{"--help", "--bogus"}, false, true, 0, {"--bogus"}},
      // the last timeout counts
      {{"--read-timeout", "1", "--read-timeout", "2"}, false, false, 2, {}},
      // look-alikes are someone else's
      {{"--demos", "-demo", "--read-timeouts=4"}, false, false, 0, {"--demos", "-demo", "--read-timeouts=4"}},
  };
  for (const Case& c : cases) {
    Args args = c.args;
    ProgramOptions options;
    EXPECT_EQ(TakeProgramOptions(args, options), std::nullopt);
    EXPECT_EQ(options.demo, c.demo);
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.readTimeoutSeconds, c.timeout);
    EXPECT_EQ(args, c.rest);
  }
}

TEST(ProgramOptions, RefusesATimeoutThatIsNotWholeSecondsInRange) {
  const Args bad[] = {
      {"--read-timeout"},          {"--read-timeout", "0"},     {"--read-timeout", "3601"},
      {"--read-timeout", "-1"},    {"--read-timeout", "1.5"},   {"--read-timeout", "5s"},
      {"--read-timeout", ""},      {"--read-timeout="},         {"--read-timeout=99999999999"},
      {"--read-timeout", "--demo"},
  };
  for (const Args& original : bad) {
    Args args = original;
    ProgramOptions options;
    const auto error = TakeProgramOptions(args, options);
    ASSERT_TRUE(error.has_value()) << original.back();
    EXPECT_NE(error->find("--read-timeout"), std::string::npos) << *error;
  }
}

}  // namespace
