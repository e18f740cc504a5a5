#include "app/qt/read_monitor.h"

#include <QDateTime>

#include "config/settings.h"
#include "decode/text_rules.h"
#include "net/qt/completed_read.h"

ReadMonitor::ReadMonitor(UrlRead& reader, const Endpoints& endpoints, const Settings& settings,
                         QObject* parent)
    : QObject(parent), endpoints_(endpoints), settings_(settings) {
  connect(&reader, &UrlRead::Completed, this, &ReadMonitor::OnCompleted);
}

void ReadMonitor::OnCompleted(const QString& qtag, const UrlReadResult& result) {
  const QByteArray tagBytes = qtag.toLatin1();
  const std::string tag(tagBytes.constData(), static_cast<size_t>(tagBytes.size()));
  const std::optional<SourceKind> kind = SourceKindOfTag(tag);
  if (!kind) return;
  // The identifier the URL was filled with: the station in the tag, or the radar site.
  std::string id;
  if (*kind == SourceKind::Observation || *kind == SourceKind::Guidance) {
    id = std::string(Mid(tag, 5, 4));
  } else if (*kind == SourceKind::Radar) {
    id = settings_.RadarSiteId;
  }
  const std::string url = result.url.toStdString();
  // The computer's clock dates the status: the time-server clock may be the very thing
  // that cannot be reached.
  const std::string at = QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm")).toStdString();
  const CompletedRead read =
      CompletedReadOf(*kind, SourceKeyFor(*kind, url, id, endpoints_), url, tag, result, at);
  ReadOutcome outcome = OutcomeOfRead(read);
  outcome.atUtc = QDateTime::currentSecsSinceEpoch();
  status_.Record(*kind, outcome);
  emit Changed();
}
