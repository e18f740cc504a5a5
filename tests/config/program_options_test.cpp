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

TEST(ProgramOptions, VersionIsAnOptionOfItsOwn) {
  Args args = {"--demo", "--version"};
  ProgramOptions options;
  EXPECT_EQ(TakeProgramOptions(args, options), std::nullopt);
  EXPECT_TRUE(options.version);
  EXPECT_TRUE(args.empty());
}

TEST(ToolkitOptions, TheToolkitsOwnOptionsAreTakenAndNothingElse) {
  const struct {
    Args args;
    Args rest;
  } cases[] = {
      {{"-platform", "offscreen", "--bogus"}, {"--bogus"}},
      {{"--platform", "xcb", "-style=fusion", "-reverse", "-x"}, {"-x"}},
      {{"-display", ":5", "-geometry", "600x400", "-qwindowtitle", "T"}, {}},
      {{"-stylesheet", "a.qss", "-widgetcount", "extra"}, {"extra"}},
      // a flag takes no value; an option at the end has none to take
      {{"-reverse", "value"}, {"value"}},
      {{"-style"}, {}},
      // look-alikes and plain words are not the toolkit's
      {{"-platforms", "x", "-", "--", "platform", "-reverse=1"}, {"-platforms", "x", "-", "--", "platform", "-reverse=1"}},
  };
  for (const auto& c : cases) {
    Args args = c.args;
    TakeToolkitOptions(args);
    EXPECT_EQ(args, c.rest) << c.args.front();
  }
}
