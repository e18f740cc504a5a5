// The downloader over the real network stack, against an HTTP server on 127.0.0.1
// that serves the classic observation and guidance paths.
#include "net/qt/ucdl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/extract.h"
#include "net/qt/url_read.h"
#include "tests/support/net_test_servers.h"
#include "tests/support/reply_shapes.h"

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

// A list of sources on local servers: dead ones first, then one that answers in one of
// today's shapes.  The working source delivers exactly what the classic shape of the
// same report or bulletin delivers, after every dead one was tried once in order, and
// the next cycle asks the working source first.
struct ListCase {
  const char* name;
  bool guidance;
  const char* station;
  std::vector<QByteArray> paths;  // the list in order; "refused" is a closed port
  std::string reply;              // what the last path answers
  std::string classic;            // the classic shape of the same text
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class UcDlLists : public UcDlTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(UcDlLists, TheWorkingSourceDeliversAndIsAskedFirstNextTime) {
  const ListCase& c = GetParam();
  ShortTimeout();
  const QByteArray good = c.paths.back();
  http.Serve("/404", HttpResponse::Status(404));
  http.Serve("/500", HttpResponse::Status(500));
  http.Serve("/silent", HttpResponse::With(Ending::Silent, ""));
  http.Serve("/moved", HttpResponse::Ok(QByteArray::fromStdString(shapes::MovedPage()), "text/html"));
  http.Serve(good, HttpResponse::Ok(QByteArray::fromStdString(c.reply)));
  const QString refused = QStringLiteral("http://127.0.0.1:%1").arg(testnet::UnusedPort());
  std::string list;
  for (const QByteArray& path : c.paths) {
    list += (path == "refused" ? refused : http.BaseUrl()).toStdString() + path.toStdString() + " ";
  }
  ASSERT_EQ(ApplyEndpointSetting(endpoints, c.guidance ? "guidance" : "observation_file", list),
            std::nullopt);
  endpoints.obsQuery = endpoints.obsFile;

  const std::optional<Delivery> classic =
      ExtractDelivery(std::string(c.guidance ? "gfs-" : "obs-") + c.station + "1", c.classic);
  ASSERT_TRUE(classic.has_value());
  std::vector<std::string>& got = c.guidance ? gfs : obs;
  auto cycle = [&] {
    std::string station = c.station;
    c.guidance ? dl.GetGFS(station) : dl.GetObs(station);
  };

  cycle();
  ASSERT_TRUE(WaitUntil([&] { return !got.empty(); }, 8000));
  EXPECT_EQ(got, std::vector<std::string>{classic->text});
  QList<QByteArray> expected;
  for (const QByteArray& path : c.paths) {
    if (path != "refused") expected.push_back(path);
  }
  EXPECT_EQ(http.Targets(), expected);  // each dead source once, in order

  const int before = completions;
  cycle();
  ASSERT_TRUE(WaitUntil([&] { return got.size() == 2; }));
  EXPECT_EQ(http.Targets().mid(expected.size()), QList<QByteArray>{good});
  EXPECT_EQ(completions - before, 1);  // no dead source tried, not even a refused one
  EXPECT_EQ(got.back(), classic->text);
}

const std::string kSpeci = "KFAR 211302Z 02008KT 1SM BR OVC004 01/00 A3030 RMK AO2";
const std::string kMetar = "KFAR 211253Z 03005KT 7SM BKN014 OVC034 02/00 A3034 RMK AO2";
const std::string kEgll = "EGLL 211250Z 24010KT 9999 FEW030 18/12 Q1015";

INSTANTIATE_TEST_SUITE_P(
    Cases, UcDlLists,
    ::testing::Values(
        ListCase{"StationFileAfterANotFound", false, "KFAR", {"/404", "/station/KFAR.TXT"},
                 shapes::StationFile(kMetar), shapes::StationFile(kMetar)},
        ListCase{"RawSpeciBeforeMetarAfterAServerError", false, "KFAR", {"/500", "/raw?ids=KFAR"},
                 shapes::AviationRaw({"SPECI " + kSpeci, "METAR " + kMetar}),
                 shapes::StationFile(kSpeci)},
        ListCase{"RawOtherStationAfterARefusedPort", false, "EGLL", {"refused", "/raw?ids=EGLL"},
                 shapes::AviationRaw({"METAR " + kEgll, "METAR EGLL 211220Z 24008KT 9999 FEW030"}),
                 shapes::QueryPage(kEgll)},
        ListCase{"RawAfterAMovedPageAndASilentServer", false, "KFAR",
                 {"/moved", "/silent", "/raw?ids=KFAR"},
                 shapes::AviationRaw({"METAR " + kMetar}), shapes::StationFile(kMetar)},
        ListCase{"BulletinPageAfterANotFound", true, "KBIS", {"/404", "/getmav?sta=KBIS"},
                 shapes::BulletinPage(shapes::FixtureBulletin()),
                 shapes::BulletinPage(shapes::FixtureBulletin())},
        ListCase{"PlainBulletinAfterAMovedPage", true, "KBIS", {"/moved", "/text?pil=MAVBIS"},
                 shapes::BulletinText(shapes::FixtureBulletin(), "MAVBIS"),
                 shapes::BulletinPage(shapes::FixtureBulletin())},
        ListCase{"MultiStationFileAfterEveryDeadKind", true, "KBIS",
                 {"/500", "refused", "/silent", "/mav.txt"},
                 shapes::MultiStationFile({shapes::FixtureBulletin("KABR"), shapes::FixtureBulletin(),
                                           shapes::FixtureBulletin("KFAR")}),
                 shapes::BulletinPage(shapes::FixtureBulletin())}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UcDlTest, WhenEverySourceFailsTheListIsTriedOnceAndTheLastTagStays) {
  ShortTimeout();
  http.Serve("/404", HttpResponse::Status(404));
  http.Serve("/moved", HttpResponse::Ok(QByteArray::fromStdString(shapes::MovedPage())));
  const std::string base = http.BaseUrl().toStdString();
  endpoints.obsFile = base + "/moved " + base + "/404";
  std::string station = "KBIS";
  dl.GetObs(station);
  ASSERT_TRUE(WaitForCompletions(2));
  testnet::Spin(100);
  EXPECT_EQ(completions, 2);
  EXPECT_TRUE(obs.empty());
  EXPECT_EQ(http.Targets(), (QList<QByteArray>{"/moved", "/404"}));
  EXPECT_FALSE(dl.PendingObsTag().isEmpty());  // the last try failed: its tag stays

  // The next cycle starts again at the first template: nothing has delivered yet.
  dl.GetObs(station);
  ASSERT_TRUE(WaitForCompletions(4));
  EXPECT_EQ(http.Targets().mid(2), (QList<QByteArray>{"/moved", "/404"}));
}

TEST_F(UcDlTest, ANewRequestDuringAListCancelsTheTryOutstanding) {
  ShortTimeout();
  http.Serve("/404", HttpResponse::Status(404));
  http.Serve("/stall", HttpResponse::With(Ending::Stall, "2005/08/21 12:56\n"));
  const std::string base = http.BaseUrl().toStdString();
  endpoints.obsFile = base + "/404 " + base + "/stall";
  std::string station = "KBIS";
  dl.GetObs(station);
  ASSERT_TRUE(WaitUntil([&] { return http.Targets().size() == 2; }));
  EXPECT_EQ(reader.Outstanding(), 1);
  dl.GetObs(station);  // one read outstanding at most, whatever the list
  EXPECT_EQ(reader.Outstanding(), 1);
}

TEST_F(UcDlTest, AStationThatSpansLinesStartsNoRead) {
  for (std::string station : {std::string("PV\nK"), std::string("K\rBIS")}) {
    dl.GetObs(station);
    dl.GetGFS(station);
  }
  EXPECT_EQ(reader.Outstanding(), 0);
  EXPECT_TRUE(dl.PendingObsTag().isEmpty());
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
