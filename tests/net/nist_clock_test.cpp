// The time-server clock's arithmetic, driven tick by tick without waiting.
#include "net/nist_clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A daytime line as it reads after the leading line feed is dropped.
std::string Line(int hour, int minute, int second, const char* date = "05-08-21") {
  char buf[96];
  std::snprintf(buf, sizeof buf, "53602 %s %02d:%02d:%02d 50 0 0 123.4 UTC(NIST) *", date, hour,
                minute, second);
  return buf;
}

NistClock At(int hour, int minute, int second) {
  NistClock c;
  EXPECT_TRUE(c.ApplyReply(Line(hour, minute, second)));
  c.SetRunning(true);
  return c;
}

struct F {
  int hour, minute, second, day, month, year;
};

void ExpectFields(const NistClock& c, F f) {
  EXPECT_EQ(c.fields().hour, f.hour);
  EXPECT_EQ(c.fields().minute, f.minute);
  EXPECT_EQ(c.fields().second, f.second);
  EXPECT_EQ(c.fields().day, f.day);
  EXPECT_EQ(c.fields().month, f.month);
  EXPECT_EQ(c.fields().year, f.year);
}

TEST(NistReply, NistLineSetsTimeAndDate) {
  NistClock c;
  ASSERT_TRUE(c.ApplyReply("53602 05-08-21 12:56:23 50 0 0 123.4 UTC(NIST) *"));
  ExpectFields(c, {12, 56, 23, 21, 8, 2005});
  int requests = -1;
  EXPECT_EQ(c.GetNistTime(requests), "1256");
  EXPECT_EQ(requests, 0);
}

TEST(NistReply, LineWithoutLeadingLineFeedIsReadOnePositionOff) {
  // The caller drops the first byte; without the line feed that byte is the '5'.
  NistClock c;
  ASSERT_TRUE(c.ApplyReply("3602 05-08-21 12:56:23 50 0 0 123.4 UTC(NIST) *"));
  ExpectFields(c, {2, 6, 3, 1, 8, 2005});
}

TEST(NistReply, ShortLineReadsMissingFieldsAsZero) {
  NistClock c;
  ASSERT_TRUE(c.ApplyReply("53602 05-08-21 12"));
  ExpectFields(c, {12, 0, 0, 21, 8, 2005});
}

struct BadCase {
  const char* name;
  std::string text;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class NistBadReply : public ::testing::TestWithParam<BadCase> {};

TEST_P(NistBadReply, LeavesEveryFieldAsItWas) {
  NistClock c = At(10, 20, 30);
  EXPECT_FALSE(c.ApplyReply(GetParam().text));
  ExpectFields(c, {10, 20, 30, 21, 8, 2005});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NistBadReply,
    ::testing::Values(BadCase{"Letters", "Hello, this is not a time server\n"},
                      BadCase{"ErrorPage", "<html><body>404 Not Found</body></html>"},
                      BadCase{"Empty", ""},
                      BadCase{"NumberCutShort", "536"},
                      BadCase{"DigitsThenLetters", "536ab 05-08-21 12:56:23"},
                      BadCase{"NumberWithoutDate", "53602"},  // month 0
                      BadCase{"Hour24", Line(24, 0, 0)},
                      BadCase{"Minute60", Line(12, 60, 0)},
                      BadCase{"Second60", Line(12, 0, 60)},
                      BadCase{"NegativeHour", "53602 05-08-21 -1:00:00"},
                      BadCase{"Month13", Line(12, 0, 0, "05-13-21")},
                      BadCase{"Month0", Line(12, 0, 0, "05-00-21")},
                      BadCase{"Day0", Line(12, 0, 0, "05-08-00")},
                      BadCase{"Day32", Line(12, 0, 0, "05-08-32")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NistReply, EdgeValuesOfEveryRangeAreAccepted) {
  NistClock c;
  ASSERT_TRUE(c.ApplyReply(Line(23, 59, 59, "99-12-31")));
  ExpectFields(c, {23, 59, 59, 31, 12, 2099});
  ASSERT_TRUE(c.ApplyReply(Line(0, 0, 0, "00-01-01")));
  ExpectFields(c, {0, 0, 0, 1, 1, 2000});
}

struct Hms {
  int hour, minute, second;
};

struct TickCase {
  const char* name;
  Hms before;
  Hms after;
  int requests;
  bool running;
};

void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class NistTick : public ::testing::TestWithParam<TickCase> {};

TEST_P(NistTick, AdvancesAndAsksForTheTimeAtQuarterHoursAndMidnight) {
  const TickCase& t = GetParam();
  NistClock c = At(t.before.hour, t.before.minute, t.before.second);
  EXPECT_EQ(c.Tick(), t.requests);
  ExpectFields(c, {t.after.hour, t.after.minute, t.after.second, 21, 8, 2005});
  EXPECT_EQ(c.running(), t.running);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NistTick,
    ::testing::Values(TickCase{"PlainSecond", {10, 14, 58}, {10, 14, 59}, 0, true},
                      TickCase{"QuarterHour", {10, 14, 59}, {10, 15, 0}, 1, true},
                      TickCase{"HalfHour", {10, 29, 59}, {10, 30, 0}, 1, true},
                      TickCase{"ThreeQuarters", {10, 44, 59}, {10, 45, 0}, 1, true},
                      TickCase{"FullHour", {10, 59, 59}, {11, 0, 0}, 1, true},
                      TickCase{"OtherMinute", {10, 15, 59}, {10, 16, 0}, 0, true},
                      TickCase{"WithinAQuarterMinute", {10, 15, 0}, {10, 15, 1}, 0, true},
                      TickCase{"Midnight", {23, 59, 59}, {0, 0, 0}, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NistTick, SixtyTicksAdvanceExactlyOneMinute) {
  NistClock c = At(8, 3, 17);
  int requests = 0;
  for (int i = 0; i < 60; ++i) requests += c.Tick();
  ExpectFields(c, {8, 4, 17, 21, 8, 2005});
  EXPECT_EQ(requests, 0);
}

TEST(NistTick, ADayOfTicksAsksNinetySevenTimesAndNeverMovesTheDate) {
  NistClock c = At(0, 0, 1);
  int requests = 0;
  for (int i = 0; i < 86399; ++i) requests += c.Tick();
  ExpectFields(c, {0, 0, 0, 21, 8, 2005});
  EXPECT_EQ(requests, 24 * 4 + 1);  // every quarter hour, plus the midnight stop
  EXPECT_FALSE(c.running());
}

TEST(NistTime, SearchingUntilTheFirstReplyAndEveryCallAsks) {
  NistClock c;
  for (int call = 0; call < 3; ++call) {
    int requests = 0;
    EXPECT_EQ(c.GetNistTime(requests), "Searching... ");
    EXPECT_EQ(requests, 1);
  }
  EXPECT_EQ(c.fields().month, 0);
}

struct TimeCase {
  Hms at;
  const char* text;
  int requests;
};

TEST(NistTime, FourDigitsAndARequestWhileHourAndMinuteAreZero) {
  const TimeCase cases[] = {
      {{0, 0, 5}, "0000", 1},  {{0, 1, 0}, "0001", 0},  {{7, 5, 0}, "0705", 0},
      {{23, 59, 59}, "2359", 0}, {{12, 0, 0}, "1200", 0},
  };
  for (const TimeCase& t : cases) {
    NistClock c = At(t.at.hour, t.at.minute, t.at.second);
    int requests = -1;
    EXPECT_EQ(c.GetNistTime(requests), t.text);
    EXPECT_EQ(requests, t.requests) << t.text;
  }
}

TEST(NistTime, AfterMidnightSearchingUntilAReplyArrives) {
  NistClock c = At(23, 59, 59);
  ASSERT_EQ(c.Tick(), 2);
  int requests = 0;
  EXPECT_EQ(c.GetNistTime(requests), "Searching... ");
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(c.fields().day, 21);  // the old date stays until a reply
  ASSERT_TRUE(c.ApplyReply(Line(0, 0, 2, "05-08-22")));
  EXPECT_EQ(c.GetNistTime(requests), "0000");
  EXPECT_EQ(c.fields().day, 22);
}

TEST(NistTime, ACountWithoutAGoodReplyIsNeverShownAsTheTime) {
  // Ticks before any good reply (a failed or bad read started the count) and bad
  // replies leave "Searching... "; the first good reply shows, and after it a failed
  // read lets the set clock count on.
  NistClock c;
  c.SetRunning(true);
  for (int i = 0; i < 185; ++i) c.Tick();  // 00:03:05 counted from nothing
  EXPECT_FALSE(c.ApplyReply("This is not a time server"));
  int requests = 0;
  EXPECT_EQ(c.GetNistTime(requests), "Searching... ");
  EXPECT_FALSE(c.IsSet());

  ASSERT_TRUE(c.ApplyReply(Line(5, 58, 0)));
  EXPECT_TRUE(c.IsSet());
  for (int i = 0; i < 120; ++i) c.Tick();
  EXPECT_EQ(c.GetNistTime(requests), "0600");
  EXPECT_FALSE(c.ApplyReply(""));
  EXPECT_TRUE(c.IsSet());
  EXPECT_EQ(c.GetNistTime(requests), "0600");
}

}  // namespace
