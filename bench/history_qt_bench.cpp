// The observation history: storing one received report on the user-interface thread,
// opening the History window over 7 days of hourly rows, and the file after a year of
// hourly reports.
//   build/bench/bench_history_qt
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>

#include "config/endpoints.h"
#include "config/settings.h"
#include "net/utc_time.h"
#include "history/qt/frmhistory.h"
#include "history/qt/history_room.h"
#include "history/qt/history_store.h"
#include "net/qt/url_read.h"

namespace {

std::string Report(int64_t t, int i) {
  const utc::Civil c = utc::FromSeconds(t);
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "KBIS %02d%02d%02dZ AUTO 31%03dG%02dKT 10SM FEW050 SCT120 %02d/M%02d A30%02d RMK AO2 "
                "SLP2%02d T0%03d1%03d",
                c.day, c.hour, c.minute, 5 + i % 20, 20 + i % 10, i % 30, i % 9, i % 60, i % 90,
                i % 300, i % 90);
  return buf;
}

std::vector<StoredObservation> HourlyRows(int64_t now, int hours) {
  std::vector<StoredObservation> rows;
  for (int h = hours; h >= 1; --h) {
    StoredObservation r;
    r.station = "KBIS";
    r.time = now - int64_t{h} * 3600;
    r.report = Report(r.time, h);
    r.temp = h % 30;
    r.dewPoint = -(h % 9);
    r.pressure = 1010 + h % 20;
    r.windDir = 310;
    r.windSpeed = 5 + h % 20;
    if (h % 5 == 0) r.windGust = 25 + h % 10;
    rows.push_back(std::move(r));
  }
  return rows;
}

// What the main window does with each report that arrives: store it, read the rows of
// the last hours for the tendency.  Each iteration stores a new report of a new hour.
void BM_StoreReceivedObservation(benchmark::State& state) {
  QTemporaryDir dir;
  Settings settings;
  settings.StationId = "KBIS";
  Endpoints endpoints;  // no backfill source: only the store is measured
  UrlRead reader;
  QWidget window;
  HistoryRoom room(settings, endpoints, reader, &window, dir.filePath(QStringLiteral("h.sqlite3")));
  int64_t now = QDateTime::currentSecsSinceEpoch() - 30 * 86400;
  room.SetClock([&] { return now; });
  {
    HistoryStore seed(dir.filePath(QStringLiteral("h.sqlite3")));
    seed.Store(HourlyRows(now, 24 * 30));
  }
  room.Received(Report(now, 0));  // opens the file
  int i = 1;
  for (auto _ : state) {
    now += 3600;
    room.Received(Report(now, i++));
  }
  if (!room.problem().isEmpty()) state.SkipWithError(room.problem().toStdString().c_str());
}
BENCHMARK(BM_StoreReceivedObservation)->Unit(benchmark::kMicrosecond);

// Opening the window: the rows of 7 days read and the first picture painted.
void BM_OpenHistoryWindow7Days(benchmark::State& state) {
  QTemporaryDir dir;
  const int64_t now = QDateTime::currentSecsSinceEpoch();
  HistoryStore store(dir.filePath(QStringLiteral("h.sqlite3")));
  store.Store(HourlyRows(now, 24 * 30));
  for (auto _ : state) {
    frmHistory w([&](const std::string& s, int64_t from, int64_t to) { return store.Rows(s, from, to); },
                 [&] { return now; });
    w.resize(900, 640);
    w.SetHours(168);
    w.SetStation("KBIS");
    QPixmap picture(w.size());
    w.render(&picture);
    benchmark::DoNotOptimize(picture);
    if (w.rows().size() < 167) state.SkipWithError("rows missing");
  }
}
BENCHMARK(BM_OpenHistoryWindow7Days)->Unit(benchmark::kMillisecond);

// A year of hourly reports, stored one report per write as the program does: the size
// of the file (and its write-ahead log) afterwards, in bytes.
void BM_YearOfHourlyReportsOnDisk(benchmark::State& state) {
  for (auto _ : state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite3"));
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    {
      HistoryStore store(path);
      for (const StoredObservation& r : HourlyRows(now, 365 * 24)) store.Store({r});
    }
    qint64 bytes = QFileInfo(path).size();
    for (const char* extra : {"-wal", "-shm"}) bytes += QFileInfo(path + QString::fromLatin1(extra)).size();
    state.counters["bytes"] = static_cast<double>(bytes);
  }
}
BENCHMARK(BM_YearOfHourlyReportsOnDisk)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
