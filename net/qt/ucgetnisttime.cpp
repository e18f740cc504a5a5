#include "net/qt/ucgetnisttime.h"

#include <QUrl>
#include <algorithm>

#include "net/extract.h"
#include "net/qt/local_clock.h"
#include "net/qt/system_boot_clock.h"
#include "net/qt/url_read.h"

ucGetNistTime::ucGetNistTime(UrlRead& reader, const Endpoints& endpoints, QObject* parent,
                             const BootClock* boot)
    : ucGetNistTime(parent) {
  reader_ = &reader;
  endpoints_ = &endpoints;
  if (boot) {
    boot_ = boot;
    clock_ = NistClock(boot_);
  }
  RandomizeShared(SecondsSinceMidnight());
  connect(reader_, &UrlRead::Completed, this, &ucGetNistTime::OnCompleted);
  RequestNistTime();
  // The stall watch runs from the start: a machine may sleep before any server answered.
  tmrSecond.start();
}

ucGetNistTime::ucGetNistTime(QObject* parent)
    : QObject(parent), boot_(&SystemBootClock::Instance()), clock_(boot_) {
  tmrSecond.setInterval(1000);
  connect(&tmrSecond, &QTimer::timeout, this, &ucGetNistTime::OnSecondTick);
}

void ucGetNistTime::ForceNistUpdate() { RequestNistTime(); }

std::string ucGetNistTime::GetNistTime() {
  int requests = 0;
  std::string text = clock_.GetNistTime(requests);
  // A clock no reply has set asks on every caption tick; behind a firewall that drops
  // the port silently each ask would hold its sockets for the whole time-out, so the
  // asks would pile up.  One request at a time is enough until a reply comes.
  if (!clock_.IsSet() && !triedByTag_.empty()) requests = 0;
  for (int i = 0; i < requests; ++i) RequestNistTime();
  return text;
}

int16_t ucGetNistTime::GetNistDay() const { return clock_.fields().day; }
int16_t ucGetNistTime::GetNistMonth() const { return clock_.fields().month; }
int16_t ucGetNistTime::GetNistYear() const { return clock_.fields().year; }
std::optional<int64_t> ucGetNistTime::UtcNow() const { return clock_.UtcNow(); }

void ucGetNistTime::RefreshNow() {
  if (!ReadOutstanding()) RequestNistTime();
}

void ucGetNistTime::RequestNistTime() {
  if (!reader_ || !endpoints_ || endpoints_->timeServers.empty()) return;
  StartRead(SharedRandomIndex(endpoints_->timeServers.size()), {});
}

void ucGetNistTime::StartRead(size_t index, std::vector<size_t> tried) {
  const HostPort& server = endpoints_->timeServers[index];
  lastServer_ = server;
  tried.push_back(index);
  QUrl url;
  url.setScheme(QStringLiteral("daytime"));
  url.setHost(QString::fromStdString(server.host));
  url.setPort(server.port);
  url.setPath(QStringLiteral("/"));
  const QString tag = QString::fromStdString(MakeReadTag("tim-", ""));
  triedByTag_[tag] = Pending{std::move(tried), boot_->NowMs()};
  reader_->Start(url.toString(QUrl::FullyEncoded), UrlRead::ResultKind::RawBytes, tag,
                 UrlRead::kResynchronize);
}

bool ucGetNistTime::Retry(const std::vector<size_t>& tried) {
  if (!reader_ || !endpoints_ || tried.empty()) return false;
  if (tried.size() >= static_cast<size_t>(kMaxTriesPerRequest)) return false;
  std::vector<size_t> others;
  for (size_t i = 0; i < endpoints_->timeServers.size(); ++i) {
    if (std::find(tried.begin(), tried.end(), i) == tried.end()) others.push_back(i);
  }
  if (others.empty()) return false;
  StartRead(others[SharedRandomIndex(others.size())], tried);
  return true;
}

void ucGetNistTime::OnSecondTick() {
  const bool stalled = stall_.Tick(boot_->NowMs());
  // However long the stall, one read is enough; the schedule counts in server time.
  if (clock_.Tick() > 0 || stalled) RefreshNow();
  if (stalled) emit Resumed();
}

void ucGetNistTime::OnCompleted(const QString& tag, const UrlReadResult& result) {
  // The reader is shared with the downloader and the radar: only time reads count here.
  if (!IsTimeTag(tag.toStdString())) return;
  std::vector<size_t> tried;
  const int64_t now = boot_->NowMs();
  int64_t started = now;
  if (auto it = triedByTag_.find(tag); it != triedByTag_.end()) {
    tried = std::move(it->second.tried);
    started = it->second.startedMs;
    triedByTag_.erase(it);
  }
  bool good = false;
  if (const std::optional<QByteArray> bytes = result.Bytes()) {
    const std::string_view reply(bytes->constData(), static_cast<size_t>(bytes->size()));
    // The server read its clock somewhere between the start of the read and now: the
    // middle is the best guess (a loop busy with start-up hands the reply on late).
    // An unhealthy server's line is refused like any bad reply: another server is tried.
    good = clock_.ApplyReply(DropFirstByte(reply), started + (now - started) / 2);
    if (!good) emit NistBadResponse();
  }
  if (!good) {
    Retry(tried);
  } else if (now - started > kSlowReplyMs && !reasked_) {
    reasked_ = true;
    RefreshNow();
  } else {
    reasked_ = false;
  }
}
