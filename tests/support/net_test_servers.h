#pragma once
// Real servers on 127.0.0.1 for tests, on ephemeral ports: a small HTTP/1.1 server
// (optionally over TLS) and a daytime-protocol server.  They run on the test's own
// event loop, so a test starts a read and then spins the loop with WaitUntil().
//
//   testnet::HttpServer http;
//   ASSERT_TRUE(http.Listen());
//   http.Serve("/data/METAR/KBIS.1.txt", testnet::HttpResponse::Ok("2005/08/21 12:56\nKBIS ...\n"));
//   ... read http.BaseUrl() + "/data/METAR/KBIS.1.txt" ...
//   ASSERT_TRUE(testnet::WaitUntil([&] { return done; }));
//   EXPECT_EQ(http.Requests().at(0).target, "/data/METAR/KBIS.1.txt");
//
// No Q_OBJECT here (the header is not run through moc): everything connects lambdas.
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

#if QT_CONFIG(ssl)
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#endif

namespace testnet {

// Spins the event loop until pred() holds or timeoutMs pass; returns pred().
inline bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 5000) {
  QElapsedTimer t;
  t.start();
  while (!pred()) {
    if (t.elapsed() > timeoutMs) return pred();
    QTest::qWait(2);
  }
  return true;
}

// Lets the event loop run for ms milliseconds (to show that nothing arrives).
inline void Spin(int ms) { QTest::qWait(ms); }

// A port on 127.0.0.1 that nothing listens on (bound, then released): connecting
// to it is refused.
inline quint16 UnusedPort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 1;
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

struct HttpRequest {
  QByteArray method;
  QByteArray target;  // path and query exactly as sent, e.g. "/cgi-bin/x.pl?a=b"
  QList<QPair<QByteArray, QByteArray>> headers;

  // The value of a header (name compared without case), or a null array.
  QByteArray Header(const QByteArray& name) const {
    for (const auto& h : headers) {
      if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    }
    return {};
  }
};

struct HttpResponse {
  enum class Ending {
    Close,     // Content-Length, the body, then the server closes
    NoLength,  // no Content-Length: the body, then the close marks its end
    Stall,     // headers promise more than the body; the connection stays open
    Silent,    // reads the request and never answers
    Drop,      // closes the connection without a reply
  };

  int status = 200;
  QByteArray contentType = "text/plain";
  QByteArray body;
  QList<QPair<QByteArray, QByteArray>> headers;  // extra headers
  Ending ending = Ending::Close;

  static HttpResponse Ok(QByteArray body, QByteArray contentType = "text/plain") {
    HttpResponse r;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
  }
  static HttpResponse Status(int status, QByteArray body = {}) {
    HttpResponse r;
    r.status = status;
    r.contentType = "text/html";
    r.body = body.isNull() ? "<html><body><h1>Error " + QByteArray::number(status) +
                                 "</h1></body></html>\n"
                           : std::move(body);
    return r;
  }
  static HttpResponse Redirect(QByteArray location, int status = 302) {
    HttpResponse r = Status(status, "moved\n");
    r.headers.append({"Location", std::move(location)});
    return r;
  }
  static HttpResponse With(Ending ending, QByteArray body = {}) {
    HttpResponse r;
    r.ending = ending;
    r.body = std::move(body);
    return r;
  }
};

class HttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  HttpServer() = default;
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  ~HttpServer() {
    if (server_) server_->close();
  }

  // Plain HTTP on 127.0.0.1, ephemeral port.
  bool Listen() {
    server_ = std::make_unique<QTcpServer>();
    return Start();
  }

#if QT_CONFIG(ssl)
  // HTTPS with the given PEM certificate and key files (see tests/fixtures/tls).
  bool ListenTls(const QString& certPath, const QString& keyPath) {
    QFile certFile(certPath), keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) return false;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(certFile.readAll(), QSsl::Pem));
    config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    auto ssl = std::make_unique<QSslServer>();
    ssl->setSslConfiguration(config);
    server_ = std::move(ssl);
    tls_ = true;
    return Start();
  }
#endif

  quint16 Port() const { return server_ ? server_->serverPort() : 0; }
  // "http://127.0.0.1:PORT" (or https), no trailing slash.
  QString BaseUrl() const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? "https" : "http").arg(Port());
  }

  // Answers requests for exactly this target (path and query) with this response.
  void Serve(const QByteArray& target, HttpResponse response) { routes_[target] = std::move(response); }
  // Answers every request whose target has no route; a 404 page until set.
  void SetFallback(HttpResponse response) { fallback_ = std::move(response); }
  // Answers every request itself (routes and fallback are then not used).
  void SetHandler(Handler handler) { handler_ = std::move(handler); }

  const QList<HttpRequest>& Requests() const { return requests_; }
  QList<QByteArray> Targets() const {
    QList<QByteArray> out;
    for (const HttpRequest& r : requests_) out.append(r.target);
    return out;
  }
  int OpenConnections() const {
    int n = 0;
    for (const auto& s : sockets_) {
      if (s && s->state() == QAbstractSocket::ConnectedState) ++n;
    }
    return n;
  }

 private:
  bool Start() {
    fallback_ = HttpResponse::Status(404);
    QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, server_.get(),
                     [this] { Accept(); });
    return server_->listen(QHostAddress::LocalHost, 0);
  }

  void Accept() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
      sockets_.append(socket);
      auto buffer = std::make_shared<QByteArray>();
      auto answered = std::make_shared<bool>(false);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, answered] {
        *buffer += socket->readAll();
        if (*answered) return;
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) return;
        *answered = true;
        Answer(socket, Parse(buffer->left(end)));
      });
      if (socket->bytesAvailable() > 0) emit socket->readyRead();
    }
  }

  static HttpRequest Parse(const QByteArray& head) {
    HttpRequest r;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    r.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      if (colon > 0) r.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    return r;
  }

  void Answer(QTcpSocket* socket, const HttpRequest& request) {
    requests_.append(request);
    HttpResponse response = handler_ ? handler_(request)
                            : routes_.count(request.target) ? routes_[request.target]
                                                            : fallback_;
    using E = HttpResponse::Ending;
    if (response.ending == E::Silent) return;
    if (response.ending == E::Drop) {
      socket->abort();
      return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " " +
                      Reason(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    if (response.ending == E::Close) {
      head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    } else if (response.ending == E::Stall) {
      head += "Content-Length: " + QByteArray::number(response.body.size() + 1000) + "\r\n";
    }
    for (const auto& h : response.headers) head += h.first + ": " + h.second + "\r\n";
    if (response.ending != E::Stall) head += "Connection: close\r\n";
    head += "\r\n";
    socket->write(head);
    socket->write(response.body);
    if (response.ending != E::Stall) socket->disconnectFromHost();
  }

  static QByteArray Reason(int status) {
    switch (status) {
      case 200: return "OK";
      case 301: return "Moved Permanently";
      case 302: return "Found";
      case 404: return "Not Found";
      case 500: return "Internal Server Error";
      default: return "Status";
    }
  }

  std::unique_ptr<QTcpServer> server_;
  bool tls_ = false;
  std::map<QByteArray, HttpResponse> routes_;
  HttpResponse fallback_;
  Handler handler_;
  QList<HttpRequest> requests_;
  QList<QPointer<QTcpSocket>> sockets_;
};

// Daytime protocol: on each connection sends its reply and closes (or stays silent).
class DaytimeServer {
 public:
  enum class Mode { SendAndClose, Silent };

  DaytimeServer() = default;
  DaytimeServer(const DaytimeServer&) = delete;
  DaytimeServer& operator=(const DaytimeServer&) = delete;
  ~DaytimeServer() { server_.close(); }

  bool Listen() {
    QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections_;
        if (mode_ == Mode::Silent) continue;
        socket->write(reply_);
        socket->disconnectFromHost();
      }
    });
    return server_.listen(QHostAddress::LocalHost, 0);
  }

  quint16 Port() const { return server_.serverPort(); }
  QString Url() const { return QStringLiteral("daytime://127.0.0.1:%1/").arg(Port()); }

  // The bytes sent on every connection; a NIST server sends "\n" + the line.
  void SetReply(QByteArray bytes) { reply_ = std::move(bytes); }
  void SetMode(Mode mode) { mode_ = mode; }
  int Connections() const { return connections_; }

  // A NIST daytime line for the given fields, with its leading line feed.
  static QByteArray NistLine(int yy, int month, int day, int hour, int minute, int second) {
    return QStringLiteral("\n53602 %1-%2-%3 %4:%5:%6 50 0 0 123.4 UTC(NIST) *\n")
        .arg(yy, 2, 10, QChar('0'))
        .arg(month, 2, 10, QChar('0'))
        .arg(day, 2, 10, QChar('0'))
        .arg(hour, 2, 10, QChar('0'))
        .arg(minute, 2, 10, QChar('0'))
        .arg(second, 2, 10, QChar('0'))
        .toLatin1();
  }

 private:
  QTcpServer server_;
  QByteArray reply_ = NistLine(5, 8, 21, 12, 56, 23);
  Mode mode_ = Mode::SendAndClose;
  int connections_ = 0;
};

}  // namespace testnet
