// `skyticker-cli now` and `skyticker-cli time` run from outside against HTTP and
// daytime servers on 127.0.0.1 that live in this test process.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QBuffer>
#include <QImage>
#include <fstream>
#include <regex>
#include <sstream>

#include "config/settings.h"
#include "tests/cli/qt/cli_run.h"
#include "tests/support/net_test_servers.h"

namespace {

using testnet::DaytimeServer;
using testnet::HttpResponse;
using Ending = HttpResponse::Ending;

using cli_test::CliRun;
using cli_test::RunCliIn;

// True when part occurs anywhere in text.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The fixture bulletin wrapped in an HTML pre block, as the guidance page comes from a web server.
// A failed open is recorded by EXPECT_TRUE but the test goes on with an empty bulletin.
QByteArray MavPage() {
  QFile f(QStringLiteral(SKY_FIXTURES "/mav-kbis-12z.txt"));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return "<html><body>\n<pre>\n" + f.readAll() + "</pre>\n</body></html>\n";
}

class NetCommands : public ::testing::Test {
 protected:
  // Every test starts with one HTTP server and one daytime server, each on its own port, and three
  // pages: the KBIS observation file, the EGLL query page and the KBIS guidance page.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(http.Listen());
    ASSERT_TRUE(daytime.Listen());
    http.Serve("/data/METAR/KBIS.1.txt",
               HttpResponse::Ok("2005/08/21 12:56\nKBIS 211256Z 18012G22KT 10SM FEW050 24/11 A3004\n"));
    http.Serve("/cgi-bin/mgetmetar.pl?cccc=EGLL",
               HttpResponse::Ok("<pre>\nEGLL 211250Z 24010KT 9999 FEW030 18/12 Q1015\n</pre>"));
    http.Serve("/cgi-bin/mos/getmav.pl?sta=KBIS", HttpResponse::Ok(MavPage(), "text/html"));
  }

  // One base URL under the classic key; the tests below show observation, query, guidance and
  // radar paths all built on it.
  QString Classic() const { return "classic=" + http.BaseUrl(); }
  // The daytime endpoint is host:port with no scheme.
  QString Time() const { return QStringLiteral("time=127.0.0.1:%1").arg(daytime.Port()); }

  QTemporaryDir dir;
  testnet::HttpServer http;
  DaytimeServer daytime;
};

// No settings file is in the folder, so the station is KBIS (Bismarck). Worked values: 24 °C is
// 75.2 °F, printed 75; 11 °C is 51.8, printed 52; 12 kt is about 13.8 mph, printed 14; 22 kt gusts
// about 25.3, printed 25. The forecast high and low come from the guidance bulletin.
TEST_F(NetCommands, NowPrintsWhatTheMainWindowWouldShow) {
  const CliRun r = RunCliIn(dir.path(), {"now", "--endpoint", Classic(), "--timeout", "10"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "Station: KBIS (Bismarck)\n"
            "Observation: KBIS 211256Z 18012G22KT 10SM FEW050 24/11 A3004\n"
            "Temp. (F): 75\n"
            "Dew Point (F): 52\n"
            "Visibility (mi): 10.0\n"
            "Press. (in Hg): 30.04\n"
            "Ceiling (ft): Fair Sky\n"
            "Wind: From the S @ 14MPH\n"
            "Gusts: Gusting to 25MPH\n"
            "Sky: Fair Sky\n"
            "No significant weather\n"
            "Forecast high: 85\n"
            "Forecast low: 57\n"
            "Report: Valid: 1256UTC\n");
  // The two reads may reach the server in either order, so the targets are sorted; there must be
  // exactly these two.
  QList<QByteArray> targets = http.Targets();
  std::sort(targets.begin(), targets.end());
  EXPECT_EQ(targets, (QList<QByteArray>{"/cgi-bin/mos/getmav.pl?sta=KBIS", "/data/METAR/KBIS.1.txt"}));
}

// "++++" as the guidance station means no guidance is read, so only the EGLL query page is asked
// for; the lower-case station is upper-cased in the target, and no name is printed in parentheses.
TEST_F(NetCommands, NowForAnotherStationInMetricWithoutGuidance) {
  const CliRun r = RunCliIn(dir.path(), {"now", "--station", "egll", "--mos", "++++", "--units",
                                      "Metric", "--endpoint=" + Classic()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "Station: EGLL\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Observation: EGLL 211250Z 24010KT 9999 FEW030 18/12 Q1015\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Temp. (C): 18\n")) << r.out;
  EXPECT_EQ(http.Targets(), QList<QByteArray>{"/cgi-bin/mgetmetar.pl?cccc=EGLL"});
}

// User settings are in config/skyticker, system-wide files in xdg/skyticker. The system endpoints
// name a port with nothing on it; the run only succeeds if the user's classic entry wins.
TEST_F(NetCommands, NowReadsTheConfigurationFoldersTheUsersOverridingTheSystemOnes) {
  const QDir root(dir.path());
  ASSERT_TRUE(root.mkpath("config/skyticker") && root.mkpath("xdg/skyticker"));
  Settings s = DefaultSettings();
  s.StationId = "KFAR";
  s.MosStationId = "++++";
  s.StationName = "Fargo";
  ASSERT_EQ(SaveSettings(s, root.filePath("config/skyticker/skyticker2.ini").toStdString()),
            std::nullopt);
  // The system-wide file names a server that is not there; the user's file wins.
  std::ofstream(root.filePath("xdg/skyticker/skyticker-endpoints.ini").toStdString())
      << "classic = http://127.0.0.1:1\nmaker = http://system.example\n";
  std::ofstream(root.filePath("config/skyticker/skyticker-endpoints.ini").toStdString())
      << "classic = " << http.BaseUrl().toStdString() << "\n";
  http.Serve("/data/METAR/KFAR.1.txt", HttpResponse::Ok("x\nKFAR 211253Z 00000KT 10SM CLR 20/10 A3000\n"));

  const CliRun r = RunCliIn(dir.path(), {"now", "--timeout", "10"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "Station: KFAR (Fargo)\n")) << r.out;
  // The run must not write a settings file into the working folder.
  EXPECT_FALSE(QFileInfo::exists(root.filePath("skyticker2.ini")));
}

// Settings and endpoints both come from files in the working folder, the endpoints file starting
// with a comment line. The guidance station KBIS gives the forecast high although the observing
// station is KFAR.
TEST_F(NetCommands, NowReadsSettingsAndEndpointsFromTheCurrentFolderWithoutWritingThem) {
  Settings s;
  s.StationId = "kfar";
  s.MosStationId = "KBIS";
  s.StationName = "Fargo";
  s.UnitSystem = "English";
  s.ShowTrayNotice = -1;
  s.TrayOnOpen = "no";
  s.RadarSiteId = "kmvx";
  s.Latitude = 46.9;
  s.Longitude = -96.8;
  const std::string settingsPath = QDir(dir.path()).filePath("skyticker2.ini").toStdString();
  ASSERT_EQ(SaveSettings(s, settingsPath), std::nullopt);
  // The text SaveSettings wrote; comparing the file afterwards byte for byte shows that "now" did
  // not rewrite it.
  const std::string before = SettingsFileText(s);
  std::ofstream(QDir(dir.path()).filePath("skyticker-endpoints.ini").toStdString())
      << "# test servers\nclassic = " << http.BaseUrl().toStdString() << "\n";
  http.Serve("/data/METAR/KFAR.1.txt", HttpResponse::Ok("x\nKFAR 211253Z 00000KT 10SM CLR 20/10 A3000\n"));

  const CliRun r = RunCliIn(dir.path(), {"now"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "Station: KFAR (Fargo)\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Forecast high: 85\n")) << r.out;
  std::ifstream in(settingsPath, std::ios::binary);
  std::stringstream after;
  after << in.rdbuf();
  EXPECT_EQ(after.str(), before);
}

// Missing guidance is not fatal: exit 0, "Missing" in the forecast lines and a note on standard
// error.
TEST_F(NetCommands, NowWithOnlyTheObservationSaysWhatIsMissing) {
  http.Serve("/cgi-bin/mos/getmav.pl?sta=KBIS", HttpResponse::Status(404));
  const CliRun r = RunCliIn(dir.path(), {"now", "--endpoint", Classic()});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(Has(r.out, "Forecast high: Missing\n")) << r.out;
  EXPECT_TRUE(Has(r.err, "no guidance for KBIS")) << r.err;
}

// Every request gets the case's reply. Each must end with exit 1, nothing on standard output, the
// station named and the case's reason; with --timeout 1 the silent server's reason is given in
// milliseconds.
TEST_F(NetCommands, NowFailsClearlyWhenNothingArrives) {
  struct Case {
    const char* name;
    HttpResponse response;
    const char* reason;
  } cases[] = {
      {"error pages", HttpResponse::Status(404), "Not Found"},
      {"pages without the report", HttpResponse::Ok("<html>nothing here</html>"),
       "did not hold what was looked for"},
      {"silent server", HttpResponse::With(Ending::Silent), "no complete reply within 1000 ms"},
  };
  for (const Case& c : cases) {
    http.SetHandler([&](const testnet::HttpRequest&) { return c.response; });
    const CliRun r = RunCliIn(dir.path(), {"now", "--endpoint", Classic(), "--timeout", "1"});
    EXPECT_EQ(r.exitCode, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_TRUE(Has(r.err, "nothing arrived for KBIS")) << c.name << ": " << r.err;
    EXPECT_TRUE(Has(r.err, c.reason)) << c.name << ": " << r.err;
  }
}

// A source list is space-separated and tried in order: for the observation a 404, a refused port,
// then the working file; for the guidance a 500, then the working page. Output equals the classic
// run and standard error stays empty, so failures before a success are not reported.
TEST_F(NetCommands, NowTakesListsOfSourcesAndPrintsTheSameLines) {
  const CliRun classic = RunCliIn(dir.path(), {"now", "--endpoint", Classic(), "--timeout", "10"});
  ASSERT_EQ(classic.exitCode, 0) << classic.err;
  http.Serve("/404", HttpResponse::Status(404));
  http.Serve("/500", HttpResponse::Status(500));
  const QString base = http.BaseUrl();
  // UnusedPort gives a port with nothing listening, so connecting there is refused.
  const QString refused = QStringLiteral("http://127.0.0.1:%1/x").arg(testnet::UnusedPort());
  const CliRun r = RunCliIn(
      dir.path(), {"now", "--timeout", "10", "--endpoint",
                   "observation_file=" + base + "/404 " + refused + " " + base + "/data/METAR/{id}.1.txt",
                   "--endpoint", "guidance=" + base + "/500 " + base + "/cgi-bin/mos/getmav.pl?sta={id}"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, classic.out);
}

// When every entry of a list fails, each one is named on standard error with its own kind of
// failure.
TEST_F(NetCommands, NowNamesEverySourceOfAListThatFailed) {
  http.Serve("/404", HttpResponse::Status(404));
  http.Serve("/moved", HttpResponse::Ok("<html>This service has moved</html>"));
  const QString base = http.BaseUrl();
  const CliRun r = RunCliIn(dir.path(), {"now", "--mos", "++++", "--timeout", "5", "--endpoint",
                                         "observation_file=" + base + "/404 " + base + "/moved"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Has(r.err, "the read of " + (base + "/404").toStdString() + " failed")) << r.err;
  EXPECT_TRUE(Has(r.err, "the reply of " + (base + "/moved").toStdString() + " did not hold")) << r.err;
}

TEST_F(NetCommands, NowRefusedConnection) {
  const CliRun r = RunCliIn(dir.path(), {"now", "--endpoint",
                                      QStringLiteral("classic=http://127.0.0.1:%1").arg(testnet::UnusedPort())});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Has(r.err, "Connection refused")) << r.err;
}

// The daytime server's default reply holds 2005-08-21 12:56:23; one connection is made.
TEST_F(NetCommands, TimePrintsTheUtcDateAndTimeOfTheReply) {
  const CliRun r = RunCliIn(dir.path(), {"time", "--endpoint", Time()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "2005-08-21 12:56:23 UTC\n");
  EXPECT_EQ(daytime.Connections(), 1);
}

TEST_F(NetCommands, TimeFailuresAreExplained) {
  daytime.SetReply("\nThis is not a time server\n");
  CliRun r = RunCliIn(dir.path(), {"time", "--endpoint", Time()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Has(r.err, "not a daytime line")) << r.err;

  daytime.SetReply(DaytimeServer::NistLine(5, 8, 21, 25, 0, 0));
  r = RunCliIn(dir.path(), {"time", "--endpoint", Time()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Has(r.err, "not a daytime line")) << r.err;

  // A well-formed line whose health field is 4 is refused, and the clock is not set.
  daytime.SetReply("\n53602 05-08-21 12:56:23 50 0 4 123.4 UTC(NIST) *\n");
  r = RunCliIn(dir.path(), {"time", "--endpoint", Time()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Has(r.err, ": not healthy (4); the clock was not set")) << r.err;

  // A server that never answers, with a 1 second timeout.
  daytime.SetMode(DaytimeServer::Mode::Silent);
  r = RunCliIn(dir.path(), {"time", "--endpoint", Time(), "--timeout", "1"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Has(r.err, "no complete reply within 1000 ms")) << r.err;

  r = RunCliIn(dir.path(), {"time", "--endpoint",
                            QStringLiteral("time=127.0.0.1:%1").arg(testnet::UnusedPort())});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Has(r.err, "Connection refused")) << r.err;
  EXPECT_EQ(r.out, "");
}

// Every case exits 2 and prints the usage of the command it names; none reaches either server.
TEST_F(NetCommands, UsageErrors) {
  const QStringList cases[] = {
      {"now", "--units", "Kelvin"},
      {"now", "--timeout", "0"},
      {"now", "--timeout"},
      {"now", "--endpoint", "bogus=1"},
      {"now", "extra"},
      {"time", "--timeout", "x"},
      {"time", "--endpoints", "/nonexistent/endpoints.ini"},
      {"check", "--timeout", "0"},
      {"check", "--station"},
      {"check", "extra"},
      {"check", "--endpoint", "radar9=http://x/"},
  };
  for (const QStringList& args : cases) {
    const CliRun r = RunCliIn(dir.path(), args);
    EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(Has(r.err, "usage: skyticker-cli " + args[0].toStdString())) << r.err;
  }
  EXPECT_TRUE(http.Requests().isEmpty());
  EXPECT_EQ(daytime.Connections(), 0);
}

// The milliseconds of a check line vary from run to run.
std::string WithoutMilliseconds(const std::string& out) {
  return std::regex_replace(out, std::regex(" [0-9]+ ms: "), " N ms: ");
}

// A solid picture of a known size, so the check line can report its width and height and its byte
// count is known.
QByteArray Png(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The check prints one line for each source it tries, or a "not tried" line. Only radar1 is given
// a two-entry list, so it has two lines: the default path is not served here (not found), and the
// second entry is refused. time1, time6 and time7 all print the same line t. time3 is silent,
// time4 sends a text that is no time, and time5 reports health 2. The exit is still 0 because an
// observation and a time arrived.
TEST_F(NetCommands, CheckTriesEverySourceOnceAndSaysWhatEachGave) {
  const QByteArray obsFile = "2005/08/21 12:56\nKBIS 211256Z 18012G22KT 10SM FEW050 24/11 A3004\n";
  const QByteArray png = Png(600, 550);
  http.Serve("/radar/images/DS.p19r0/SI.kbis/latest.gif", HttpResponse::Ok(png, "image/png"));
  http.Serve("/radar/images/DS.p37cr/SI.kbis/latest.gif", HttpResponse::Status(500));
  DaytimeServer silent, badTime, sickTime;
  ASSERT_TRUE(silent.Listen());
  ASSERT_TRUE(badTime.Listen());
  ASSERT_TRUE(sickTime.Listen());
  // A server that lost its time reference flags it with the health digit.
  sickTime.SetReply("\n53602 05-08-21 12:56:23 50 0 2 123.4 UTC(NIST) *\n");
  silent.SetMode(DaytimeServer::Mode::Silent);
  badTime.SetReply("\nThis is not a time server\n");
  const quint16 dead = testnet::UnusedPort();
  const QString base = http.BaseUrl();
  const QString deadObs = QStringLiteral("http://127.0.0.1:%1/{ID}.TXT").arg(dead);
  auto time = [](int n, quint16 port) { return QStringLiteral("time%1=127.0.0.1:%2").arg(n).arg(port); };

  const CliRun r = RunCliIn(
      dir.path(), {"check", "--timeout", "2", "--endpoint", Classic(), "--endpoint",
                   "observation_file=" + deadObs + " " + base + "/data/METAR/{id}.1.txt", "--endpoint",
                   "radar1=" + base + "/radar/images/{product}/SI.{id}/latest.gif " +
                       QStringLiteral("http://127.0.0.1:%1/{id}.gif").arg(dead),
                   "--endpoint", Time(), "--endpoint", time(2, dead), "--endpoint", time(3, silent.Port()),
                   "--endpoint", time(4, badTime.Port()), "--endpoint", time(5, sickTime.Port())});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string b = base.toStdString();
  const std::string d = std::to_string(dead);
  // The byte count in a daytime ok line is the length of the reply sent.
  const std::string t = "daytime://127.0.0.1:" + std::to_string(daytime.Port()) + "/ ok " +
                        std::to_string(DaytimeServer::NistLine(5, 8, 21, 12, 56, 23).size()) +
                        " bytes N ms: 2005-08-21 12:56:23 UTC\n";
  const std::string radar = b + "/radar/images/";
  EXPECT_EQ(WithoutMilliseconds(r.out),
            "observation_file http://127.0.0.1:" + d + "/KBIS.TXT failed: connection refused\n"
            "observation_file " + b + "/data/METAR/KBIS.1.txt ok " + std::to_string(obsFile.size()) +
                " bytes N ms: KBIS 211256Z 18012G22KT 10SM FEW050 24/11 A3004\n"
            "guidance " + b + "/cgi-bin/mos/getmav.pl?sta=KBIS ok " + std::to_string(MavPage().size()) +
                " bytes N ms: bulletin for KBIS\n"
            "radar0 " + radar + "DS.p19r0/SI.kbis/latest.gif ok " + std::to_string(png.size()) +
                " bytes N ms: picture 600\xC3\x97" "550\n"
            "radar1 " + radar + "DS.p20-r/SI.kbis/latest.gif failed: the server replied: not found\n"
            "radar1 http://127.0.0.1:" + d + "/kbis.gif failed: connection refused\n"
            "radar2 " + radar + "DS.p37cr/SI.kbis/latest.gif failed: the server replied: internal server error\n"
            "radar3 " + radar + "DS.p38cr/SI.kbis/latest.gif failed: the server replied: not found\n"
            "radar4 " + radar + "DS.78ohp/SI.kbis/latest.gif failed: the server replied: not found\n"
            "radar5 " + radar + "DS.80stp/SI.kbis/latest.gif failed: the server replied: not found\n"
            "time1 " + t +
            "time2 daytime://127.0.0.1:" + d + "/ failed: connection refused\n"
            "time3 daytime://127.0.0.1:" + std::to_string(silent.Port()) + "/ failed: no answer within 2 s\n"
            "time4 daytime://127.0.0.1:" + std::to_string(badTime.Port()) +
                "/ failed: 27 bytes that are not a daytime line\n"
            "time5 daytime://127.0.0.1:" + std::to_string(sickTime.Port()) + "/ failed: not healthy (2)\n"
            "time6 " + t + "time7 " + t);
  // Each source once, at the same time.
  EXPECT_EQ(daytime.Connections(), 3);
  // A source that does not answer is not tried a second time.
  EXPECT_EQ(silent.Connections(), 1);
  EXPECT_EQ(http.Targets().count("/data/METAR/KBIS.1.txt"), 1);
}

// Each case removes the observation, the time, or both; the guidance still works with the dead
// classic base, but that alone is not enough.
TEST_F(NetCommands, CheckFailsWithoutAnObservationOrATime) {
  const quint16 dead = testnet::UnusedPort();
  const QString deadBase = QStringLiteral("classic=http://127.0.0.1:%1").arg(dead);
  const QString deadTime = QStringLiteral("time=127.0.0.1:%1").arg(dead);
  // Replaces the SetUp observation file with a page that holds no report.
  http.Serve("/data/METAR/KBIS.1.txt", HttpResponse::Ok("<html>This service has moved</html>"));
  const struct {
    const char* name;
    QStringList endpoints;
    int exitCode;
  } cases[] = {
      {"no observation server", {deadBase, Time()}, 1},
      {"a page without the report", {Classic(), Time()}, 1},
      {"no time server", {Classic(), deadTime}, 1},
      {"the guidance alone is not enough", {deadBase, deadTime}, 1},
  };
  for (const auto& c : cases) {
    QStringList args = {"check", "--station", "kbis", "--timeout", "2"};
    for (const QString& e : c.endpoints) args << "--endpoint" << e;
    const CliRun r = RunCliIn(dir.path(), args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.out << r.err;
    // Each key has one entry here, so every case prints 1 observation, 1 guidance, 6 radar (radar0
    // to radar5) and 7 time lines, 15 in all.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 1 + 6 + 7) << c.name << "\n" << r.out;
  }
}

TEST_F(NetCommands, CheckTakesTheStationsOfTheSettingsFile) {
  Settings s = DefaultSettings();
  s.StationId = "EGLL";
  s.MosStationId = "++++";
  s.RadarSiteId = "++++";
  ASSERT_EQ(SaveSettings(s, QDir(dir.path()).filePath("skyticker2.ini").toStdString()), std::nullopt);
  // EGLL has no observation file; the query page (57 bytes, as served in SetUp) gives the report.
  const CliRun r = RunCliIn(dir.path(), {"check", "--endpoint", Classic(), "--endpoint", Time()});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_TRUE(Has(WithoutMilliseconds(r.out),
                  "observation_query " + http.BaseUrl().toStdString() +
                      "/cgi-bin/mgetmetar.pl?cccc=EGLL ok 57 bytes N ms: "
                      "EGLL 211250Z 24010KT 9999 FEW030 18/12 Q1015\n"))
      << r.out;
  EXPECT_TRUE(Has(r.out, "\nguidance - not tried: no guidance station near EGLL\nradar0 ")) << r.out;
  EXPECT_TRUE(Has(r.out, "radar0 - not tried: no radar site near EGLL\n")) << r.out;
  EXPECT_EQ(r.err, "");

  // Another station's guidance station and radar site come from the station files of the
  // data folder (the source tree's here), not from the working folder.
  const CliRun other =
      RunCliIn(dir.path(), {"check", "--station", "KFAR", "--endpoint", Classic(), "--endpoint", Time()});
  EXPECT_TRUE(Has(other.out, "radar5 " + http.BaseUrl().toStdString() +
                                 "/radar/images/DS.80stp/SI.kmvx/latest.gif "))
      << other.out;
  EXPECT_TRUE(Has(other.out, "guidance " + http.BaseUrl().toStdString() + "/cgi-bin/mos/getmav.pl?sta=KFAR "))
      << other.out;

  // A map layer needs the site's place; a finished picture of the same list does not.
  s.RadarSiteId = "kzzz";
  ASSERT_EQ(SaveSettings(s, QDir(dir.path()).filePath("skyticker2.ini").toStdString()), std::nullopt);
  const CliRun unplaced = RunCliIn(
      dir.path(), {"check", "--endpoint", Classic(), "--endpoint", Time(), "--endpoint",
                   "radar2=" + http.BaseUrl() + "/ows?BBOX={bbox} " + http.BaseUrl() + "/{id}.gif"});
  EXPECT_TRUE(Has(unplaced.out, "radar2 - not tried: radar site kzzz not in ")) << unplaced.out;
  EXPECT_TRUE(Has(unplaced.out, "/radar-out.stn\nradar2 " + http.BaseUrl().toStdString() + "/kzzz.gif failed: "))
      << unplaced.out;
}

}  // namespace
