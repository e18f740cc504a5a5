// The downloader over the real network stack, against an HTTP server on 127.0.0.1
// that serves the classic observation and guidance paths.
#include "net/qt/ucdl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/extract.h"
#include "net/qt/url_read.h"
#include "tests/support/net_test_servers.h"

namespace {

using testnet::HttpResponse;
using testnet::WaitUntil;
using Ending = HttpResponse::Ending;

const QByteArray kStationFile = "2005/08/21 12:56\nKBIS 211256Z 00000KT 10SM CLR 14/11 A3004\n";
const QByteArray kQueryPage =
    "<html><head><title>METAR</title></head><body><pre>\n"
    "EGLL 211250Z 24010KT 9999 FEW030 18/12 Q1015\n"
    "</pre></body></html>\n";
const QByteArray kMavPage =
    "<html><body>\n<pre>\n"
    " KBIS   GFS MOS GUIDANCE    8/21/2005  1200 UTC  \n"
    " DT /AUG  21                  /AUG  22  \n"
    " X/N              88          58          86 \n"
    "</pre>\n</body></html>\n";

class UcDlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(http.Listen());
    endpoints = ClassicEndpoints(http.BaseUrl().toStdString());
    http.Serve("/data/METAR/KBIS.1.txt", HttpResponse::Ok(kStationFile));
    http.Serve("/cgi-bin/mgetmetar.pl?cccc=EGLL", HttpResponse::Ok(kQueryPage, "text/html"));
    http.Serve("/cgi-bin/mos/getmav.pl?sta=KBIS", HttpResponse::Ok(kMavPage, "text/html"));
    QObject::connect(&dl, &ucDL::GotObsData, [this](const std::string& t) { obs.push_back(t); });
    QObject::connect(&dl, &ucDL::GotGFSData, [this](const std::string& t) { gfs.push_back(t); });
    QObject::connect(&reader, &UrlRead::Completed, [this] { ++completions; });
  }

  void ShortTimeout(qint64 textCap = 2 * 1024 * 1024) {
    UrlRead::Limits l;
    l.maxTextBytes = textCap;
    l.transferTimeoutMs = 400;
    reader.SetLimits(l);
  }

  bool WaitForCompletions(int n) { return WaitUntil([&] { return completions >= n; }); }

  testnet::HttpServer http;
  Endpoints endpoints;
  UrlRead reader;
  ucDL dl{reader, endpoints};
  std::vector<std::string> obs, gfs;
  int completions = 0;
};

TEST_F(UcDlTest, KStationFileDeliversTheReportWithItsLineFeedAsSpace) {
  std::string station = "kbis";
  dl.GetObs(station);
  EXPECT_EQ(station, "KBIS");  // the caller's text is upper-cased
  EXPECT_TRUE(dl.PendingObsTag().startsWith("obs-KBIS"));
  ASSERT_TRUE(WaitUntil([&] { return !obs.empty(); }));
  EXPECT_EQ(obs, std::vector<std::string>{"KBIS 211256Z 00000KT 10SM CLR 14/11 A3004 "});
  EXPECT_EQ(http.Targets(), QList<QByteArray>{"/data/METAR/KBIS.1.txt"});
  EXPECT_TRUE(dl.PendingObsTag().isEmpty());
  EXPECT_TRUE(gfs.empty());
}

TEST_F(UcDlTest, OtherStationsAskTheQueryServerAndGetOneLine) {
  std::string station = "EGLL";
  dl.GetObs(station);
  ASSERT_TRUE(WaitUntil([&] { return !obs.empty(); }));
  EXPECT_EQ(obs, std::vector<std::string>{"EGLL 211250Z 24010KT 9999 FEW030 18/12 Q1015"});
  EXPECT_EQ(http.Targets(), QList<QByteArray>{"/cgi-bin/mgetmetar.pl?cccc=EGLL"});
}

TEST_F(UcDlTest, GuidancePageWithLowerCasePreIsJoined) {
  std::string station = "kbis";
  dl.GetGFS(station);
  EXPECT_EQ(station, "KBIS");
  ASSERT_TRUE(WaitUntil([&] { return !gfs.empty(); }));
  const std::string ff(1, static_cast<char>(255));
  EXPECT_EQ(gfs[0], "KBIS   GFS MOS GUIDANCE    8/21/2005  1200 UTC" + ff +
                        "DT /AUG  21                  /AUG  22" + ff +
                        "X/N              88          58          86" + ff);
  EXPECT_EQ(http.Targets(), QList<QByteArray>{"/cgi-bin/mos/getmav.pl?sta=KBIS"});
  EXPECT_TRUE(dl.PendingGfsTag().isEmpty());
}

TEST_F(UcDlTest, NoGuidanceStationMeansNoRequest) {
  std::string station = "++++";
  dl.GetGFS(station);
  EXPECT_TRUE(dl.PendingGfsTag().isEmpty());
  EXPECT_EQ(reader.Outstanding(), 0);

  // With a read outstanding, "++++" neither cancels it nor replaces its tag.
  http.Serve("/cgi-bin/mos/getmav.pl?sta=KBIS", HttpResponse::With(Ending::Stall, "<pre>"));
  std::string kbis = "KBIS";
  dl.GetGFS(kbis);
  const QString tag = dl.PendingGfsTag();
  dl.GetGFS(station);
  EXPECT_EQ(dl.PendingGfsTag(), tag);
  EXPECT_EQ(reader.Outstanding(), 1);
}

TEST_F(UcDlTest, ASecondRequestCancelsTheFirst) {
  int served = 0;
  http.SetHandler([&](const testnet::HttpRequest&) {
    return ++served == 1 ? HttpResponse::With(Ending::Stall, "2005/08/21 12:56\n")
                         : HttpResponse::Ok(kStationFile);
  });
  std::string station = "KBIS";
  RandomizeShared(1.0f);  // a known seed whose first two tags differ
  dl.GetObs(station);
  ASSERT_TRUE(WaitUntil([&] { return served == 1; }));
  const QString first = dl.PendingObsTag();
  dl.GetObs(station);
  const QString second = dl.PendingObsTag();
  EXPECT_NE(first, second);
  EXPECT_EQ(reader.Outstanding(), 1);
  ASSERT_TRUE(WaitUntil([&] { return !obs.empty(); }));
  testnet::Spin(100);
  EXPECT_EQ(obs.size(), 1u);
  EXPECT_EQ(completions, 1);  // the cancelled read never completes
}

struct SilentCase {
  const char* name;
  HttpResponse response;
  bool tagStaysSet;  // a failed read leaves it; a handled page clears it
};

void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.name; }

class UcDlSilence : public UcDlTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(UcDlSilence, ObservationAndGuidanceRaiseNothing) {
  ShortTimeout(64 * 1024);
  http.SetHandler([](const testnet::HttpRequest&) { return GetParam().response; });
  std::string kbis = "KBIS", egll = "EGLL";
  dl.GetObs(kbis);
  dl.GetGFS(kbis);
  ASSERT_TRUE(WaitForCompletions(2));
  dl.GetObs(egll);
  ASSERT_TRUE(WaitForCompletions(3));
  testnet::Spin(50);
  EXPECT_TRUE(obs.empty());
  EXPECT_TRUE(gfs.empty());
  EXPECT_EQ(dl.PendingObsTag().isEmpty(), !GetParam().tagStaysSet);
  EXPECT_EQ(dl.PendingGfsTag().isEmpty(), !GetParam().tagStaysSet);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UcDlSilence,
    ::testing::Values(
        SilentCase{"ErrorPage", HttpResponse::Status(404), true},
        SilentCase{"ServerError", HttpResponse::Status(500), true},
        SilentCase{"PageWithoutReportOrBlock",
                   HttpResponse::Ok("<html><body>No report for this station</body></html>"), false},
        SilentCase{"EmptyReply", HttpResponse::Ok(""), false},
        SilentCase{"ReportInTheFirstByte",
                   HttpResponse::Ok("KBIS 211256Z 00000KT 10SM CLR 14/11 A3004\n"), false},
        SilentCase{"ReplyThatNeverEnds", HttpResponse::With(Ending::Stall, kStationFile), true},
        SilentCase{"HugeReply",
                   HttpResponse::With(Ending::NoLength, kStationFile + QByteArray(100 * 1024, ' ')),
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UcDlTest, ConnectionRefusedIsSilent) {
  const Endpoints nowhere =
      ClassicEndpoints(QStringLiteral("http://127.0.0.1:%1").arg(testnet::UnusedPort()).toStdString());
  ucDL quiet(reader, nowhere);
  int got = 0;
  QObject::connect(&quiet, &ucDL::GotObsData, [&] { ++got; });
  std::string station = "KBIS";
  quiet.GetObs(station);
  ASSERT_TRUE(WaitForCompletions(1));
  testnet::Spin(50);
  EXPECT_EQ(got, 0);
  EXPECT_FALSE(quiet.PendingObsTag().isEmpty());
}

TEST_F(UcDlTest, CompletionsOfOtherKindsOnTheSharedReaderAreIgnored) {
  reader.Start(http.BaseUrl() + "/data/METAR/KBIS.1.txt", UrlRead::ResultKind::RawBytes, "Radar04711");
  reader.Start(http.BaseUrl() + "/data/METAR/KBIS.1.txt", UrlRead::ResultKind::RawBytes, "tim-12");
  ASSERT_TRUE(WaitForCompletions(2));
  EXPECT_TRUE(obs.empty());
  EXPECT_TRUE(gfs.empty());
}

TEST_F(UcDlTest, ACompletionIsHandledByItsKindNotByThePendingTag) {
  reader.Start(http.BaseUrl() + "/data/METAR/KBIS.1.txt", UrlRead::ResultKind::RawBytes, "obs-KBIS9");
  ASSERT_TRUE(WaitForCompletions(1));
  EXPECT_EQ(obs, std::vector<std::string>{"KBIS 211256Z 00000KT 10SM CLR 14/11 A3004 "});
}

TEST_F(UcDlTest, AHostileIdentifierStaysInsideItsPathSegment) {
  std::string station = "K/../../cgi-bin/x?y=1#z";
  dl.GetObs(station);
  ASSERT_TRUE(WaitForCompletions(1));
  ASSERT_EQ(http.Requests().size(), 1);
  EXPECT_EQ(http.Requests()[0].target, "/data/METAR/K%2F..%2F..%2FCGI-BIN%2FX%3FY%3D1%23Z.1.txt");
}

TEST_F(UcDlTest, StandInConstructorMakesNoRequests) {
  struct StandIn : ucDL {
    StandIn() : ucDL(static_cast<QObject*>(nullptr)) {}
  } standIn;
  std::string station = "kbis";
  standIn.GetObs(station);
  standIn.GetGFS(station);
  EXPECT_EQ(station, "KBIS");
  EXPECT_TRUE(standIn.PendingObsTag().isEmpty());
}

}  // namespace
