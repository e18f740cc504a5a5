#include "alerts/qt/ucalerts.h"

#include "config/endpoints.h"
#include "config/file_locations.h"
#include "net/qt/url_read.h"

namespace {

QByteArray Header(const UrlReadResult& r, const char* name) {
  for (const auto& [key, value] : r.headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

std::string Text(const QByteArray& b) { return std::string(b.constData(), static_cast<size_t>(b.size())); }

}  // namespace

ucAlerts::ucAlerts(UrlRead& reader, const Endpoints& endpoints, std::function<int64_t()> nowUtc,
                   QObject* parent)
    : QObject(parent), reader_(reader), endpoints_(endpoints), now_(std::move(nowUtc)) {
  connect(&reader_, &UrlRead::Completed, this, &ucAlerts::OnCompleted);
}

void ucAlerts::Forget() {
  if (!pendingTag_.isEmpty()) reader_.Cancel(pendingTag_);
  pendingTag_.clear();
  place_.reset();
  replyAlerts_.clear();
  etag_.clear();
  freshUntil_.reset();
  announcer_.Reset();
  const bool had = !inForce_.empty() || !status_.empty();
  inForce_.clear();
  status_.clear();
  if (had) emit Changed();
}

void ucAlerts::GetAlerts(double lat, double lon) {
  if (place_ && (place_->first != lat || place_->second != lon)) Forget();
  place_ = {lat, lon};
  Refilter();
  if (!pendingTag_.isEmpty()) return;
  if (freshUntil_ && now_() < *freshUntil_) return;
  triesLeft_ = Templates(endpoints_.alerts).size();
  if (triesLeft_ == 0) return SetStatus("alerts: no source is configured");
  StartRead();
}

void ucAlerts::StartRead() {
  const std::vector<std::string> templates = Templates(endpoints_.alerts);
  if (templates.empty() || !place_ || triesLeft_ == 0) return;
  --triesLeft_;
  cursor_ %= templates.size();
  const auto url = FillAlertsTemplate(templates[cursor_], place_->first, place_->second);
  if (!url) return SetStatus(kNoAlertService);
  UrlRead::Headers headers = {
      {"User-Agent", QByteArray::fromStdString(AlertsUserAgent(ProgramVersion(), endpoints_.alertsContact))},
      {"Accept", "application/geo+json"}};
  if (!etag_.isEmpty()) headers.append({"If-None-Match", etag_});
  pendingTag_ = QStringLiteral("alr-%1").arg(++serial_);
  reader_.Start(QString::fromStdString(*url), UrlRead::ResultKind::RawBytes, pendingTag_,
                UrlRead::kNotModifiedIsOk, headers);
}

void ucAlerts::OnCompleted(const QString& tag, const UrlReadResult& r) {
  if (tag != pendingTag_) return;
  pendingTag_.clear();
  ++readsCompleted_;
  const int64_t now = now_();
  const std::string clock = UtcClockText(now);
  auto tryNext = [&](const std::string& why) {
    if (triesLeft_ > 0) {
      cursor_ = (cursor_ + 1) % std::max<size_t>(1, Templates(endpoints_.alerts).size());
      SetStatus(why);
      return StartRead();
    }
    SetStatus(why);
  };
  if (r.ok && r.httpStatus == 304) {
    freshUntil_ = ReplyFreshUntil(Text(Header(r, "Cache-Control")), Text(Header(r, "Expires")),
                                  Text(Header(r, "Date")), now);
    Refilter();
    return;
  }
  // The service answers a place it does not cover with an error or nothing at all.
  // Whatever was shown belonged to this place's last good reply: it goes too.
  if ((!r.ok && r.httpStatus >= 400 && r.httpStatus < 500) || (r.ok && r.bytes.trimmed().isEmpty())) {
    replyAlerts_.clear();
    etag_.clear();
    freshUntil_.reset();
    Apply({});
    return SetStatus(kNoAlertService);
  }
  if (!r.ok) return tryNext("alerts: the read failed at " + clock + ": " + r.error.toStdString());
  const AlertsReply reply = ReadAlerts(std::string_view(r.bytes.constData(), static_cast<size_t>(r.bytes.size())));
  if (reply.error) return tryNext("alerts: unusable reply at " + clock + ": " + *reply.error);
  etag_ = Header(r, "ETag");
  freshUntil_ = ReplyFreshUntil(Text(Header(r, "Cache-Control")), Text(Header(r, "Expires")),
                                Text(Header(r, "Date")), now);
  skipped_ = reply.skipped;
  replyAlerts_ = reply.alerts;
  Apply(replyAlerts_);
  std::string status = inForce_.empty() ? "alerts: none in force"
                                        : "alerts: " + std::to_string(inForce_.size()) + " in force";
  status += " (read " + clock + ")";
  if (skipped_ > 0) status += "; " + std::to_string(skipped_) + " of the reply could not be read";
  SetStatus(status, skipped_ > 0);
}

void ucAlerts::Apply(const std::vector<Alert>& replyAlerts) {
  inForce_ = AlertsInForce(replyAlerts, now_());
  emit Changed();
  std::vector<AlertNotice> due = announcer_.Due(inForce_);
  if (!due.empty()) emit Announce(due);
}

void ucAlerts::Refilter() {
  std::vector<Alert> now = AlertsInForce(replyAlerts_, now_());
  const bool same = now.size() == inForce_.size() &&
                    std::equal(now.begin(), now.end(), inForce_.begin(),
                               [](const Alert& a, const Alert& b) { return a.id == b.id; });
  if (same) return;
  inForce_ = std::move(now);
  emit Changed();
}

void ucAlerts::SetStatus(std::string status, bool trouble) {
  if (status == status_ && trouble == trouble_) return;
  status_ = std::move(status);
  trouble_ = trouble;
  emit Changed();
}
