#include "history/qt/history_room.h"

#include <QDateTime>
#include <QLabel>
#include <QWidget>

#include "config/endpoints.h"
#include "config/settings.h"
#include "forecast/qt/frmforecast.h"
#include "history/qt/frmhistory.h"
#include "history/qt/history_store.h"
#include "net/qt/url_read.h"

namespace {

constexpr std::size_t kMaxPending = 2000;  // 72 hours of reports and then some
constexpr int64_t kPruneEvery = 24 * 3600;

QString DefaultPath() {
  const auto env = [](const char* name) -> std::optional<std::string> {
    if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
    return qEnvironmentVariable(name).toStdString();
  };
  return QString::fromStdString(HistoryFilePath(env("XDG_DATA_HOME"), env("HOME")));
}

}  // namespace

HistoryRoom::HistoryRoom(const Settings& settings, const Endpoints& endpoints, UrlRead& reader,
                         QWidget* window, QString databasePath)
    : QObject(window),
      settings_(settings),
      endpoints_(endpoints),
      reader_(reader),
      window_(window),
      path_(std::move(databasePath)),
      now_([] { return QDateTime::currentSecsSinceEpoch(); }) {
  connect(&reader_, &UrlRead::Completed, this, &HistoryRoom::OnCompleted);
}

HistoryRoom::~HistoryRoom() {
  delete history_.data();
  delete forecast_.data();
}

void HistoryRoom::SetClock(std::function<int64_t()> now) { now_ = std::move(now); }

HistoryStore* HistoryRoom::store() {
  if (!store_) store_ = std::make_unique<HistoryStore>(path_.isEmpty() ? DefaultPath() : path_);
  return store_.get();
}

bool HistoryRoom::Metric() const { return settings_.UnitSystem == "Metric"; }

void HistoryRoom::Report(const QString& problem) {
  // Once: the same problem again stays quiet, a success clears it.
  if (problem == problem_) return;
  problem_ = problem;
  emit ProblemChanged();
}

void HistoryRoom::AttachTendency(QLabel* pressureValue) {
  QWidget* parent = pressureValue->parentWidget();
  tendency_ = new QLabel(parent);
  tendency_->setObjectName(QStringLiteral("lblPressTrend"));
  const QRect r = pressureValue->geometry();
  tendency_->setGeometry(r.right() - 14, r.top(), 14, r.height());
  tendency_->setAlignment(Qt::AlignCenter);
  tendency_->setAttribute(Qt::WA_TranslucentBackground);
  tendency_->raise();
  tendency_->hide();
}

void HistoryRoom::ShowTendency() {
  if (!tendency_) return;
  if (!tendencyValue_) {
    tendency_->hide();
    tendency_->clear();
    tendency_->setToolTip({});
    return;
  }
  const TendencyView view = ViewTendency(*tendencyValue_, settings_.UnitSystem);
  tendency_->setText(QString::fromStdString(view.arrow));
  tendency_->setToolTip(QString::fromStdString(view.tooltip));
  tendency_->show();
}

int HistoryRoom::StoreRows(const std::vector<StoredObservation>& rows) {
  HistoryStore* s = store();
  std::vector<StoredObservation> all = std::move(pending_);
  pending_.clear();
  all.insert(all.end(), rows.begin(), rows.end());
  const HistoryStore::Written w = s->Store(all);
  if (!w.ok) {
    // Kept for the next write, so a lock held for a moment loses nothing.
    pending_ = std::move(all);
    if (pending_.size() > kMaxPending) pending_.erase(pending_.begin(), pending_.end() - kMaxPending);
    Report(QStringLiteral("History not saved: %1").arg(s->error()));
    return -1;
  }
  const int64_t now = now_();
  if (now - lastPrune_ >= kPruneEvery) {
    lastPrune_ = now;
    s->Prune(now);
  }
  Report({});
  return w.added;
}

void HistoryRoom::Received(const std::string& text) {
  const int64_t now = now_();
  const std::optional<StoredObservation> row = MakeStoredObservation(text, now);
  if (!row) return;
  HistoryStore* s = store();
  const std::optional<int64_t> newestBefore = s->Newest(row->station);
  StoreRows({*row});

  latest_ = *row;
  UpdateTendency();
  if (history_) history_->Reload();

  const bool changed = stationChanged_ || row->station != backfillStation_;
  if (backfillTag_.isEmpty() && !Templates(endpoints_.obsHistory).empty() &&
      BackfillDue(changed, backfillOwed_ && !changed, newestBefore, changed ? std::nullopt : lastBackfill_,
                  now)) {
    backfillStation_ = row->station;
    stationChanged_ = false;
    StartBackfill();
  }
}

void HistoryRoom::UpdateTendency() {
  // The tendency of the latest report: its own group, else the stored rows three hours back.
  if (!latest_) {
    tendencyValue_.reset();
  } else {
    const StoredObservation& row = *latest_;
    std::vector<PressurePoint> points;
    if (row.pressure) {
      for (const StoredObservation& r : store()->Rows(row.station, row.time - 4 * 3600, row.time - 1))
        if (r.pressure) points.push_back({r.time, *r.pressure});
    }
    const std::optional<PressurePoint> latest =
        row.pressure ? std::optional(PressurePoint{row.time, *row.pressure}) : std::nullopt;
    tendencyValue_ = TendencyFor(row.report, points, latest);
  }
  ShowTendency();
}

void HistoryRoom::StationChanged() {
  stationChanged_ = true;
  backfillOwed_ = false;
  latest_.reset();
  tendencyValue_.reset();
  ShowTendency();
  if (!backfillTag_.isEmpty()) {
    reader_.Cancel(backfillTag_);
    backfillTag_.clear();
  }
  if (history_) history_->SetStation(settings_.StationId);
}

void HistoryRoom::StartBackfill() {
  lastBackfill_ = now_();
  backfillOwed_ = true;  // until a read delivers
  backfillUrls_ = Templates(endpoints_.obsHistory);
  backfillIndex_ = 0;
  TryBackfillUrl();
}

void HistoryRoom::TryBackfillUrl() {
  if (backfillIndex_ >= backfillUrls_.size()) {
    backfillTag_.clear();
    return;  // quietly: the next report after an hour tries again
  }
  backfillTag_ = QStringLiteral("hist-%1").arg(++serial_);
  reader_.Start(QString::fromStdString(FillUrlTemplate(backfillUrls_[backfillIndex_], backfillStation_)),
                UrlRead::ResultKind::RawBytes, backfillTag_);
}

void HistoryRoom::OnCompleted(const QString& tag, const UrlReadResult& result) {
  if (tag != backfillTag_ || backfillTag_.isEmpty()) return;
  const std::optional<QByteArray> bytes = result.Bytes();
  std::vector<StoredObservation> rows;
  if (bytes) {
    const int64_t now = now_();
    for (const std::string& line : ReportLines(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())))) {
      std::optional<StoredObservation> row = MakeStoredObservation(line, now);
      if (row && row->station == backfillStation_) rows.push_back(std::move(*row));
    }
  }
  // A reply that holds no report of the station is a failed read too (an error page).
  if (!bytes || rows.empty()) {
    ++backfillIndex_;
    TryBackfillUrl();
    return;
  }
  backfillTag_.clear();
  backfillOwed_ = false;
  const int added = StoreRows(rows);
  // The rows three hours back may only now be there.
  if (latest_ && latest_->station == backfillStation_) UpdateTendency();
  if (history_) history_->Reload();
  emit BackfillDone(added);
}

void HistoryRoom::Refresh(const std::string& bulletin) {
  ShowTendency();
  if (history_) history_->SetMetric(Metric());
  if (forecast_) {
    forecast_->SetMetric(Metric());
    forecast_->SetBulletin(bulletin);
  }
}

void HistoryRoom::ShowHistory() {
  if (!history_) {
    history_ = new frmHistory(
        [this](const std::string& station, int64_t from, int64_t to) {
          std::vector<StoredObservation> rows = store()->Rows(station, from, to);
          if (!store()->error().isEmpty()) Report(QStringLiteral("History not read: %1").arg(store()->error()));
          return rows;
        },
        [this] { return now_(); }, window_);
    history_->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  history_->SetMetric(Metric());
  history_->SetStation(settings_.StationId);
  history_->show();
  history_->raise();
  history_->activateWindow();
}

void HistoryRoom::ShowForecast(const std::string& bulletin) {
  if (!forecast_) forecast_ = new frmForecast(window_);
  forecast_->SetMetric(Metric());
  forecast_->SetBulletin(bulletin);
  forecast_->show();
  forecast_->raise();
  forecast_->activateWindow();
}
