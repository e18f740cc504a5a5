// The time-server clock's arithmetic, driven tick by tick without waiting.
#include "net/nist_clock.h"

#include "net/boot_clock.h"

#include <gtest/gtest.h>

#include <array>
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

// A clock set to the given time of 21 August 2005 over a driven boot-time clock.
struct Driven {
  DrivenBootClock boot;
  NistClock clock{&boot};
};

void SetAt(Driven& d, int hour, int minute, int second, const char* date = "05-08-21") {
  ASSERT_TRUE(d.clock.ApplyReply(Line(hour, minute, second, date)));
}

NistClock At(int hour, int minute, int second) {
  NistClock c;
  EXPECT_TRUE(c.ApplyReply(Line(hour, minute, second)));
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
                      BadCase{"Day32", Line(12, 0, 0, "05-08-32")},
                      // A line cut short has neither health digit nor mark.
                      BadCase{"ShortLine", "53602 05-08-21 12"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NistReply, EdgeValuesOfEveryRangeAreAccepted) {
  NistClock c;
  ASSERT_TRUE(c.ApplyReply(Line(23, 59, 59, "99-12-31")));
  ExpectFields(c, {23, 59, 59, 31, 12, 2099});
  ASSERT_TRUE(c.ApplyReply(Line(0, 0, 0, "00-01-01")));
  ExpectFields(c, {0, 0, 0, 1, 1, 2000});
}


// The daytime line with a given health digit (H) and mark.
std::string Health(const char* h, const char* mark = "UTC(NIST)") {
  return std::string("53602 05-08-21 12:56:23 50 0 ") + h + " 123.4 " + mark + " *";
}

TEST(NistReply, OnlyAHealthyMarkedLineSetsTheClockAndARefusalSaysWhy) {
  struct Case {
    std::string line;
    bool ok;
    const char* problem;
  };
  const Case cases[] = {
      {Health("0"), true, ""},
      {Health("1"), false, "not healthy (1)"},
      {Health("2"), false, "not healthy (2)"},
      {Health("3"), false, "not healthy (3)"},
      {Health("4"), false, "not healthy (4)"},
      {Health("0", "UTC(XYZ)"), false, "no UTC(NIST) mark"},
      {"53602 05-08-21 12:56:23 50 0 0 123.4", false, "no UTC(NIST) mark"},
      // The demo server's spacing: several blanks before msADV.
      {"53603 05-08-21 12:56:23 00 0 0   0.0 UTC(NIST) * ", true, ""},
      {"Hello", false, "not a daytime line"},
  };
  for (const Case& c : cases) {
    Driven d;
    SetAt(d, 10, 20, 30);
    EXPECT_EQ(d.clock.ApplyReply(c.line), c.ok) << c.line;
    EXPECT_EQ(d.clock.LastProblem(), c.problem) << c.line;
    ExpectFields(d.clock, c.ok ? F{12, 56, 23, 21, 8, 2005} : F{10, 20, 30, 21, 8, 2005});
  }
}

TEST(NistTime, ServerTimePlusBootTimeElapsed) {
  // However the event loop was stalled, the time told is the reply's plus what the
  // boot-time clock measured since.
  struct Case {
    const char* name;
    const char* date;
    int hour, minute, second;
    int64_t elapsedMs;
    F now;
  };
  const Case cases[] = {
      {"OneSecond", "05-08-21", 9, 43, 0, 1000, {9, 43, 1, 21, 8, 2005}},
      {"StoppedFor150s", "05-08-21", 9, 43, 30, 150000, {9, 46, 0, 21, 8, 2005}},
      {"PartSecondsDoNotCount", "05-08-21", 9, 43, 30, 999, {9, 43, 30, 21, 8, 2005}},
      {"NightOfSuspend", "05-08-21", 22, 15, 0, 8LL * 3600 * 1000, {6, 15, 0, 22, 8, 2005}},
      {"AcrossMidnight", "05-08-21", 23, 59, 50, 20000, {0, 0, 10, 22, 8, 2005}},
      {"AcrossAMonthEnd", "05-08-31", 23, 59, 0, 120000, {0, 1, 0, 1, 9, 2005}},
      {"AcrossAYearEnd", "05-12-31", 23, 0, 0, 2LL * 3600 * 1000, {1, 0, 0, 1, 1, 2006}},
      {"IntoALeapDay", "08-02-28", 23, 30, 0, 3600 * 1000, {0, 30, 0, 29, 2, 2008}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Driven d;
    d.boot.Advance(123456789);  // the boot clock's zero is nowhere in particular
    SetAt(d, c.hour, c.minute, c.second, c.date);
    d.boot.Advance(c.elapsedMs);
    ExpectFields(d.clock, c.now);
  }
}

TEST(NistTime, CaptionAndUtcNowFollowTheBootClock) {
  Driven d;
  int requests = -1;
  EXPECT_EQ(d.clock.GetNistTime(requests), "Searching... ");
  EXPECT_EQ(requests, 1);
  EXPECT_FALSE(d.clock.UtcNow());
  SetAt(d, 9, 43, 30);
  d.boot.Advance(150000);
  EXPECT_EQ(d.clock.GetNistTime(requests), "0946");
  EXPECT_EQ(requests, 0);
  ASSERT_TRUE(d.clock.UtcNow());
  EXPECT_EQ(IsoUtc(*d.clock.UtcNow()), "2005-08-21T09:46:00Z");
  // A reply handed on late is dated when the caller says the server read its clock.
  SetAt(d, 9, 43, 30);
  ASSERT_TRUE(d.clock.ApplyReply(Line(9, 43, 30), d.boot.NowMs() - 4000));
  EXPECT_EQ(IsoUtc(*d.clock.UtcNow()), "2005-08-21T09:43:34Z");
  // A refused reply leaves the running clock alone.
  EXPECT_FALSE(d.clock.ApplyReply(Health("2")));
  EXPECT_EQ(IsoUtc(*d.clock.UtcNow()), "2005-08-21T09:43:34Z");
}

TEST(NistTime, ReReadsAreDueAtQuarterHoursOfServerTimeOnceEach) {
  Driven d;
  EXPECT_EQ(d.clock.Tick(), 0);  // unset: the caller asks on its own
  SetAt(d, 10, 14, 58);
  EXPECT_EQ(d.clock.Tick(), 0);
  d.boot.Advance(1000);
  EXPECT_EQ(d.clock.Tick(), 0);  // 10:14:59
  d.boot.Advance(1000);
  EXPECT_EQ(d.clock.Tick(), 1);  // 10:15:00
  EXPECT_EQ(d.clock.Tick(), 0);  // once per quarter hour
  d.boot.Advance(14 * 60 * 1000 + 59000);
  EXPECT_EQ(d.clock.Tick(), 0);  // 10:29:59
  d.boot.Advance(1000);
  EXPECT_EQ(d.clock.Tick(), 1);  // 10:30:00

  // Midnight is a quarter hour like any other, and the date moves on by itself.
  SetAt(d, 23, 59, 59);
  d.boot.Advance(1000);
  EXPECT_EQ(d.clock.Tick(), 1);
  ExpectFields(d.clock, {0, 0, 0, 22, 8, 2005});

  // A stall that swallowed many quarter hours asks once, then keeps the schedule.
  SetAt(d, 10, 0, 0);
  d.boot.Advance(8LL * 3600 * 1000 + 5000);
  EXPECT_EQ(d.clock.Tick(), 1);
  EXPECT_EQ(d.clock.Tick(), 0);
  d.boot.Advance(15 * 60 * 1000 - 5000);
  EXPECT_EQ(d.clock.Tick(), 1);  // 18:15:00
}

TEST(NistTime, ADayAsksNinetySixTimesWithoutAnyReply) {
  Driven d;
  SetAt(d, 0, 0, 1);
  int requests = 0;
  for (int i = 0; i < 86400; ++i) {
    d.boot.Advance(1000);
    requests += d.clock.Tick();
  }
  EXPECT_EQ(requests, 96);
  ExpectFields(d.clock, {0, 0, 1, 22, 8, 2005});
}

TEST(NistTime, WithoutABootClockTheTimeStandsStill) {
  // read_findings and the fuzz target only read replies.
  NistClock c = At(12, 0, 0);
  int requests = 0;
  EXPECT_EQ(c.GetNistTime(requests), "1200");
  EXPECT_EQ(c.Tick(), 0);
}

TEST(UtcCalendar, SecondsAndFieldsRoundTrip) {
  struct Case {
    int y, mo, d, h, mi, s;
    int64_t seconds;
  };
  const Case cases[] = {{1970, 1, 1, 0, 0, 0, 0},
                        {2000, 2, 29, 12, 0, 0, 951825600},
                        {2005, 8, 21, 12, 56, 23, 1124628983},
                        {2100, 3, 1, 0, 0, 0, 4107542400}};
  for (const Case& c : cases) {
    EXPECT_EQ(UtcSecondsOf(c.y, c.mo, c.d, c.h, c.mi, c.s), c.seconds);
    const UtcFields f = UtcFieldsOf(c.seconds);
    EXPECT_EQ((std::array<int, 6>{f.year, f.month, f.day, f.hour, f.minute, f.second}),
              (std::array<int, 6>{c.y, c.mo, c.d, c.h, c.mi, c.s}));
  }
  EXPECT_EQ(IsoUtc(1124628983), "2005-08-21T12:56:23Z");
}

TEST(StallDetector, AJumpOfThirtySecondsBeyondTheTickIsAStall) {
  struct Case {
    const char* name;
    int64_t gapMs;
    bool stalled;
  };
  const Case cases[] = {{"OnTime", 1000, false},
                        {"LateTick", 5000, false},
                        {"JustShort", 30999, false},
                        {"ThirtySecondsLate", 31000, true},
                        {"SigStop150s", 151000, true},
                        {"NightOfSuspend", 8LL * 3600 * 1000, true}};
  for (const Case& c : cases) {
    StallDetector s(1000);
    EXPECT_FALSE(s.Tick(5000)) << c.name;  // the first tick only sets the mark
    EXPECT_EQ(s.Tick(5000 + c.gapMs), c.stalled) << c.name;
    EXPECT_FALSE(s.Tick(6000 + c.gapMs)) << c.name;
  }
  StallDetector s(1000);
  s.Tick(0);
  s.Reset();  // ticks stopped on purpose
  EXPECT_FALSE(s.Tick(600000));
}

}  // namespace
