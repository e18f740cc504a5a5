#pragma once
// One running program per user: a lock file in the user's runtime folder.  The
// lock does not depend on the folder the program was started from, and a lock
// left behind by a process that has ended (a crash, a killed session) is taken
// over.
#include <QLockFile>
#include <QString>

class InstanceLock {
 public:
  enum class Result {
    First,           // the lock is ours: this is the only running instance
    AlreadyRunning,  // another live process holds it
    Unavailable,     // no lock could be made (folder missing, no permission)
  };

  explicit InstanceLock(const QString& lockPath = DefaultLockPath());

  // Takes the lock if nobody else holds it.  The lock is held until this object
  // is destroyed.
  Result acquire();
  bool held() const { return lock_.isLocked(); }
  const QString& path() const { return path_; }

  // "skyticker-<uid>.lock" in $XDG_RUNTIME_DIR (the runtime location), or in the
  // temporary folder where there is none.
  static QString DefaultLockPath();

 private:
  QString path_;
  QLockFile lock_;
};
