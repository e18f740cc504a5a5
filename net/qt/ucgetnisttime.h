#pragma once
// The UTC clock kept from daytime-protocol time servers and a one-second timer.
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config/endpoints.h"
#include "net/nist_clock.h"

class UrlRead;
struct UrlReadResult;

class ucGetNistTime : public QObject {
  Q_OBJECT
 public:
  ucGetNistTime(UrlRead& reader, const Endpoints& endpoints, QObject* parent = nullptr);

  virtual void ForceNistUpdate();
  // "HHMM", or "Searching... " while the clock reads 00:00:00; may start a request
  // (before the first good reply, only when none is outstanding).
  virtual std::string GetNistTime();
  virtual int16_t GetNistDay() const;
  virtual int16_t GetNistMonth() const;
  virtual int16_t GetNistYear() const;

  // One request: a read of a randomly chosen server.  A read that fails or brings a
  // bad reply is tried again at once with another of the servers, at most
  // kMaxTriesPerRequest reads in all, so one dead server does not cost a whole cycle.
  void RequestNistTime();
  static constexpr int kMaxTriesPerRequest = 3;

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
  // Starts one read of the server with this index; tried lists the servers the
  // request has read so far, this one included.
  void StartRead(size_t index, std::vector<size_t> tried);
  // Tries another server for the request whose reads went to tried; false when the
  // request has used its tries or no other server is configured.
  bool Retry(const std::vector<size_t>& tried);

  UrlRead* reader_ = nullptr;
  const Endpoints* endpoints_ = nullptr;
  NistClock clock_;
  HostPort lastServer_;
  std::map<QString, std::vector<size_t>> triedByTag_;  // outstanding reads
};
