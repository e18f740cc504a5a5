// `skyticker-cli now` and `skyticker-cli time` run from outside against HTTP and
// daytime servers on 127.0.0.1 that live in this test process.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "config/settings.h"
#include "tests/support/net_test_servers.h"

namespace {

using testnet::DaytimeServer;
using testnet::HttpResponse;
using Ending = HttpResponse::Ending;

const char* const kCli = SKY_CLI;

struct CliRun {
  int exitCode = -1;
  std::string out, err;
};

// Runs the program in dir while this process's event loop keeps the servers answering.
// Its configuration folders are dir/config (the user's) and dir/xdg (system-wide), so
// that no file of the machine or of the user running the tests takes part.
CliRun RunCliIn(const QString& dir, const QStringList& args, int timeoutMs = 20000) {
  QProcess p;
  p.setWorkingDirectory(dir);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(dir).filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_CONFIG_DIRS"), QDir(dir).filePath(QStringLiteral("xdg")));
  p.setProcessEnvironment(env);
  p.start(QString::fromLatin1(kCli), args);
  CliRun r;
  if (!p.waitForStarted(5000)) {
    r.err = "cannot start " + std::string(kCli);
    return r;
  }
  if (!testnet::WaitUntil([&] { return p.state() == QProcess::NotRunning; }, timeoutMs)) {
    p.kill();
    p.waitForFinished();
    r.err = "still running after the time limit";
    return r;
  }
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput().toStdString();
  r.err = p.readAllStandardError().toStdString();
  return r;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

QByteArray MavPage() {
  QFile f(QStringLiteral(SKY_FIXTURES "/mav-kbis-12z.txt"));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return "<html><body>\n<pre>\n" + f.readAll() + "</pre>\n</body></html>\n";
}

class NetCommands : public ::testing::Test {
 protected:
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

  QString Classic() const { return "classic=" + http.BaseUrl(); }
  QString Time() const { return QStringLiteral("time=127.0.0.1:%1").arg(daytime.Port()); }

  QTemporaryDir dir;
  testnet::HttpServer http;
  DaytimeServer daytime;
};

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
  QList<QByteArray> targets = http.Targets();
  std::sort(targets.begin(), targets.end());
  EXPECT_EQ(targets, (QList<QByteArray>{"/cgi-bin/mos/getmav.pl?sta=KBIS", "/data/METAR/KBIS.1.txt"}));
}

TEST_F(NetCommands, NowForAnotherStationInMetricWithoutGuidance) {
  const CliRun r = RunCliIn(dir.path(), {"now", "--station", "egll", "--mos", "++++", "--units",
                                      "Metric", "--endpoint=" + Classic()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "Station: EGLL\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Observation: EGLL 211250Z 24010KT 9999 FEW030 18/12 Q1015\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Temp. (C): 18\n")) << r.out;
  EXPECT_EQ(http.Targets(), QList<QByteArray>{"/cgi-bin/mgetmetar.pl?cccc=EGLL"});
}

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
  EXPECT_FALSE(QFileInfo::exists(root.filePath("skyticker2.ini")));
}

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

TEST_F(NetCommands, NowWithOnlyTheObservationSaysWhatIsMissing) {
  http.Serve("/cgi-bin/mos/getmav.pl?sta=KBIS", HttpResponse::Status(404));
  const CliRun r = RunCliIn(dir.path(), {"now", "--endpoint", Classic()});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(Has(r.out, "Forecast high: Missing\n")) << r.out;
  EXPECT_TRUE(Has(r.err, "no guidance for KBIS")) << r.err;
}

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

TEST_F(NetCommands, NowRefusedConnection) {
  const CliRun r = RunCliIn(dir.path(), {"now", "--endpoint",
                                      QStringLiteral("classic=http://127.0.0.1:%1").arg(testnet::UnusedPort())});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Has(r.err, "Connection refused")) << r.err;
}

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

TEST_F(NetCommands, UsageErrors) {
  const QStringList cases[] = {
      {"now", "--units", "Kelvin"},
      {"now", "--timeout", "0"},
      {"now", "--timeout"},
      {"now", "--endpoint", "bogus=1"},
      {"now", "extra"},
      {"time", "--timeout", "x"},
      {"time", "--endpoints", "/nonexistent/endpoints.ini"},
  };
  for (const QStringList& args : cases) {
    const CliRun r = RunCliIn(dir.path(), args);
    EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(Has(r.err, "usage: skyticker-cli " + args[0].toStdString())) << r.err;
  }
  EXPECT_TRUE(http.Requests().isEmpty());
  EXPECT_EQ(daytime.Connections(), 0);
}

}  // namespace
