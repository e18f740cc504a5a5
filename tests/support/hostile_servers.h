#pragma once
// A misbehaving server on 127.0.0.1 for robustness tests, the process's own memory
// and descriptor figures, and pictures whose headers lie about their size.
//
// Every connection runs a Script: optionally wait for an HTTP request head, send a
// fixed head and body, then filler bytes (a fixed count, or without end, or one byte
// at a time on a timer), then close or hold the connection open.  Filler is written
// only as the peer drains it (never more than kHighWater bytes queued), so a reply
// of 100 MB never exists whole in this process.
//
//   hostile::Server server;
//   ASSERT_TRUE(server.Listen());
//   server.Route("/page", hostile::Huge(100 << 20, /*withLength=*/true));
//   ... read server.BaseUrl() + "/page" ...
//   EXPECT_LT(server.BytesSent(), 100 << 20);  // the reader hung up early
//
// No Q_OBJECT here (the header is not run through moc): everything connects lambdas.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define SKY_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKY_UNDER_ASAN 1
#endif
#endif

namespace hostile {

// ---------------------------------------------------------------- process figures

// AddressSanitizer keeps freed blocks resident in its quarantine for a while, so
// resident-size figures say little there; byte counts and descriptors still hold.
#ifdef SKY_UNDER_ASAN
inline constexpr bool kMemoryFiguresMeaningful = false;
#else
inline constexpr bool kMemoryFiguresMeaningful = true;
#endif

// A "Name:   123 kB" field of /proc/self/status, in kB; -1 when it cannot be read.
inline long StatusKb(const QByteArray& field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith(field + ':')) continue;
    bool ok = false;
    const long kb = line.mid(field.size() + 1).trimmed().split(' ').value(0).toLong(&ok);
    return ok ? kb : -1;
  }
  return -1;
}

inline long RssKb() { return StatusKb("VmRSS"); }
inline long PeakRssKb() { return StatusKb("VmHWM"); }

// Sets the peak (VmHWM) back to the present resident size, so that a later
// PeakRssKb() tells the highest point of what ran in between.  False when the
// kernel does not allow it.
inline bool ResetPeakRss() {
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  if (!refs.open(QIODevice::WriteOnly)) return false;
  return refs.write("5") == 1;
}

inline int OpenFds() {
  return static_cast<int>(
      QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

inline constexpr qint64 kMiB = 1024 * 1024;

// A reader that kept a 100 MB reply, or a decoder that made the canvas a picture's
// header claims, would pass this by far; ordinary churn of the network stack and
// decoding a real radar picture stay well below it.
inline constexpr long kPeakGrowthKb = 48 * 1024;

// Memory figures around one hostile read: Start() before it, Stop() once it is over,
// then Check() prints them and expects neither the peak nor what stays to have grown
// by kPeakGrowthKb (where the figures mean something).
struct Figures {
  long rssBefore = 0, peak = 0, rssAfter = 0;
  void Start() {
    ResetPeakRss();
    rssBefore = RssKb();
  }
  void Stop() {
    peak = PeakRssKb();
    rssAfter = RssKb();
  }
  // nameWidth: the printed column of case names, as wide as the longest name.
  void Check(const std::string& name, int nameWidth = 34) const {
    std::printf("  %-*s rss %6ld kB -> peak %6ld kB -> %6ld kB\n", nameWidth, name.c_str(), rssBefore,
                peak, rssAfter);
    if (!kMemoryFiguresMeaningful) return;
    EXPECT_LT(peak - rssBefore, kPeakGrowthKb) << name;
    EXPECT_LT(rssAfter - rssBefore, kPeakGrowthKb) << name;
  }
};

// ---------------------------------------------------------------- pictures

// A GIF with a logical screen of screenW x screenH and one frame of frameW x frameH,
// whose image data is a single pixel: a header can claim any size for forty bytes.
inline QByteArray Gif(int screenW, int screenH, int frameW, int frameH) {
  QByteArray g("GIF89a");
  auto le16 = [&](int v) {
    g += char(v & 0xff);
    g += char((v >> 8) & 0xff);
  };
  le16(screenW);
  le16(screenH);
  g += char(0x80);  // a global colour table of two entries
  g += char(0);
  g += char(0);
  g += QByteArray("\x00\x00\x00\xff\xff\xff", 6);
  g += ',';
  le16(0);
  le16(0);
  le16(frameW);
  le16(frameH);
  g += char(0);
  g += QByteArray("\x02\x02\x44\x01\x00", 5);  // minimal LZW data
  g += ';';
  return g;
}

// ---------------------------------------------------------------- scripts

// n bytes of repeatable noise.
inline QByteArray Garbage(qsizetype n, quint32 seed) {
  QRandomGenerator gen(seed);
  QByteArray bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(gen.bounded(256));
  return bytes;
}

struct Script {
  enum class End {
    Close,     // close once everything is sent
    HoldOpen,  // keep the connection open, sending nothing more
    Abort,     // reset the connection once everything is queued
  };

  bool waitForRequest = true;  // HTTP answers a request; a daytime server talks at once
  QByteArray head;             // sent first (status line and headers for HTTP)
  QByteArray body;             // sent after the head
  qint64 filler = 0;           // then this many filler bytes; -1: without end
  QByteArray fillerPattern = "x";
  int trickleMs = 0;           // > 0: the filler goes out one byte per trickleMs
  End end = End::Close;
};

inline QByteArray StatusLine(int status) {
  return "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Status") + "\r\n";
}

// A complete reply with Content-Length.
inline Script Reply(int status, const QByteArray& contentType, const QByteArray& body,
                    const QByteArray& extraHeaders = {}) {
  Script s;
  s.head = StatusLine(status) + "Content-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders +
           "Connection: close\r\n\r\n";
  s.body = body;
  return s;
}

inline Script Ok(const QByteArray& body, const QByteArray& contentType = "text/plain") {
  return Reply(200, contentType, body);
}

inline Script Redirect(const QByteArray& location, int status = 302) {
  return Reply(status, "text/html", "moved\n", "Location: " + location + "\r\n");
}

// Headers that promise a body of 100000 bytes, a few of them, then nothing more
// while the connection stays open.
inline Script NeverEnds(const QByteArray& firstBytes = "2005/08/21 12:56\n") {
  Script s;
  s.head = StatusLine(200) + "Content-Type: text/plain\r\nContent-Length: 100000\r\n\r\n";
  s.body = firstBytes;
  s.end = Script::End::HoldOpen;
  return s;
}

// Filler without end and without a length, as fast as the reader takes it.
inline Script Endless(const QByteArray& pattern, const QByteArray& contentType = "text/plain") {
  Script s;
  s.head = StatusLine(200) + "Content-Type: " + contentType + "\r\nConnection: close\r\n\r\n";
  s.filler = -1;
  s.fillerPattern = pattern;
  return s;
}

// bytes of filler after `start`, announced by Content-Length or ended by the close.
inline Script Huge(qint64 bytes, bool withLength, const QByteArray& pattern,
                   const QByteArray& contentType = "text/plain", const QByteArray& start = {}) {
  Script s;
  s.head = StatusLine(200) + "Content-Type: " + contentType + "\r\n";
  if (withLength) s.head += "Content-Length: " + QByteArray::number(start.size() + bytes) + "\r\n";
  s.head += "Connection: close\r\n\r\n";
  s.body = start;
  s.filler = bytes;
  s.fillerPattern = pattern;
  return s;
}

// One byte a second (by default) after the headers, for ever.
inline Script Trickle(const QByteArray& pattern, int everyMs = 1000) {
  Script s = Endless(pattern);
  s.trickleMs = everyMs;
  return s;
}

// A chunked body: whole chunks for `complete`, then (when cutInside) the size line of
// a larger chunk and part of it; then the connection closes without the final chunk.
inline Script BrokenChunked(const QByteArray& complete, bool cutInside) {
  Script s;
  s.head = StatusLine(200) + "Content-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n";
  s.body = QByteArray::number(complete.size(), 16) + "\r\n" + complete + "\r\n";
  if (cutInside) s.body += "400\r\nKBIS 211256Z 00000KT 10SM";
  return s;
}

// A daytime-protocol server's talk: bytes at once, then the close.
inline Script Daytime(const QByteArray& bytes, qint64 filler = 0, const QByteArray& pattern = "x") {
  Script s;
  s.waitForRequest = false;
  s.body = bytes;
  s.filler = filler;
  s.fillerPattern = pattern;
  return s;
}

// ---------------------------------------------------------------- server

class Server {
 public:
  static constexpr qint64 kHighWater = 256 * 1024;
  static constexpr qint64 kChunk = 64 * 1024;

  Server() = default;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  ~Server() {
    server_.close();
    const std::vector<std::shared_ptr<Conn>> conns = std::move(conns_);
    for (const auto& c : conns) {
      if (!c->socket) continue;
      c->socket->disconnect();
      c->socket->abort();
    }
  }

  bool Listen() {
    QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] { Accept(); });
    return server_.listen(QHostAddress::LocalHost, 0);
  }

  quint16 Port() const { return server_.serverPort(); }
  QString BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(Port()); }
  QString DaytimeUrl() const { return QStringLiteral("daytime://127.0.0.1:%1/").arg(Port()); }

  // The script for requests of exactly this target; Default() for every other one
  // (and for every connection of a daytime server).
  void Route(const QByteArray& target, Script script) { routes_[target] = std::move(script); }
  void Default(Script script) { default_ = std::move(script); }
  void ClearRoutes() { routes_.clear(); }

  int Connections() const { return connections_; }
  const QList<QByteArray>& Targets() const { return targets_; }
  qint64 BytesSent() const { return bytesSent_; }
  void ResetCounts() {
    connections_ = 0;
    targets_.clear();
    bytesSent_ = 0;
  }
  // Connections the peer has not closed yet.
  int OpenConnections() const {
    int n = 0;
    for (const auto& c : conns_) {
      if (c->socket && c->socket->state() == QAbstractSocket::ConnectedState) ++n;
    }
    return n;
  }

 private:
  struct Conn {
    QPointer<QTcpSocket> socket;
    QByteArray request;
    bool answered = false;
    Script script;
    qint64 fillerLeft = 0;
    qint64 patternPos = 0;
    std::unique_ptr<QTimer> trickle;
    bool dropped = false;  // the peer is gone; the state lives on until the next Accept
  };

  void Accept() {
    // A close can be signalled from inside Pump or Finish, so dropped connections are
    // freed here, where none of their calls can be running.
    graveyard_.clear();
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      ++connections_;
      auto conn = std::make_shared<Conn>();
      conn->socket = socket;
      conns_.push_back(conn);
      Conn* c = conn.get();
      QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, c] { Drop(c); });
      QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, c] { Pump(c); });
      if (!default_.waitForRequest) {
        Start(c, default_);
        continue;
      }
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, c] {
        if (!c->socket) return;
        const QByteArray more = c->socket->readAll();
        if (c->answered) return;
        c->request += more;
        const qsizetype end = c->request.indexOf("\r\n\r\n");
        if (end < 0) return;
        c->answered = true;
        const QByteArray target = c->request.left(c->request.indexOf("\r\n")).split(' ').value(1);
        targets_.append(target);
        auto it = routes_.find(target);
        Start(c, it != routes_.end() ? it->second : default_);
      });
    }
  }

  void Start(Conn* c, const Script& script) {
    c->answered = true;
    c->script = script;
    c->fillerLeft = script.filler;
    Send(c, script.head + script.body);
    if (script.trickleMs > 0 && c->fillerLeft != 0) {
      c->trickle = std::make_unique<QTimer>();
      c->trickle->setInterval(script.trickleMs);
      QObject::connect(c->trickle.get(), &QTimer::timeout, [this, c] {
        if (c->dropped || !c->socket) return;
        Send(c, NextFiller(c, 1));
        if (c->fillerLeft == 0) Finish(c);
      });
      c->trickle->start();
      return;
    }
    Pump(c);
  }

  // Queues filler while the socket's own buffer is low; ends the script when done.
  void Pump(Conn* c) {
    if (c->dropped || !c->socket || c->trickle || !c->answered) return;
    while (!c->dropped && c->fillerLeft != 0 && c->socket->bytesToWrite() < kHighWater) {
      Send(c, NextFiller(c, c->fillerLeft < 0 ? kChunk : std::min(kChunk, c->fillerLeft)));
    }
    if (c->fillerLeft == 0) Finish(c);
  }

  QByteArray NextFiller(Conn* c, qint64 n) {
    const QByteArray& p = c->script.fillerPattern;
    QByteArray out;
    out.reserve(n);
    while (out.size() < n) {
      const qint64 take = std::min<qint64>(n - out.size(), p.size() - c->patternPos);
      out.append(p.constData() + c->patternPos, take);
      c->patternPos = (c->patternPos + take) % p.size();
    }
    if (c->fillerLeft > 0) c->fillerLeft -= n;
    return out;
  }

  void Send(Conn* c, const QByteArray& bytes) {
    if (c->dropped || !c->socket || bytes.isEmpty()) return;
    c->socket->write(bytes);
    bytesSent_ += bytes.size();
  }

  void Finish(Conn* c) {
    if (c->dropped || !c->socket || c->script.end == Script::End::HoldOpen) return;
    if (c->trickle) c->trickle->stop();
    if (c->script.end == Script::End::Abort) {
      c->socket->flush();
      c->socket->abort();
    } else {
      c->socket->disconnectFromHost();
    }
  }

  void Drop(Conn* c) {
    auto it = std::find_if(conns_.begin(), conns_.end(), [c](const auto& p) { return p.get() == c; });
    if (it == conns_.end()) return;
    std::shared_ptr<Conn> keep = *it;
    conns_.erase(it);
    graveyard_.push_back(keep);
    keep->dropped = true;
    if (keep->trickle) keep->trickle->stop();
    if (keep->socket) {
      keep->socket->disconnect();  // no more calls into the state about to go
      keep->socket->deleteLater();
    }
  }

  QTcpServer server_;
  std::map<QByteArray, Script> routes_;
  Script default_ = Reply(404, "text/html", "<html><body>404</body></html>\n");
  std::vector<std::shared_ptr<Conn>> conns_;
  std::vector<std::shared_ptr<Conn>> graveyard_;
  int connections_ = 0;
  QList<QByteArray> targets_;
  qint64 bytesSent_ = 0;
};

}  // namespace hostile
