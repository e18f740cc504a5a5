// The time-server clock over real daytime connections to servers on 127.0.0.1.
#include "net/qt/ucgetnisttime.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <array>
#include <memory>

#include "net/qt/url_read.h"
#include "tests/support/net_test_servers.h"

namespace {

using testnet::DaytimeServer;
using testnet::WaitUntil;

struct Clock {
  int hour, minute, second, day, month, year;
};

void ExpectClock(const ucGetNistTime& t, Clock c) {
  const NistClock::Fields f = t.clock().fields();
  EXPECT_EQ(f.hour, c.hour);
  EXPECT_EQ(f.minute, c.minute);
  EXPECT_EQ(f.second, c.second);
  EXPECT_EQ(t.GetNistDay(), c.day);
  EXPECT_EQ(t.GetNistMonth(), c.month);
  EXPECT_EQ(t.GetNistYear(), c.year);
}

Endpoints AllOn(quint16 port) {
  Endpoints e = DefaultEndpoints();
  e.timeServers.assign(7, HostPort{"127.0.0.1", port});
  return e;
}

class NistTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(daytime.Listen());
    endpoints = AllOn(daytime.Port());
    QObject::connect(&reader, &UrlRead::Completed, [this] { ++completions; });
  }

  // Creating the component starts the first request.  Its time moves on the driven
  // boot clock only.
  void Create() {
    clock = std::make_unique<ucGetNistTime>(reader, endpoints, nullptr, &boot);
    bad = std::make_unique<QSignalSpy>(clock.get(), &ucGetNistTime::NistBadResponse);
  }

  DrivenBootClock boot;
  DaytimeServer daytime;
  Endpoints endpoints;
  UrlRead reader;
  std::unique_ptr<ucGetNistTime> clock;
  std::unique_ptr<QSignalSpy> bad;
  int completions = 0;
};

TEST_F(NistTimeTest, BeforeAnyReplySearchingAndOneRequestAtATime) {
  // A silent server: the first request stays outstanding, and the caption ticks that
  // ask meanwhile start no more (they would pile up for the whole time-out).
  daytime.SetMode(DaytimeServer::Mode::Silent);
  Create();
  EXPECT_EQ(clock->GetNistTime(), "Searching... ");
  EXPECT_EQ(clock->GetNistTime(), "Searching... ");
  EXPECT_EQ(clock->GetNistMonth(), 0);
  EXPECT_TRUE(WaitUntil([&] { return daytime.Connections() == 1; }));
  testnet::Spin(300);
  EXPECT_EQ(daytime.Connections(), 1);
  EXPECT_TRUE(clock->tmrSecond.isActive());  // the stall watch runs before any reply
}

TEST_F(NistTimeTest, BeforeAnyReplyARequestThatEndedIsFollowedByTheNextTick) {
  daytime.SetMode(DaytimeServer::Mode::Silent);
  UrlRead::Limits l;
  l.transferTimeoutMs = 200;
  reader.SetLimits(l);
  Create();
  ASSERT_TRUE(WaitUntil([&] { return completions == ucGetNistTime::kMaxTriesPerRequest; }));
  const int before = daytime.Connections();
  EXPECT_EQ(clock->GetNistTime(), "Searching... ");
  EXPECT_TRUE(WaitUntil([&] { return daytime.Connections() == before + 1; }));
}

struct ReplyCase {
  const char* name;
  QByteArray reply;
  bool badResponse;
  Clock after;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class NistReplies : public NistTimeTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(NistReplies, SetTheClockAndStartTheCountOrAreBadAndTriedTwiceMore) {
  // Every server answers alike here, so a bad reply comes back from each of the three
  // tries of the request.
  const ReplyCase& c = GetParam();
  daytime.SetReply(c.reply);
  Create();
  const int reads = c.badResponse ? ucGetNistTime::kMaxTriesPerRequest : 1;
  ASSERT_TRUE(WaitUntil([&] { return completions >= reads; }));
  testnet::Spin(100);
  EXPECT_EQ(completions, reads);
  EXPECT_EQ(daytime.Connections(), reads);
  EXPECT_EQ(bad->count(), c.badResponse ? reads : 0);
  ExpectClock(*clock, c.after);
  // Only a clock that a reply has set tells a time.
  EXPECT_EQ(clock->UtcNow().has_value(), !c.badResponse);
  EXPECT_EQ(clock->tmrSecond.interval(), 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NistReplies,
    ::testing::Values(
        ReplyCase{"NistLine", "\n53602 05-08-21 12:56:23 50 0 0 123.4 UTC(NIST) *\n", false,
                  {12, 56, 23, 21, 8, 2005}},
        ReplyCase{"LineWithoutLeadingLineFeedIsReadOneOff",
                  "53602 05-08-21 12:56:23 50 0 0 123.4 UTC(NIST) *\n", false, {2, 6, 3, 1, 8, 2005}},
        ReplyCase{"Letters", "\nThis server does not tell the time\n", true, {0, 0, 0, 0, 0, 0}},
        ReplyCase{"HourOutOfRange", "\n53602 05-08-21 24:56:23 50 0 0 123.4 UTC(NIST) *\n", true,
                  {0, 0, 0, 0, 0, 0}},
        ReplyCase{"MonthOutOfRange", "\n53602 05-13-21 12:56:23 50 0 0 123.4 UTC(NIST) *\n", true,
                  {0, 0, 0, 0, 0, 0}},
        ReplyCase{"EmptyReply", "", true, {0, 0, 0, 0, 0, 0}},
        ReplyCase{"OnlyALineFeed", "\n", true, {0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NistTimeTest, GoodReplyThenTimeTextAndDate) {
  Create();
  ASSERT_TRUE(WaitUntil([&] { return completions == 1; }));
  EXPECT_EQ(clock->GetNistTime(), "1256");
  EXPECT_EQ(daytime.Connections(), 1);  // a set clock does not ask again
}

TEST_F(NistTimeTest, BadReplyLeavesAGoodClockAsItWas) {
  Create();
  ASSERT_TRUE(WaitUntil([&] { return completions == 1; }));
  daytime.SetReply("\n53602 05-08-21 12:61:00 50 0 0 123.4 UTC(NIST) *\n");
  clock->ForceNistUpdate();
  ASSERT_TRUE(WaitUntil([&] { return completions == 1 + ucGetNistTime::kMaxTriesPerRequest; }));
  EXPECT_EQ(bad->count(), ucGetNistTime::kMaxTriesPerRequest);
  ExpectClock(*clock, {12, 56, 23, 21, 8, 2005});
  EXPECT_TRUE(clock->tmrSecond.isActive());  // a set clock counts on
}

TEST_F(NistTimeTest, RefusedOrSilentServersLeaveTheClockSearchingWithoutBadResponse) {
  UrlRead::Limits l;
  l.transferTimeoutMs = 300;
  reader.SetLimits(l);
  endpoints = AllOn(testnet::UnusedPort());
  Create();
  ASSERT_TRUE(WaitUntil([&] { return completions == ucGetNistTime::kMaxTriesPerRequest; }));

  DaytimeServer silent;
  ASSERT_TRUE(silent.Listen());
  silent.SetMode(DaytimeServer::Mode::Silent);
  endpoints = AllOn(silent.Port());
  clock->ForceNistUpdate();
  ASSERT_TRUE(WaitUntil([&] { return completions == 2 * ucGetNistTime::kMaxTriesPerRequest; }));
  testnet::Spin(400);  // no fourth try
  EXPECT_EQ(silent.Connections(), ucGetNistTime::kMaxTriesPerRequest);
  EXPECT_EQ(completions, 2 * ucGetNistTime::kMaxTriesPerRequest);

  EXPECT_EQ(bad->count(), 0);
  EXPECT_FALSE(clock->UtcNow());
  ExpectClock(*clock, {0, 0, 0, 0, 0, 0});
  EXPECT_EQ(clock->GetNistTime(), "Searching... ");
}

TEST_F(NistTimeTest, ASilentServerIsFollowedAtOnceByAGoodOne) {
  // Two servers, one silent: whichever a request picks first, it ends with exactly
  // one good reply, and a silent pick costs one time-out, not a clock cycle.
  UrlRead::Limits l;
  l.transferTimeoutMs = 300;
  reader.SetLimits(l);
  DaytimeServer silent;
  ASSERT_TRUE(silent.Listen());
  silent.SetMode(DaytimeServer::Mode::Silent);
  endpoints.timeServers = {HostPort{"127.0.0.1", silent.Port()}, HostPort{"127.0.0.1", daytime.Port()}};
  Create();
  constexpr int kRequests = 12;  // a silent first pick is all but certain among them
  for (int i = 1; i < kRequests; ++i) clock->ForceNistUpdate();
  ASSERT_TRUE(WaitUntil([&] { return daytime.Connections() == kRequests; }, 3000));
  testnet::Spin(400);
  EXPECT_EQ(daytime.Connections(), kRequests);
  EXPECT_GT(silent.Connections(), 0);
  EXPECT_EQ(completions, kRequests + silent.Connections());
  EXPECT_EQ(bad->count(), 0);
  EXPECT_EQ(clock->GetNistTime(), "1256");
  EXPECT_TRUE(clock->tmrSecond.isActive());
}

TEST_F(NistTimeTest, MidnightMovesTheDateOnAndAsksOnce) {
  daytime.SetReply(DaytimeServer::NistLine(5, 8, 21, 23, 59, 59));
  Create();
  ASSERT_TRUE(WaitUntil([&] { return completions == 1; }));
  daytime.SetMode(DaytimeServer::Mode::Silent);
  boot.Advance(1000);
  clock->OnSecondTick();
  ExpectClock(*clock, {0, 0, 0, 22, 8, 2005});
  EXPECT_EQ(clock->GetNistTime(), "0000");
  EXPECT_TRUE(WaitUntil([&] { return daytime.Connections() == 2; }));
  testnet::Spin(50);
  EXPECT_EQ(daytime.Connections(), 2);
}

TEST_F(NistTimeTest, QuarterHourTickAsksOnce) {
  daytime.SetReply(DaytimeServer::NistLine(5, 8, 21, 10, 14, 59));
  Create();
  ASSERT_TRUE(WaitUntil([&] { return completions == 1; }));
  boot.Advance(1000);
  clock->OnSecondTick();
  clock->OnSecondTick();
  EXPECT_EQ(clock->GetNistTime(), "1015");
  EXPECT_TRUE(WaitUntil([&] { return daytime.Connections() == 2; }));
  testnet::Spin(50);
  EXPECT_EQ(daytime.Connections(), 2);
}

TEST_F(NistTimeTest, AStallIsCaughtUpAtOnceAndAsksOnce) {
  // The process stood still for 150 s: the time is right at the first tick after it,
  // one read goes out and Resumed is raised; a second stall while that read is still
  // out does not double it.
  Create();
  ASSERT_TRUE(WaitUntil([&] { return completions == 1; }));
  QSignalSpy resumed(clock.get(), &ucGetNistTime::Resumed);
  clock->OnSecondTick();
  boot.Advance(1000);
  clock->OnSecondTick();
  EXPECT_EQ(resumed.count(), 0);
  daytime.SetMode(DaytimeServer::Mode::Silent);
  boot.Advance(150000);
  EXPECT_EQ(clock->GetNistTime(), "1258");  // 12:56:24 + 150 s, before any tick
  clock->OnSecondTick();
  EXPECT_EQ(resumed.count(), 1);
  EXPECT_TRUE(clock->ReadOutstanding());
  boot.Advance(60000);
  clock->OnSecondTick();
  EXPECT_EQ(resumed.count(), 2);
  EXPECT_TRUE(WaitUntil([&] { return daytime.Connections() == 2; }));
  testnet::Spin(100);
  EXPECT_EQ(daytime.Connections(), 2);
}

TEST_F(NistTimeTest, OnTheSystemsBootClockTheTimeMovesWithRealSeconds) {
  daytime.SetReply(DaytimeServer::NistLine(5, 8, 21, 12, 0, 58));
  clock = std::make_unique<ucGetNistTime>(reader, endpoints);
  ASSERT_TRUE(WaitUntil([&] { return completions == 1; }));
  EXPECT_TRUE(WaitUntil([&] { return clock->GetNistTime() == "1201"; }, 4000));
}

TEST_F(NistTimeTest, EachOfTheSevenServersGetsAsked) {
  std::array<DaytimeServer, 7> servers;
  for (size_t i = 0; i < servers.size(); ++i) {
    ASSERT_TRUE(servers[i].Listen());
    endpoints.timeServers[i] = HostPort{"127.0.0.1", servers[i].Port()};
  }
  Create();
  for (int i = 1; i < 140; ++i) clock->ForceNistUpdate();
  auto total = [&] {
    int n = 0;
    for (const DaytimeServer& s : servers) n += s.Connections();
    return n;
  };
  ASSERT_TRUE(WaitUntil([&] { return total() == 140; }, 10000));
  for (size_t i = 0; i < servers.size(); ++i) EXPECT_GT(servers[i].Connections(), 0) << i;
  EXPECT_EQ(daytime.Connections(), 0);
}

TEST_F(NistTimeTest, CompletionsOfOtherKindsAreNotTimeReplies) {
  daytime.SetMode(DaytimeServer::Mode::Silent);
  Create();
  DaytimeServer other;
  ASSERT_TRUE(other.Listen());
  reader.Start(other.Url(), UrlRead::ResultKind::RawBytes, "obs-KBIS1");
  reader.Start(other.Url(), UrlRead::ResultKind::RawBytes, "Radar01234");
  ASSERT_TRUE(WaitUntil([&] { return completions == 2; }));
  ExpectClock(*clock, {0, 0, 0, 0, 0, 0});
  EXPECT_FALSE(clock->UtcNow());
  EXPECT_EQ(bad->count(), 0);
}

TEST_F(NistTimeTest, StandInMakesNoRequests) {
  struct StandIn : ucGetNistTime {
    StandIn() : ucGetNistTime(static_cast<QObject*>(nullptr)) {}
  } standIn;
  standIn.ForceNistUpdate();
  EXPECT_EQ(standIn.GetNistTime(), "Searching... ");
  testnet::Spin(50);
  EXPECT_EQ(daytime.Connections(), 0);
}

}  // namespace
