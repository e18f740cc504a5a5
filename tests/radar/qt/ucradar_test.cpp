#include "radar/qt/ucradar.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "config/endpoints.h"
#include "config/settings.h"
#include "net/qt/url_read.h"
#include "tests/radar/qt/picture_server.h"
#include "tests/support/net_test_servers.h"

namespace {

using testnet::WaitUntil;

const QString kProduct0Path = "/radar/images/DS.p19r0/SI.kbis/latest.gif";
const QString kProduct5Path = "/radar/images/DS.80stp/SI.kbis/latest.gif";
const QColor kGrey(224, 224, 224);
const QColor kTextBlue(0, 0, 192);

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QByteArray SampleGif(int product) {
  return ReadFile(QString(SKY_SOURCE_DIR "/data/demo/radar-%1.gif").arg(product));
}

// True when the canvas shows this picture at its top left and grey beside it.
bool ShowsPicture(const QImage& canvas, const QByteArray& gif) {
  QImage picture = QImage::fromData(gif).convertToFormat(QImage::Format_RGB32);
  if (picture.isNull()) return false;
  for (int y = 0; y < picture.height(); y += 7) {
    for (int x = 0; x < picture.width(); x += 7) {
      if (canvas.pixel(x, y) != picture.pixel(x, y)) return false;
    }
  }
  if (picture.width() < canvas.width() &&
      canvas.pixelColor(picture.width(), 0) != kGrey) {
    return false;
  }
  return true;
}

// Number of pixels in the text colour inside a band of rows.
int TextPixels(const QImage& canvas, int top, int bottom) {
  int count = 0;
  for (int y = std::max(0, top); y < std::min(bottom, canvas.height()); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      if (canvas.pixelColor(x, y) == kTextBlue) ++count;
    }
  }
  return count;
}

class RadarImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Listen());
    gif0 = SampleGif(0);
    gif5 = SampleGif(5);
    ASSERT_FALSE(gif0.isEmpty());
    ASSERT_FALSE(gif5.isEmpty());
    server.Route(kProduct0Path, {200, gif0});
    server.Route(kProduct5Path, {200, gif5});
    endpoints = ClassicEndpoints(server.Base().toStdString());
    settings.RadarSiteId = "kbis";
  }

  int LineHeight() const {
    // The same face the control prints with.
    QFont font;
    font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "DejaVu Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(24);
    font.setBold(true);
    return QFontMetrics(font).height();
  }

  PictureServer server;
  QByteArray gif0, gif5;
  Endpoints endpoints;
  Settings settings;
  UrlRead reader;
};

TEST_F(RadarImageTest, StartsGreyAndIdle) {
  ucRadar radar(settings, endpoints, reader);
  EXPECT_EQ(radar.picOut->size(), QSize(620, 620));
  EXPECT_EQ(radar.canvas().size(), QSize(620, 620));
  EXPECT_EQ(radar.canvas().pixelColor(300, 300), kGrey);
  EXPECT_EQ(reader.Outstanding(), 0);
}

TEST_F(RadarImageTest, RefreshNowShowsWaitTextThenThePicture) {
  ucRadar radar(settings, endpoints, reader);
  radar.RefreshNow(0);

  EXPECT_EQ(radar.printedLines(), QStringList{"Please Wait..."});
  EXPECT_EQ(radar.canvas().pixelColor(5, 5), QColor(Qt::white));
  EXPECT_EQ(radar.canvas().pixelColor(600, 600), QColor(Qt::white));
  EXPECT_GT(TextPixels(radar.canvas(), 10, 10 + LineHeight()), 50);
  EXPECT_EQ(radar.printPosition(), QPoint(10, 10 + LineHeight()));
  EXPECT_TRUE(radar.lastTag().startsWith("Radar"));
  EXPECT_GE(radar.lastTag().size(), 10);

  ASSERT_TRUE(WaitUntil([&] { return ShowsPicture(radar.canvas(), gif0); }));
  EXPECT_EQ(server.requests(), QStringList{kProduct0Path});
  EXPECT_TRUE(radar.printedLines().isEmpty());
  // What the label displays is the canvas.
  EXPECT_EQ(radar.picOut->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
            radar.canvas().convertToFormat(QImage::Format_RGB32));
}

TEST_F(RadarImageTest, NoRadarSiteShowsTheOutOfRangeMessageInPlaceOfTheWaitText) {
  settings.RadarSiteId = "++++";
  ucRadar radar(settings, endpoints, reader);
  radar.RefreshNow(3);
  const QStringList message = {"Not within adequate range", " of an U.S. Radar"};
  EXPECT_EQ(radar.printedLines(), message);
  EXPECT_EQ(reader.Outstanding(), 0);
  const QImage shown = radar.canvas();

  // The quiet refreshes show the same message, never a pile of copies.
  for (int i = 0; i < 3; ++i) radar.RefreshQuiet(3);
  EXPECT_EQ(radar.printedLines(), message);
  EXPECT_EQ(radar.canvas(), shown);
  EXPECT_EQ(reader.Outstanding(), 0);

  // Both lines start at the wait text's place, one below the other.
  const int h = LineHeight();
  EXPECT_EQ(radar.printPosition(), QPoint(10, 10 + 2 * h));
  EXPECT_GT(TextPixels(radar.canvas(), 10, 10 + h), 50);
  EXPECT_GT(TextPixels(radar.canvas(), 10 + h, 10 + 2 * h), 50);
  QTest::qWait(100);
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(RadarImageTest, IndexOutsideTheProductsRequestsNothing) {
  ucRadar radar(settings, endpoints, reader);
  for (int16_t index : {int16_t(6), int16_t(-1), int16_t(32767)}) {
    SCOPED_TRACE(index);
    radar.RefreshNow(index);
    EXPECT_EQ(radar.printedLines(), QStringList{"Please Wait..."});
    radar.RefreshQuiet(index);
    radar.RequestRadarImage(index);
    EXPECT_EQ(reader.Outstanding(), 0);
  }
  QTest::qWait(100);
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(RadarImageTest, ProductWithoutTemplateSaysSoAndRequestsNothing) {
  endpoints.radar[2] = "";
  ucRadar radar(settings, endpoints, reader);
  radar.RefreshNow(2);
  EXPECT_EQ(radar.printedLines(), QStringList{"Not available from this radar server"});
  radar.RefreshQuiet(2);
  EXPECT_EQ(radar.printedLines(), QStringList{"Not available from this radar server"});
  EXPECT_EQ(reader.Outstanding(), 0);
}

TEST_F(RadarImageTest, FailedOrUnusableReadReplacesTheWaitTextWithTheNoDataMessage) {
  server.Route("/radar/images/DS.p20-r/SI.kbis/latest.gif", {200, "GIF89a but not really", 0});
  server.Route("/radar/images/DS.p37cr/SI.kbis/latest.gif", {500, "", 0, "text/plain"});
  // Product 3 has no route: 404.
  for (int16_t index : {int16_t(1), int16_t(2), int16_t(3)}) {
    SCOPED_TRACE(index);
    ucRadar radar(settings, endpoints, reader);
    radar.RefreshNow(index);
    const QImage before = radar.canvas();
    ASSERT_TRUE(WaitUntil([&] { return reader.Outstanding() == 0; }));
    QTest::qWait(20);
    EXPECT_EQ(radar.printedLines(), QStringList{"No data from the radar server"});
    EXPECT_NE(radar.canvas(), before);
    EXPECT_GT(TextPixels(radar.canvas(), 10, 10 + LineHeight()), 50);
    EXPECT_FALSE(radar.showsPicture());
  }
  EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(RadarImageTest, QuietRefreshKeepsTheImageUntilTheNewOneArrives) {
  server.Route(kProduct5Path, {200, gif5, 300});
  ucRadar radar(settings, endpoints, reader);
  radar.RefreshNow(0);
  ASSERT_TRUE(WaitUntil([&] { return ShowsPicture(radar.canvas(), gif0); }));

  radar.RefreshQuiet(5);
  EXPECT_TRUE(radar.printedLines().isEmpty());
  EXPECT_TRUE(ShowsPicture(radar.canvas(), gif0));
  QTest::qWait(100);
  EXPECT_TRUE(ShowsPicture(radar.canvas(), gif0));
  ASSERT_TRUE(WaitUntil([&] { return ShowsPicture(radar.canvas(), gif5); }));
  EXPECT_EQ(server.requests(), (QStringList{kProduct0Path, kProduct5Path}));
}

TEST_F(RadarImageTest, TheReadThatCompletesLastWins) {
  server.Route(kProduct0Path, {200, gif0, 400});
  ucRadar radar(settings, endpoints, reader);
  radar.RefreshNow(0);
  radar.RefreshNow(5);
  ASSERT_TRUE(WaitUntil([&] { return ShowsPicture(radar.canvas(), gif5); }));
  ASSERT_TRUE(WaitUntil([&] { return reader.Outstanding() == 0; }));
  QTest::qWait(20);
  EXPECT_TRUE(ShowsPicture(radar.canvas(), gif0));
}

TEST_F(RadarImageTest, PicturesReadForOtherListenersAreIgnored) {
  ucRadar radar(settings, endpoints, reader);
  radar.RefreshNow(6);
  const QImage before = radar.canvas();
  reader.Start(server.Base() + kProduct0Path, UrlRead::ResultKind::Picture, "obs-KBIS1234");
  ASSERT_TRUE(WaitUntil([&] { return reader.Outstanding() == 0; }));
  QTest::qWait(20);
  EXPECT_EQ(radar.canvas(), before);
  EXPECT_EQ(radar.printedLines(), QStringList{"Please Wait..."});
}

TEST_F(RadarImageTest, SiteIsReadAtEachRefresh) {
  ucRadar radar(settings, endpoints, reader);
  settings.RadarSiteId = "kmvx";
  radar.RefreshNow(0);
  ASSERT_TRUE(WaitUntil([&] { return !server.requests().isEmpty(); }));
  EXPECT_EQ(server.requests().front(), "/radar/images/DS.p19r0/SI.kmvx/latest.gif");
}

TEST_F(RadarImageTest, CustomTemplateReachesTheServerAtThePlainPath) {
  endpoints.radar[1] = server.Base().toStdString() + "/p/{product}/{ID}.gif";
  server.Route("/p/DS.p20-r/KBIS.gif", {200, gif5});
  ucRadar radar(settings, endpoints, reader);
  radar.RefreshNow(1);
  ASSERT_TRUE(WaitUntil([&] { return ShowsPicture(radar.canvas(), gif5); }));
  EXPECT_EQ(server.requests(), QStringList{"/p/DS.p20-r/KBIS.gif"});
}

}  // namespace
