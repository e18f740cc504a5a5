// The radar image against servers that send what is no usable picture: garbage,
// pictures that claim enormous sizes, replies without end.  For every case the
// picture on screen stays, memory stays bounded, the connection is given up, and the
// next good picture is shown.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "config/endpoints.h"
#include "config/settings.h"
#include "net/qt/url_read.h"
#include "radar/qt/ucradar.h"
#include "tests/support/hostile_servers.h"
#include "tests/support/net_test_servers.h"

namespace {

using hostile::Garbage;
using hostile::Gif;
using hostile::kMiB;
using hostile::Script;
using testnet::Spin;
using testnet::WaitUntil;

const QByteArray kTarget = "/radar/images/DS.p19r0/SI.BIS/latest.gif";

QByteArray DemoGif(int index) {
  QFile file(QStringLiteral(SKY_SOURCE_DIR "/data/demo/radar-%1.gif").arg(index));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the control shows for a picture: the grey area with the picture at the top left.
QImage Shown(const QByteArray& gif) {
  QImage canvas(ucRadar::kPictureSize, ucRadar::kPictureSize, QImage::Format_RGB32);
  canvas.fill(QColor(224, 224, 224));
  QPainter painter(&canvas);
  painter.drawImage(0, 0, QImage::fromData(gif));
  return canvas;
}

struct RadarCase {
  const char* name;
  Script script;
  bool now = false;          // RefreshNow (the wait text stays) instead of RefreshQuiet
  qint64 maxBytesSent = -1;  // >= 0: the reader must have hung up before this much was sent
  bool decodes = false;      // the bytes are a (small) picture after all: it is shown
};

class HostileRadarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Listen());
    UrlRead::Limits limits;  // the program's caps; only the time-out is short here
    limits.transferTimeoutMs = 1500;
    reader.SetLimits(limits);
    endpoints = ClassicEndpoints(server.BaseUrl().toStdString());
    settings.RadarSiteId = "BIS";
    good[0] = DemoGif(0);
    good[1] = DemoGif(1);
    ASSERT_FALSE(good[0].isEmpty());
    ASSERT_FALSE(good[1].isEmpty());
    ASSERT_NE(Shown(good[0]), Shown(good[1]));
  }

  // Serves a good picture (alternating, so every one changes the screen) and waits
  // until the control shows it.
  void ShowNextGoodPicture(ucRadar& radar, bool now) {
    next = 1 - next;
    server.ClearRoutes();
    server.Route(kTarget, hostile::Ok(good[next], "image/gif"));
    if (now)
      radar.RefreshNow(0);
    else
      radar.RefreshQuiet(0);
    const QImage expected = Shown(good[next]);
    ASSERT_TRUE(WaitUntil([&] { return radar.canvas() == expected; }, 5000)) << "good picture shown";
    EXPECT_TRUE(radar.printedLines().isEmpty());
  }

  hostile::Server server;
  Endpoints endpoints;
  Settings settings;
  UrlRead reader;
  QByteArray good[2];
  int next = 1;
};

TEST_F(HostileRadarTest, EveryCaseLeavesThePictureAndTheNextOneIsShown) {
  const QByteArray gifStart = DemoGif(0).left(800);
  const std::vector<RadarCase> cases = {
      {"not a GIF", hostile::Ok(Garbage(9000, 1), "image/gif")},
      {"GIF signature, then garbage", hostile::Ok("GIF89a" + Garbage(9000, 2), "image/gif")},
      {"HTML page with status 200", hostile::Ok("<html><body>No radar</body></html>\n", "text/html")},
      {"empty reply", hostile::Ok({}, "image/gif")},
      {"GIF claiming 30000 x 30000", hostile::Ok(Gif(30000, 30000, 30000, 30000), "image/gif")},
      {"GIF claiming 30000 x 30000, no data", hostile::Ok(Gif(30000, 30000, 30000, 30000), "image/gif"),
       true},
      // The decoder clips the frame to the screen: a 10 x 10 picture.
      {"small screen, frame of 30000 x 30000", hostile::Ok(Gif(10, 10, 30000, 30000), "image/gif"), false,
       -1, true},
      {"GIF claiming 8000 x 8000", hostile::Ok(Gif(8000, 8000, 8000, 8000), "image/gif")},
      {"GIF claiming 65535 x 1", hostile::Ok(Gif(65535, 1, 65535, 1), "image/gif")},
      {"100 MB picture with its length", hostile::Huge(100 * kMiB, true, "\x55", "image/gif", gifStart), false,
       64 * kMiB},
      {"100 MB picture ended by the close", hostile::Huge(100 * kMiB, false, "\x55", "image/gif", gifStart),
       false, 64 * kMiB},
      {"picture without end", hostile::Endless("\x55", "image/gif"), false, 64 * kMiB},
      {"headers then nothing, held open", hostile::NeverEnds(gifStart)},
      {"one byte a second", hostile::Trickle(DemoGif(1))},
      {"chunked, cut inside a chunk", hostile::BrokenChunked(gifStart, true)},
      {"redirect to itself", hostile::Redirect(kTarget)},
  };

  ucRadar radar(settings, endpoints, reader);
  ShowNextGoodPicture(radar, true);
  const int fdsAtStart = hostile::OpenFds();

  for (const RadarCase& c : cases) {
    SCOPED_TRACE(c.name);
    server.ClearRoutes();
    server.Route(kTarget, c.script);
    server.ResetCounts();
    const QImage before = radar.canvas();

    hostile::Figures figures;
    figures.Start();
    if (c.now)
      radar.RefreshNow(0);
    else
      radar.RefreshQuiet(0);
    ASSERT_TRUE(WaitUntil([&] { return reader.Outstanding() == 0; }, 15000));
    Spin(50);
    figures.Stop();

    if (c.decodes) {
      EXPECT_TRUE(radar.canvas() == Shown(c.script.body));
    } else if (c.now) {
      EXPECT_EQ(radar.printedLines(), QStringList{"No data from the radar server"});
    } else {
      EXPECT_TRUE(radar.canvas() == before) << "the previous picture stays";
    }
    EXPECT_GE(server.Connections(), 1);
    EXPECT_TRUE(WaitUntil([&] { return server.OpenConnections() == 0; }, 3000));
    if (c.maxBytesSent >= 0) {
      EXPECT_LT(server.BytesSent(), c.maxBytesSent);
    }
    figures.Check(c.name, 44);

    ShowNextGoodPicture(radar, false);
  }
  EXPECT_TRUE(WaitUntil([&] { return hostile::OpenFds() <= fdsAtStart + 4; }, 3000))
      << fdsAtStart << " -> " << hostile::OpenFds();
}

}  // namespace
