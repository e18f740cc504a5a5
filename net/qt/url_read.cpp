#include "net/qt/url_read.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <vector>

#include "config/file_locations.h"

namespace {

constexpr int kMaxRedirects = 5;
// A picture's header alone can ask for a canvas of side x side pixels: forty bytes
// that cost 256 MB at the side limit.  No radar picture comes near this many pixels.
constexpr qint64 kMaxPicturePixels = 4096 * 4096;

}  // namespace

struct UrlRead::Impl {
  struct Op {
    QString tag;
    QString url;
    QElapsedTimer clock;
    ResultKind kind = ResultKind::RawBytes;
    qint64 cap = 0;
    int maxPictureSide = 0;
    QByteArray data;
    QNetworkReply* reply = nullptr;
    QTcpSocket* socket = nullptr;
    QTimer* timer = nullptr;
    std::vector<QMetaObject::Connection> connections;
    bool starting = false;     // inside Start: completions must wait for the event loop
    bool failLater = false;
    QString error;
    int options = 0;
    int httpStatus = 0;
    Headers headers;
  };

  explicit Impl(UrlRead* owner) : q(owner) {
    // Every request goes through this manager, so its policy is the one that applies.
    nam.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  }

  UrlRead* q;
  QNetworkAccessManager nam;
  Limits limits;
  std::vector<std::unique_ptr<Op>> ops;

  void StartHttp(Op* op, const QUrl& url, int options, const Headers& headers);
  void StartDaytime(Op* op, const QUrl& url);
  bool Append(Op* op, const QByteArray& bytes);  // false when the cap is exceeded
  void Fail(Op* op, const QString& error);
  static QString TooLarge(const Op* op) {
    return QStringLiteral("reply larger than %1 bytes").arg(op->cap);
  }
  void Finish(Op* op, bool ok);
  static void Release(Op* op);
};

void UrlRead::Impl::StartHttp(Op* op, const QUrl& url, int options, const Headers& headers) {
  QNetworkRequest request(url);
  request.setMaximumRedirectsAllowed(kMaxRedirects);
  request.setHeader(QNetworkRequest::UserAgentHeader,
                    QStringLiteral("SkyTicker/") + QLatin1String(ProgramVersion()));
  if (options & kResynchronize) {
    // Never a stale copy: no local cache, and caches on the way must ask the server.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
  }
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  op->reply = nam.get(request);
  QNetworkReply* reply = op->reply;
  op->connections.push_back(QObject::connect(reply, &QNetworkReply::metaDataChanged, q, [this, op] {
    const QVariant length = op->reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > op->cap) Fail(op, TooLarge(op));
  }));
  op->connections.push_back(QObject::connect(reply, &QNetworkReply::readyRead, q, [this, op] {
    if (!Append(op, op->reply->readAll())) Fail(op, TooLarge(op));
  }));
  op->connections.push_back(QObject::connect(reply, &QNetworkReply::finished, q, [this, op] {
    QNetworkReply* r = op->reply;
    if (r->error() != QNetworkReply::NoError) {
      // An HTTP error status is an answer too: keep it for the caller.
      op->httpStatus = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      op->headers = r->rawHeaderPairs();
      return Fail(op, r->errorString());
    }
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    op->httpStatus = status;
    op->headers = r->rawHeaderPairs();
    if (status == 304 && (op->options & kNotModifiedIsOk)) return Finish(op, true);
    if (status < 200 || status > 299) return Fail(op, QStringLiteral("HTTP status %1").arg(status));
    if (!Append(op, r->readAll())) return Fail(op, TooLarge(op));
    Finish(op, true);
  }));
}

void UrlRead::Impl::StartDaytime(Op* op, const QUrl& url) {
  op->socket = new QTcpSocket(q);
  QTcpSocket* socket = op->socket;
  op->connections.push_back(QObject::connect(socket, &QTcpSocket::readyRead, q, [this, op] {
    if (!Append(op, op->socket->readAll())) Fail(op, TooLarge(op));
  }));
  // The server sends its line and closes: the close is the end of a good reply.
  auto closed = [this, op] {
    if (!Append(op, op->socket->readAll())) return Fail(op, TooLarge(op));
    Finish(op, true);
  };
  op->connections.push_back(QObject::connect(socket, &QTcpSocket::disconnected, q, closed));
  op->connections.push_back(QObject::connect(
      socket, &QTcpSocket::errorOccurred, q, [this, op, closed](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError) return closed();
        Fail(op, op->socket->errorString());
      }));
  socket->connectToHost(url.host(), static_cast<quint16>(url.port(13)));
}

bool UrlRead::Impl::Append(Op* op, const QByteArray& bytes) {
  if (op->data.size() + bytes.size() > op->cap) return false;
  op->data += bytes;
  return true;
}

void UrlRead::Impl::Fail(Op* op, const QString& error) {
  if (op->error.isEmpty()) op->error = error;
  if (op->starting) {
    op->failLater = true;
    return;
  }
  Finish(op, false);
}

void UrlRead::Impl::Release(Op* op) {
  for (const QMetaObject::Connection& c : op->connections) QObject::disconnect(c);
  op->connections.clear();
  if (op->timer) {
    op->timer->stop();
    op->timer->deleteLater();
    op->timer = nullptr;
  }
  if (op->reply) {
    op->reply->abort();
    op->reply->deleteLater();
    op->reply = nullptr;
  }
  if (op->socket) {
    op->socket->abort();
    op->socket->deleteLater();
    op->socket = nullptr;
  }
}

void UrlRead::Impl::Finish(Op* op, bool ok) {
  auto it = std::find_if(ops.begin(), ops.end(), [op](const auto& p) { return p.get() == op; });
  if (it == ops.end()) return;
  std::unique_ptr<Op> owned = std::move(*it);
  ops.erase(it);
  Release(owned.get());

  UrlReadResult result;
  result.ok = ok;
  result.url = owned->url;
  result.elapsedMs = owned->clock.elapsed();
  result.size = owned->data.size();
  result.httpStatus = owned->httpStatus;
  result.headers = std::move(owned->headers);
  if (ok && owned->kind == ResultKind::Picture) {
    QBuffer buffer(&owned->data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    const int side = owned->maxPictureSide;
    const qint64 maxPixels = std::min(qint64(side) * side, kMaxPicturePixels);
    if (size.isValid() && (size.width() > side || size.height() > side ||
                           qint64(size.width()) * size.height() > maxPixels)) {
      result.ok = false;
      result.error = QStringLiteral("picture of %1 x %2 pixels is larger than allowed")
                         .arg(size.width())
                         .arg(size.height());
    } else {
      // Room for the largest accepted picture at four bytes a pixel, and no more.
      reader.setAllocationLimit(
          static_cast<int>(std::max<qint64>(1, maxPixels * 4 / (1024 * 1024) + 1)));
      result.picture = reader.read();
      result.ok = !result.picture.isNull() && result.picture.width() <= side &&
                  result.picture.height() <= side;
      if (!result.ok) {
        result.picture = QImage();
        result.error = QStringLiteral("not a picture that can be shown");
      }
    }
  } else if (ok) {
    result.bytes = std::move(owned->data);
  } else {
    result.error = owned->error.isEmpty() ? QStringLiteral("the read failed") : owned->error;
  }
  emit q->Completed(owned->tag, result);
}

UrlRead::UrlRead(QObject* parent) : QObject(parent), impl_(new Impl(this)) {}

UrlRead::~UrlRead() {
  for (auto& op : impl_->ops) Impl::Release(op.get());
  impl_->ops.clear();
  delete impl_;
}

void UrlRead::Start(const QString& url, ResultKind kind, const QString& tag, int options) {
  Start(url, kind, tag, options, {});
}

void UrlRead::Start(const QString& url, ResultKind kind, const QString& tag, int options,
                    const Headers& headers) {
  auto owned = std::make_unique<Impl::Op>();
  Impl::Op* op = owned.get();
  op->tag = tag;
  op->url = url;
  op->clock.start();
  op->kind = kind;
  op->options = options;
  op->cap = kind == ResultKind::Picture ? impl_->limits.maxPictureBytes : impl_->limits.maxTextBytes;
  op->maxPictureSide = impl_->limits.maxPictureSide;
  op->starting = true;
  op->timer = new QTimer(this);
  op->timer->setSingleShot(true);
  const int timeoutMs = std::max(0, impl_->limits.transferTimeoutMs);
  op->connections.push_back(connect(op->timer, &QTimer::timeout, this, [this, op, timeoutMs] {
    impl_->Fail(op, QStringLiteral("no complete reply within %1 ms").arg(timeoutMs));
  }));
  impl_->ops.push_back(std::move(owned));

  const QUrl parsed(url, QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  if (!parsed.isValid() || parsed.host().isEmpty()) {
    impl_->Fail(op, QStringLiteral("not a valid URL: %1").arg(url));
  } else if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
    impl_->StartHttp(op, parsed, options, headers);
  } else if (scheme == QLatin1String("daytime")) {
    impl_->StartDaytime(op, parsed);
  } else {
    impl_->Fail(op, QStringLiteral("unsupported URL scheme '%1'").arg(scheme));
  }

  op->starting = false;
  if (op->failLater) {
    // Stop the transfer now; the failure itself arrives from the event loop, through
    // the timer's connection (the first one), which stays.
    for (size_t i = 1; i < op->connections.size(); ++i) QObject::disconnect(op->connections[i]);
    if (op->reply) op->reply->abort();
    if (op->socket) op->socket->abort();
    op->timer->start(0);
  } else {
    op->timer->start(timeoutMs);
  }
}

bool UrlRead::Cancel(const QString& tag) {
  bool found = false;
  for (auto it = impl_->ops.begin(); it != impl_->ops.end();) {
    if ((*it)->tag == tag) {
      Impl::Release(it->get());
      it = impl_->ops.erase(it);
      found = true;
    } else {
      ++it;
    }
  }
  return found;
}

int UrlRead::Outstanding() const { return static_cast<int>(impl_->ops.size()); }

void UrlRead::SetLimits(const Limits& limits) { impl_->limits = limits; }

const UrlRead::Limits& UrlRead::limits() const { return impl_->limits; }
