// The tagged URL read against real servers on 127.0.0.1.
#include "net/qt/url_read.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <optional>
#include <vector>

#include "config/file_locations.h"
#include "tests/support/hostile_servers.h"
#include "tests/support/net_test_servers.h"

namespace {

using testnet::DaytimeServer;
using testnet::HttpResponse;
using testnet::HttpServer;
using testnet::WaitUntil;
using Ending = HttpResponse::Ending;

struct Completion {
  QString tag;
  UrlReadResult result;
};

class UrlReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(http.Listen());
    QObject::connect(&reader, &UrlRead::Completed, &reader,
                     [this](const QString& tag, const UrlReadResult& r) { done.push_back({tag, r}); });
  }

  // Starts one read and waits for its completion.
  Completion ReadOnce(const QString& url, UrlRead::ResultKind kind = UrlRead::ResultKind::RawBytes) {
    const size_t before = done.size();
    reader.Start(url, kind, "obs-KBIS1");
    EXPECT_EQ(done.size(), before) << "completed inside Start";
    EXPECT_TRUE(WaitUntil([&] { return done.size() > before; }, 10000)) << url.toStdString();
    if (done.size() <= before) return {};
    return done.back();
  }

  void ShortLimits(qint64 textCap = 2 * 1024 * 1024, int timeoutMs = 400) {
    UrlRead::Limits l;
    l.maxTextBytes = textCap;
    l.transferTimeoutMs = timeoutMs;
    reader.SetLimits(l);
  }

  HttpServer http;
  UrlRead reader;
  std::vector<Completion> done;
};

TEST_F(UrlReadTest, DeliversTheBytesWithTheTagLater) {
  http.Serve("/data/METAR/KBIS.1.txt", HttpResponse::Ok("2005/08/21 12:56\nKBIS 211256Z\n"));
  const Completion c = ReadOnce(http.BaseUrl() + "/data/METAR/KBIS.1.txt");
  EXPECT_EQ(c.tag, "obs-KBIS1");
  ASSERT_TRUE(c.result.Bytes().has_value());
  EXPECT_EQ(*c.result.Bytes(), QByteArray("2005/08/21 12:56\nKBIS 211256Z\n"));
  EXPECT_EQ(reader.Outstanding(), 0);
  EXPECT_EQ(http.Targets(), QList<QByteArray>{"/data/METAR/KBIS.1.txt"});
  EXPECT_EQ(c.result.url, http.BaseUrl() + "/data/METAR/KBIS.1.txt");
}

TEST_F(UrlReadTest, ResynchronizeAsksCachesToRevalidate) {
  ReadOnce(http.BaseUrl() + "/x");
  ASSERT_EQ(http.Requests().size(), 1);
  EXPECT_EQ(http.Requests()[0].Header("Cache-Control"), "no-cache");
  // The program names itself with the project version.
  EXPECT_EQ(http.Requests()[0].Header("User-Agent"), QByteArray("SkyTicker/") + ProgramVersion());
}

TEST_F(UrlReadTest, EmptyReplyIsAGoodReadOfNoBytes) {
  http.Serve("/empty", HttpResponse::Ok(""));
  http.Serve("/empty-unsized", HttpResponse::With(Ending::NoLength, ""));
  for (const char* path : {"/empty", "/empty-unsized"}) {
    const Completion c = ReadOnce(http.BaseUrl() + path);
    ASSERT_TRUE(c.result.Bytes().has_value()) << path;
    EXPECT_TRUE(c.result.Bytes()->isEmpty()) << path;
  }
}

TEST_F(UrlReadTest, ReplyWithoutLengthEndsAtTheClose) {
  http.Serve("/unsized", HttpResponse::With(Ending::NoLength, "line one\nline two\n"));
  const Completion c = ReadOnce(http.BaseUrl() + "/unsized");
  ASSERT_TRUE(c.result.Bytes().has_value());
  EXPECT_EQ(*c.result.Bytes(), "line one\nline two\n");
}

TEST_F(UrlReadTest, SameSchemeRedirectIsFollowed) {
  http.Serve("/old", HttpResponse::Redirect("/new"));
  http.Serve("/new", HttpResponse::Ok("moved here"));
  const Completion c = ReadOnce(http.BaseUrl() + "/old");
  ASSERT_TRUE(c.result.Bytes().has_value());
  EXPECT_EQ(*c.result.Bytes(), "moved here");
}

struct FailCase {
  const char* name;
  std::optional<HttpResponse> response;  // served at /page; nullopt: URL below as is
  const char* url;                       // used when response is nullopt
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class UrlReadFailure : public UrlReadTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(UrlReadFailure, IsAFailedReadWhoseDataCannotBeFetched) {
  ShortLimits(64 * 1024, 500);
  const FailCase& c = GetParam();
  QString url;
  if (c.response) {
    http.Serve("/page", *c.response);
    url = http.BaseUrl() + "/page";
  } else {
    url = QString::fromLatin1(c.url);
  }
  const Completion done1 = ReadOnce(url);
  EXPECT_EQ(done1.tag, "obs-KBIS1");
  EXPECT_FALSE(done1.result.ok);
  EXPECT_FALSE(done1.result.Bytes().has_value());
  EXPECT_EQ(reader.Outstanding(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlReadFailure,
    ::testing::Values(
        FailCase{"NotFoundPage", HttpResponse::Status(404), nullptr},
        FailCase{"ServerErrorPage", HttpResponse::Status(500), nullptr},
        FailCase{"ReplyThatNeverEnds", HttpResponse::With(Ending::Stall, "2005/08/21 12:56\n"), nullptr},
        FailCase{"ServerThatNeverAnswers", HttpResponse::With(Ending::Silent), nullptr},
        FailCase{"ConnectionDroppedWithoutReply", HttpResponse::With(Ending::Drop), nullptr},
        FailCase{"HugeReplyWithLength", HttpResponse::Ok(QByteArray(200 * 1024, 'x')), nullptr},
        FailCase{"HugeReplyWithoutLength",
                 HttpResponse::With(Ending::NoLength, QByteArray(200 * 1024, 'x')), nullptr},
        FailCase{"EndlessRedirects", HttpResponse::Redirect("/page"), nullptr},
        FailCase{"NotAUrl", std::nullopt, "not a url at all"},
        FailCase{"UnsupportedScheme", std::nullopt, "ftp://127.0.0.1/x"},
        FailCase{"NoHost", std::nullopt, "http:///data/x"}),
    [](const auto& info) { return std::string(info.param.name); });

// The refused case needs a port, not the base URL.
TEST_F(UrlReadTest, ConnectionRefusedOnAFreePort) {
  const QString url = QStringLiteral("http://127.0.0.1:%1/x").arg(testnet::UnusedPort());
  const Completion c = ReadOnce(url);
  EXPECT_FALSE(c.result.ok);
  EXPECT_EQ(c.result.url, url);  // a failure also names what was read
}

TEST_F(UrlReadTest, LimitsApplyToReadsStartedAfterThem) {
  http.Serve("/big", HttpResponse::Ok(QByteArray(3000, 'x')));
  ShortLimits(2999);
  EXPECT_FALSE(ReadOnce(http.BaseUrl() + "/big").result.ok);
  ShortLimits(3000);
  EXPECT_TRUE(ReadOnce(http.BaseUrl() + "/big").result.ok);
}

TEST_F(UrlReadTest, DefaultCapAllowsTwoMebibytesOfText) {
  http.Serve("/two", HttpResponse::With(Ending::NoLength, QByteArray(2 * 1024 * 1024, 'x')));
  http.Serve("/more", HttpResponse::With(Ending::NoLength, QByteArray(2 * 1024 * 1024 + 1, 'x')));
  EXPECT_TRUE(ReadOnce(http.BaseUrl() + "/two").result.ok);
  EXPECT_FALSE(ReadOnce(http.BaseUrl() + "/more").result.ok);
}

TEST_F(UrlReadTest, CancelledReadNeverCompletes) {
  http.Serve("/stall", HttpResponse::With(Ending::Stall, "partial"));
  reader.Start(http.BaseUrl() + "/stall", UrlRead::ResultKind::RawBytes, "obs-KBIS7");
  ASSERT_TRUE(WaitUntil([&] { return http.Requests().size() == 1; }));
  EXPECT_TRUE(reader.Cancel("obs-KBIS7"));
  EXPECT_EQ(reader.Outstanding(), 0);
  EXPECT_FALSE(reader.Cancel("obs-KBIS7"));
  EXPECT_FALSE(reader.Cancel("never-started"));
  testnet::Spin(300);
  EXPECT_TRUE(done.empty());
  EXPECT_TRUE(WaitUntil([&] { return http.OpenConnections() == 0; }));  // the connection is closed
}

TEST_F(UrlReadTest, CancelBeforeAnImmediateFailureSuppressesIt) {
  reader.Start("not a url", UrlRead::ResultKind::RawBytes, "gfs-KBIS3");
  EXPECT_TRUE(reader.Cancel("gfs-KBIS3"));
  testnet::Spin(100);
  EXPECT_TRUE(done.empty());
}

TEST_F(UrlReadTest, SeveralReadsCompleteEachWithItsOwnTag) {
  http.SetHandler([](const testnet::HttpRequest& r) { return HttpResponse::Ok("for " + r.target); });
  reader.Start(http.BaseUrl() + "/a", UrlRead::ResultKind::RawBytes, "obs-A");
  reader.Start(http.BaseUrl() + "/b", UrlRead::ResultKind::RawBytes, "gfs-B");
  reader.Start(http.BaseUrl() + "/c", UrlRead::ResultKind::RawBytes, "tim-C");
  EXPECT_EQ(reader.Outstanding(), 3);
  ASSERT_TRUE(WaitUntil([&] { return done.size() == 3; }));
  std::map<QString, QByteArray> got;
  for (const Completion& c : done) got[c.tag] = c.result.bytes;
  EXPECT_EQ(got["obs-A"], "for /a");
  EXPECT_EQ(got["gfs-B"], "for /b");
  EXPECT_EQ(got["tim-C"], "for /c");
}

TEST_F(UrlReadTest, DestroyingTheReaderWithReadsOutstandingIsQuiet) {
  http.Serve("/stall", HttpResponse::With(Ending::Stall, "x"));
  http.Serve("/silent", HttpResponse::With(Ending::Silent));
  DaytimeServer daytime;
  ASSERT_TRUE(daytime.Listen());
  daytime.SetMode(DaytimeServer::Mode::Silent);
  int completions = 0;
  {
    UrlRead local;
    QObject::connect(&local, &UrlRead::Completed, [&] { ++completions; });
    local.Start(http.BaseUrl() + "/stall", UrlRead::ResultKind::RawBytes, "obs-1");
    local.Start(http.BaseUrl() + "/silent", UrlRead::ResultKind::RawBytes, "obs-2");
    local.Start(daytime.Url(), UrlRead::ResultKind::RawBytes, "tim-3");
    ASSERT_TRUE(WaitUntil([&] { return http.Requests().size() == 2 && daytime.Connections() == 1; }));
  }
  testnet::Spin(100);
  EXPECT_EQ(completions, 0);
}

#if QT_CONFIG(ssl)
TEST_F(UrlReadTest, UntrustedCertificateIsAFailure) {
  HttpServer tls;
  ASSERT_TRUE(tls.ListenTls(SKY_FIXTURES "/tls/localhost-cert.pem", SKY_FIXTURES "/tls/localhost-key.pem"));
  tls.Serve("/x", HttpResponse::Ok("secret"));
  const Completion c = ReadOnce(tls.BaseUrl() + "/x");
  EXPECT_FALSE(c.result.ok);
  EXPECT_TRUE(tls.Requests().isEmpty());  // nothing was sent over the untrusted link
}
#endif

QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes;
}

TEST_F(UrlReadTest, PictureReadDecodesTheImage) {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::blue);
  http.Serve("/latest.gif", HttpResponse::Ok(Encoded(image, "PNG"), "image/png"));
  const Completion c = ReadOnce(http.BaseUrl() + "/latest.gif", UrlRead::ResultKind::Picture);
  ASSERT_TRUE(c.result.ok);
  EXPECT_EQ(c.result.picture.size(), QSize(40, 30));
  EXPECT_EQ(c.result.picture.pixelColor(5, 5), QColor(Qt::blue));
  EXPECT_EQ(c.result.size, Encoded(image, "PNG").size());  // the bytes received, not the pixels
}

TEST_F(UrlReadTest, PictureAtTheSideLimitIsDecoded) {
  http.Serve("/wide.gif", HttpResponse::Ok(hostile::Gif(8000, 2, 8000, 2), "image/gif"));
  const Completion c = ReadOnce(http.BaseUrl() + "/wide.gif", UrlRead::ResultKind::Picture);
  ASSERT_TRUE(c.result.ok);
  EXPECT_EQ(c.result.picture.size(), QSize(8000, 2));
}

TEST_F(UrlReadTest, PictureReadFailsOnWhatIsNotASanePicture) {
  http.Serve("/text", HttpResponse::Ok("not a picture"));
  http.Serve("/huge.gif", HttpResponse::Ok(hostile::Gif(60000, 60000, 60000, 60000), "image/gif"));
  http.Serve("/wide.gif", HttpResponse::Ok(hostile::Gif(8001, 2, 8001, 2), "image/gif"));
  http.Serve("/missing.gif", HttpResponse::Status(404));
  for (const char* path : {"/text", "/huge.gif", "/wide.gif", "/missing.gif"}) {
    const Completion c = ReadOnce(http.BaseUrl() + path, UrlRead::ResultKind::Picture);
    EXPECT_FALSE(c.result.ok) << path;
    EXPECT_TRUE(c.result.picture.isNull()) << path;
  }
}

TEST_F(UrlReadTest, PictureCapIsItsOwn) {
  QImage image(200, 200, QImage::Format_RGB32);
  image.fill(Qt::red);
  const QByteArray bmp = Encoded(image, "BMP");  // about 160 kB
  http.Serve("/big.bmp", HttpResponse::Ok(bmp, "image/bmp"));
  UrlRead::Limits l;
  l.maxTextBytes = 1000;  // does not apply to pictures
  l.maxPictureBytes = bmp.size();
  reader.SetLimits(l);
  EXPECT_TRUE(ReadOnce(http.BaseUrl() + "/big.bmp", UrlRead::ResultKind::Picture).result.ok);
  l.maxPictureBytes = bmp.size() - 1;
  reader.SetLimits(l);
  EXPECT_FALSE(ReadOnce(http.BaseUrl() + "/big.bmp", UrlRead::ResultKind::Picture).result.ok);
}

class DaytimeReadTest : public UrlReadTest {
 protected:
  DaytimeServer daytime;
};

TEST_F(DaytimeReadTest, EveryByteUntilTheServerCloses) {
  ASSERT_TRUE(daytime.Listen());
  const Completion c = ReadOnce(daytime.Url());
  ASSERT_TRUE(c.result.Bytes().has_value());
  EXPECT_EQ(*c.result.Bytes(), DaytimeServer::NistLine(5, 8, 21, 12, 56, 23));
  EXPECT_EQ(daytime.Connections(), 1);
}

TEST_F(DaytimeReadTest, ServerThatClosesAtOnceGivesNoBytes) {
  ASSERT_TRUE(daytime.Listen());
  daytime.SetReply("");
  const Completion c = ReadOnce(daytime.Url());
  ASSERT_TRUE(c.result.Bytes().has_value());
  EXPECT_TRUE(c.result.Bytes()->isEmpty());
}

TEST_F(DaytimeReadTest, SilentServerTimesOut) {
  ASSERT_TRUE(daytime.Listen());
  daytime.SetMode(DaytimeServer::Mode::Silent);
  ShortLimits(1024, 300);
  const Completion c = ReadOnce(daytime.Url());
  EXPECT_FALSE(c.result.ok);
  // The time a read took is reported with it (a coarse timer may end it a little early).
  EXPECT_GE(c.result.elapsedMs, 200);
}

TEST_F(DaytimeReadTest, RefusedConnectionFails) {
  EXPECT_FALSE(ReadOnce(QStringLiteral("daytime://127.0.0.1:%1/").arg(testnet::UnusedPort())).result.ok);
}

TEST_F(DaytimeReadTest, OversizedReplyFails) {
  ASSERT_TRUE(daytime.Listen());
  daytime.SetReply(QByteArray(5000, '1'));
  ShortLimits(4999);
  EXPECT_FALSE(ReadOnce(daytime.Url()).result.ok);
}

}  // namespace
