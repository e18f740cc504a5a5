// Composed radar pictures against a map-layer server on 127.0.0.1 that answers each
// map request with a transparent overlay holding a mark at a known place.
#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <set>

#include "config/endpoints.h"
#include "config/settings.h"
#include "geo/basemap.h"
#include "net/qt/url_read.h"
#include "radar/qt/radar_picture.h"
#include "radar/qt/ucradar.h"
#include "radar/radar.h"
#include "radar/radar_map.h"
#include "tests/support/net_test_servers.h"

namespace {

using testnet::WaitUntil;

constexpr double kRad = std::numbers::pi / 180;
constexpr double kR = 6378137.0;
const QColor kMark(255, 0, 128);
const QColor kLand(226, 223, 214);
const QColor kWater(183, 203, 222);

double X(double lon) { return kR * lon * kRad; }
double Y(double lat) { return kR * std::log(std::tan(std::numbers::pi / 4 + lat * kRad / 2)); }

// What the picture of a site should cover, worked out here from first principles:
// a Web Mercator square of 620 pixels whose half side is the range at the site.
struct Box {
  double minX, minY, maxX, maxY;
};
Box ExpectedBox(double lat, double lon, double rangeKm) {
  const double half = rangeKm * 1000 / std::cos(lat * kRad);
  return {X(lon) - half, Y(lat) - half, X(lon) + half, Y(lat) + half};
}
QPointF PixelIn(const Box& b, double lat, double lon, int w = 620, int h = 620) {
  return {(X(lon) - b.minX) / (b.maxX - b.minX) * w, (b.maxY - Y(lat)) / (b.maxY - b.minY) * h};
}

QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The map-layer server: reads BBOX, WIDTH and HEIGHT like a real one and draws a 5 x 5
// mark centred on the mark's place; or answers as told.
class LayerServer {
 public:
  enum class Answer { Mark, Fail, Empty, NotAnImage, TooWide, Noise };

  LayerServer() {
    http_.SetHandler([this](const testnet::HttpRequest& r) { return Reply(r); });
  }
  bool Listen() { return http_.Listen(); }
  std::string Base() const { return http_.BaseUrl().toStdString() + "/geoserver"; }
  QList<QUrlQuery> queries;  // map requests
  QStringList paths;
  QStringList capabilityPaths;  // capabilities requests
  QStringList order;            // "capabilities" and "map", in the order asked
  Answer answer = Answer::Mark;
  // A map request with TIME gets its mark this many degrees east per minute after
  // timeBase, so that the frames of a loop can be told apart.
  QDateTime timeBase;
  double degreesPerMinute = 0;
  double markLat = 0, markLon = 0;
  QByteArray capabilities;  // the capabilities document; none: 404

 private:
  testnet::HttpResponse Reply(const testnet::HttpRequest& r) {
    const QUrl url(QString::fromLatin1(r.target));
    const QUrlQuery query(url);
    if (query.queryItemValue("REQUEST") == "GetCapabilities") {
      capabilityPaths.append(url.path() + "?" + query.toString());
      order.append("capabilities");
      if (capabilities.isEmpty()) return testnet::HttpResponse::Status(404);
      return testnet::HttpResponse::Ok(capabilities, "application/vnd.ogc.wms_xml");
    }
    paths.append(url.path());
    queries.append(query);
    order.append("map");
    switch (answer) {
      case Answer::Fail: return testnet::HttpResponse::Status(500, "broken");
      case Answer::Empty: return testnet::HttpResponse::Ok({}, "image/png");
      case Answer::NotAnImage:
        return testnet::HttpResponse::Ok("<ServiceExceptionReport><ServiceException>Layer not found"
                                         "</ServiceException></ServiceExceptionReport>",
                                         "application/vnd.ogc.se_xml");
      case Answer::TooWide: {
        QImage wide(9000, 2, QImage::Format_ARGB32);
        wide.fill(Qt::transparent);
        return testnet::HttpResponse::Ok(Png(wide), "image/png");
      }
      case Answer::Noise: {
        QImage noise(620, 620, QImage::Format_RGB32);
        for (int y = 0; y < 620; ++y)
          for (int x = 0; x < 620; ++x) noise.setPixel(x, y, qRgb(x * 7 ^ y * 13, x * y, x + y * 3));
        return testnet::HttpResponse::Ok(Png(noise), "image/png");
      }
      case Answer::Mark: break;
    }
    const int w = query.queryItemValue("WIDTH").toInt();
    const int h = query.queryItemValue("HEIGHT").toInt();
    const QStringList b = query.queryItemValue("BBOX").split(',');
    if (w < 1 || h < 1 || w > 2000 || h > 2000 || b.size() != 4) return testnet::HttpResponse::Status(400);
    const Box box{b[0].toDouble(), b[1].toDouble(), b[2].toDouble(), b[3].toDouble()};
    QImage overlay(w, h, QImage::Format_ARGB32);
    overlay.fill(Qt::transparent);
    double lon = markLon;
    if (const QString time = query.queryItemValue("TIME", QUrl::FullyDecoded); !time.isEmpty()) {
      lon += degreesPerMinute * timeBase.secsTo(QDateTime::fromString(time, Qt::ISODate)) / 60.0;
    }
    const QPointF at = PixelIn(box, markLat, lon, w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (std::abs(x + 0.5 - at.x()) <= 2.5 && std::abs(y + 0.5 - at.y()) <= 2.5) overlay.setPixelColor(x, y, kMark);
      }
    }
    return testnet::HttpResponse::Ok(Png(overlay), "image/png");
  }

  testnet::HttpServer http_;
};

const BaseMap* SourceBaseMap() {
  static const std::optional<BaseMap> map = BaseMap::Load(SKY_SOURCE_DIR "/data/basemap.dat");
  return map ? &*map : nullptr;
}

// Centre of the mark's pixels, or (-1, -1) when none shows.
QPointF MarkCentre(const QImage& canvas) {
  double sx = 0, sy = 0;
  int n = 0;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      if (canvas.pixelColor(x, y) == kMark) {
        sx += x + 0.5;
        sy += y + 0.5;
        ++n;
      }
    }
  }
  return n ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}

int BluePixels(const QImage& canvas) {
  int n = 0;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) n += canvas.pixelColor(x, y) == QColor(0, 0, 192);
  return n;
}

// The demo's finished picture of product 0.
QImage FinishedPicture() {
  QFile file(SKY_SOURCE_DIR "/data/demo/radar-0.gif");
  return file.open(QIODevice::ReadOnly) ? QImage::fromData(file.readAll()) : QImage();
}

// True when the canvas shows this finished picture at its top left.
bool ShowsFinished(const QImage& canvas, const QImage& gif) {
  const QImage picture = gif.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); y += 7) {
    for (int x = 0; x < picture.width(); x += 7) {
      if (canvas.pixel(x, y) != picture.pixel(x, y)) return false;
    }
  }
  return !picture.isNull();
}

// The URLs of the radar picture reads that completed, in order (capabilities reads left
// out).
class PictureReads {
 public:
  explicit PictureReads(UrlRead& reader) {
    QObject::connect(&reader, &UrlRead::Completed, &context_, [this](const QString& tag, const UrlReadResult& r) {
      if (tag.startsWith("Radar") && !r.url.contains("GetCapabilities")) urls.append(r.url);
    });
  }
  QStringList urls;

 private:
  QObject context_;
};

class RadarLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Listen());
    ASSERT_NE(SourceBaseMap(), nullptr);
    endpoints = ClassicEndpoints("http://127.0.0.1:9");
    ASSERT_EQ(ApplyEndpointSetting(endpoints, "radar_layers", server.Base()), std::nullopt);
  }

  void Configure(ucRadar& radar) {
    radar.SetStationFolder(SKY_SOURCE_DIR "/data");
    radar.SetBaseMap(SourceBaseMap());
  }

  LayerServer server;
  Endpoints endpoints;
  Settings settings;
  UrlRead reader;
};

TEST_F(RadarLayerTest, MarkLandsOnItsPixelForSitesFarApartAndEveryProduct) {
  const struct {
    const char* site;
    double lat, lon;  // as radar-out.stn gives them
    int product;
    const char* path;
    const char* layer;
  } cases[] = {
      {"kbis", 46.770833, -100.76055, 0, "/geoserver/kbis/ows", "kbis_sr_bref"},
      {"kamx", 25.611083, -80.412667, 1, "/geoserver/kamx/ows", "kamx_sr_bref"},
      {"pahg", 60.725914, -151.35146, 2, "/geoserver/alaska/alaska_cref_qcd/ows", "alaska_cref_qcd"},
      {"tjua", 18.115667, -66.078167, 3, "/geoserver/carib/carib_cref_qcd/ows", "carib_cref_qcd"},
      {"pahg", 60.725914, -151.35146, 4, "/geoserver/pahg/ows", "pahg_boha"},
      {"kamx", 25.611083, -80.412667, 5, "/geoserver/kamx/ows", "kamx_bdsa"},
      {"tjua", 18.115667, -66.078167, 0, "/geoserver/tjua/ows", "tjua_sr_bref"},
      {"kbis", 46.770833, -100.76055, 1, "/geoserver/kbis/ows", "kbis_sr_bref"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.site) + " product " + std::to_string(c.product));
    const double range = RadarProducts()[c.product].rangeKm;
    // Between the rings, away from their labels, the caption and the legend.
    const GeoPoint mark = Destination({c.lat, c.lon}, 300, range * 0.33);
    server.markLat = mark.lat;
    server.markLon = mark.lon;
    server.queries.clear();
    server.paths.clear();
    settings.RadarSiteId = c.site;
    // The service lists the per-site products and the mosaic, no single-site composite.
    const std::string site = c.site, region(RadarRegion(c.site));
    server.capabilities = QByteArray::fromStdString(
        "<WMS_Capabilities><Capability><Layer><Layer><Name>" + site + "_sr_bref</Name></Layer><Layer><Name>" +
        site + "_boha</Name></Layer><Layer><Name>" + site + "_bdsa</Name></Layer><Layer><Name>" + region +
        "_cref_qcd</Name></Layer></Layer></Capability></WMS_Capabilities>");
    ucRadar radar(settings, endpoints, reader);
    Configure(radar);
    radar.SetPlaces(nullptr);  // a town's name may sit on the mark; this is about where the layer lands
    radar.RefreshNow(static_cast<int16_t>(c.product));
    ASSERT_TRUE(WaitUntil([&] { return radar.showsPicture(); }));
    EXPECT_EQ(radar.layerName(), c.layer);

    ASSERT_EQ(server.queries.size(), 1);
    const QUrlQuery& q = server.queries[0];
    EXPECT_EQ(server.paths[0], c.path);
    EXPECT_EQ(q.queryItemValue("LAYERS"), c.layer);
    EXPECT_EQ(q.queryItemValue("CRS"), "EPSG:3857");
    EXPECT_EQ(q.queryItemValue("REQUEST"), "GetMap");
    EXPECT_EQ(q.queryItemValue("WIDTH"), "620");
    EXPECT_EQ(q.queryItemValue("HEIGHT"), "620");
    const QStringList b = q.queryItemValue("BBOX").split(',');
    ASSERT_EQ(b.size(), 4);
    const Box want = ExpectedBox(c.lat, c.lon, range);
    EXPECT_NEAR(b[0].toDouble(), want.minX, 1.0);
    EXPECT_NEAR(b[1].toDouble(), want.minY, 1.0);
    EXPECT_NEAR(b[2].toDouble(), want.maxX, 1.0);
    EXPECT_NEAR(b[3].toDouble(), want.maxY, 1.0);

    const QPointF expected = PixelIn(want, mark.lat, mark.lon);
    const QPointF shown = MarkCentre(radar.canvas());
    EXPECT_NEAR(shown.x(), expected.x(), 1.0);
    EXPECT_NEAR(shown.y(), expected.y(), 1.0);
    EXPECT_TRUE(radar.printedLines().isEmpty());
  }
}

// The base map is drawn through the same projection: open sea where it should be, land
// at the site, and the state line between North and South Dakota where it runs.
TEST_F(RadarLayerTest, BaseMapLinesUpWithTheLayer) {
  server.answer = LayerServer::Answer::Empty;  // the base map alone, with the message
  struct Probe {
    const char* site;
    double lat, lon;
  };
  auto Compose = [&](const char* site) {
    settings.RadarSiteId = site;
    auto radar = std::make_unique<ucRadar>(settings, endpoints, reader);
    Configure(*radar);
    radar->SetPlaces(nullptr);  // the outlines alone: a town's name may sit on a probed pixel
    radar->RefreshNow(0);
    EXPECT_TRUE(WaitUntil([&] { return !radar->waiting(); }));
    return radar->canvas().copy();
  };
  auto Luminance = [](const QColor& c) { return (c.red() + c.green() + c.blue()) / 3.0; };

  const QImage miami = Compose("kamx");
  const Box miamiBox = ExpectedBox(25.611083, -80.412667, 230);
  // The Straits of Florida, south-east of the site.
  const QPointF sea = PixelIn(miamiBox, 24.8, -79.5);
  EXPECT_EQ(miami.pixelColor(int(sea.x()), int(sea.y())), kWater);
  // Inland, west of the site.
  const QPointF glades = PixelIn(miamiBox, 26.3, -81.3);
  EXPECT_EQ(miami.pixelColor(int(glades.x()), int(glades.y())), kLand);

  const QImage bismarck = Compose("kbis");
  const Box bisBox = ExpectedBox(46.770833, -100.76055, 230);
  // Down the meridian 101.5 W: land on either side of the state line at 45.94 N,
  // and a line drawn across that row.
  const QPointF line = PixelIn(bisBox, 45.9355, -101.5);
  double darkest = 255;
  for (int dy = -2; dy <= 2; ++dy) {
    darkest = std::min(darkest, Luminance(bismarck.pixelColor(int(line.x()), int(line.y()) + dy)));
  }
  EXPECT_LT(darkest, 185) << "no state line near row " << line.y();
  for (int dy : {-12, 12}) {
    EXPECT_EQ(bismarck.pixelColor(int(line.x()), int(line.y()) + dy), kLand) << dy;
  }
}

TEST_F(RadarLayerTest, UnusableLayersLeaveTheBaseMapAndTheMessage) {
  const struct {
    const char* name;
    LayerServer::Answer answer;
    qint64 maxPictureBytes;
  } cases[] = {
      {"server error", LayerServer::Answer::Fail, 8 << 20},
      {"empty reply", LayerServer::Answer::Empty, 8 << 20},
      {"service exception instead of a picture", LayerServer::Answer::NotAnImage, 8 << 20},
      {"picture wider than allowed", LayerServer::Answer::TooWide, 8 << 20},
      {"reply larger than allowed", LayerServer::Answer::Noise, 64 * 1024},
  };
  settings.RadarSiteId = "kamx";
  const Box box = ExpectedBox(25.611083, -80.412667, 230);
  const QPointF sea = PixelIn(box, 24.8, -79.5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.answer = c.answer;
    UrlRead::Limits limits = reader.limits();
    limits.maxPictureBytes = c.maxPictureBytes;
    reader.SetLimits(limits);
    ucRadar radar(settings, endpoints, reader);
    Configure(radar);
    radar.RefreshNow(0);
    ASSERT_TRUE(WaitUntil([&] { return !radar.waiting(); }));
    EXPECT_FALSE(radar.showsPicture());
    EXPECT_EQ(radar.printedLines(), QStringList{"No data from the radar server"});
    EXPECT_EQ(radar.canvas().pixelColor(int(sea.x()), int(sea.y())), kWater) << "the base map is drawn";
    EXPECT_GT(BluePixels(radar.canvas()), 200) << "the message is drawn";
  }
}

TEST_F(RadarLayerTest, LastGoodPictureStaysThroughFailedQuietRefreshes) {
  endpoints.radar[0] = Templates(endpoints.radar[0]).front();  // one layer
  settings.RadarSiteId = "kbis";
  const GeoPoint mark = Destination({46.770833, -100.76055}, 300, 75);
  server.markLat = mark.lat;
  server.markLon = mark.lon;
  ucRadar radar(settings, endpoints, reader);
  Configure(radar);
  radar.RefreshNow(0);
  ASSERT_TRUE(WaitUntil([&] { return radar.showsPicture(); }));
  const QImage good = radar.canvas().copy();

  for (LayerServer::Answer bad : {LayerServer::Answer::Fail, LayerServer::Answer::NotAnImage,
                                  LayerServer::Answer::Empty}) {
    server.answer = bad;
    const int before = server.queries.size();
    radar.RefreshQuiet(0);
    ASSERT_TRUE(WaitUntil([&] { return server.queries.size() == before + 1 && reader.Outstanding() == 0; }));
    QTest::qWait(20);
    EXPECT_EQ(radar.canvas(), good);
    EXPECT_TRUE(radar.showsPicture());
    EXPECT_TRUE(radar.printedLines().isEmpty());
  }
  // A visible refresh that fails gives way to the message, over the map.
  radar.RefreshNow(0);
  ASSERT_TRUE(WaitUntil([&] { return !radar.waiting(); }));
  EXPECT_EQ(radar.printedLines(), QStringList{"No data from the radar server"});
  EXPECT_EQ(MarkCentre(radar.canvas()), QPointF(-1, -1));
}

// The service's capabilities tell the time of the picture a map request without TIME
// gets; the caption shows it, whichever of the two replies comes first.
TEST_F(RadarLayerTest, ImageTimeFromTheCapabilitiesShowsInTheCaption) {
  settings.RadarSiteId = "kbis";
  server.markLat = 47;
  server.markLon = -101.5;
  const struct {
    const char* name;
    QByteArray capabilities;
    QString time;
  } cases[] = {
      {"time given",
       "<WMS_Capabilities><Capability><Layer><Layer queryable=\"1\"><Name>kbis_sr_bref</Name>"
       "<Dimension name=\"time\" default=\"2026-12-13T06:58:12.000Z\" units=\"ISO8601\">"
       "2026-12-13T06:58:12.000Z</Dimension></Layer></Layer></Capability></WMS_Capabilities>",
       "Image time 2026-12-13 06:58 UTC"},
      {"no capabilities", {}, {}},
      {"layer without time", "<WMS_Capabilities><Layer><Name>kbis_sr_bref</Name></Layer></WMS_Capabilities>", {}},
      {"garbage", "\x89PNG\r\n", {}},
  };
  QImage withoutTime;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.capabilities = c.capabilities;
    server.capabilityPaths.clear();
    ucRadar radar(settings, endpoints, reader);
    Configure(radar);
    radar.RefreshNow(0);
    ASSERT_TRUE(WaitUntil([&] { return radar.showsPicture() && reader.Outstanding() == 0; }));
    EXPECT_EQ(server.capabilityPaths,
              QStringList{"/geoserver/kbis/ows?SERVICE=WMS&VERSION=1.3.0&REQUEST=GetCapabilities"});
    EXPECT_EQ(radar.imageTime(), c.time);
    if (c.time.isEmpty()) {
      if (!withoutTime.isNull()) {
        EXPECT_EQ(radar.canvas(), withoutTime) << "the same picture, no time";
      }
      withoutTime = radar.canvas().copy();
    }
  }
  // The time is drawn in the caption band, the rest of the picture is the same.
  server.capabilities = cases[0].capabilities;
  ucRadar radar(settings, endpoints, reader);
  Configure(radar);
  radar.RefreshNow(0);
  ASSERT_TRUE(WaitUntil([&] { return radar.showsPicture() && reader.Outstanding() == 0; }));
  const QImage withTime = radar.canvas();
  EXPECT_NE(withTime.copy(0, 0, 620, 42), withoutTime.copy(0, 0, 620, 42));
  EXPECT_EQ(withTime.copy(0, 42, 620, 578), withoutTime.copy(0, 42, 620, 578));
}

TEST_F(RadarLayerTest, SiteMissingFromTheSiteFileSaysSoAndAsksNothing) {
  settings.RadarSiteId = "kzzz";
  ucRadar radar(settings, endpoints, reader);
  Configure(radar);
  radar.RefreshNow(0);
  EXPECT_EQ(radar.printedLines(), QStringList{"Radar site not in radar-out.stn"});
  EXPECT_EQ(reader.Outstanding(), 0);
  QTest::qWait(50);
  EXPECT_TRUE(server.queries.isEmpty());
}

// Dead sources first in a product's list: the read goes on to the template that
// delivers, shows its picture, and the next refreshes ask that one alone.
TEST_F(RadarLayerTest, DeadSourcesFirstInTheListGiveWayToTheOneThatDelivers) {
  testnet::HttpServer other;  // the dead sources and a finished picture
  ASSERT_TRUE(other.Listen());
  const QImage gif = FinishedPicture();
  ASSERT_FALSE(gif.isNull());
  QFile gifFile(SKY_SOURCE_DIR "/data/demo/radar-0.gif");
  ASSERT_TRUE(gifFile.open(QIODevice::ReadOnly));
  other.Serve("/good/kbis.gif", testnet::HttpResponse::Ok(gifFile.readAll(), "image/gif"));
  other.Serve("/broken/kbis.gif", testnet::HttpResponse::Status(500));
  other.Serve("/moved/kbis.gif",
              testnet::HttpResponse::Ok("<html><body>This service has moved</body></html>", "text/html"));
  other.Serve("/silent/kbis.gif", testnet::HttpResponse::With(testnet::HttpResponse::Ending::Silent));
  const std::string o = other.BaseUrl().toStdString();
  const std::string refused = "http://127.0.0.1:" + std::to_string(testnet::UnusedPort()) + "/{id}.gif";
  const std::string picture = o + "/good/{id}.gif";
  const std::string layer = endpoints.radar[0];  // the layer server's
  const std::string deadLayer = o + "/ows?REQUEST=GetMap&LAYERS={site}_bref&BBOX={bbox}";  // not found

  UrlRead::Limits limits = reader.limits();
  limits.transferTimeoutMs = 1000;
  reader.SetLimits(limits);
  settings.RadarSiteId = "kbis";
  const GeoPoint mark = Destination({46.770833, -100.76055}, 300, 75);
  server.markLat = mark.lat;
  server.markLon = mark.lon;
  server.capabilities =
      "<WMS_Capabilities><Layer><Name>kbis_sr_bref</Name><Dimension name=\"time\" "
      "default=\"2026-12-13T06:58:12.000Z\">x</Dimension></Layer></WMS_Capabilities>";
  const struct {
    const char* name;
    std::vector<std::string> dead;
    bool layerDelivers;  // else the finished picture
  } cases[] = {
      {"not found, then a finished picture", {o + "/missing/{id}.gif"}, false},
      {"server error, then a layer", {o + "/broken/{id}.gif"}, true},
      {"refused connection, then a finished picture", {refused}, false},
      {"a page instead of a picture, then a layer", {o + "/moved/{id}.gif"}, true},
      {"no answer within the time-out, then a layer", {o + "/silent/{id}.gif"}, true},
      {"a dead layer, then a finished picture", {deadLayer}, false},
      {"refused and a server error, then a layer", {refused, o + "/broken/{id}.gif"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string list;
    for (const std::string& t : c.dead) list += t + " ";
    endpoints.radar[0] = list + (c.layerDelivers ? layer : picture);
    const QString good = QString::fromStdString(c.layerDelivers ? server.Base() + "/kbis/ows?" : o + "/good/kbis.gif");
    server.capabilityPaths.clear();
    PictureReads reads(reader);
    ucRadar radar(settings, endpoints, reader);
    Configure(radar);

    radar.RefreshNow(0);
    ASSERT_TRUE(WaitUntil([&] { return radar.showsPicture() && reader.Outstanding() == 0; }, 8000));
    ASSERT_EQ(reads.urls.size(), c.dead.size() + 1) << reads.urls.join(" ").toStdString();
    EXPECT_TRUE(reads.urls.back().startsWith(good)) << reads.urls.back().toStdString();
    EXPECT_TRUE(radar.printedLines().isEmpty());
    if (c.layerDelivers) {
      EXPECT_NE(MarkCentre(radar.canvas()), QPointF(-1, -1));
      // The capabilities read went with the layer that was tried, and its time shows.
      EXPECT_EQ(server.capabilityPaths.size(), 1);
      EXPECT_EQ(radar.imageTime(), "Image time 2026-12-13 06:58 UTC");
    } else {
      EXPECT_TRUE(ShowsFinished(radar.canvas(), gif));
    }

    // The quiet refresh and the next visible one each ask the working source alone.
    for (bool now : {false, true}) {
      SCOPED_TRACE(now ? "visible refresh" : "quiet refresh");
      const qsizetype before = reads.urls.size();
      now ? radar.RefreshNow(0) : radar.RefreshQuiet(0);
      ASSERT_TRUE(WaitUntil([&] { return reads.urls.size() > before && reader.Outstanding() == 0; }, 8000));
      QTest::qWait(20);
      ASSERT_EQ(reads.urls.size(), before + 1) << reads.urls.mid(before).join(" ").toStdString();
      EXPECT_TRUE(reads.urls.back().startsWith(good)) << reads.urls.back().toStdString();
      EXPECT_TRUE(radar.showsPicture());
    }
  }
}

// Every template of the list fails: as with one template, a quiet refresh keeps the last
// good picture and a visible one shows the message, over the map as the product has a layer.
TEST_F(RadarLayerTest, AListThatFailsThroughKeepsTheLastGoodPictureOrShowsTheMessage) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(testnet::UnusedPort()) + "/{id}.gif";
  const std::string layer = Templates(endpoints.radar[0]).front();
  endpoints.radar[0] = refused + " " + layer;
  settings.RadarSiteId = "kbis";
  const GeoPoint mark = Destination({46.770833, -100.76055}, 300, 75);
  server.markLat = mark.lat;
  server.markLon = mark.lon;
  PictureReads reads(reader);
  ucRadar radar(settings, endpoints, reader);
  Configure(radar);
  radar.RefreshNow(0);
  ASSERT_TRUE(WaitUntil([&] { return radar.showsPicture() && reader.Outstanding() == 0; }));
  ASSERT_EQ(reads.urls.size(), 2);
  const QImage good = radar.canvas().copy();

  server.answer = LayerServer::Answer::Fail;
  radar.RefreshQuiet(0);
  ASSERT_TRUE(WaitUntil([&] { return reads.urls.size() == 4 && reader.Outstanding() == 0; }));
  QTest::qWait(20);
  // The layer that delivered last is tried first, then the rest of the list.
  EXPECT_TRUE(reads.urls[2].startsWith(QString::fromStdString(server.Base()))) << reads.urls[2].toStdString();
  EXPECT_TRUE(reads.urls[3].endsWith("/kbis.gif")) << reads.urls[3].toStdString();
  EXPECT_EQ(radar.canvas(), good);
  EXPECT_TRUE(radar.showsPicture());
  EXPECT_TRUE(radar.printedLines().isEmpty());

  radar.RefreshNow(0);
  ASSERT_TRUE(WaitUntil([&] { return !radar.waiting(); }));
  EXPECT_EQ(reads.urls.size(), 6);
  EXPECT_FALSE(radar.showsPicture());
  EXPECT_EQ(radar.printedLines(), QStringList{"No data from the radar server"});
  EXPECT_EQ(MarkCentre(radar.canvas()), QPointF(-1, -1));
  EXPECT_EQ(radar.canvas().pixelColor(310, 330), kLand) << "the message is drawn over the base map";
  EXPECT_GT(BluePixels(radar.canvas()), 200);
}

// Each product's candidate layers: the first one the service's capabilities list is
// asked for, and no other; without capabilities they are tried in order.
TEST_F(RadarLayerTest, TheFirstCandidateTheServiceListsIsAsked) {
  settings.RadarSiteId = "kbis";
  const GeoPoint mark = Destination({46.770833, -100.76055}, 300, 75);
  server.markLat = mark.lat;
  server.markLon = mark.lon;
  auto listing = [](const std::string& layers) {
    return QByteArray::fromStdString("<WMS_Capabilities><Capability><Layer><Name>kbis</Name>" + layers +
                                     "</Layer></Capability></WMS_Capabilities>");
  };
  const struct {
    const char* name;
    int product;
    QByteArray capabilities;
    const char* asked;  // the layer of the one map request; empty: none, the message
  } cases[] = {
      {"all listed", 0, listing("<Layer><Name>kbis_sr_bref</Name></Layer><Layer><Name>kbis_bref</Name></Layer>"),
       "kbis_sr_bref"},
      {"the second, with its workspace", 1, listing("<Layer><Name>kbis:kbis_bref_raw</Name></Layer>"),
       "kbis_bref_raw"},
      {"the third, in a layer group", 0,
       listing("<Layer><Title>raw</Title><Layer><Name>kbis_bref</Name></Layer></Layer>"), "kbis_bref"},
      {"one-hour precipitation under its other name", 4, listing("<Layer><Name>kbis_bohp</Name></Layer>"),
       "kbis_bohp"},
      {"a single-site composite", 2, listing("<Layer><Name>kbis_cref</Name></Layer>"), "kbis_cref"},
      {"none listed", 5, listing("<Layer><Name>kbis_sr_bvel</Name></Layer>"), ""},
      {"no capabilities: the first is tried", 0, {}, "kbis_sr_bref"},
      {"an error page: the first is tried", 0, "<html><body>msWMSLoadGetMapParams(): missing map</body></html>",
       "kbis_sr_bref"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.capabilities = c.capabilities;
    server.queries.clear();
    server.order.clear();
    ucRadar radar(settings, endpoints, reader);
    Configure(radar);
    radar.RefreshNow(static_cast<int16_t>(c.product));
    ASSERT_TRUE(WaitUntil([&] { return !radar.waiting() && reader.Outstanding() == 0; }));
    EXPECT_EQ(server.order.value(0), "capabilities") << "the choice comes before the map request";
    if (*c.asked) {
      ASSERT_EQ(server.queries.size(), 1);
      EXPECT_EQ(server.queries[0].queryItemValue("LAYERS"), c.asked);
      EXPECT_EQ(server.queries[0].queryItemValue("EXCEPTIONS"), "XML");
      EXPECT_TRUE(radar.showsPicture());
      EXPECT_EQ(radar.layerName(), c.asked);
      EXPECT_TRUE(radar.picOut->toolTip().contains(c.asked)) << radar.picOut->toolTip().toStdString();
    } else {
      EXPECT_TRUE(server.queries.isEmpty());
      EXPECT_EQ(radar.printedLines(), QStringList{"No data from the radar server"});
    }
  }
}

// The capabilities are read once for the choice; a failed map request has them read
// again before the next one.
TEST_F(RadarLayerTest, TheChoiceIsKeptUntilAMapRequestFails) {
  settings.RadarSiteId = "kbis";
  server.markLat = 47;
  server.markLon = -101.5;
  server.capabilities =
      "<WMS_Capabilities><Capability><Layer><Layer><Name>kbis_bref_raw</Name></Layer></Layer></Capability>"
      "</WMS_Capabilities>";
  ucRadar radar(settings, endpoints, reader);
  Configure(radar);
  radar.RefreshNow(0);
  ASSERT_TRUE(WaitUntil([&] { return radar.showsPicture() && reader.Outstanding() == 0; }));
  EXPECT_EQ(server.order, (QStringList{"capabilities", "map"}));

  // The next refreshes ask the chosen layer at once (the capabilities beside it tell the time).
  for (bool now : {false, true}) {
    server.order.clear();
    server.queries.clear();
    now ? radar.RefreshNow(0) : radar.RefreshQuiet(0);
    ASSERT_TRUE(WaitUntil([&] { return server.queries.size() == 1 && reader.Outstanding() == 0; }));
    EXPECT_EQ(server.queries[0].queryItemValue("LAYERS"), "kbis_bref_raw");
    EXPECT_TRUE(server.order.contains("map"));
  }

  // The chosen layer fails: the capabilities are read again for the next candidates,
  // which they do not list, so no other layer is asked.
  server.answer = LayerServer::Answer::Fail;
  server.order.clear();
  radar.RefreshQuiet(0);
  ASSERT_TRUE(WaitUntil([&] { return reader.Outstanding() == 0 && server.order.size() >= 3; }));
  QTest::qWait(20);
  // The map request with the capabilities that tell its time, then the capabilities again.
  EXPECT_EQ(server.order.count("map"), 1);
  EXPECT_EQ(server.order.count("capabilities"), 2);
  EXPECT_EQ(server.order.back(), "capabilities");
  server.answer = LayerServer::Answer::Mark;
  server.queries.clear();
  radar.RefreshNow(0);
  ASSERT_TRUE(WaitUntil([&] { return radar.showsPicture() && reader.Outstanding() == 0; }));
  ASSERT_EQ(server.queries.size(), 1);
  EXPECT_EQ(server.queries[0].queryItemValue("LAYERS"), "kbis_bref_raw");
}

// The loop: the times the layer lists, each asked with TIME=, composed in order.
TEST_F(RadarLayerTest, TheLoopAsksEachListedTimeAndKeepsTheFramesInOrder) {
  settings.RadarSiteId = "kbis";
  server.markLat = 46.9;
  server.markLon = -101.6;
  const QDateTime latest = QDateTime::currentDateTimeUtc().addSecs(-150 * 60);
  const QDateTime start = latest.addSecs(-3 * 5 * 60);
  server.timeBase = start;
  server.degreesPerMinute = 0.02;
  auto iso = [](const QDateTime& t) { return t.toString("yyyy-MM-ddTHH:mm:ssZ"); };
  // An interval with a period and no default, GeoServer's form.
  server.capabilities = ("<WMS_Capabilities><Capability><Layer><Layer><Name>kbis_sr_bref</Name>"
                         "<Dimension name=\"time\" units=\"ISO8601\">" +
                         iso(start) + "/" + iso(latest) + "/PT5M</Dimension></Layer></Layer></Capability>"
                                                          "</WMS_Capabilities>")
                            .toUtf8();
  ucRadar radar(settings, endpoints, reader);
  Configure(radar);
  QSignalSpy loopChanged(&radar, &ucRadar::loopChanged);
  radar.RefreshNow(0);
  ASSERT_TRUE(WaitUntil([&] { return radar.loopFrames().size() == 4 && reader.Outstanding() == 0; }));
  EXPECT_EQ(loopChanged.size(), 1);
  // The picture without TIME and one map request per listed time.
  std::set<QString> asked;
  for (const QUrlQuery& q : server.queries) asked.insert(q.queryItemValue("TIME", QUrl::FullyDecoded));
  std::set<QString> listed{""};
  for (int i = 0; i < 4; ++i) listed.insert(iso(start.addSecs(i * 300)));
  EXPECT_EQ(asked, listed);
  EXPECT_EQ(radar.imageTime(), "Image time " + latest.toString("yyyy-MM-dd HH:mm") + " UTC");
  double lastX = -1;
  for (size_t i = 0; i < radar.loopFrames().size(); ++i) {
    SCOPED_TRACE(i);
    const ucRadar::LoopFrame& frame = radar.loopFrames()[i];
    EXPECT_EQ(frame.imageTime, "Image time " + start.addSecs(int(i) * 300).toString("yyyy-MM-dd HH:mm") + " UTC");
    const QPointF at = MarkCentre(frame.picture.convertToFormat(QImage::Format_RGB32));
    EXPECT_GT(at.x(), lastX + 5) << "each frame later than the one before";
    lastX = at.x();
  }
  radar.ShowLoopFrame(0);
  EXPECT_EQ(radar.canvas(), radar.loopFrames()[0].picture.convertToFormat(QImage::Format_RGB32));

  // Another product: the loop goes with the product.
  radar.RefreshNow(1);
  EXPECT_TRUE(radar.loopFrames().empty());
  EXPECT_EQ(loopChanged.size(), 2);
  ASSERT_TRUE(WaitUntil([&] { return radar.loopFrames().size() == 4 && reader.Outstanding() == 0; }));
  radar.DropLoop();
  EXPECT_TRUE(radar.loopFrames().empty());

  // A layer with one time has no loop: the single picture, as before.
  server.capabilities = "<WMS_Capabilities><Capability><Layer><Layer><Name>kbis_sr_bref</Name>"
                        "<Dimension name=\"time\">2026-01-01T00:00:00Z</Dimension></Layer></Layer></Capability>"
                        "</WMS_Capabilities>";
  ucRadar single(settings, endpoints, reader);
  Configure(single);
  server.queries.clear();
  single.RefreshNow(0);
  ASSERT_TRUE(WaitUntil([&] { return single.showsPicture() && reader.Outstanding() == 0; }));
  EXPECT_EQ(server.queries.size(), 1);
  EXPECT_TRUE(single.loopFrames().empty());
}

// The station is marked and named: its name from the radar site file beside the mark,
// and nowhere else.
TEST_F(RadarLayerTest, TheStationIsNamedBesideItsMark) {
  // The site's place as the window reads it from the file.
  const RadarFrame frame = FrameFor(0, {double(46.770833f), double(-100.76055f)}, 620, 620);
  RadarPictureParts parts;
  parts.site = "kbis";
  const QImage bare = ComposeRadarPicture(frame, parts, SourceBaseMap());
  parts.siteName = "BISMARCK ND";
  const QImage named = ComposeRadarPicture(frame, parts, SourceBaseMap());
  int inside = 0, outside = 0;
  for (int y = 0; y < 620; ++y) {
    for (int x = 0; x < 620; ++x) {
      if (bare.pixel(x, y) == named.pixel(x, y)) continue;
      // Below right of the mark at the centre.
      (x > 312 && x < 420 && y > 310 && y < 332 ? inside : outside) += 1;
    }
  }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);

  // The window names the site from the site file.
  settings.RadarSiteId = "kbis";
  server.markLat = 46;
  server.markLon = -102.5;
  ucRadar radar(settings, endpoints, reader);
  Configure(radar);
  radar.RefreshNow(0);
  ASSERT_TRUE(WaitUntil([&] { return radar.showsPicture() && reader.Outstanding() == 0; }));
  const QImage shown = radar.canvas();
  // The window names the towns around it too (from places.dat of the same folder).
  parts.places = RadarPlaces(SKY_SOURCE_DIR "/data");
  ASSERT_NE(parts.places, nullptr);
  const QImage namedWithTowns = ComposeRadarPicture(frame, parts, SourceBaseMap());
  EXPECT_EQ(shown.copy(312, 310, 108, 22),
            namedWithTowns.convertToFormat(shown.format()).copy(312, 310, 108, 22));
}

}  // namespace
