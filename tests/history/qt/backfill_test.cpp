// The backfill against a history source on 127.0.0.1 that answers as the public one
// does (raw reports, one a line, newest first, each after its type word), and the
// tendency arrow it makes possible.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLabel>
#include <QTemporaryDir>

#include "config/endpoints.h"
#include "config/settings.h"
#include "net/utc_time.h"
#include "history/qt/history_room.h"
#include "history/qt/history_store.h"
#include "net/qt/url_read.h"
#include "tests/support/net_test_servers.h"

namespace {

using testnet::HttpResponse;

std::string Dtg(int64_t t) {
  const utc::Civil c = utc::FromSeconds(t);
  char dtg[16];
  std::snprintf(dtg, sizeof dtg, "%02d%02d%02dZ", c.day, c.hour, c.minute);
  return dtg;
}

class Backfill : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(http.Listen());
    settings.StationId = "KBIS";
    settings.UnitSystem = "Metric";
    endpoints.obsHistory = (http.BaseUrl() + "/api/data/metar?ids={ID}&format=raw&hours=72").toStdString();
    now = (QDateTime::currentSecsSinceEpoch() / 3600) * 3600 - 600;  // hh:50
    room = std::make_unique<HistoryRoom>(settings, endpoints, reader, &window,
                                         dir.filePath(QStringLiteral("h.sqlite3")));
    room->SetClock([this] { return now; });
    pressure = new QLabel(&window);
    pressure->setGeometry(200, 88, 89, 25);
    room->AttachTendency(pressure);
    QObject::connect(room.get(), &HistoryRoom::BackfillDone, [this](int added) { done.push_back(added); });
  }

  // Hourly reports from `hours` hours ago up to one hour ago, newest first, the pressure
  // rising by `step` hPa an hour up to `last` hPa one hour ago.
  QByteArray Reply(int hours, double last, double step) {
    QByteArray body;
    for (int h = 1; h <= hours; ++h) {
      const int q = static_cast<int>(last - step * (h - 1) + 0.5);
      body += QByteArray::fromStdString("METAR KBIS " + Dtg(now - h * 3600) + " 31008KT 9999 CLR 05/M03 Q" +
                                         std::to_string(q) + "\n");
      if (h == 2) body += "\n";  // a blank line is skipped
    }
    body += QByteArray::fromStdString("SPECI KFAR " + Dtg(now - 1800) + " 00000KT 9999 CLR 01/M01 Q1000\n");
    return body;
  }

  QByteArray Target() const { return "/api/data/metar?ids=KBIS&format=raw&hours=72"; }

  QTemporaryDir dir;
  testnet::HttpServer http;
  Settings settings;
  Endpoints endpoints;
  UrlRead reader;
  QWidget window;
  int64_t now = 0;
  std::unique_ptr<HistoryRoom> room;
  QLabel* pressure = nullptr;
  std::vector<int> done;
};

TEST_F(Backfill, FirstReportReadsTheLastThreeDaysAndTheArrowFollows) {
  http.Serve(Target(), HttpResponse::Ok(Reply(72, 1012, 1)));
  room->Received("KBIS " + Dtg(now) + " 31008KT 9999 CLR 05/M03 Q1014");
  ASSERT_TRUE(testnet::WaitUntil([&] { return !done.empty(); }));
  EXPECT_EQ(done, std::vector<int>{72});  // the other station's line is not this station's history
  // The arrow of the report that started the read, from the rows it brought: 1014 now,
  // 1010 three hours before.
  EXPECT_EQ(room->tendencyLabel()->toolTip(), QStringLiteral("rising 4.0 hPa in 3 h"));
  EXPECT_EQ(http.Targets(), QList<QByteArray>{Target()});
  HistoryStore s(dir.filePath(QStringLiteral("h.sqlite3")));
  EXPECT_EQ(s.Rows("KBIS", 0, now).size(), 73u);
  EXPECT_TRUE(s.Rows("KFAR", 0, now).empty());

  // The next report has rows three hours back: 1015 now, 1011 then.
  now += 3600;
  room->Received("KBIS " + Dtg(now) + " 31008KT 9999 CLR 05/M03 Q1015");
  EXPECT_TRUE(room->tendencyLabel()->isVisibleTo(&window));
  EXPECT_EQ(room->tendencyLabel()->toolTip(), QStringLiteral("rising 4.0 hPa in 3 h"));
  // The report's own group wins over the rows.
  now += 3600;
  room->Received("KBIS " + Dtg(now) + " 31008KT 9999 CLR 05/M03 Q1015 RMK AO2 56008");
  EXPECT_EQ(room->tendencyLabel()->toolTip(), QStringLiteral("steady, -0.8 hPa in 3 h"));
  // Recent rows: no second read.
  EXPECT_EQ(http.Targets().size(), 1);

  // Another station: the arrow goes and its history is read at once.
  room->StationChanged();
  EXPECT_FALSE(room->tendencyLabel()->isVisibleTo(&window));
  http.Serve("/api/data/metar?ids=KFAR&format=raw&hours=72", HttpResponse::Ok("METAR KFAR " + QByteArray::fromStdString(Dtg(now - 3600)) + " 00000KT 9999 CLR 01/M01 Q1000\n"));
  room->Received("KFAR " + Dtg(now) + " 00000KT 9999 CLR 01/M01 Q1001");
  ASSERT_TRUE(testnet::WaitUntil([&] { return done.size() == 2; }));
  EXPECT_EQ(done.back(), 1);
}

TEST_F(Backfill, FailedReadIsRetriedQuietlyAtMostOnceAnHour) {
  http.Serve(Target(), HttpResponse::Status(500));
  room->Received("KBIS " + Dtg(now) + " 31008KT 9999 CLR 05/M03 Q1014");
  ASSERT_TRUE(testnet::WaitUntil([&] { return !room->backfillOutstanding(); }));
  EXPECT_TRUE(done.empty());
  EXPECT_TRUE(room->problem().isEmpty());  // quietly

  // An error page that holds no report counts as a failure too.
  http.Serve(Target(), HttpResponse::Ok("<html>busy</html>"));
  now += 1200;
  room->Received("KBIS " + Dtg(now) + " 31008KT 9999 CLR 05/M03 Q1014");
  testnet::Spin(200);
  EXPECT_EQ(http.Targets().size(), 1);  // not within the hour

  http.Serve(Target(), HttpResponse::Ok(Reply(3, 1013, 0)));
  now += 3600;
  room->Received("KBIS " + Dtg(now) + " 31008KT 9999 CLR 05/M03 Q1014");
  ASSERT_TRUE(testnet::WaitUntil([&] { return !done.empty(); }));
  EXPECT_EQ(http.Targets().size(), 2);
  EXPECT_EQ(done, std::vector<int>{3});
}

}  // namespace
