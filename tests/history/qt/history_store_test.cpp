// The history database against real files: dedup and correction, the file's rights and
// schema, pruning, two writing processes, a locked and a damaged file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include "config/endpoints.h"
#include "config/settings.h"
#include "net/utc_time.h"
#include "history/qt/history_room.h"
#include "history/qt/history_store.h"
#include "net/qt/url_read.h"
#include "tests/support/net_test_servers.h"

namespace {

int64_t Now() { return QDateTime::currentSecsSinceEpoch(); }

// A report of KBIS stamped `ago` seconds before now (rounded down to the minute).
std::string ReportAgo(int64_t ago, const std::string& rest = "31008KT 10SM CLR 05/M03 A3012",
                      const std::string& station = "KBIS", int64_t now = Now()) {
  const utc::Civil c = utc::FromSeconds(now - ago);
  char dtg[16];
  std::snprintf(dtg, sizeof dtg, "%02d%02d%02dZ", c.day, c.hour, c.minute);
  return station + " " + dtg + " " + rest;
}

StoredObservation Row(int64_t ago, const std::string& rest = "31008KT 10SM CLR 05/M03 A3012") {
  return *MakeStoredObservation(ReportAgo(ago, rest), Now());
}

std::vector<std::string> Reports(HistoryStore& s, const std::string& station = "KBIS") {
  std::vector<std::string> out;
  for (const StoredObservation& r : s.Rows(station, 0, Now() + 3600)) out.push_back(r.report);
  return out;
}

// A second connection to the same file, as another program would hold it.
class OtherConnection {
 public:
  explicit OtherConnection(const QString& path) {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db_.setDatabaseName(path);
    EXPECT_TRUE(db_.open());
  }
  ~OtherConnection() {
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
  }
  bool Exec(const QString& sql) { return QSqlQuery(db_).exec(sql); }
  QVariant Value(const QString& sql) {
    QSqlQuery q(db_);
    if (!q.exec(sql) || !q.next()) return {};
    return q.value(0);
  }

 private:
  QString name_ = QStringLiteral("other");
  QSqlDatabase db_;
};

class HistoryDb : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString File(const char* name = "history.sqlite3") const { return dir.filePath(name); }
  QTemporaryDir dir;
};

TEST_F(HistoryDb, StoresOnceReplacesCorrectionsAndReadsNewestFirst) {
  HistoryStore s(dir.filePath(QStringLiteral("sub/history.sqlite3")));
  const StoredObservation older = Row(7200), newer = Row(3600);
  const StoredObservation corrected = Row(3600, "COR 31008KT 10SM CLR 04/M03 A3012");

  HistoryStore::Written w = s.Store({older, newer, newer});
  ASSERT_TRUE(w.ok) << s.error().toStdString();
  EXPECT_EQ(w.added, 2);
  EXPECT_EQ(s.Store({older}).added, 0);  // a repeated report is stored once
  w = s.Store({corrected});
  EXPECT_EQ(w.added, 0);
  EXPECT_EQ(w.replaced, 1);
  EXPECT_EQ(s.Store({newer}).replaced, 0);  // the plain report does not undo the correction
  EXPECT_EQ(Reports(s), (std::vector<std::string>{corrected.report, older.report}));
  const std::vector<StoredObservation> rows = s.Rows("KBIS", 0, Now());
  EXPECT_DOUBLE_EQ(*rows[0].temp, 4);
  EXPECT_EQ(rows[0].windGust, std::nullopt);
  EXPECT_EQ(s.Newest("KBIS"), corrected.time);
  EXPECT_EQ(s.Newest("KFAR"), std::nullopt);
  EXPECT_TRUE(s.Rows("KFAR", 0, Now()).empty());

  // Owner-only file, a versioned schema, WAL.
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(s.path()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  OtherConnection other(s.path());
  EXPECT_EQ(other.Value(QStringLiteral("PRAGMA user_version")).toInt(), HistoryStore::kSchemaVersion);
  EXPECT_EQ(other.Value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}

TEST_F(HistoryDb, ReportTextNeverBecomesSql) {
  HistoryStore s(File());
  const StoredObservation odd = Row(600, "RMK '); DROP TABLE observations; --");
  ASSERT_TRUE(s.Store({odd}).ok) << s.error().toStdString();
  EXPECT_EQ(Reports(s), std::vector<std::string>{odd.report});
}

TEST_F(HistoryDb, PrunesRowsOlderThanFourHundredDays) {
  HistoryStore s(File());
  StoredObservation old = Row(600), keep = Row(1200);
  old.time = PruneBefore(Now()) - 3600;
  keep.time = PruneBefore(Now()) + 3600;
  ASSERT_TRUE(s.Store({old, keep}).ok);
  EXPECT_EQ(s.Prune(Now()), 1);
  const std::vector<StoredObservation> rows = s.Rows("KBIS", 0, Now());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].time, keep.time);
}

TEST_F(HistoryDb, TwoProcessesWriteAtOnce) {
  // Two command-line imports of 200 reports each into one file, started together.
  auto lines = [](int first) {
    QByteArray text;
    for (int i = first; i < first + 200; ++i) text += QByteArray::fromStdString("METAR " + ReportAgo(i * 600) + "\n");
    return text;
  };
  QProcess a, b;
  for (QProcess* p : {&a, &b}) {
    p->start(QStringLiteral(SKY_CLI), {QStringLiteral("history"), QStringLiteral("--import"),
                                        QStringLiteral("-"), QStringLiteral("--db"), File()});
    ASSERT_TRUE(p->waitForStarted());
  }
  a.write(lines(0));
  b.write(lines(100));  // half of them overlap
  a.closeWriteChannel();
  b.closeWriteChannel();
  ASSERT_TRUE(a.waitForFinished(30000));
  ASSERT_TRUE(b.waitForFinished(30000));
  EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
  EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
  const int added = a.readAllStandardOutput().trimmed().toInt() + b.readAllStandardOutput().trimmed().toInt();
  EXPECT_EQ(added, 300);
  HistoryStore s(File());
  EXPECT_EQ(s.Rows("KBIS", 0, Now()).size(), 300u);
}

TEST_F(HistoryDb, LockedFileFailsWithoutLosingTheRows) {
  Settings settings;
  settings.StationId = "KBIS";
  Endpoints endpoints;  // no history source: no backfill here
  UrlRead reader;
  QWidget window;
  HistoryRoom room(settings, endpoints, reader, &window, File());
  int problems = 0;
  QObject::connect(&room, &HistoryRoom::ProblemChanged, [&] { ++problems; });

  room.Received(ReportAgo(7200));
  ASSERT_TRUE(room.problem().isEmpty()) << room.problem().toStdString();
  {
    OtherConnection other(File());
    ASSERT_TRUE(other.Exec(QStringLiteral("BEGIN EXCLUSIVE")));
    room.Received(ReportAgo(3600));
    room.Received(ReportAgo(1800));
    EXPECT_TRUE(room.problem().contains(QStringLiteral("locked"))) << room.problem().toStdString();
    EXPECT_EQ(problems, 1);  // told once
    other.Exec(QStringLiteral("ROLLBACK"));
  }
  room.Received(ReportAgo(600));
  EXPECT_TRUE(room.problem().isEmpty());
  EXPECT_EQ(problems, 2);  // and once more when it is over
  HistoryStore s(File());
  EXPECT_EQ(s.Rows("KBIS", 0, Now()).size(), 4u);  // the rows of the locked moment too
}

TEST_F(HistoryDb, DamagedFileIsAnErrorNotAnEnd) {
  {
    QFile f(File());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'x'));
  }
  HistoryStore s(File());
  EXPECT_FALSE(s.Store({Row(600)}).ok);
  EXPECT_FALSE(s.error().isEmpty());
  EXPECT_TRUE(s.Rows("KBIS", 0, Now()).empty());
  EXPECT_EQ(s.Newest("KBIS"), std::nullopt);

  Settings settings;
  Endpoints endpoints;
  UrlRead reader;
  QWidget window;
  HistoryRoom room(settings, endpoints, reader, &window, File());
  room.Received(ReportAgo(600));
  EXPECT_FALSE(room.problem().isEmpty());
  // The file is left for the user to look at, not overwritten.
  QFile f(File());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray(8192, 'x'));
}

TEST_F(HistoryDb, NewerSchemaIsLeftAlone) {
  {
    OtherConnection other(File());
    other.Exec(QStringLiteral("PRAGMA user_version = 99"));
  }
  HistoryStore s(File());
  EXPECT_FALSE(s.Store({Row(600)}).ok);
  EXPECT_TRUE(s.error().contains(QStringLiteral("newer"))) << s.error().toStdString();
}

}  // namespace
