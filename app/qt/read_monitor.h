#pragma once
// Watches every read the program makes (observation, guidance, time, radar) and keeps
// what each met in a ReadStatus, for the panel tooltip, the tray tip and the
// connection list.  It only records: the judging and the texts are the core's.
#include <QObject>
#include <QString>

#include "display/read_status.h"

class UrlRead;
struct UrlReadResult;
struct Endpoints;
struct Settings;

class ReadMonitor : public QObject {
  Q_OBJECT
 public:
  // Every reference must outlive the monitor.
  ReadMonitor(UrlRead& reader, const Endpoints& endpoints, const Settings& settings,
              QObject* parent = nullptr);

  const ReadStatus& status() const { return status_; }

 signals:
  void Changed();

 private:
  void OnCompleted(const QString& tag, const UrlReadResult& result);

  const Endpoints& endpoints_;
  const Settings& settings_;
  ReadStatus status_;
};
