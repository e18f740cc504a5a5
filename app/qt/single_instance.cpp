#include "app/qt/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "app/qt/messages.h"
#include "app/qt/placement.h"

namespace {

// A peer that has not sent the command by then is dropped.
constexpr int kPeerTimeoutMs = 2000;
// The longest answer a second start reads ("shown" and four numbers).
constexpr qsizetype kMaxAnswer = 64;
// A "Previous Instance" message nobody answers closes by itself, so that no second
// copy is left running where nobody sees it.
constexpr int kUnansweredMessageMs = 30000;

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
        emit restoreRequested();
        const QRect area = shownArea_ ? shownArea_() : QRect();
        if (area.isEmpty()) {
          drop();
          return;
        }
        peer->write(ShownAnswer(area));
        peer->disconnectFromServer();  // after the answer is out
      }
    });
  }
}

QByteArray InstanceChannel::ShownAnswer(const QRect& area) {
  return QStringLiteral("shown %1 %2 %3 %4\n")
      .arg(area.x())
      .arg(area.y())
      .arg(area.width())
      .arg(area.height())
      .toLatin1();
}

std::optional<QRect> InstanceChannel::ReadShownAnswer(const QByteArray& answer) {
  if (answer.size() > kMaxAnswer || !answer.endsWith('\n')) return std::nullopt;
  const QList<QByteArray> words = answer.chopped(1).split(' ');
  if (words.size() != 5 || words[0] != "shown") return std::nullopt;
  int n[4] = {};
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    n[i] = words[i + 1].toInt(&ok);
    // Screens are at most some ten thousand pixels across.
    if (!ok || n[i] < -100000 || n[i] > 100000) return std::nullopt;
  }
  if (n[2] <= 0 || n[3] <= 0) return std::nullopt;
  return QRect(n[0], n[1], n[2], n[3]);
}

bool InstanceChannel::AskToRestore(const QString& path, QObject* owner,
                                   std::function<void(QRect)> shown) {
  if (path.isEmpty() || !QFileInfo::exists(path)) return false;
  auto* socket = new QLocalSocket(owner);
  connect(socket, &QLocalSocket::connected, socket, [socket] {
    socket->write(kRestoreCommand);
    // Into the socket now: waiting for the event loop would leave the command to
    // whatever runs next, and the running copy drops a peer that stays silent.
    socket->flush();
  });
  auto answer = std::make_shared<QByteArray>();
  connect(socket, &QLocalSocket::readyRead, socket, [socket, answer, shown] {
    answer->append(socket->read(kMaxAnswer + 1 - answer->size()));
    if (answer->size() <= kMaxAnswer && !answer->endsWith('\n')) return;
    if (const std::optional<QRect> area = ReadShownAnswer(*answer); area && shown) shown(*area);
    socket->abort();
    socket->deleteLater();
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
    // The command goes first: making the message box may wait on the desktop (its
    // session bus, the theme) for seconds.
    auto box = std::make_shared<QPointer<QMessageBox>>();
    InstanceChannel::AskToRestore(channel_.path(), this, [box](QRect area) {
      // The running copy's window has just come forward, maybe above this message:
      // the message goes in front of it, centred on it.
      QMessageBox* message = box->data();
      if (!message) return;
      const QSize size = message->isVisible() ? message->frameGeometry().size() : message->sizeHint();
      PlaceWindow(message, area.center() - QPoint(size.width() / 2, size.height() / 2));
      message->raise();
      message->activateWindow();
    });
    QMessageBox message(kPreviousInstanceMessage.icon,
                        QString::fromUtf8(kPreviousInstanceMessage.title),
                        QString::fromUtf8(kPreviousInstanceMessage.text), QMessageBox::Ok);
    message.setTextFormat(Qt::PlainText);
    // Another program's window comes forward at the same moment; a window manager
    // that keeps the focus there must not bury the message behind it.
    message.setWindowFlag(Qt::WindowStaysOnTopHint);
    *box = &message;
    QTimer::singleShot(kUnansweredMessageMs, &message, &QMessageBox::accept);
    message.exec();
    return true;
  }
  // Without a lock (no runtime folder) nobody can tell who listens: no socket then.
  if (lock_.held()) channel_.Listen();
  return false;
}
