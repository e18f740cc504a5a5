#pragma once
// The UTC clock kept from daytime-protocol time servers: server time plus the boot time
// elapsed since the reply.  A one-second tick looks at the re-read schedule and notices
// when the machine or the process stood still (a suspend), which it reports as Resumed.
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/endpoints.h"
#include "net/boot_clock.h"
#include "net/nist_clock.h"

class UrlRead;
struct UrlReadResult;

class ucGetNistTime : public QObject {
  Q_OBJECT
 public:
  // boot: the boot-time clock (nullptr: the system's); it must outlive the component.
  ucGetNistTime(UrlRead& reader, const Endpoints& endpoints, QObject* parent = nullptr,
                const BootClock* boot = nullptr);

  virtual void ForceNistUpdate();
  // "HHMM", or "Searching... " while the clock reads 00:00:00; may start a request
  // (before the first good reply, only when none is outstanding).
  virtual std::string GetNistTime();
  virtual int16_t GetNistDay() const;
  virtual int16_t GetNistMonth() const;
  virtual int16_t GetNistYear() const;
  // Seconds since 1970 UTC now; nullopt while no good reply has set the clock.
  virtual std::optional<int64_t> UtcNow() const;

  // Asks a server now unless a time read is already outstanding.
  void RefreshNow();
  bool ReadOutstanding() const { return !triedByTag_.empty(); }

  // One request: a read of a randomly chosen server.  A read that fails or brings a
  // bad reply is tried again at once with another of the servers, at most
  // kMaxTriesPerRequest reads in all, so one dead server does not cost a whole cycle.
  void RequestNistTime();
  static constexpr int kMaxTriesPerRequest = 3;
  // A reply handled this long after its read began (a busy start-up, a slow network)
  // is of uncertain age: the time is asked for once more.
  static constexpr int64_t kSlowReplyMs = 2000;

  // The one-second tick: the re-read schedule and the stall watch; it never counts the
  // time.  Tests drive it by calling OnSecondTick() directly.
  QTimer tmrSecond;
  void OnSecondTick();
  // The tick is stopped for a while on purpose: the next one is no sign of a stall.
  void ForgetLastTick() { stall_.Reset(); }

  const NistClock& clock() const { return clock_; }
  // The server the last request went to (empty host before the first request).
  const HostPort& LastServer() const { return lastServer_; }

 signals:
  void NistBadResponse();
  // Boot time jumped between two ticks: the machine slept or the process was stopped.
  void Resumed();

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
  const BootClock* boot_ = nullptr;
  NistClock clock_;
  StallDetector stall_{1000};
  HostPort lastServer_;
  // An outstanding read: the servers its request has tried, and when it was started.
  struct Pending {
    std::vector<size_t> tried;
    int64_t startedMs = 0;
  };
  std::map<QString, Pending> triedByTag_;  // outstanding reads
  bool reasked_ = false;  // the last good reply was itself a second ask after a slow one
};
