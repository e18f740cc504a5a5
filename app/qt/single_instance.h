#pragma once
// One running program per user: a lock file in the user's runtime folder.  The
// lock does not depend on the folder the program was started from, and a lock
// left behind by a process that has ended (a crash, a killed session) is taken
// over.  Beside the lock the running program listens on a local socket, so that a
// second start can ask it to bring its window back instead of only being refused.
#include <QLockFile>
#include <QLocalServer>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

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
// anything else, sends more, or stays longer than a moment.  Once the window is
// back it answers where it is ("shown X Y WIDTH HEIGHT" and a line feed), so that
// the second start can put its message in front of it.
class InstanceChannel : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kRestoreCommand = "restore\n";

  // The answer to a restore command, and how the asking side reads it back (nothing
  // when the text is not a whole, sane answer).
  static QByteArray ShownAnswer(const QRect& area);
  static std::optional<QRect> ReadShownAnswer(const QByteArray& answer);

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

  // A second start: sends the restore command to the running copy at once (it is in
  // the socket before anything else of this process can hold the event loop up, such
  // as a session bus that has to be started), without waiting for an answer.  When the
  // running copy answers, shown gets where its window now is.  The socket belongs to
  // owner.  False when there is no path or no socket to reach.
  static bool AskToRestore(const QString& path, QObject* owner,
                           std::function<void(QRect)> shown = {});

  // Where the window that a restore command brought forward is, for the answer;
  // unset or empty: no answer is sent.
  void setShownArea(std::function<QRect()> area) { shownArea_ = std::move(area); }

 signals:
  void restoreRequested();

 private:
  void Accept();

  QString path_;
  QLocalServer server_;
  std::function<QRect()> shownArea_;
};

// The lock and the socket together: what the program checks before anything else.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(const QString& lockPath = InstanceLock::DefaultLockPath(),
                          QObject* parent = nullptr);

  // True when another copy of this user runs: it has been asked to bring its window
  // back and the user has been told ("Previous Instance", kept above other windows
  // and moved in front of the window that came back); the process should end.
  // Otherwise the lock is ours (asking again keeps it) and the socket listens.
  bool RefuseSecondInstance();

  // Where this copy's window is after a later start asked for it (see InstanceChannel).
  void setShownArea(std::function<QRect()> area) { channel_.setShownArea(std::move(area)); }

  const InstanceLock& lock() const { return lock_; }
  const InstanceChannel& channel() const { return channel_; }

 signals:
  // A later start asked this copy to bring its window back.
  void restoreRequested();

 private:
  InstanceLock lock_;
  InstanceChannel channel_;
};
