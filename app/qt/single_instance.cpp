#include "app/qt/single_instance.h"

#include <QDir>
#include <QStandardPaths>
#include <unistd.h>

InstanceLock::InstanceLock(const QString& lockPath) : path_(lockPath), lock_(lockPath) {
  // A running instance holds the lock for hours; only a dead owner makes it stale,
  // never its age.
  lock_.setStaleLockTime(0);
}

InstanceLock::Result InstanceLock::acquire() {
  if (lock_.isLocked()) return Result::First;
  if (lock_.tryLock(0)) return Result::First;
  return lock_.error() == QLockFile::LockFailedError ? Result::AlreadyRunning
                                                     : Result::Unavailable;
}

QString InstanceLock::DefaultLockPath() {
  QString folder = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
  if (folder.isEmpty() || !QDir(folder).exists()) {
    folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  }
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::tempPath();
  return QDir(folder).filePath(QStringLiteral("skyticker-%1.lock").arg(getuid()));
}
