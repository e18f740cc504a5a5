#pragma once
// The offline demo's sample-data server: HTTP at the classic service paths and a
// daytime-protocol port, both on 127.0.0.1, event driven on the calling thread.
// Its replies can be told to fail, hang or send garbage, for tests.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include "config/endpoints.h"

class QTcpServer;
class QTcpSocket;

class DemoServer : public QObject {
  Q_OBJECT
 public:
  enum class Mode {
    Normal,   // real-format replies
    Fail,     // HTTP 500 with an error page; daytime closes without a byte
    Hang,     // accept and never answer
    Garbage,  // binary bytes with status 200
    Refuse,   // stop listening: connections are refused
  };

  // pictureFolder holds radar-0.gif .. radar-5.gif.
  explicit DemoServer(QString pictureFolder, QObject* parent = nullptr);
  ~DemoServer() override;

  // Listens on 127.0.0.1; port 0 picks free ports.  Returns false when a port is taken.
  bool Start(quint16 httpPort = 0, quint16 daytimePort = 0);
  // Returns false when, coming back from Refuse, the old ports could not be taken again.
  bool SetMode(Mode mode);
  Mode mode() const { return mode_; }

  quint16 httpPort() const { return httpPort_; }
  quint16 daytimePort() const { return daytimePort_; }
  // The program's endpoints for this server (every time server is this one).
  Endpoints endpoints() const;

  int requestsServed() const { return served_; }
  // Whether the alerts path serves the demo alert (the program's --demo) or no alert
  // at all (the default, for runs that look at other things).
  void SetServeAlerts(bool serve) { serveAlerts_ = serve; }

  static bool ParseMode(const QString& word, Mode& mode);
  static QString ModeName(Mode mode);

 signals:
  // One line per request: "http <mode> GET <target> <status>" (status "-" while it
  // hangs) or "daytime <mode>".
  void Served(const QString& line);

 private:
  void OnHttpConnection();
  void OnDaytimeConnection();
  void Answer(QTcpSocket* socket, const QByteArray& request);
  // Keeps the connection open without a reply until the mode changes.
  void Hold(QTcpSocket* socket);
  bool serveAlerts_ = false;
  QByteArray ReplyFor(const QString& path, int& status, QByteArray& contentType) const;
  bool Listen();

  QString pictureFolder_;
  QTcpServer* http_ = nullptr;
  QTcpServer* daytime_ = nullptr;
  quint16 httpPort_ = 0, daytimePort_ = 0;
  Mode mode_ = Mode::Normal;
  int served_ = 0;
  QList<QTcpSocket*> hanging_;
};
