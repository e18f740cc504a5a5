// `skyticker-cli radar` from outside, against the demo's sample-data server living in
// this test process: it writes the picture the radar window shows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "config/endpoints.h"
#include "config/settings.h"
#include "demo/qt/demo_server.h"
#include "geo/basemap.h"
#include "net/qt/url_read.h"
#include "radar/qt/ucradar.h"
#include "tests/cli/qt/cli_run.h"
#include "tests/support/net_test_servers.h"

namespace {

using cli_test::CliRun;
using cli_test::RunCliIn;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class RadarCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const char* file : {"radar-out.stn", "basemap.dat"}) {
      ASSERT_TRUE(QFile::copy(QString(SKY_SOURCE_DIR "/data/") + file, dir.filePath(file))) << file;
    }
    ASSERT_TRUE(server.Start());
  }

  QString Layers() const {
    return QStringLiteral("radar_layers=http://127.0.0.1:%1/geoserver").arg(server.httpPort());
  }

  QTemporaryDir dir;
  DemoServer server{SKY_SOURCE_DIR "/data/demo"};
};

TEST_F(RadarCommand, WritesThePictureTheRadarWindowShows) {
  for (int product : {0, 3, 5}) {
    SCOPED_TRACE(product);
    const QString out = dir.filePath(QString("p%1.png").arg(product));
    const CliRun r = RunCliIn(dir.path(), {"radar", "--site", "KAMX", "--product", QString::number(product),
                                           "--out", out, "--endpoint", Layers()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has(r.out, out.toStdString() + ": ")) << r.out;
    const QImage written(out);
    ASSERT_EQ(written.size(), QSize(620, 620));

    // The radar control, here, with the same site, endpoints and map.
    Settings settings;
    settings.RadarSiteId = "kamx";
    Endpoints endpoints = ClassicEndpoints("http://127.0.0.1:9");
    ASSERT_EQ(ApplyEndpointSetting(endpoints, "radar_layers", Layers().mid(13).toStdString()), std::nullopt);
    static const std::optional<BaseMap> map = BaseMap::Load(SKY_SOURCE_DIR "/data/basemap.dat");
    UrlRead reader;
    ucRadar radar(settings, endpoints, reader);
    radar.SetStationFolder(dir.path().toStdString());
    radar.SetBaseMap(map ? &*map : nullptr);
    radar.RefreshNow(static_cast<int16_t>(product));
    ASSERT_TRUE(testnet::WaitUntil([&] { return radar.showsPicture() && reader.Outstanding() == 0; }));
    // The demo's capabilities give the image time, which the caption and the line show.
    // (Both runs may straddle the sample's five-minute step: then only the rest agrees.)
    ASSERT_FALSE(radar.imageTime().isEmpty());
    EXPECT_TRUE(Has(r.out, ", Image time ")) << r.out;
    const bool sameTime = Has(r.out, ", " + radar.imageTime().toStdString() + "\n");
    const QRect compared = sameTime ? QRect(0, 0, 620, 620) : QRect(0, 42, 620, 578);
    EXPECT_TRUE(written.convertToFormat(QImage::Format_RGB32).copy(compared) ==
                radar.canvas().convertToFormat(QImage::Format_RGB32).copy(compared));
  }
}

TEST_F(RadarCommand, MessagesAndMistakes) {
  const struct {
    const char* name;
    QStringList args;
    DemoServer::Mode mode;
    int exitCode;
    const char* err;
    bool writes;
  } cases[] = {
      {"server error", {"--site", "kbis"}, DemoServer::Mode::Fail, 1, "No data from the radar server", true},
      {"no radar site", {"--site", "++++"}, DemoServer::Mode::Normal, 1, "Not within adequate range", true},
      {"site not in the file", {"--site", "kzzz"}, DemoServer::Mode::Normal, 1, "Radar site not in radar-out.stn",
       true},
      {"product not served", {"--product", "2", "--endpoint", "radar2="}, DemoServer::Mode::Normal, 1,
       "Not available from this radar server", true},
      {"product out of range", {"--product", "6"}, DemoServer::Mode::Normal, 2, "--product is a number from 0 to 5",
       false},
      {"product not a number", {"--product", "x1"}, DemoServer::Mode::Normal, 2, "--product", false},
      {"stray word", {"kbis"}, DemoServer::Mode::Normal, 2, "unexpected argument 'kbis'", false},
      {"bad endpoint", {"--endpoint", "radar1=http://h/{nope}"}, DemoServer::Mode::Normal, 2, "unknown placeholder",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(server.SetMode(c.mode));
    const QString out = dir.filePath("m.png");
    QFile::remove(out);
    const CliRun r = RunCliIn(dir.path(), QStringList{"radar", "--out", out, "--endpoint", Layers()} + c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_TRUE(Has(r.err, c.err)) << r.err;
    EXPECT_EQ(QFile::exists(out), c.writes);
    if (c.writes) {
      EXPECT_EQ(QImage(out).size(), QSize(620, 620));
    }
  }
}

}  // namespace
