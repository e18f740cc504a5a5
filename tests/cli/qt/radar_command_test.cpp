// `skyticker-cli radar` from outside, against the demo's sample-data server living in
// this test process: it writes the picture the radar window shows.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "config/endpoints.h"
#include "config/settings.h"
#include "demo/qt/demo_server.h"
#include "geo/basemap.h"
#include "radar/qt/radar_picture.h"
#include "net/qt/url_read.h"
#include "radar/qt/ucradar.h"
#include "tests/cli/qt/cli_run.h"
#include "tests/support/net_test_servers.h"

namespace {

using cli_test::CliRun;
using cli_test::RunCliIn;

// Plain substring test on the CLI's captured output. Every output check in this file uses it, so a
// message only has to appear somewhere in the output, not as a whole line.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each test gets a fresh temporary folder with copies of the station file and the basemap, plus a
// started demo server. Tests run the CLI in that folder and point its radar layers at the server.
class RadarCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const char* file : {"radar-out.stn", "basemap.dat"}) {
      // A failed copy names the file. A fatal assertion in SetUp stops the test before its body
      // runs.
      ASSERT_TRUE(QFile::copy(QString(SKY_SOURCE_DIR "/data/") + file, dir.filePath(file))) << file;
    }
    // Started before any test body because Layers() needs the port the server listens on.
    ASSERT_TRUE(server.Start());
  }

  QString Layers() const {
    return QStringLiteral("radar_layers=http://127.0.0.1:%1/geoserver").arg(server.httpPort());
  }

  QTemporaryDir dir;
  DemoServer server{SKY_SOURCE_DIR "/data/demo"};
};

TEST_F(RadarCommand, WritesThePictureTheRadarWindowShows) {
  // Products 0, 3 and 5. Each is written by the CLI and also drawn by an in-process radar control
  // with the same site, endpoints and map, and the two pictures must match.
  for (int product : {0, 3, 5}) {
    SCOPED_TRACE(product);
    const QString out = dir.filePath(QString("p%1.png").arg(product));
    const CliRun r = RunCliIn(dir.path(), {"radar", "--site", "KAMX", "--product", QString::number(product),
                                           "--out", out, "--endpoint", Layers()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The CLI reports each written file as a line that starts with its path and a colon.
    EXPECT_TRUE(Has(r.out, out.toStdString() + ": ")) << r.out;
    const QImage written(out);
    ASSERT_EQ(written.size(), QSize(620, 620));

    // The radar control, here, with the same site, endpoints and map.
    Settings settings;
    settings.RadarSiteId = "kamx";
    // Only the radar templates matter here. The next step replaces them with the layer templates,
    // so the classic base on port 9 is not used for radar.
    Endpoints endpoints = ClassicEndpoints("http://127.0.0.1:9");
    // mid(13) drops the 13 characters of "radar_layers=", leaving the bare URL that the setting
    // takes. nullopt means the setting was accepted.
    ASSERT_EQ(ApplyEndpointSetting(endpoints, "radar_layers", Layers().mid(13).toStdString()), std::nullopt);
    // static, so the basemap is loaded once for all three products. A failed load gives nullptr
    // below.
    static const std::optional<BaseMap> map = BaseMap::Load(SKY_SOURCE_DIR "/data/basemap.dat");
    UrlRead reader;
    ucRadar radar(settings, endpoints, reader);
    // The temporary folder with the copied station file, the same folder the CLI ran in.
    radar.SetStationFolder(dir.path().toStdString());
    radar.SetBaseMap(map ? &*map : nullptr);
    radar.SetPlaces(RadarPlaces(SKY_SOURCE_DIR "/data"));
    radar.RefreshNow(static_cast<int16_t>(product));
    // Waits until a picture is shown and the reader has no request left in flight, so the canvas
    // is final. A false result from WaitUntil fails the test.
    ASSERT_TRUE(testnet::WaitUntil([&] { return radar.showsPicture() && reader.Outstanding() == 0; }));
    // The demo's capabilities give the image time, which the caption and the line show.
    // (Both runs may straddle the sample's five-minute step: then only the rest agrees.)
    ASSERT_FALSE(radar.imageTime().isEmpty());
    EXPECT_TRUE(Has(r.out, ", Image time ")) << r.out;
    // The CLI line ends with ", <image time>\n". If the in-process run got that same time, the
    // whole picture must match.
    const bool sameTime = Has(r.out, ", " + radar.imageTime().toStdString() + "\n");
    // Otherwise a 42-row band at the top is left out and only rows 42 to 619 are compared (42 +
    // 578 = 620).
    const QRect compared = sameTime ? QRect(0, 0, 620, 620) : QRect(0, 42, 620, 578);
    // Both sides are converted to RGB32 first, so the comparison is of pixels in one format and
    // not of how each image happened to be stored.
    EXPECT_TRUE(written.convertToFormat(QImage::Format_RGB32).copy(compared) ==
                radar.canvas().convertToFormat(QImage::Format_RGB32).copy(compared));
  }
}

TEST_F(RadarCommand, MessagesAndMistakes) {
  // Each case gives extra CLI arguments, the server mode, the expected exit code, a piece of
  // stderr and whether a picture file should exist afterwards. In this table, exit 1 cases still
  // write a 620x620 picture, while exit 2 argument errors write nothing.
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
      {"no frames", {"--frames", "0"}, DemoServer::Mode::Normal, 2, "--frames is a number from 1 to 10", false},
      {"too many frames", {"--frames", "11"}, DemoServer::Mode::Normal, 2, "--frames is a number from 1 to 10",
       false},
      {"stray word", {"kbis"}, DemoServer::Mode::Normal, 2, "unexpected argument 'kbis'", false},
      {"bad endpoint", {"--endpoint", "radar1=http://h/{nope}"}, DemoServer::Mode::Normal, 2, "unknown placeholder",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The server's mode carries over between cases, so each case sets its own.
    ASSERT_TRUE(server.SetMode(c.mode));
    const QString out = dir.filePath("m.png");
    // Removed first so the exists check below sees only this case's output.
    QFile::remove(out);
    // The case's arguments come after the layers endpoint, so "radar2=" blanks product 2's
    // template after radar_layers has set it.
    const CliRun r = RunCliIn(dir.path(), QStringList{"radar", "--out", out, "--endpoint", Layers()} + c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_TRUE(Has(r.err, c.err)) << r.err;
    EXPECT_EQ(QFile::exists(out), c.writes);
    if (c.writes) {
      EXPECT_EQ(QImage(out).size(), QSize(620, 620));
    }
  }
}

// --frames: the loop's latest frames, oldest first, one file and one line each.
TEST_F(RadarCommand, FramesWritesTheLatestPicturesOfTheLoopOldestFirst) {
  const QString out = dir.filePath("loop.png");
  const CliRun r = RunCliIn(dir.path(), {"radar", "--site", "kbis", "--frames", "3", "--out", out, "--endpoint", Layers()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const QStringList lines = QString::fromStdString(r.out).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3) << r.out;
  QStringList times;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Frame files are the --out stem plus a two-digit, zero-padded number: i = 0 gives
    // loop-01.png.
    const QString file = dir.filePath(QString("loop-%1.png").arg(i + 1, 2, 10, QChar('0')));
    EXPECT_TRUE(lines[i].startsWith(file + ": Base Reflectivity - Short Range, kbis, Image time ")) << lines[i].toStdString();
    // Keeps the text after "Image time " for the spacing check below.
    times.append(lines[i].section("Image time ", 1));
    EXPECT_EQ(QImage(file).size(), QSize(620, 620));
  }
  // The --out path only supplies the stem and is not itself written.
  EXPECT_FALSE(QFile::exists(out)) << "the stem names the frames";
  EXPECT_FALSE(QFile::exists(dir.filePath("loop-04.png")));
  // Five minutes apart, in order.
  for (int i = 1; i < 3; ++i) {
    // The first 16 characters are "yyyy-MM-dd HH:mm". A difference of 300 seconds means
    // consecutive five-minute frames.
    const QDateTime a = QDateTime::fromString(times[i - 1].left(16), "yyyy-MM-dd HH:mm");
    const QDateTime b = QDateTime::fromString(times[i].left(16), "yyyy-MM-dd HH:mm");
    EXPECT_EQ(a.secsTo(b), 300) << times.join(" | ").toStdString();
  }
  // The frames differ: the storms move.
  EXPECT_NE(QImage(dir.filePath("loop-01.png")).copy(0, 42, 620, 540),
            QImage(dir.filePath("loop-03.png")).copy(0, 42, 620, 540));

  // A finished picture has no loop: the one picture, as FILE-01.png.
  const CliRun classic = RunCliIn(
      dir.path(), {"radar", "--site", "kbis", "--frames", "3", "--out", dir.filePath("c.png"), "--endpoint",
                   QStringLiteral("classic=http://127.0.0.1:%1").arg(server.httpPort())});
  ASSERT_EQ(classic.exitCode, 0) << classic.err;
  EXPECT_EQ(classic.out, dir.filePath("c-01.png").toStdString() + ": Base Reflectivity - Short Range, kbis\n");
}

// check names the layer each product of map layers would ask for.
TEST_F(RadarCommand, CheckNamesTheLayerTheServiceListsFirst) {
  const std::string base = QStringLiteral("http://127.0.0.1:%1").arg(server.httpPort()).toStdString();
  // Three endpoint settings: classic for everything else, the demo's layers, and radar5 replaced
  // by a fixed LAYERS name on port 9, whose capabilities the expected line reports as not read.
  const CliRun r = RunCliIn(dir.path(), {"check", "--timeout", "5", "--endpoint",
                                         QString::fromStdString("classic=" + base), "--endpoint", Layers(),
                                         "--endpoint", "radar5=http://127.0.0.1:9/nothing/ows?REQUEST=GetMap&LAYERS={site}_bdsa&BBOX={bbox}"});
  // Each expected line names the chosen layer and the candidates in order. Leading and trailing
  // newlines make each a whole line, except the radar5 one, which is matched only up to its
  // reason.
  for (const std::string line :
       {"\nradar0 layer kbis_sr_bref: the first of kbis_sr_bref, kbis_bref_raw, kbis_bref the service lists\n",
        // The demo has no single-site composite: the mosaic.
        "\nradar3 layer conus_cref_qcd: the first of kbis_cref, conus_cref_qcd the service lists\n",
        "\nradar4 layer kbis_boha: the first of kbis_boha, kbis_bohp the service lists\n",
        "\nradar5 layer kbis_bdsa: capabilities not read ("}) {
    EXPECT_TRUE(Has(r.out, line)) << line << "\n" << r.out;
  }
  // The line follows the product's templates.
  const size_t layerLine = r.out.find("\nradar2 layer ");
  ASSERT_NE(layerLine, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\nradar2 http", layerLine), std::string::npos) << r.out;
  EXPECT_TRUE(Has(r.out, "LAYERS=kbis_bref_raw&EXCEPTIONS=XML ")) << r.out;
}

}  // namespace
