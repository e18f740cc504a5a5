// The alerts reads over a real HTTP server on 127.0.0.1, and what the room makes of
// them: the strip, the tray mark, the Alerts window and the notifications.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <string>
#include <vector>

#include "alerts/alert_options.h"
#include "alerts/qt/alerts_room.h"
#include "config/endpoints.h"
#include "config/file_locations.h"
#include "net/qt/url_read.h"
#include "tests/support/net_test_servers.h"

namespace {

using testnet::HttpResponse;
using testnet::WaitUntil;

// 2026-12-13 09:45 UTC, the morning of the Bismarck fixture (a storm warning and a
// wind advisory in force, a fog advisory just ended, a test message).
constexpr int64_t kMorning = 1797155100;

// Returns an empty array when the fixture cannot be opened.
QByteArray Fixture(const char* name) {
  QFile f(QStringLiteral(SKY_FIXTURES "/alerts/") + QLatin1String(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Reply(const QByteArray& features) {
  return "{\"type\":\"FeatureCollection\",\"features\":[" + features + "]}";
}

// extra is pasted inside properties after the headline, so it must begin with a comma. Every
// feature expires at 18:00 UTC.
QByteArray Feature(const QByteArray& id, const QByteArray& event, const QByteArray& severity,
                   const QByteArray& extra = {}) {
  return "{\"properties\":{\"id\":\"" + id + "\",\"event\":\"" + event + "\",\"severity\":\"" + severity +
         "\",\"status\":\"Actual\",\"messageType\":\"Alert\",\"expires\":\"2026-12-13T12:00:00-06:00\","
         "\"headline\":\"" + event + " headline\"" + extra + "}}";
}

class AlertsRoomTest : public testing::Test {
 protected:
  void SetUp() override {
    // No notification server: a bus address that cannot be reached.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/skyticker-test-bus");
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(http_.Listen());
    endpoints_ = DefaultEndpoints();
    // The path keeps the {lat},{lon} template. The served paths show that each coordinate is
    // written with four decimals, so 46.78 becomes 46.7800.
    endpoints_.alerts = (http_.BaseUrl() + QStringLiteral("/alerts/active?point={lat},{lon}")).toStdString();
    // The contact ends up in the User-Agent header checked below.
    endpoints_.alertsContact = "ops@example.org";
  }

  // The clock returns now_, so a test can move time between cycles. The options file lies in a
  // config folder that does not exist yet. Each balloon is recorded as "title / text", with " !"
  // added when it is critical. The TrayMarkChanged handler keeps the last colour and event.
  std::unique_ptr<AlertsRoom> MakeRoom() {
    AlertsRoomContext ctx{reader_, endpoints_, [this] { return now_; },
                          (dir_.path() + QStringLiteral("/config/") + kAlertOptionsFileName).toStdString(),
                          [this](const QString& title, const QString& text, bool critical) {
                            balloons_.push_back(title + QStringLiteral(" / ") + text +
                                                (critical ? QStringLiteral(" !") : QString()));
                          }};
    auto room = std::make_unique<AlertsRoom>(std::move(ctx), &window_);
    QObject::connect(room.get(), &AlertsRoom::TrayMarkChanged, [this](const QColor& c, const QString& event) {
      mark_ = c;
      markEvent_ = event;
    });
    return room;
  }

  // One cycle at Bismarck, waiting for its read.
  void Cycle(AlertsRoom& room, double lat = 46.78, double lon = -100.75) {
    room.OnObservationCycle(lat, lon);
    // Spins the event loop until the read is done, and fails the test on a timeout.
    ASSERT_TRUE(WaitUntil([&] { return !room.alerts().readOutstanding(); }));
  }

  QTemporaryDir dir_;
  testnet::HttpServer http_;
  UrlRead reader_;
  Endpoints endpoints_;
  int64_t now_ = kMorning;
  QWidget window_;
  std::vector<QString> balloons_;
  QColor mark_;
  QString markEvent_;
};

TEST_F(AlertsRoomTest, ReadsTheServiceAndShowsStripMarkWindowAndStartupNotice) {
  // The same one-line path is served on every cycle until it is replaced.
  http_.Serve("/alerts/active?point=46.7800,-100.7500", HttpResponse::Ok(Fixture("bismarck.json"), "application/geo+json"));
  auto room = MakeRoom();
  Cycle(*room);

  ASSERT_EQ(http_.Requests().size(), 1);
  const testnet::HttpRequest& q = http_.Requests().at(0);
  // The agent is the program name and version, followed by the contact set in SetUp.
  EXPECT_EQ(q.Header("User-Agent"), QByteArray("SkyTicker/") + ProgramVersion() + " (ops@example.org)");
  EXPECT_EQ(q.Header("Accept"), "application/geo+json");

  EXPECT_EQ(room->alerts().inForce().size(), 2u);
  EXPECT_EQ(room->alerts().status(), "alerts: 2 in force (read 09:45 UTC)");
  EXPECT_TRUE(room->banner()->showing());
  EXPECT_EQ(room->banner()->text(), "Winter Storm Warning until 00:00 UTC +1 more");
  EXPECT_EQ(room->banner()->background(), QColor(204, 0, 0));
  EXPECT_EQ(mark_, QColor(204, 0, 0));
  EXPECT_EQ(markEvent_, "Winter Storm Warning");
  // At start only the severe alert is announced; no server: the tray balloon.
  EXPECT_EQ(balloons_, (std::vector<QString>{
                           "Winter Storm Warning / Winter Storm Warning issued December 13 at 3:12AM CST until "
                           "December 14 at 6:00PM CST by NWS Bismarck ND !"}));
  // The bus address cannot be reached, so the notice went to the fallback instead.
  EXPECT_EQ(room->notifier().sentToFallback(), 1);

  emit room->banner()->clicked();
  auto* window = qobject_cast<frmAlerts*>(room->alertsWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->text().contains(QStringLiteral("What to do:\nIf you must travel")));
  window->close();

  // The wind advisory expires at 16:00 UTC: the next cycle after it shows only the storm,
  // even when the read itself fails.
  http_.Serve("/alerts/active?point=46.7800,-100.7500", HttpResponse::Status(503));
  // Seven hours after 09:45 UTC is 16:45 UTC, past the advisory's 16:00 expiry. The 503 brings
  // nothing new, but the alerts kept from the last reply are filtered again by the new clock.
  now_ = kMorning + 7 * 3600;
  Cycle(*room);
  EXPECT_EQ(room->banner()->text(), "Winter Storm Warning until 00:00 UTC");
  EXPECT_NE(room->alerts().status().find("the read failed"), std::string::npos) << room->alerts().status();
  // The storm was already announced, so the failed cycle adds no balloon.
  EXPECT_EQ(balloons_.size(), 1u);
}

TEST_F(AlertsRoomTest, NewAlertsAndUpdatesAreAnnouncedOnceAndTheTickTurnsThemOff) {
  QByteArray reply = Reply(Feature("w", "Wind Advisory", "Moderate"));
  // The handler captures reply by reference, so reassigning it changes what the next cycle gets.
  http_.SetHandler([&](const testnet::HttpRequest&) { return HttpResponse::Ok(reply); });
  auto room = MakeRoom();
  // No options file exists yet, so the tick starts on.
  EXPECT_TRUE(room->notifyAction()->isChecked());
  Cycle(*room);
  // A Moderate alert that is already in force at the start is not announced.
  EXPECT_TRUE(balloons_.empty());  // a moderate alert already in force at start
  EXPECT_EQ(mark_, QColor(255, 140, 0));

  reply = Reply(Feature("w", "Wind Advisory", "Moderate") + "," + Feature("f", "Frost Advisory", "Minor"));
  Cycle(*room);
  Cycle(*room);  // the same reply again
  EXPECT_EQ(balloons_, (std::vector<QString>{"Frost Advisory / Frost Advisory headline"}));

  // The tick off: saved beside the settings, and no notice for the update.
  room->notifyAction()->trigger();
  EXPECT_FALSE(room->notifyAction()->isChecked());
  const std::string options = (dir_.path() + QStringLiteral("/config/") + kAlertOptionsFileName).toStdString();
  EXPECT_FALSE(ReadNotifyOnAlerts(options));
  reply = Reply(Feature("w2", "Wind Advisory", "Moderate", ",\"references\":[{\"identifier\":\"w\"}]") + "," +
                Feature("f", "Frost Advisory", "Minor"));
  // The match includes the start of the wind headline, so only the first feature becomes an
  // Update.
  reply.replace("\"messageType\":\"Alert\",\"expires\":\"2026-12-13T12:00:00-06:00\",\"headline\":\"Wind",
                "\"messageType\":\"Update\",\"expires\":\"2026-12-13T12:00:00-06:00\",\"headline\":\"Wind");
  Cycle(*room);
  EXPECT_EQ(room->alerts().inForce().size(), 2u);
  // The Moderate update sorts ahead of the Minor frost advisory. With notices off it gets no
  // balloon.
  EXPECT_EQ(room->alerts().inForce()[0].id, "w2");
  EXPECT_EQ(balloons_.size(), 1u);
  // A new room (a new start) reads the tick back.
  EXPECT_FALSE(MakeRoom()->notifyAction()->isChecked());
}

// The first place has no service (404 with a problem body) and the second sends an empty body. For
// both, the status ends as kNoAlertService.
TEST_F(AlertsRoomTest, APlaceWithoutServiceOrAnotherPlaceNeverShowsTheOldAlerts) {
  http_.Serve("/alerts/active?point=46.7800,-100.7500", HttpResponse::Ok(Fixture("bismarck.json")));
  http_.Serve("/alerts/active?point=51.4700,-0.4500",
              HttpResponse::Status(404, "{\"type\":\"https://api.weather.gov/problems/NotFound\"}"));
  http_.Serve("/alerts/active?point=64.1300,-21.9400", HttpResponse::Ok(""));
  auto room = MakeRoom();
  Cycle(*room);
  ASSERT_TRUE(room->banner()->showing());

  for (const auto& [lat, lon] : {std::pair{51.47, -0.45}, std::pair{64.13, -21.94}}) {
    // Goes back to Bismarck first, so the banner is showing before each move.
    Cycle(*room);  // back to Bismarck
    ASSERT_TRUE(room->banner()->showing());
    // No wait here: the banner and tray mark have to clear on the call itself.
    room->OnObservationCycle(lat, lon);
    // Gone at once, before the new place's reply.
    EXPECT_FALSE(room->banner()->showing()) << lat;
    EXPECT_FALSE(mark_.isValid());
    ASSERT_TRUE(WaitUntil([&] { return !room->alerts().readOutstanding(); }));
    EXPECT_TRUE(room->alerts().inForce().empty());
    EXPECT_EQ(room->alerts().status(), kNoAlertService) << lat;
  }
  // A station change forgets too.
  Cycle(*room);
  // A station change clears the banner and leaves the status empty.
  room->OnStationChanged();
  EXPECT_FALSE(room->banner()->showing());
  EXPECT_TRUE(room->alerts().status().empty());
}

TEST_F(AlertsRoomTest, ReplyCacheHeadersSaveReadsAndMakeThemConditional) {
  int served = 0;
  // A request that sends the stored ETag gets a 304. Any other request gets the full reply with
  // that ETag and 120 seconds of freshness.
  http_.SetHandler([&](const testnet::HttpRequest& q) {
    ++served;
    if (q.Header("If-None-Match") == "\"v1\"") {
      HttpResponse r = HttpResponse::Status(304);
      r.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("max-age=0")));
      return r;
    }
    HttpResponse r = HttpResponse::Ok(Fixture("bismarck.json"), "application/geo+json");
    r.headers.append(qMakePair(QByteArray("ETag"), QByteArray("\"v1\"")));
    r.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("public, max-age=120")));
    return r;
  });
  auto room = MakeRoom();
  Cycle(*room);
  EXPECT_EQ(served, 1);
  // 60 seconds is inside the 120 allowed, so the room answers from what it holds.
  now_ += 60;  // still fresh: no read
  room->OnObservationCycle(46.78, -100.75);
  EXPECT_FALSE(room->alerts().readOutstanding());
  // Gives any stray request time to reach the server before the count is checked.
  testnet::Spin(50);
  EXPECT_EQ(served, 1);
  // 180 seconds after the read is past 120. The revalidation sends the ETag, and the 304 keeps the
  // two alerts.
  now_ += 120;  // stale: a conditional read, answered 304, keeps what is in force
  Cycle(*room);
  EXPECT_EQ(served, 2);
  EXPECT_EQ(http_.Requests().at(1).Header("If-None-Match"), "\"v1\"");
  EXPECT_EQ(room->alerts().inForce().size(), 2u);
  EXPECT_TRUE(room->banner()->showing());
}

TEST_F(AlertsRoomTest, BadRepliesKeepTheStatusClearAndShowOnlyPlainText) {
  auto room = MakeRoom();
  struct Case {
    QByteArray body;
    const char* status;
  } cases[] = {
      {"{\"type\":\"FeatureCollection\",\"features\":[", "unusable reply at 09:45 UTC: the reply is not JSON"},
      {"{\"type\":\"Feature\"}", "not a FeatureCollection"},
      {Reply("{\"id\":1}," + Feature("m", "Flood <b>Warning</b>\\u0007 &amp;", "Severe")),
       "alerts: 1 in force (read 09:45 UTC); 1 of the reply could not be read"},
  };
  for (const Case& c : cases) {
    http_.SetHandler([&](const testnet::HttpRequest&) { return HttpResponse::Ok(c.body); });
    Cycle(*room);
    EXPECT_NE(room->alerts().status().find(c.status), std::string::npos) << room->alerts().status();
  }
  // Markup is shown as written, the control character as a blank.
  EXPECT_EQ(room->banner()->textFormat(), Qt::PlainText);
  // The bell control character becomes a blank that is then trimmed. The markup and "&amp;" stay
  // literal, and the 18:00 UTC end comes from Feature's expiry.
  EXPECT_EQ(room->banner()->text(), "Flood <b>Warning</b> &amp; until 18:00 UTC");
  room->ShowAlertsWindow();
  auto* window = qobject_cast<frmAlerts*>(room->alertsWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->text().contains(QStringLiteral("Severe: Flood <b>Warning</b> &amp;")));
  window->close();
}

TEST_F(AlertsRoomTest, AListOfSourcesFallsBackToTheNextOne) {
  // Sources are separated by a blank. The first points at an unused port and its read fails, so
  // the room moves on to the test server.
  endpoints_.alerts = "http://127.0.0.1:" + std::to_string(testnet::UnusedPort()) + "/a?p={lat},{lon} " +
                      endpoints_.alerts;
  http_.Serve("/alerts/active?point=46.7800,-100.7500", HttpResponse::Ok(Fixture("bismarck.json")));
  auto room = MakeRoom();
  room->OnObservationCycle(46.78, -100.75);
  // Waits until the fallback source's two alerts are in force.
  ASSERT_TRUE(WaitUntil([&] { return room->alerts().inForce().size() == 2; }));
}

}  // namespace
