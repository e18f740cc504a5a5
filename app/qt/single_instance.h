#pragma once
// One running program per user: a lock file in the user's runtime folder.  The
// lock does not depend on the folder the program was started from, and a lock
// left behind by a process that has ended (a crash, a killed session) is taken
// over.  Beside the lock the running program listens on a local socket, so that a
// second start can ask it to bring its window back instead of only being refused.
#include <QLockFile>
#include <QLocalServer>
#include <QObject>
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

// The running program's end of the socket.  It accepts one fixed command from the
// same user, "restore" and a line feed, and drops every connection that sends
// anything else, sends more, or stays longer than a moment.
class InstanceChannel : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kRestoreCommand = "restore\n";

  // "skyticker-<uid>.socket" in the lock's folder when that folder is private to
  // the user (owned by the user, no access for others); empty otherwise, and then
  // there is no socket at all.
  static QString PathBeside(const QString& lockPath);

  explicit InstanceChannel(QString path, QObject* parent = nullptr);

  // Starts listening.  Only the holder of the lock listens, so a socket file found
  // at the path was left by a copy that has ended and is replaced.
  bool Listen();
  bool listening() const { return server_.isListening(); }
  const QString& path() const { return path_; }

  // A second start: sends the restore command to the running copy without waiting;
  // the sending finishes while the caller's message box is open.  False when there
  // is no path or no socket to reach.
  static bool AskToRestore(const QString& path, QObject* owner);

 signals:
  void restoreRequested();

 private:
  void Accept();

  QString path_;
  QLocalServer server_;
};

// The lock and the socket together: what the program checks before anything else.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(const QString& lockPath = InstanceLock::DefaultLockPath(),
                          QObject* parent = nullptr);

  // True when another copy of this user runs: it has been asked to bring its window
  // back and the user has been told ("Previous Instance"); the process should end.
  // Otherwise the lock is ours (asking again keeps it) and the socket listens.
  bool RefuseSecondInstance();

  const InstanceLock& lock() const { return lock_; }
  const InstanceChannel& channel() const { return channel_; }

 signals:
  // A later start asked this copy to bring its window back.
  void restoreRequested();

 private:
  InstanceLock lock_;
  InstanceChannel channel_;
};
