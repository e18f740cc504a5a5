#pragma once
// The UTC clock kept from daytime-protocol time servers and a one-second timer.
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <string>

#include "config/endpoints.h"
#include "net/nist_clock.h"

class UrlRead;
struct UrlReadResult;

class ucGetNistTime : public QObject {
  Q_OBJECT
 public:
  ucGetNistTime(UrlRead& reader, const Endpoints& endpoints, QObject* parent = nullptr);

  virtual void ForceNistUpdate();
  // "HHMM", or "Searching... " while the clock reads 00:00:00; may start a request.
  virtual std::string GetNistTime();
  virtual int16_t GetNistDay() const;
  virtual int16_t GetNistMonth() const;
  virtual int16_t GetNistYear() const;

  void RequestNistTime();

  // The one-second count; tests drive it by calling OnSecondTick() directly.
  QTimer tmrSecond;
  void OnSecondTick();

  const NistClock& clock() const { return clock_; }
  // The server the last request went to (empty host before the first request).
  const HostPort& LastServer() const { return lastServer_; }

 signals:
  void NistBadResponse();

 protected:
  explicit ucGetNistTime(QObject* parent);  // for stand-ins in tests

 private:
  void OnCompleted(const QString& tag, const UrlReadResult& result);

  UrlRead* reader_ = nullptr;
  const Endpoints* endpoints_ = nullptr;
  NistClock clock_;
  HostPort lastServer_;
};
