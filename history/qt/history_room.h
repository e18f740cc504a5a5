#pragma once
// The observation history as the main window uses it: every received report is stored
// (the database is opened on the first one, after the window is up), the last 72 hours
// are read back from the history source when a station is chosen or after a gap, the
// pressure tendency arrow beside the pressure, and the History and Forecast windows.
// A problem with the database is reported once through problem() and ProblemChanged;
// the program goes on without the history.
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forecast/qt/frmforecast.h"
#include "history/qt/frmhistory.h"
#include "history/stored_observation.h"


class QWidget;
class HistoryStore;
class UrlRead;


struct Endpoints;
struct Settings;
struct UrlReadResult;

class HistoryRoom : public QObject {
  Q_OBJECT
 public:
  // Every reference must outlive the room.  databasePath empty: the user's data folder.
  HistoryRoom(const Settings& settings, const Endpoints& endpoints, UrlRead& reader,
              QWidget* window, QString databasePath = {});
  ~HistoryRoom() override;

  // The clock the room dates reports and gaps with (tests set their own).
  void SetClock(std::function<int64_t()> now);

  // A small arrow label beside the pressure value; its tooltip says how much.
  void AttachTendency(QLabel* pressureValue);

  // A report as the downloader delivered it: stored, the tendency updated, a backfill
  // started when one is due.
  void Received(const std::string& text);
  // The user chose another station: the arrow goes, the next report backfills.
  void StationChanged();
  // The units or the bulletin changed: the arrow and open windows follow.
  void Refresh(const std::string& bulletin);

  void ShowHistory();
  void ShowForecast(const std::string& bulletin);

  QString problem() const { return problem_; }
  HistoryStore* store();  // opened on first use
  QLabel* tendencyLabel() const { return tendency_; }
  bool backfillOutstanding() const { return !backfillTag_.isEmpty(); }

 signals:
  void ProblemChanged();
  void BackfillDone(int added);  // -1: read, but not written

 private:
  void OnCompleted(const QString& tag, const UrlReadResult& result);
  // The number of new rows, -1 when the write failed (the rows wait for the next one).
  int StoreRows(const std::vector<StoredObservation>& rows);
  void StartBackfill();
  void TryBackfillUrl();
  void UpdateTendency();
  void ShowTendency();
  void Report(const QString& problem);
  bool Metric() const;

  const Settings& settings_;
  const Endpoints& endpoints_;
  UrlRead& reader_;
  QWidget* window_;
  QString path_;
  std::unique_ptr<HistoryStore> store_;
  std::function<int64_t()> now_;
  QPointer<QLabel> tendency_;
  std::optional<StoredObservation> latest_;  // the last report received
  std::optional<PressureTendency> tendencyValue_;
  std::vector<StoredObservation> pending_;  // rows a failed write still owes the file
  QString problem_;
  bool stationChanged_ = false;
  std::optional<int64_t> lastBackfill_;
  bool backfillOwed_ = false;  // a read was due and has not delivered yet
  QString backfillTag_;
  std::string backfillStation_;
  std::vector<std::string> backfillUrls_;
  std::size_t backfillIndex_ = 0;
  int serial_ = 0;
  int64_t lastPrune_ = 0;
  QPointer<frmHistory> history_;
  QPointer<frmForecast> forecast_;
};
