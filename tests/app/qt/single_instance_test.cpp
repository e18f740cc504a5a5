// One running program per user: the lock is held, a second taker is refused, a
// lock left by a dead process is taken over; the running copy's socket takes the
// one restore command from a later start and nothing else.
#include "app/qt/single_instance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <optional>

#include "tests/app/qt/modal_answer.h"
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

namespace {

class InstanceChannelTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }
  QString lockPath() const { return folder.filePath(QStringLiteral("skyticker.lock")); }
  QTemporaryDir folder;  // made private to the user, like a runtime folder
};

TEST_F(InstanceChannelTest, TheSocketLivesOnlyInAFolderPrivateToTheUser) {
  const QString path = InstanceChannel::PathBeside(lockPath());
  EXPECT_EQ(path, folder.filePath(QStringLiteral("skyticker-%1.socket").arg(getuid())));
  EXPECT_TRUE(InstanceChannel::PathBeside(QString()).isEmpty());
  EXPECT_TRUE(InstanceChannel::PathBeside(folder.filePath(QStringLiteral("gone/x.lock"))).isEmpty());
  for (QFile::Permission open : {QFile::ReadGroup, QFile::ExeOther, QFile::WriteOther}) {
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | open);
    EXPECT_TRUE(InstanceChannel::PathBeside(lockPath()).isEmpty()) << open;
  }
  QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  // No socket where there is no private folder, and no refusal either.
  InstanceChannel none{QString()};
  EXPECT_FALSE(none.Listen());
  EXPECT_FALSE(InstanceChannel::AskToRestore(QString(), nullptr));
}

TEST_F(InstanceChannelTest, OnlyTheRestoreCommandIsTaken) {
  InstanceChannel channel(InstanceChannel::PathBeside(lockPath()));
  // A socket file left by a copy that crashed is replaced.
  QFile stale(channel.path());
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  ASSERT_TRUE(channel.Listen());
  EXPECT_FALSE(QFileInfo(channel.path()).permissions() &
               (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup));

  const struct {
    QByteArray sent;
    int restores;
  } cases[] = {
      {"restore\n", 1},
      {"restore", 0},  // never finished
      {"RESTORE\n", 0},
      {"restore \n", 0},
      {"restore\nrestore\n", 0},  // more than the command
      {"quit\n", 0},
      {"", 0},
      {QByteArray(4096, 'r'), 0},
  };
  for (const auto& c : cases) {
    QSignalSpy spy(&channel, &InstanceChannel::restoreRequested);
    QLocalSocket peer;
    peer.connectToServer(channel.path());
    ASSERT_TRUE(peer.waitForConnected(2000)) << c.sent.toStdString();
    peer.write(c.sent);
    peer.disconnectFromServer();
    EXPECT_TRUE(peer.state() == QLocalSocket::UnconnectedState ||
                peer.waitForDisconnected(2000));
    QTest::qWait(30);
    EXPECT_EQ(spy.size(), c.restores) << c.sent.left(20).toStdString();
  }

  // A peer that connects and says nothing is dropped after a moment.
  QLocalSocket silent;
  silent.connectToServer(channel.path());
  ASSERT_TRUE(silent.waitForConnected(2000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return silent.state() == QLocalSocket::UnconnectedState; }, 5000));
}

TEST_F(InstanceChannelTest, ASecondStartAsksTheFirstForItsWindowAndIsTold) {
  SingleInstance first(lockPath());
  ASSERT_FALSE(first.RefuseSecondInstance());
  EXPECT_TRUE(first.channel().listening());
  EXPECT_FALSE(first.RefuseSecondInstance()) << "asking again keeps the lock";
  QSignalSpy restores(&first, &SingleInstance::restoreRequested);

  SingleInstance second(lockPath());
  {
    AnswerBoxes boxes;
    EXPECT_TRUE(second.RefuseSecondInstance());
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].title, "Previous Instance");
    EXPECT_EQ(boxes.seen[0].text, "Sky Ticker LT is already running.");
  }
  EXPECT_FALSE(second.channel().listening());
  EXPECT_TRUE(restores.size() == 1 || restores.wait(3000));
  EXPECT_EQ(restores.size(), 1);
}

TEST_F(InstanceChannelTest, TheCommandIsOutBeforeTheAskingSideRunsItsEventLoopAgain) {
  // A second start may be held up right after asking (its message box waits on the
  // desktop's session bus); the command must already be in the socket by then.
  InstanceChannel channel(InstanceChannel::PathBeside(lockPath()));
  ASSERT_TRUE(channel.Listen());
  QSignalSpy spy(&channel, &InstanceChannel::restoreRequested);
  {
    QObject asking;
    ASSERT_TRUE(InstanceChannel::AskToRestore(channel.path(), &asking));
  }  // its socket is gone before this side's event loop ran once
  EXPECT_TRUE(spy.wait(3000));
}

TEST_F(InstanceChannelTest, TheRunningCopySaysWhereItsWindowCameBack) {
  const struct {
    const char* what;
    std::function<QRect()> area;
    std::optional<QRect> told;
  } cases[] = {
      {"the window's place", [] { return QRect(-20, 40, 441, 260); }, QRect(-20, 40, 441, 260)},
      {"nothing shown", [] { return QRect(); }, std::nullopt},
      {"no way to tell", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InstanceChannel channel(InstanceChannel::PathBeside(lockPath()));
    channel.setShownArea(c.area);
    ASSERT_TRUE(channel.Listen());
    QSignalSpy restores(&channel, &InstanceChannel::restoreRequested);
    std::optional<QRect> told;
    QObject asking;
    ASSERT_TRUE(InstanceChannel::AskToRestore(channel.path(), &asking, [&](QRect r) { told = r; }));
    ASSERT_TRUE(restores.wait(3000));
    // The socket goes once the running copy has answered or hung up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return asking.findChildren<QLocalSocket*>().isEmpty(); }, 3000));
    EXPECT_EQ(told, c.told);
  }
}

TEST(InstanceAnswer, OnlyAWholeSaneAnswerIsRead) {
  const QRect area(12, -30, 441, 260);
  EXPECT_EQ(InstanceChannel::ShownAnswer(area), QByteArray("shown 12 -30 441 260\n"));
  EXPECT_EQ(InstanceChannel::ReadShownAnswer(InstanceChannel::ShownAnswer(area)), area);
  for (const char* bad : {"shown 12 -30 441 260", "shown 12 -30 441\n", "shown 12 -30 441 260 9\n",
                          "shown 12 -30 0 260\n", "shown 12 -30 441 -5\n", "SHOWN 1 2 3 4\n",
                          "shown 1 2 3 x\n", "shown 1  2 3 4\n", "shown 99999999 2 3 4\n", "\n",
                          "shown 1 2 3 4\nshown 1 2 3 4\nshown 1 2 3 4\nshown 1 2 3 4\nshown 1 2\n"}) {
    EXPECT_EQ(InstanceChannel::ReadShownAnswer(bad), std::nullopt) << bad;
  }
}

TEST_F(InstanceChannelTest, TheSecondStartsMessageStaysOnTopInFrontOfTheWindowThatCameBack) {
  SingleInstance first(lockPath());
  ASSERT_FALSE(first.RefuseSecondInstance());
  const QRect window(300, 200, 441, 260);
  first.setShownArea([&] { return window; });

  SingleInstance second(lockPath());
  bool onTop = false;
  QPoint centre;
  ModalWatcher answer(5, [&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return;
    onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    centre = box->frameGeometry().center();
    // Answered once it has been moved in front of the window.
    if ((centre - window.center()).manhattanLength() <= 2) box->accept();
  });
  EXPECT_TRUE(second.RefuseSecondInstance());
  EXPECT_TRUE(onTop);
  EXPECT_LE((centre - window.center()).manhattanLength(), 2);
}

TEST_F(InstanceChannelTest, ASecondStartWithNobodyListeningIsStillRefused) {
  // The first copy holds the lock but has no socket (an older copy, or none could be made).
  InstanceLock first(lockPath());
  ASSERT_EQ(first.acquire(), InstanceLock::Result::First);
  SingleInstance second(lockPath());
  AnswerBoxes boxes;
  EXPECT_TRUE(second.RefuseSecondInstance());
  EXPECT_EQ(boxes.seen.size(), 1u);
}

}  // namespace
