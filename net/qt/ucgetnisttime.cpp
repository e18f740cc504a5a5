#include "net/qt/ucgetnisttime.h"

#include <QUrl>

#include "net/extract.h"
#include "net/qt/local_clock.h"
#include "net/qt/url_read.h"

ucGetNistTime::ucGetNistTime(UrlRead& reader, const Endpoints& endpoints, QObject* parent)
    : ucGetNistTime(parent) {
  reader_ = &reader;
  endpoints_ = &endpoints;
  RandomizeShared(SecondsSinceMidnight());
  connect(reader_, &UrlRead::Completed, this, &ucGetNistTime::OnCompleted);
  RequestNistTime();
}

ucGetNistTime::ucGetNistTime(QObject* parent) : QObject(parent) {
  tmrSecond.setInterval(1000);
  connect(&tmrSecond, &QTimer::timeout, this, &ucGetNistTime::OnSecondTick);
}

void ucGetNistTime::ForceNistUpdate() { RequestNistTime(); }

std::string ucGetNistTime::GetNistTime() {
  int requests = 0;
  std::string text = clock_.GetNistTime(requests);
  for (int i = 0; i < requests; ++i) RequestNistTime();
  return text;
}

int16_t ucGetNistTime::GetNistDay() const { return clock_.fields().day; }
int16_t ucGetNistTime::GetNistMonth() const { return clock_.fields().month; }
int16_t ucGetNistTime::GetNistYear() const { return clock_.fields().year; }

void ucGetNistTime::RequestNistTime() {
  if (!reader_ || !endpoints_ || endpoints_->timeServers.empty()) return;
  const HostPort& server = endpoints_->timeServers[SharedRandomIndex(endpoints_->timeServers.size())];
  lastServer_ = server;
  QUrl url;
  url.setScheme(QStringLiteral("daytime"));
  url.setHost(QString::fromStdString(server.host));
  url.setPort(server.port);
  url.setPath(QStringLiteral("/"));
  reader_->Start(url.toString(QUrl::FullyEncoded), UrlRead::ResultKind::RawBytes,
                 QString::fromStdString(MakeReadTag("tim-", "")), UrlRead::kResynchronize);
}

void ucGetNistTime::OnSecondTick() {
  const int requests = clock_.Tick();
  if (!clock_.running()) tmrSecond.stop();
  for (int i = 0; i < requests; ++i) RequestNistTime();
}

void ucGetNistTime::OnCompleted(const QString& tag, const UrlReadResult& result) {
  // The reader is shared with the downloader and the radar: only time reads count here.
  if (!IsTimeTag(tag.toStdString())) return;
  tmrSecond.stop();
  if (const std::optional<QByteArray> bytes = result.Bytes()) {
    const std::string_view reply(bytes->constData(), static_cast<size_t>(bytes->size()));
    if (!clock_.ApplyReply(DropFirstByte(reply))) emit NistBadResponse();
  }
  tmrSecond.start();
  clock_.SetRunning(true);
}
