#pragma once
// The system's own word that fresh data is due: logind's PrepareForSleep(false) on the
// system bus (the machine woke up) and the network's reachability (it came back).
// Either source may be missing (no system bus, no reachability backend); then it is
// simply not heard.  Nothing here blocks.
#include <QObject>

class WakeSignals : public QObject {
  Q_OBJECT
 public:
  explicit WakeSignals(QObject* parent = nullptr);

  bool HearsSleep() const { return hearsSleep_; }
  bool HearsNetwork() const { return hearsNetwork_; }

 signals:
  void Woke();
  void NetworkUp();

 private slots:
  void OnPrepareForSleep(bool sleeping);

 private:
  void OnReachability(int reachability);

  bool hearsSleep_ = false;
  bool hearsNetwork_ = false;
  bool online_ = true;
};
