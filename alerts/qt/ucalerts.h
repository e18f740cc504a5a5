#pragma once
// Reads the weather alerts of the station's place with the observation cycle, through
// the shared URL reader, and keeps what is in force.  A reply's Cache-Control or
// Expires lets a later cycle skip the read; its ETag makes the next read conditional.
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "alerts/alerts.h"

class UrlRead;
struct UrlReadResult;
struct Endpoints;

class ucAlerts : public QObject {
  Q_OBJECT
 public:
  // nowUtc: the program's clock, UTC seconds.
  ucAlerts(UrlRead& reader, const Endpoints& endpoints, std::function<int64_t()> nowUtc,
           QObject* parent = nullptr);

  // One observation cycle at the station's position: what is in force is checked
  // against the clock, and a read starts unless the last reply is still fresh or a
  // read is outstanding.  A new position forgets everything of the old one first.
  void GetAlerts(double lat, double lon);
  // Forgets the alerts, the reply's cache and what was announced (station change).
  void Forget();

  const std::vector<Alert>& inForce() const { return inForce_; }
  // One line: how the last read went.
  const std::string& status() const { return status_; }
  // Whether that line tells of trouble (no service for the place, a failed or partly
  // unreadable reply) rather than of what is in force.
  bool statusIsTrouble() const { return trouble_; }
  bool readOutstanding() const { return !pendingTag_.isEmpty(); }
  // Reads that completed (delivered or not) since the start.
  int readsCompleted() const { return readsCompleted_; }

 signals:
  // What is in force or the status changed.
  void Changed();
  // Alerts to announce (new ones, updates; at start only the severe ones).
  void Announce(const std::vector<AlertNotice>& notices);

 private:
  void StartRead();
  void OnCompleted(const QString& tag, const UrlReadResult& result);
  void Apply(const std::vector<Alert>& replyAlerts);
  void Refilter();
  void SetStatus(std::string status, bool trouble = true);

  UrlRead& reader_;
  const Endpoints& endpoints_;
  std::function<int64_t()> now_;
  std::optional<std::pair<double, double>> place_;
  std::vector<Alert> replyAlerts_;  // every alert of the last good reply
  std::vector<Alert> inForce_;
  std::string status_;
  bool trouble_ = false;
  QByteArray etag_;
  std::optional<int64_t> freshUntil_;
  QString pendingTag_;
  size_t cursor_ = 0;       // the template tried first (the one that delivered last)
  size_t triesLeft_ = 0;    // templates still to try in this cycle
  size_t skipped_ = 0;
  int serial_ = 0;
  int readsCompleted_ = 0;
  AlertAnnouncer announcer_;
};
