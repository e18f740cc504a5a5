#include "app/qt/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "app/qt/messages.h"

namespace {

// A peer that has not sent the command by then is dropped.
constexpr int kPeerTimeoutMs = 2000;

qint64 CommandSize() { return static_cast<qint64>(std::strlen(InstanceChannel::kRestoreCommand)); }

}  // namespace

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

QString InstanceChannel::PathBeside(const QString& lockPath) {
  if (lockPath.isEmpty()) return {};
  const QFileInfo folder(QFileInfo(lockPath).absolutePath());
  if (!folder.isDir() || folder.isSymLink() || folder.ownerId() != getuid()) return {};
  const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  if (folder.permissions() & others) return {};
  return QDir(folder.absoluteFilePath()).filePath(QStringLiteral("skyticker-%1.socket").arg(getuid()));
}

InstanceChannel::InstanceChannel(QString path, QObject* parent)
    : QObject(parent), path_(std::move(path)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &InstanceChannel::Accept);
}

bool InstanceChannel::Listen() {
  if (server_.isListening()) return true;
  if (path_.isEmpty()) return false;
  QLocalServer::removeServer(path_);
  return server_.listen(path_);
}

void InstanceChannel::Accept() {
  while (QLocalSocket* peer = server_.nextPendingConnection()) {
    peer->setParent(this);
    auto received = std::make_shared<QByteArray>();
    auto drop = [peer] {
      peer->abort();
      peer->deleteLater();
    };
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    QTimer::singleShot(kPeerTimeoutMs, peer, drop);
    connect(peer, &QLocalSocket::readyRead, this, [this, peer, received, drop] {
      // Never more than the command is kept; one byte more and it is not the command.
      received->append(peer->read(CommandSize() + 1 - received->size()));
      const QByteArray command(kRestoreCommand);
      if (received->size() > command.size() || !command.startsWith(*received) ||
          peer->bytesAvailable() > 0) {
        drop();
        return;
      }
      if (*received == command) {
        drop();
        emit restoreRequested();
      }
    });
  }
}

bool InstanceChannel::AskToRestore(const QString& path, QObject* owner) {
  if (path.isEmpty() || !QFileInfo::exists(path)) return false;
  auto* socket = new QLocalSocket(owner);
  connect(socket, &QLocalSocket::connected, socket, [socket] {
    socket->write(kRestoreCommand);
    socket->disconnectFromServer();  // after the bytes are out
  });
  connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  connect(socket, &QLocalSocket::errorOccurred, socket, &QObject::deleteLater);
  socket->connectToServer(path);
  return true;
}

SingleInstance::SingleInstance(const QString& lockPath, QObject* parent)
    : QObject(parent), lock_(lockPath), channel_(InstanceChannel::PathBeside(lockPath)) {
  connect(&channel_, &InstanceChannel::restoreRequested, this, &SingleInstance::restoreRequested);
}

bool SingleInstance::RefuseSecondInstance() {
  if (lock_.acquire() == InstanceLock::Result::AlreadyRunning) {
    InstanceChannel::AskToRestore(channel_.path(), this);
    ShowPreviousInstanceMessage();
    return true;
  }
  // Without a lock (no runtime folder) nobody can tell who listens: no socket then.
  if (lock_.held()) channel_.Listen();
  return false;
}
