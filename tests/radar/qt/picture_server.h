#pragma once
// A small HTTP server on 127.0.0.1 for the radar tests: answers GET requests from a
// table of paths (status, body, delay), 404 for anything else, and records every path
// it was asked for.
#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class PictureServer : public QObject {
 public:
  struct Reply {
    int status = 200;
    QByteArray body;
    int delayMs = 0;
    QByteArray contentType = "image/gif";
  };

  PictureServer() {
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnData(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  bool Listen() { return server_.listen(QHostAddress::LocalHost, 0); }
  QString Base() const { return QString("http://127.0.0.1:%1").arg(server_.serverPort()); }

  void Route(const QString& path, Reply reply) { routes_[path] = std::move(reply); }
  const QStringList& requests() const { return requests_; }

 private:
  void OnData(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    buffers_.remove(socket);
    const QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
    requests_.append(path);
    Reply reply;
    reply.status = 404;
    reply.body = "not here";
    reply.contentType = "text/plain";
    if (auto it = routes_.find(path); it != routes_.end()) reply = it.value();
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(reply.delayMs, this, [guarded, reply] {
      if (!guarded) return;
      QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) +
                            (reply.status == 200 ? " OK" : " Not Found") + "\r\n";
      response += "Content-Type: " + reply.contentType + "\r\n";
      response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
      response += "Connection: close\r\n\r\n";
      response += reply.body;
      guarded->write(response);
      guarded->disconnectFromHost();
    });
  }

  QTcpServer server_;
  QMap<QTcpSocket*, QByteArray> buffers_;
  QMap<QString, Reply> routes_;
  QStringList requests_;
};
