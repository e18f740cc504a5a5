#pragma once
// The observation history in SQLite, through Qt SQL.  Opened on first use (never on the
// start-up path), WAL mode, schema versioned with PRAGMA user_version, every write in
// one transaction, every value a bound parameter.  A locked or damaged file is an
// error value (error()), never an exception or an end of the program.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/stored_observation.h"

class HistoryStore {
 public:
  // busyTimeoutMs: how long a write waits for another process's lock.  The window's
  // store waits briefly (the user-interface thread); the command line longer.
  explicit HistoryStore(QString path, int busyTimeoutMs = 100);
  ~HistoryStore();
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  static constexpr int kSchemaVersion = 1;

  struct Written {
    bool ok = false;
    int added = 0;
    int replaced = 0;
  };
  // Stores the rows in one transaction (dedup and correction as DecideRow says).  Nothing
  // is written when it fails.
  Written Store(const std::vector<StoredObservation>& rows);

  // Rows of a station with from <= time <= to, newest first.
  std::vector<StoredObservation> Rows(const std::string& station, int64_t from, int64_t to);
  std::optional<int64_t> Newest(const std::string& station);
  // Deletes rows older than PruneBefore(now); the number deleted, or -1 on failure.
  int Prune(int64_t now);

  const QString& path() const { return path_; }
  // Why the last operation failed; empty after a success.
  const QString& error() const { return error_; }

 private:
  bool Open();
  bool Fail(const QString& what);

  QString path_;
  QString connection_;
  int busyTimeoutMs_;
  bool open_ = false;
  QString error_;
};
