// The offline demo's server over real sockets on 127.0.0.1: its replies at the
// classic paths, and the fail / hang / garbage / refuse modes that tests rely on.
#include "demo/qt/demo_server.h"

#include <QDateTime>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

#include "radar/radar.h"
#include "tests/support/net_test_servers.h"

namespace {

// Holds what one conversation got. status() reads the three digits after the nine-character
// "HTTP/1.1 " prefix, so "HTTP/1.1 404 Not Found" gives 404, and any other reply gives 0. body()
// starts four bytes after the first blank line; with no blank line indexOf gives -1, so it starts
// at offset 3 of the reply.
struct Exchange {
  bool connected = false;
  bool closed = false;  // the server closed the connection
  QByteArray reply;
  int status() const {
    if (!reply.startsWith("HTTP/1.1 ")) return 0;
    return reply.mid(9, 3).toInt();
  }
  QByteArray body() const { return reply.mid(reply.indexOf("\r\n\r\n") + 4); }
};

// Sends request (nothing for the daytime port) and collects the reply until the
// server closes the connection or waitMs pass.  The event loop runs meanwhile, so
// the server, living on this thread, can answer.
Exchange Talk(quint16 port, const QByteArray& request, int waitMs = 5000) {
  Exchange ex;
  QTcpSocket socket;
  QEventLoop loop;
  // The request is written only once the connection exists. An empty request, as for the daytime
  // port, writes nothing and just waits for what the server says.
  QObject::connect(&socket, &QTcpSocket::connected, [&] {
    ex.connected = true;
    if (!request.isEmpty()) socket.write(request);
  });
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] { ex.reply += socket.readAll(); });
  // Reads what is still buffered before marking the exchange closed, so bytes that arrive together
  // with the close are not lost.
  QObject::connect(&socket, &QTcpSocket::disconnected, [&] {
    ex.reply += socket.readAll();
    ex.closed = true;
    loop.quit();
  });
  // When the server closes, Qt reports RemoteHostClosedError as well as disconnected. Ignoring
  // that error lets the disconnected handler record the close and the last bytes. Any other error,
  // such as a refused connection, ends the wait at once with connected still false.
  QObject::connect(&socket, &QTcpSocket::errorOccurred, [&](QAbstractSocket::SocketError e) {
    if (e != QAbstractSocket::RemoteHostClosedError) loop.quit();
  });
  // Bounds the wait. In hang mode this timer is what returns, with connected true and closed
  // false.
  QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
  socket.connectToHost(QHostAddress::LocalHost, port);
  loop.exec();
  socket.disconnect();  // its teardown is not the server's doing
  return ex;
}

// Builds the smallest request the server answers: a request line and a Host header. The target is
// inserted as given, without escaping, so paths with ".." reach the server as written.
QByteArray Get(const QByteArray& target) { return "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n"; }

// SetUp writes a small file into the temporary directory before starting the server. The radar
// case below expects its bytes back from the latest.gif path.
class DemoServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pictures.isValid());
    QFile gif(pictures.filePath("radar-2.gif"));
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
    gif.write("GIF89a-sample");
    gif.close();
    ASSERT_TRUE(server.Start());
  }

  QTemporaryDir pictures;
  // Members are built in declaration order, so pictures exists and has a path when the server is
  // constructed with it.
  DemoServer server{pictures.path()};
};

// A lower-case station id is answered with the upper-case report. Any well-formed unknown id gets
// a sample of its own. Path traversal, an over-long id, an empty station and the root all get 404,
// and a POST gets 400.
TEST_F(DemoServerTest, ServesEveryClassicPathInTheFormatTheProgramReads) {
  struct Case {
    QByteArray target;
    int status;
    QByteArray contains;
  } cases[] = {
      {"/data/METAR/KBIS.1.txt", 200, "\nKBIS "},
      {"/data/METAR/kfar.1.txt", 200, "\nKFAR "},
      {"/cgi-bin/mgetmetar.pl?cccc=EGLL", 200, "\nEGLL "},
      {"/cgi-bin/mgetmetar.pl?cccc=LFPG", 200, " CAVOK "},
      {"/cgi-bin/mos/getmav.pl?sta=KJFK", 200, "<PRE>\n KJFK   GFS MOS GUIDANCE"},
      {"/radar/images/DS.p37cr/SI.kbis/latest.gif", 200, "GIF89a-sample"},
      // any station gets a sample of its own
      {"/data/METAR/KXYZ.1.txt", 200, "\nKXYZ "},
      // what is not there
      {"/radar/images/DS.p19r0/SI.kbis/latest.gif", 404, "404"},
      {"/radar/images/DS.nope/SI.kbis/latest.gif", 404, "404"},
      {"/data/METAR/../../etc/passwd.1.txt", 404, "404"},
      {"/data/METAR/TOOLONG.1.txt", 404, "404"},
      {"/cgi-bin/mos/getmav.pl?sta=", 404, "404"},
      {"/", 404, "404"},
  };
  for (const Case& c : cases) {
    const Exchange ex = Talk(server.httpPort(), Get(c.target));
    EXPECT_TRUE(ex.closed) << c.target.constData();
    EXPECT_EQ(ex.status(), c.status) << c.target.constData();
    // On failure the whole reply is printed, so a wrong status or body shows up in the log.
    EXPECT_TRUE(ex.body().contains(c.contains)) << c.target.constData() << "\n" << ex.reply.constData();
  }
  EXPECT_EQ(Talk(server.httpPort(), "POST / HTTP/1.1\r\n\r\n").status(), 400);
}

TEST_F(DemoServerTest, DaytimeReplyCarriesTheCurrentUtcTime) {
  // Reply layout is a newline, five MJD digits, a blank, then "YY-MM-DD HH:MM:SS". Offset 7 skips
  // the first seven characters, 17 characters cover date and time, and the prefix "20" makes a
  // four-digit year.
  const Exchange ex = Talk(server.daytimePort(), {});
  ASSERT_TRUE(ex.closed);
  ASSERT_TRUE(ex.reply.startsWith('\n')) << ex.reply.constData();
  const QDateTime now = QDateTime::currentDateTimeUtc();
  // "\nJJJJJ YY-MM-DD HH:MM:SS ..."
  QDateTime said = QDateTime::fromString("20" + QString::fromLatin1(ex.reply.mid(7, 17)),
                                         "yyyy-MM-dd HH:mm:ss");
  // fromString yields local time, so the zone is set to UTC before comparing with the UTC clock.
  said.setTimeZone(QTimeZone::utc());
  ASSERT_TRUE(said.isValid()) << ex.reply.constData();
  // Allows five seconds between the server's answer and this check.
  EXPECT_LE(std::abs(said.secsTo(now)), 5) << ex.reply.constData();
  // the Modified Julian Date of that day
  EXPECT_EQ(ex.reply.mid(1, 5).toLongLong(), said.date().toJulianDay() - 2400001) << ex.reply.constData();
  EXPECT_TRUE(ex.reply.contains(" UTC(NIST) * "));
}

TEST_F(DemoServerTest, FailAndGarbageAnswerBadly) {
  // Fail answers HTTP with 500 and closes daytime connections without a byte. Garbage still says
  // 200, but sends at least 1024 bytes with no report in them.
  ASSERT_TRUE(server.SetMode(DemoServer::Mode::Fail));
  EXPECT_EQ(Talk(server.httpPort(), Get("/data/METAR/KBIS.1.txt")).status(), 500);
  Exchange daytime = Talk(server.daytimePort(), {});
  EXPECT_TRUE(daytime.closed);
  EXPECT_TRUE(daytime.reply.isEmpty());

  ASSERT_TRUE(server.SetMode(DemoServer::Mode::Garbage));
  const Exchange ex = Talk(server.httpPort(), Get("/data/METAR/KBIS.1.txt"));
  EXPECT_EQ(ex.status(), 200);
  EXPECT_FALSE(ex.body().contains("KBIS "));
  EXPECT_GE(ex.body().size(), 1024);
}

TEST_F(DemoServerTest, HangKeepsConnectionsOpenUntilTheModeChanges) {
  QSignalSpy served(&server, &DemoServer::Served);
  ASSERT_TRUE(server.SetMode(DemoServer::Mode::Hang));
  // A short 500 ms wait is enough here: the exchange connects, gets nothing and is still open when
  // the timer fires.
  const Exchange ex = Talk(server.httpPort(), Get("/data/METAR/KBIS.1.txt"), 500);
  EXPECT_TRUE(ex.connected);
  EXPECT_FALSE(ex.closed);
  EXPECT_TRUE(ex.reply.isEmpty());
  // Served fires once per request the server reads, even while hanging. The text names the
  // service, mode, method, target and a trailing "-".
  ASSERT_EQ(served.size(), 1);
  EXPECT_EQ(served[0][0].toString(), "http hang GET /data/METAR/KBIS.1.txt -");

  // A connection left hanging is dropped when the server goes back to normal.
  QTcpSocket waiting;
  waiting.connectToHost(QHostAddress::LocalHost, server.httpPort());
  QSignalSpy closed(&waiting, &QTcpSocket::disconnected);
  // The connected handler is attached after connectToHost but before the event loop runs, so the
  // connection cannot complete before the request is queued.
  QObject::connect(&waiting, &QTcpSocket::connected, [&] { waiting.write(Get("/")); });
  // Waits until the server has seen this second request. This way the switch to Normal acts on a
  // hanging connection, not one still opening.
  testnet::WaitUntil([&] { return served.size() >= 2; });
  ASSERT_EQ(served.size(), 2);
  ASSERT_TRUE(server.SetMode(DemoServer::Mode::Normal));
  EXPECT_TRUE(closed.wait(5000));
  EXPECT_EQ(Talk(server.httpPort(), Get("/data/METAR/KBIS.1.txt")).status(), 200);
}

TEST_F(DemoServerTest, RefuseClosesThePortsAndNormalReopensTheSameOnes) {
  const quint16 http = server.httpPort(), daytime = server.daytimePort();
  const Endpoints before = server.endpoints();
  ASSERT_TRUE(server.SetMode(DemoServer::Mode::Refuse));
  // Refuse closes the listening ports, so the connect fails and Talk returns early with connected
  // false. The 2000 ms only bounds the wait.
  EXPECT_FALSE(Talk(http, Get("/data/METAR/KBIS.1.txt"), 2000).connected);
  EXPECT_FALSE(Talk(daytime, {}, 2000).connected);

  ASSERT_TRUE(server.SetMode(DemoServer::Mode::Normal));
  // Going back to Normal reopens the very same port numbers, so endpoints handed out earlier stay
  // valid.
  EXPECT_EQ(server.httpPort(), http);
  EXPECT_EQ(server.daytimePort(), daytime);
  EXPECT_EQ(server.endpoints().obsFile, before.obsFile);
  EXPECT_EQ(Talk(http, Get("/data/METAR/KBIS.1.txt")).status(), 200);
  EXPECT_TRUE(Talk(daytime, {}).reply.contains("UTC(NIST)"));
}

TEST_F(DemoServerTest, EndpointsPointEverythingAtThisServer) {
  // Every template keeps the {id} placeholder for the caller to fill. Radar templates are composed
  // by MapLayerRadarTemplates over this server's /geoserver path.
  const Endpoints e = server.endpoints();
  const std::string base = "http://127.0.0.1:" + std::to_string(server.httpPort());
  EXPECT_EQ(e.obsFile, base + "/data/METAR/{id}.1.txt");
  EXPECT_EQ(e.obsQuery, base + "/cgi-bin/mgetmetar.pl?cccc={id}");
  EXPECT_EQ(e.guidance, base + "/cgi-bin/mos/getmav.pl?sta={id}");
  // The radar products as map layers of this server, composed by the program.
  EXPECT_EQ(e.radar, MapLayerRadarTemplates(base + "/geoserver"));
  // All seven time servers point at the same local daytime port.
  ASSERT_EQ(e.timeServers.size(), 7u);
  for (const HostPort& hp : e.timeServers) {
    EXPECT_EQ(hp.host, "127.0.0.1");
    EXPECT_EQ(hp.port, server.daytimePort());
  }
}

// The map layers the demo's radar products are composed from: a transparent PNG of the
// requested size whose sample echoes sit around the centre of the requested box.
TEST_F(DemoServerTest, AnswersMapLayerRequestsWithSampleOverlaysOfTheRequestedBox) {
  // A square box in EPSG:3857 metres, 666666.48 wide and high, centred at x -11134118.45, y
  // 5880112.5.
  const QByteArray kbisShort = "-11467451.69,5546779.26,-10800785.21,6213445.74";
  // Builds a WMS 1.3.0 GetMap request. The CRS defaults to EPSG:3857 so the refusal cases can swap
  // it.
  auto layer = [&](const QByteArray& path, const QByteArray& layers, const QByteArray& bbox, int w, int h,
                   const QByteArray& crs = "EPSG:3857") {
    return Talk(server.httpPort(),
                Get(path + "?SERVICE=WMS&VERSION=1.3.0&REQUEST=GetMap&STYLES=&CRS=" + crs + "&BBOX=" + bbox +
                    "&WIDTH=" + QByteArray::number(w) + "&HEIGHT=" + QByteArray::number(h) +
                    "&FORMAT=image/png&TRANSPARENT=TRUE&LAYERS=" + layers));
  };
  struct Case {
    QByteArray path, layers;
    int w, h;
  } cases[] = {
      {"/geoserver/kbis/ows", "kbis_sr_bref", 620, 620},
      {"/geoserver/conus/conus_cref_qcd/ows", "conus_cref_qcd", 300, 200},
      {"/geoserver/kbis/ows", "kbis_boha", 620, 620},
      {"/geoserver/kbis/ows", "kbis_bdsa", 64, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layers.constData());
    const Exchange ex = layer(c.path, c.layers, kbisShort, c.w, c.h);
    ASSERT_EQ(ex.status(), 200);
    const QImage image = QImage::fromData(ex.body(), "PNG");
    ASSERT_EQ(image.size(), QSize(c.w, c.h));
    EXPECT_TRUE(image.hasAlphaChannel());
    // A pixel counts as an echo only when fully opaque. Every partly transparent pixel counts as
    // clear.
    int echoes = 0, clear = 0;
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) (qAlpha(image.pixel(x, y)) == 255 ? echoes : clear) += 1;
    }
    // For a 620 by 620 picture (384400 pixels), this asks for more than 7688 echo pixels and more
    // than 128133 clear ones.
    EXPECT_GT(echoes, c.w * c.h / 50);
    EXPECT_GT(clear, c.w * c.h / 3);
  }
  // The echoes are placed on the ground, not on the picture: over a box twice as wide
  // the near box's echoes fill the middle half of the picture.
  const QImage near = QImage::fromData(layer("/geoserver/kbis/ows", "kbis_sr_bref", kbisShort, 400, 400).body());
  // This box has the same centre as kbisShort, but is 1333333 metres across, twice as wide. Near
  // pixel (x, y) therefore lies on far pixel (100 + x/2, 100 + y/2), so near x 1 maps to 100 and
  // 397 maps to 298.
  const QImage far = QImage::fromData(
      layer("/geoserver/kbis/ows", "kbis_sr_bref", "-11800784.95,5213445.52,-10467451.95,6546779.48", 400, 400).body());
  ASSERT_EQ(near.size(), QSize(400, 400));
  ASSERT_EQ(far.size(), QSize(400, 400));
  int same = 0, samples = 0, nearEchoes = 0;
  // Every sixth pixel from 1 to 397 on each axis gives 67 by 67, or 4489 samples.
  for (int y = 1; y < 400; y += 6) {
    for (int x = 1; x < 400; x += 6) {
      const bool a = qAlpha(near.pixel(x, y)) == 255;
      const bool b = qAlpha(far.pixel(100 + x / 2, 100 + y / 2)) == 255;
      same += a == b;
      nearEchoes += a;
      ++samples;
    }
  }
  // With 4489 samples, more than 224 near samples must be echoes, and more than 4264 must agree
  // with the far picture.
  EXPECT_GT(nearEchoes, samples / 20);
  EXPECT_GT(same, samples * 95 / 100);

  // What a map-layer service refuses.
  EXPECT_EQ(layer("/geoserver/kbis/ows", "kbis_sr_bref", kbisShort, 620, 620, "EPSG:4326").status(), 400);
  EXPECT_EQ(layer("/geoserver/kbis/ows", "kbis_sr_bref", kbisShort, 5000, 620).status(), 400);
  EXPECT_EQ(layer("/geoserver/kbis/ows", "kbis_sr_bref", kbisShort, 0, 620).status(), 400);
  EXPECT_EQ(layer("/geoserver/kbis/ows", "kbis_sr_bref", "1,2,3", 620, 620).status(), 400);
  EXPECT_EQ(layer("/geoserver/kbis/ows", "kbis_sr_bref", "5,5,1,1", 620, 620).status(), 400);
  EXPECT_EQ(layer("/geoserver/../ows", "x", kbisShort, 620, 620).status(), 404);
}

// The capabilities tell the time of the sample pictures, as the public service tells
// the time of its latest picture.
TEST_F(DemoServerTest, CapabilitiesGiveEveryLayerTheTimeOfItsSamplePicture) {
  // Every listed layer of each service must report a current time. That time may be one second
  // ahead of this clock, or up to five minutes and five seconds behind it.
  const struct {
    QByteArray path;
    std::vector<const char*> layers;
  } cases[] = {
      {"/geoserver/kbis/ows", {"kbis_sr_bref", "kbis_boha", "kbis_bdsa"}},
      {"/geoserver/alaska/alaska_cref_qcd/ows", {"alaska_cref_qcd"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.constData());
    const Exchange ex =
        Talk(server.httpPort(), Get(c.path + "?SERVICE=WMS&VERSION=1.3.0&REQUEST=GetCapabilities"));
    ASSERT_EQ(ex.status(), 200);
    const std::string doc = ex.body().toStdString();
    for (const char* layer : c.layers) {
      const auto times = LayerTimesIn(doc, layer);
      ASSERT_TRUE(times.has_value()) << layer;
      ASSERT_TRUE(times->current.has_value()) << layer;
      const qint64 age = QDateTime::currentSecsSinceEpoch() - *times->current;
      EXPECT_GE(age, -1);
      EXPECT_LE(age, 5 * 60 + 5);
      // The loop: ten pictures five minutes apart, the latest the default.
      ASSERT_EQ(times->recent.size(), 10u) << layer;
      EXPECT_EQ(times->recent.back().time, *times->current);
      // Consecutive loop times must differ by exactly 300 seconds, in ascending order.
      for (size_t i = 1; i < times->recent.size(); ++i) {
        EXPECT_EQ(times->recent[i].time - times->recent[i - 1].time, 300);
      }
    }
  }
}

// The frames of the loop are asked with TIME: an earlier one shows the storms elsewhere.
TEST_F(DemoServerTest, EarlierFramesShowTheStormsFurtherWest) {
  // Takes the loop times from the capabilities, then asks for the newest and oldest frames by the
  // TIME values given there.
  const std::string doc =
      Talk(server.httpPort(), Get("/geoserver/kbis/ows?SERVICE=WMS&VERSION=1.3.0&REQUEST=GetCapabilities"))
          .body()
          .toStdString();
  const auto times = LayerTimesIn(doc, "kbis_sr_bref");
  ASSERT_TRUE(times.has_value());
  ASSERT_EQ(times->recent.size(), 10u);
  const QByteArray getMap =
      "/geoserver/kbis/ows?SERVICE=WMS&VERSION=1.3.0&REQUEST=GetMap&STYLES=&CRS=EPSG:3857"
      "&BBOX=-11467451.69,5546779.26,-10800785.21,6213445.74&WIDTH=200&HEIGHT=200&FORMAT=image/png"
      "&TRANSPARENT=TRUE&LAYERS=kbis_sr_bref";
  auto frame = [&](const std::string& time) {
    // An empty time sends the request without TIME. The server's default must then equal the
    // newest frame.
    const QByteArray target = QByteArray::fromStdString(time.empty() ? std::string(getMap.constData())
                                                                     : WithTime(getMap.constData(), time));
    const Exchange ex = Talk(server.httpPort(), Get(target));
    EXPECT_EQ(ex.status(), 200) << time;
    return QImage::fromData(ex.body(), "PNG");
  };
  // Where the echoes lie, west to east: the mean column of the solid pixels.
  auto meanColumn = [](const QImage& image) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, y)) == 255) {
          sum += x;
          ++count;
        }
      }
    }
    // -1 when no pixel is opaque.
    return count ? sum / count : -1.0;
  };
  const QImage latest = frame(times->recent.back().value);
  EXPECT_EQ(latest, frame(""));
  const QImage oldest = frame(times->recent.front().value);
  ASSERT_FALSE(oldest.isNull());
  // The oldest frame's echoes must lie at least five columns further west, to the left, than the
  // newest frame's.
  EXPECT_LT(meanColumn(oldest), meanColumn(latest) - 5);
  // A TIME value that is not one of the listed times is refused with 400.
  EXPECT_EQ(Talk(server.httpPort(), Get(WithTime(getMap.constData(), "yesterday").c_str())).status(), 400);
}

TEST(DemoServerModes, NamesRoundTrip) {
  for (DemoServer::Mode mode : {DemoServer::Mode::Normal, DemoServer::Mode::Fail, DemoServer::Mode::Hang,
                                DemoServer::Mode::Garbage, DemoServer::Mode::Refuse}) {
    DemoServer::Mode parsed = DemoServer::Mode::Normal;
    // ParseMode accepts the upper-case name with a leading blank and a trailing carriage return.
    // An unknown word returns false.
    ASSERT_TRUE(DemoServer::ParseMode(" " + DemoServer::ModeName(mode).toUpper() + "\r", parsed));
    EXPECT_EQ(parsed, mode);
  }
  DemoServer::Mode parsed;
  EXPECT_FALSE(DemoServer::ParseMode("sleep", parsed));
}

}  // namespace
