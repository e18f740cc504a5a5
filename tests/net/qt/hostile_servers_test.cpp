// The downloader and the time-server clock against servers that misbehave on
// purpose (never ending, trickling, enormous, cut short, redirecting in circles or to
// other schemes, sending garbage).  For every case: nothing is delivered, memory stays
// bounded, the connection is given up, and the next read from a good server works.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

#include "config/endpoints.h"
#include "net/extract.h"
#include "net/qt/ucdl.h"
#include "net/qt/ucgetnisttime.h"
#include "net/qt/url_read.h"
#include "tests/support/hostile_servers.h"
#include "tests/support/net_test_servers.h"

#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif

namespace {

using hostile::Figures;
using hostile::kMiB;
using hostile::Script;
using testnet::Spin;
using testnet::WaitUntil;

const QByteArray kReportLine = "KBIS 211256Z 00000KT 10SM CLR 14/11 A3004\n";
const QByteArray kStationFile = "2005/08/21 12:56\n" + kReportLine;
const QByteArray kQueryPage =
    "<html><body><pre>\nEGLL 211250Z 24010KT 9999 FEW030 18/12 Q1015\n</pre></body></html>\n";
const QByteArray kMavPage =
    "<html><body>\n<pre>\n KBIS   GFS MOS GUIDANCE    8/21/2005  1200 UTC\n"
    " X/N              88          58          86\n</pre>\n</body></html>\n";

QByteArray Garbage(qsizetype n, quint32 seed) {
  QByteArray bytes = hostile::Garbage(n, seed);
  bytes[1] = '\xfe';  // never a digit or a report where the rules start reading
  return bytes;
}

enum class Product { ObsFile, ObsQuery, Guidance };

struct Kind {
  std::string station;
  QByteArray good;
  std::string delivered;  // what the good reply delivers
};

class HostileHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Listen());
    UrlRead::Limits limits;  // the program's caps; only the time-out is short here
    limits.transferTimeoutMs = 1500;
    reader.SetLimits(limits);
    endpoints = ClassicEndpoints(server.BaseUrl().toStdString());
    QObject::connect(&dl, &ucDL::GotObsData, [this](const std::string& t) { obs.push_back(t); });
    QObject::connect(&dl, &ucDL::GotGFSData, [this](const std::string& t) { gfs.push_back(t); });
  }

  Kind KindOf(Product p) const {
    switch (p) {
      case Product::ObsFile:
        return {"KBIS", kStationFile, kReportLine.trimmed().toStdString() + " "};
      case Product::ObsQuery:
        return {"EGLL", kQueryPage, "EGLL 211250Z 24010KT 9999 FEW030 18/12 Q1015"};
      case Product::Guidance:
        return {"KBIS", kMavPage, ""};
    }
    return {};
  }

  QByteArray TargetOf(Product p) {
    const std::string station = KindOf(p).station;
    const std::string url =
        p == Product::Guidance ? GuidanceUrl(endpoints, station) : ObservationUrl(endpoints, station);
    return QByteArray::fromStdString(url).mid(server.BaseUrl().size());
  }

  void Request(Product p) {
    std::string station = KindOf(p).station;
    if (p == Product::Guidance)
      dl.GetGFS(station);
    else
      dl.GetObs(station);
  }

  // Waits for the read to end (the reader holds nothing outstanding any more).
  bool WaitForEnd() { return WaitUntil([&] { return reader.Outstanding() == 0; }, 15000); }

  // The next request of the same kind, now to a good server, delivers.
  void ExpectNextReadWorks(Product p) {
    obs.clear();
    gfs.clear();
    server.ClearRoutes();
    server.Route(TargetOf(p), hostile::Ok(KindOf(p).good, "text/html"));
    Request(p);
    std::vector<std::string>& got = p == Product::Guidance ? gfs : obs;
    ASSERT_TRUE(WaitUntil([&] { return !got.empty(); }, 5000)) << "good read after the hostile one";
    if (p != Product::Guidance) {
      EXPECT_EQ(got.front(), KindOf(p).delivered);
    } else {
      EXPECT_NE(got.front().find("GFS MOS GUIDANCE"), std::string::npos);
    }
    obs.clear();
    gfs.clear();
  }

  hostile::Server server;
  Endpoints endpoints;
  UrlRead reader;
  ucDL dl{reader, endpoints};
  std::vector<std::string> obs, gfs;
};

struct HttpCase {
  const char* name;
  Product product;
  // Routes the hostile answer for the product's target (and whatever it needs).
  std::function<void(hostile::Server&, const QByteArray& target)> setup;
  qint64 maxBytesSent = -1;  // >= 0: the reader must have hung up before this much was sent
};

const std::vector<HttpCase>& HttpCases() {
  static const std::vector<HttpCase> cases = {
      {"headers then nothing, held open", Product::ObsFile,
       [](hostile::Server& s, const QByteArray& t) { s.Route(t, hostile::NeverEnds()); }},
      {"endless body without a length", Product::ObsFile,
       [](hostile::Server& s, const QByteArray& t) {
         s.Route(t, hostile::Endless("2005/08/21 12:56\n" + kReportLine));
       },
       64 * kMiB},
      {"one byte a second", Product::ObsFile,
       [](hostile::Server& s, const QByteArray& t) { s.Route(t, hostile::Trickle(kStationFile)); }},
      {"100 MB with its length", Product::ObsFile,
       [](hostile::Server& s, const QByteArray& t) {
         s.Route(t, hostile::Huge(100 * kMiB, true, kReportLine, "text/plain", "2005/08/21 12:56\n"));
       },
       64 * kMiB},
      {"100 MB ended by the close", Product::ObsFile,
       [](hostile::Server& s, const QByteArray& t) {
         s.Route(t, hostile::Huge(100 * kMiB, false, kReportLine, "text/plain", "2005/08/21 12:56\n"));
       },
       64 * kMiB},
      {"100 MB guidance page", Product::Guidance,
       [](hostile::Server& s, const QByteArray& t) {
         s.Route(t, hostile::Huge(100 * kMiB, false, " X/N   88   58   86\n", "text/html", "<PRE>\n"));
       },
       64 * kMiB},
      {"chunked, cut inside a chunk", Product::ObsFile,
       [](hostile::Server& s, const QByteArray& t) {
         s.Route(t, hostile::BrokenChunked(kStationFile, true));
       }},
      {"chunked, no final chunk", Product::ObsFile,
       [](hostile::Server& s, const QByteArray& t) {
         s.Route(t, hostile::BrokenChunked(kStationFile, false));
       }},
      {"chunked guidance, cut inside a chunk", Product::Guidance,
       [](hostile::Server& s, const QByteArray& t) {
         s.Route(t, hostile::BrokenChunked(kMavPage, true));
       }},
      {"redirect to itself", Product::ObsFile,
       [](hostile::Server& s, const QByteArray& t) { s.Route(t, hostile::Redirect(t)); }},
      {"redirects in a circle", Product::ObsQuery,
       [](hostile::Server& s, const QByteArray& t) {
         s.Route(t, hostile::Redirect("/a"));
         s.Route("/a", hostile::Redirect("/b"));
         s.Route("/b", hostile::Redirect(t));
       }},
      {"redirect chain of twenty", Product::Guidance,
       [](hostile::Server& s, const QByteArray& t) {
         s.Route(t, hostile::Redirect("/r1"));
         for (int i = 1; i < 20; ++i)
           s.Route("/r" + QByteArray::number(i), hostile::Redirect("/r" + QByteArray::number(i + 1)));
         s.Route("/r20", hostile::Ok(kMavPage, "text/html"));
       }},
      {"redirect to ftp", Product::ObsFile,
       [](hostile::Server& s, const QByteArray& t) {
         s.Route(t, hostile::Redirect("ftp://127.0.0.1:" + QByteArray::number(s.Port()) + "/KBIS.txt"));
       }},
      {"redirect to a data URL", Product::ObsFile,
       [](hostile::Server& s, const QByteArray& t) {
         s.Route(t, hostile::Redirect("data:text/plain," + kStationFile.toPercentEncoding()));
       }},
      {"redirect to gopher", Product::ObsQuery,
       [](hostile::Server& s, const QByteArray& t) {
         s.Route(t, hostile::Redirect("gopher://127.0.0.1:" + QByteArray::number(s.Port()) + "/"));
       }},
      {"binary garbage", Product::ObsFile,
       [](hostile::Server& s, const QByteArray& t) {
         s.Route(t, hostile::Ok(Garbage(64 * 1024, 1), "application/octet-stream"));
       }},
      {"binary garbage to a query", Product::ObsQuery,
       [](hostile::Server& s, const QByteArray& t) { s.Route(t, hostile::Ok(Garbage(64 * 1024, 2))); }},
      {"binary garbage as guidance", Product::Guidance,
       [](hostile::Server& s, const QByteArray& t) { s.Route(t, hostile::Ok(Garbage(64 * 1024, 3))); }},
      {"guidance page without PRE", Product::Guidance,
       [](hostile::Server& s, const QByteArray& t) {
         s.Route(t, hostile::Ok("<html><body><h1>MOS</h1><p>KBIS GFS MOS GUIDANCE</p>\n"
                                " X/N  88  58  86\n</body></html>\n",
                                "text/html"));
       }},
      {"guidance page with PRE never closed", Product::Guidance,
       [](hostile::Server& s, const QByteArray& t) {
         s.Route(t, hostile::Ok("<html><pre>\n KBIS   GFS MOS GUIDANCE\n X/N  88  58\n", "text/html"));
       }},
      {"query page without PRE or report", Product::ObsQuery,
       [](hostile::Server& s, const QByteArray& t) {
         s.Route(t, hostile::Ok("<html><body>No data for EGLL</body></html>\n", "text/html"));
       }},
      {"connection reset mid-reply", Product::ObsFile,
       [](hostile::Server& s, const QByteArray& t) {
         Script script = hostile::Huge(1 * kMiB, true, kReportLine, "text/plain", "2005/08/21 12:56\n");
         script.filler = 4096;  // far less than promised, then a reset
         script.end = Script::End::Abort;
         s.Route(t, script);
       }},
  };
  return cases;
}

// All cases in a row on one reader and one downloader, as the program meets them:
// state left behind by one (a stuck connection, a pending slot) would show in the next.
TEST_F(HostileHttpTest, EveryCaseDeliversNothingAndTheNextReadWorks) {
  const int fdsAtStart = hostile::OpenFds();
  for (const HttpCase& c : HttpCases()) {
    SCOPED_TRACE(c.name);
    const QByteArray target = TargetOf(c.product);
    server.ClearRoutes();
    c.setup(server, target);
    server.ResetCounts();

    Figures figures;
    figures.Start();
    Request(c.product);
    ASSERT_TRUE(WaitForEnd());
    Spin(50);  // anything late would arrive now
    figures.Stop();

    EXPECT_TRUE(obs.empty()) << obs.front();
    EXPECT_TRUE(gfs.empty()) << gfs.front();
    EXPECT_GE(server.Connections(), 1);
    // The reader gives the connection up: none is left open on the server's side.
    EXPECT_TRUE(WaitUntil([&] { return server.OpenConnections() == 0; }, 3000));
    if (c.maxBytesSent >= 0) {
      EXPECT_LT(server.BytesSent(), c.maxBytesSent);
    }
    figures.Check(c.name);

    ExpectNextReadWorks(c.product);
  }
  // No descriptor stays behind (a little room for the network stack's own).
  EXPECT_TRUE(WaitUntil([&] { return hostile::OpenFds() <= fdsAtStart + 4; }, 3000))
      << fdsAtStart << " -> " << hostile::OpenFds();
}

// A redirect to a local file must not be followed: the file holds a report the
// downloader would deliver.
TEST_F(HostileHttpTest, RedirectToALocalFileIsNotFollowed) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile file(dir.filePath("KBIS.1.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(kStationFile);
  file.close();
  server.Route(TargetOf(Product::ObsFile),
               hostile::Redirect(QUrl::fromLocalFile(file.fileName()).toEncoded()));
  Request(Product::ObsFile);
  ASSERT_TRUE(WaitForEnd());
  Spin(50);
  EXPECT_TRUE(obs.empty());
  ExpectNextReadWorks(Product::ObsFile);
}

#if QT_CONFIG(ssl)
// While alive, the test certificate is trusted, so the TLS link itself succeeds and
// only the redirect decides.
class TrustTestCertificate {
 public:
  TrustTestCertificate() : saved_(QSslConfiguration::defaultConfiguration()) {
    QSslConfiguration config = saved_;
    config.addCaCertificates(SKY_FIXTURES "/tls/localhost-cert.pem");
    QSslConfiguration::setDefaultConfiguration(config);
  }
  ~TrustTestCertificate() { QSslConfiguration::setDefaultConfiguration(saved_); }

 private:
  QSslConfiguration saved_;
};

// From https the reader follows a redirect to https, never one down to plain http.
TEST_F(HostileHttpTest, RedirectFromHttpsDownToHttpIsNotFollowed) {
  TrustTestCertificate trust;
  testnet::HttpServer tls;
  ASSERT_TRUE(tls.ListenTls(SKY_FIXTURES "/tls/localhost-cert.pem", SKY_FIXTURES "/tls/localhost-key.pem"));
  const Endpoints secure = ClassicEndpoints(tls.BaseUrl().toStdString());
  ucDL secureDl(reader, secure);
  QObject::connect(&secureDl, &ucDL::GotObsData, [this](const std::string& t) { obs.push_back(t); });
  const QByteArray target = TargetOf(Product::ObsFile);  // the same path on both servers
  server.Route(target, hostile::Ok(kStationFile));
  tls.Serve("/down", testnet::HttpResponse::Redirect((server.BaseUrl() + target).toLatin1()));
  tls.Serve("/same", testnet::HttpResponse::Redirect((tls.BaseUrl()).toLatin1() + "/good"));
  tls.Serve("/good", testnet::HttpResponse::Ok(kStationFile));

  tls.Serve(target, testnet::HttpResponse::Redirect("/same"));
  std::string station = "KBIS";
  secureDl.GetObs(station);
  ASSERT_TRUE(WaitUntil([&] { return !obs.empty(); })) << "https to https is followed";
  obs.clear();

  tls.Serve(target, testnet::HttpResponse::Redirect("/down"));
  server.ResetCounts();
  secureDl.GetObs(station);
  ASSERT_TRUE(WaitForEnd());
  Spin(50);
  EXPECT_TRUE(obs.empty());
  EXPECT_TRUE(server.Targets().isEmpty()) << "nothing was asked of the plain server";
}
#endif

// ---------------------------------------------------------------- daytime

class HostileDaytimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Listen());
    UrlRead::Limits limits;
    limits.transferTimeoutMs = 1500;
    reader.SetLimits(limits);
    endpoints.timeServers.assign(7, HostPort{"127.0.0.1", server.Port()});
  }

  hostile::Server server;
  UrlRead reader;
  Endpoints endpoints;
};

struct DaytimeCase {
  const char* name;
  Script script;
  bool badResponse;          // the rules raise NistBadResponse for what arrives
  qint64 maxBytesSent = -1;  // >= 0: the reader must have hung up before this much was sent
};

const QByteArray kNistLine = testnet::DaytimeServer::NistLine(5, 8, 21, 12, 56, 23);

TEST_F(HostileDaytimeTest, EveryCaseLeavesTheClockAloneAndTheNextReplySetsIt) {
  Script trickle = hostile::Daytime({}, -1, kNistLine);
  trickle.trickleMs = 1000;
  Script silent = hostile::Daytime({});
  silent.end = Script::End::HoldOpen;
  const std::vector<DaytimeCase> cases = {
      {"ten megabytes, then the close", hostile::Daytime(kNistLine, 10 * kMiB, kNistLine), false,
       10 * kMiB},
      {"lines without end", hostile::Daytime(kNistLine, -1, kNistLine), false, 64 * kMiB},
      {"one byte a second", trickle, false},
      {"connects and says nothing", silent, false},
      {"binary garbage", hostile::Daytime(Garbage(4096, 4)), true},
  };

  // The clock's own first request meets a server that says nothing.
  server.Default(silent);
  ucGetNistTime clock(reader, endpoints);
  int bad = 0;
  QObject::connect(&clock, &ucGetNistTime::NistBadResponse, [&] { ++bad; });
  ASSERT_TRUE(WaitUntil([&] { return reader.Outstanding() == 0; }, 5000));

  const int fdsAtStart = hostile::OpenFds();
  for (const DaytimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    server.Default(c.script);
    server.ResetCounts();
    bad = 0;
    Figures figures;
    figures.Start();
    clock.ForceNistUpdate();
    ASSERT_TRUE(WaitUntil([&] { return reader.Outstanding() == 0; }, 15000));
    Spin(50);
    figures.Stop();

    // Each server answers alike here, so every try of the request meets the case.
    EXPECT_EQ(bad, c.badResponse ? ucGetNistTime::kMaxTriesPerRequest : 0);
    EXPECT_EQ(clock.GetNistMonth(), 0) << "no date from a hostile reply";
    EXPECT_FALSE(clock.UtcNow()) << "a clock no reply has set tells no time";
    EXPECT_TRUE(WaitUntil([&] { return server.OpenConnections() == 0; }, 3000));
    if (c.maxBytesSent >= 0) {
      EXPECT_LT(server.BytesSent(), c.maxBytesSent);
    }
    figures.Check(c.name);
  }

  server.Default(hostile::Daytime(kNistLine));
  clock.ForceNistUpdate();
  ASSERT_TRUE(WaitUntil([&] { return clock.GetNistMonth() == 8; }, 5000));
  EXPECT_EQ(clock.GetNistDay(), 21);
  EXPECT_EQ(clock.GetNistYear(), 2005);
  EXPECT_EQ(clock.GetNistTime().substr(0, 3), "125");  // 12:56, give or take a tick
  EXPECT_TRUE(WaitUntil([&] { return hostile::OpenFds() <= fdsAtStart + 4; }, 3000));
}

}  // namespace
