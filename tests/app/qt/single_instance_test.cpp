// One running program per user: the lock is held, a second taker is refused, a
// lock left by a dead process is taken over.
#include "app/qt/single_instance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Result = InstanceLock::Result;

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }
  QString lockPath() const { return folder.filePath(QStringLiteral("skyticker-test.lock")); }
  QTemporaryDir folder;
};

TEST_F(InstanceLockTest, FirstHoldsSecondIsRefusedUntilTheFirstEnds) {
  auto first = std::make_unique<InstanceLock>(lockPath());
  EXPECT_EQ(first->acquire(), Result::First);
  EXPECT_TRUE(first->held());
  EXPECT_EQ(first->acquire(), Result::First) << "asking again keeps the lock";

  InstanceLock second(lockPath());
  EXPECT_EQ(second.acquire(), Result::AlreadyRunning);
  EXPECT_FALSE(second.held());

  first.reset();
  EXPECT_EQ(second.acquire(), Result::First);
}

pid_t DeadProcessId() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

TEST_F(InstanceLockTest, LockOfADeadProcessIsTakenOver) {
  // Make a real lock file, then let it name a process that no longer exists, as a
  // crashed instance would leave it.
  QByteArray contents;
  {
    InstanceLock original(lockPath());
    ASSERT_EQ(original.acquire(), Result::First);
    QFile file(lockPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    contents = file.readAll();
  }
  ASSERT_FALSE(QFile::exists(lockPath()));
  const int newline = contents.indexOf('\n');
  ASSERT_GT(newline, 0);
  contents.replace(0, newline, QByteArray::number(DeadProcessId()));
  QFile stale(lockPath());
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.write(contents);
  stale.close();

  InstanceLock next(lockPath());
  EXPECT_EQ(next.acquire(), Result::First);
}

TEST_F(InstanceLockTest, OldLockOfALiveProcessStillCounts) {
  InstanceLock first(lockPath());
  ASSERT_EQ(first.acquire(), Result::First);
  // Age alone must not make a running instance's lock stale.
  QFile file(lockPath());
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-2),
                               QFileDevice::FileModificationTime));
  file.close();
  InstanceLock second(lockPath());
  EXPECT_EQ(second.acquire(), Result::AlreadyRunning);
}

TEST_F(InstanceLockTest, NoFolderMeansNoLockRatherThanARefusal) {
  InstanceLock lock(folder.filePath(QStringLiteral("missing/skyticker.lock")));
  EXPECT_EQ(lock.acquire(), Result::Unavailable);
}

TEST(InstanceLockPath, PerUserAndIndependentOfTheCurrentFolder) {
  const QString before = InstanceLock::DefaultLockPath();
  EXPECT_TRUE(before.endsWith(QStringLiteral("skyticker-%1.lock").arg(getuid())))
      << before.toStdString();
  QTemporaryDir elsewhere;
  const QString previous = QDir::currentPath();
  QDir::setCurrent(elsewhere.path());
  EXPECT_EQ(InstanceLock::DefaultLockPath(), before);
  QDir::setCurrent(previous);
}

TEST(InstanceLockPath, UsesTheRuntimeFolder) {
  QTemporaryDir runtime;
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  const bool had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  EXPECT_EQ(QFileInfo(InstanceLock::DefaultLockPath()).absolutePath(),
            QFileInfo(runtime.path()).absoluteFilePath());
  if (had) {
    qputenv("XDG_RUNTIME_DIR", saved);
  } else {
    qunsetenv("XDG_RUNTIME_DIR");
  }
}

}  // namespace
