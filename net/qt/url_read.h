#pragma once
// Asynchronous URL reads with tags, shared by the downloader, the time-server clock
// and the radar image.  http(s) URLs go through QNetworkAccessManager; a URL of the
// form daytime://host:port/ opens a plain TCP connection and reads every byte the
// server sends until it closes (daytime protocol).
//
// Every completion is signalled to every listener; each listener handles only the
// tags of its own kind ("obs"/"gfs", "tim", "Radar").
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <optional>

struct UrlReadResult {
  bool ok = false;       // false: the read failed, timed out, was too large or not a picture
  QByteArray bytes;      // raw bytes (result kind RawBytes)
  QImage picture;        // decoded picture (result kind Picture)
  QString error;         // why the read failed, in words (empty when ok)
  QString url;           // the URL the read was started with
  qint64 elapsedMs = 0;  // from the start of the read to its completion
  qint64 size = 0;       // bytes received (also for a picture, whose bytes are not kept)
  int httpStatus = 0;    // the HTTP status of an http(s) read that got an answer
  QList<QPair<QByteArray, QByteArray>> headers;  // the reply's headers (http(s))

  // Fetching the data of a failed read fails.
  std::optional<QByteArray> Bytes() const { return ok ? std::optional<QByteArray>(bytes) : std::nullopt; }
};

class UrlRead : public QObject {
  Q_OBJECT
 public:
  enum class ResultKind { RawBytes, Picture };
  static constexpr int kResynchronize = 512;  // never deliver a stale cached copy unchecked
  // A 304 Not Modified answer to a conditional request is a good read without bytes.
  static constexpr int kNotModifiedIsOk = 1024;
  using Headers = QList<QPair<QByteArray, QByteArray>>;

  struct Limits {
    qint64 maxTextBytes = 2 * 1024 * 1024;
    qint64 maxPictureBytes = 8 * 1024 * 1024;
    int transferTimeoutMs = 60000;  // a read that takes longer is a failed read
    int maxPictureSide = 8000;      // a picture whose header claims more is not decoded
  };

  explicit UrlRead(QObject* parent = nullptr);
  ~UrlRead() override;

  // Starts a read; returns at once.  A URL that cannot be started completes as a failure
  // (asynchronously, never inside this call).
  void Start(const QString& url, ResultKind kind, const QString& tag, int options = kResynchronize);
  // The same with request headers of the caller's own (set after the reader's, so a
  // User-Agent given here replaces the reader's).
  void Start(const QString& url, ResultKind kind, const QString& tag, int options,
             const Headers& headers);

  // Cancels the outstanding read with this tag; returns false when there is none.
  // A cancelled read does not complete.
  bool Cancel(const QString& tag);

  int Outstanding() const;
  void SetLimits(const Limits& limits);
  const Limits& limits() const;

 signals:
  void Completed(const QString& tag, const UrlReadResult& result);

 private:
  struct Impl;
  Impl* impl_;
};
