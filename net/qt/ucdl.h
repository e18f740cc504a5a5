#pragma once
// The observation and guidance downloader: one observation read and one guidance
// read outstanding at most; the wanted text is cut out of each reply and handed on
// as GotObsData / GotGFSData.  Failures are silent.
#include <QObject>
#include <QString>
#include <string>

#include "config/endpoints.h"

class UrlRead;
struct UrlReadResult;

class ucDL : public QObject {
  Q_OBJECT
 public:
  ucDL(UrlRead& reader, const Endpoints& endpoints, QObject* parent = nullptr);

  // Both upper-case the caller's text in place (it is the settings field).
  virtual void GetObs(std::string& station);
  virtual void GetGFS(std::string& station);

  const QString& PendingObsTag() const { return pendingObsTag_; }
  const QString& PendingGfsTag() const { return pendingGfsTag_; }

 signals:
  void GotObsData(const std::string& text);
  void GotGFSData(const std::string& text);

 protected:
  // For recording stand-ins in tests.
  explicit ucDL(QObject* parent);

 private:
  void OnCompleted(const QString& tag, const UrlReadResult& result);

  UrlRead* reader_ = nullptr;
  const Endpoints* endpoints_ = nullptr;
  QString pendingObsTag_;
  QString pendingGfsTag_;
};
