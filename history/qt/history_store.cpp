#include "history/qt/history_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

QAtomicInt connectionSerial;

QVariant Value(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }
QVariant Value(const std::optional<int>& v) { return v ? QVariant(*v) : QVariant(); }

std::optional<double> Real(const QVariant& v) {
  if (v.isNull()) return std::nullopt;
  return v.toDouble();
}
std::optional<int> Integer(const QVariant& v) {
  if (v.isNull()) return std::nullopt;
  return v.toInt();
}

}  // namespace

HistoryStore::HistoryStore(QString path, int busyTimeoutMs)
    : path_(std::move(path)),
      connection_(QStringLiteral("skyticker-history-%1").arg(connectionSerial.fetchAndAddRelaxed(1))),
      busyTimeoutMs_(busyTimeoutMs) {}

HistoryStore::~HistoryStore() {
  if (QSqlDatabase::contains(connection_)) {
    {
      QSqlDatabase db = QSqlDatabase::database(connection_, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
  }
}

bool HistoryStore::Fail(const QString& what) {
  error_ = what;
  return false;
}

bool HistoryStore::Open() {
  if (open_) return true;
  if (path_.isEmpty()) return Fail(QStringLiteral("no folder for the history (no HOME)"));
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
    return Fail(QStringLiteral("the SQLite driver of Qt is not installed (libqt6sql6-sqlite)"));

  const QFileInfo info(path_);
  QDir folder = info.dir();
  if (!folder.exists()) {
    if (!folder.mkpath(QStringLiteral(".")))
      return Fail(QStringLiteral("cannot create %1").arg(folder.path()));
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Created by us with owner-only rights before SQLite opens it: the journal files take
  // the same rights from it.
  if (!info.exists()) {
    const int fd = ::open(QFile::encodeName(path_).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return Fail(QStringLiteral("cannot create %1").arg(path_));
    ::close(fd);
  }

  QSqlDatabase db = QSqlDatabase::contains(connection_)
                        ? QSqlDatabase::database(connection_, false)
                        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
  db.setDatabaseName(path_);
  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs_));
  if (!db.open()) return Fail(db.lastError().text());

  QSqlQuery q(db);
  auto run = [&](const QString& sql) {
    if (q.exec(sql)) return true;
    error_ = QStringLiteral("%1: %2").arg(path_, q.lastError().text());
    return false;
  };
  if (!run(QStringLiteral("PRAGMA user_version"))) {
    db.close();
    return false;
  }
  const int version = q.next() ? q.value(0).toInt() : 0;
  if (version > kSchemaVersion) {
    db.close();
    return Fail(QStringLiteral("%1 was written by a newer SkyTicker (schema %2)").arg(path_).arg(version));
  }
  if (!run(QStringLiteral("PRAGMA journal_mode=WAL")) ||
      !run(QStringLiteral("PRAGMA synchronous=NORMAL"))) {
    db.close();
    return false;
  }
  if (version < 1) {
    if (!db.transaction()) {
      db.close();
      return Fail(db.lastError().text());
    }
    // One row per station and report time; the raw text and what the plots need.
    if (!run(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS observations ("
            " station TEXT NOT NULL, time INTEGER NOT NULL, report TEXT NOT NULL,"
            " temp REAL, dew_point REAL, pressure REAL,"
            " wind_dir INTEGER, wind_speed INTEGER, wind_gust INTEGER,"
            " PRIMARY KEY (station, time)) WITHOUT ROWID")) ||
        !run(QStringLiteral("CREATE INDEX IF NOT EXISTS observations_time ON observations (time)")) ||
        !run(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion))) {
      db.rollback();
      db.close();
      return false;
    }
    if (!db.commit()) {
      const QString why = db.lastError().text();
      db.rollback();
      db.close();
      return Fail(why);
    }
  }
  open_ = true;
  error_.clear();
  return true;
}

HistoryStore::Written HistoryStore::Store(const std::vector<StoredObservation>& rows) {
  Written w;
  if (!Open()) return w;
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  if (!db.transaction()) {
    Fail(QStringLiteral("%1: %2").arg(path_, db.lastError().text()));
    return w;
  }
  QSqlQuery find(db), insert(db), update(db);
  find.prepare(QStringLiteral("SELECT report FROM observations WHERE station = ? AND time = ?"));
  insert.prepare(QStringLiteral(
      "INSERT INTO observations (station, time, report, temp, dew_point, pressure, wind_dir,"
      " wind_speed, wind_gust) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  update.prepare(QStringLiteral(
      "UPDATE observations SET report = ?, temp = ?, dew_point = ?, pressure = ?, wind_dir = ?,"
      " wind_speed = ?, wind_gust = ? WHERE station = ? AND time = ?"));
  auto failed = [&](const QSqlQuery& q) {
    error_ = QStringLiteral("%1: %2").arg(path_, q.lastError().text());
    db.rollback();
    return Written{};
  };
  for (const StoredObservation& r : rows) {
    const QString station = QString::fromStdString(r.station);
    const QString report = QString::fromStdString(r.report);
    find.addBindValue(station);
    find.addBindValue(static_cast<qlonglong>(r.time));
    if (!find.exec()) return failed(find);
    std::optional<std::string> stored;
    if (find.next()) stored = find.value(0).toString().toStdString();
    find.finish();
    const RowAction action = DecideRow(stored, r.report);
    if (action == RowAction::Keep) continue;
    QSqlQuery& q = action == RowAction::Insert ? insert : update;
    if (action == RowAction::Insert) {
      q.addBindValue(station);
      q.addBindValue(static_cast<qlonglong>(r.time));
    }
    q.addBindValue(report);
    q.addBindValue(Value(r.temp));
    q.addBindValue(Value(r.dewPoint));
    q.addBindValue(Value(r.pressure));
    q.addBindValue(Value(r.windDir));
    q.addBindValue(Value(r.windSpeed));
    q.addBindValue(Value(r.windGust));
    if (action == RowAction::Replace) {
      q.addBindValue(station);
      q.addBindValue(static_cast<qlonglong>(r.time));
    }
    if (!q.exec()) return failed(q);
    (action == RowAction::Insert ? w.added : w.replaced)++;
  }
  if (!db.commit()) {
    error_ = QStringLiteral("%1: %2").arg(path_, db.lastError().text());
    db.rollback();
    return Written{};
  }
  w.ok = true;
  error_.clear();
  return w;
}

std::vector<StoredObservation> HistoryStore::Rows(const std::string& station, int64_t from, int64_t to) {
  std::vector<StoredObservation> rows;
  if (!Open()) return rows;
  QSqlQuery q(QSqlDatabase::database(connection_, false));
  q.setForwardOnly(true);
  q.prepare(QStringLiteral(
      "SELECT time, report, temp, dew_point, pressure, wind_dir, wind_speed, wind_gust"
      " FROM observations WHERE station = ? AND time >= ? AND time <= ? ORDER BY time DESC"));
  q.addBindValue(QString::fromStdString(station));
  q.addBindValue(static_cast<qlonglong>(from));
  q.addBindValue(static_cast<qlonglong>(to));
  if (!q.exec()) {
    Fail(QStringLiteral("%1: %2").arg(path_, q.lastError().text()));
    return rows;
  }
  while (q.next()) {
    StoredObservation r;
    r.station = station;
    r.time = q.value(0).toLongLong();
    r.report = q.value(1).toString().toStdString();
    r.temp = Real(q.value(2));
    r.dewPoint = Real(q.value(3));
    r.pressure = Real(q.value(4));
    r.windDir = Integer(q.value(5));
    r.windSpeed = Integer(q.value(6));
    r.windGust = Integer(q.value(7));
    rows.push_back(std::move(r));
  }
  error_.clear();
  return rows;
}

std::optional<int64_t> HistoryStore::Newest(const std::string& station) {
  if (!Open()) return std::nullopt;
  QSqlQuery q(QSqlDatabase::database(connection_, false));
  q.prepare(QStringLiteral("SELECT MAX(time) FROM observations WHERE station = ?"));
  q.addBindValue(QString::fromStdString(station));
  if (!q.exec()) {
    Fail(QStringLiteral("%1: %2").arg(path_, q.lastError().text()));
    return std::nullopt;
  }
  error_.clear();
  if (!q.next() || q.value(0).isNull()) return std::nullopt;
  return q.value(0).toLongLong();
}

int HistoryStore::Prune(int64_t now) {
  if (!Open()) return -1;
  QSqlQuery q(QSqlDatabase::database(connection_, false));
  q.prepare(QStringLiteral("DELETE FROM observations WHERE time < ?"));
  q.addBindValue(static_cast<qlonglong>(PruneBefore(now)));
  if (!q.exec()) {
    Fail(QStringLiteral("%1: %2").arg(path_, q.lastError().text()));
    return -1;
  }
  error_.clear();
  return q.numRowsAffected();
}
