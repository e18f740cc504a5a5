#pragma once
// The time-server clock, free of timers and sockets.  The time it tells is the last
// good server time plus the boot time that passed since that reply arrived, so a
// stalled event loop or a suspended machine cannot put it behind.  Re-reads are due
// at every quarter hour (midnight included) of that time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/boot_clock.h"

// A UTC moment broken into calendar fields.
struct UtcFields {
  int16_t second = 0, minute = 0, hour = 0, day = 0, month = 0, year = 0;
};

// Seconds since 1970-01-01 00:00:00 UTC of a proleptic Gregorian date and time.
int64_t UtcSecondsOf(int year, int month, int day, int hour, int minute, int second);
UtcFields UtcFieldsOf(int64_t utcSeconds);
// "YYYY-MM-DDTHH:MM:SSZ".
std::string IsoUtc(int64_t utcSeconds);

// What a daytime line (first byte already dropped) says.
struct DaytimeReading {
  bool ok = false;
  UtcFields fields;     // when ok
  std::string problem;  // when not: "not a daytime line", "not healthy (2)", "no UTC(NIST) mark"
  bool numericStart = false;  // the line starts with a number (else it is no daytime reply at all)
};

// The line "JJJJJ YR-MO-DA HH:MM:SS TT L H msADV UTC(NIST) OTM": the fields from their
// fixed positions, believed only when the health digit H is 0 and the UTC(NIST) mark
// is there (a server that lost its time reference flags it and sends wrong time).
DaytimeReading ReadDaytimeLine(std::string_view text);

class NistClock {
 public:
  using Fields = UtcFields;
  static constexpr int64_t kResyncSeconds = 15 * 60;

  // boot: the boot-time clock to measure elapsed time on (must outlive the clock);
  // nullptr gives a clock that stands still between replies.
  explicit NistClock(const BootClock* boot = nullptr);

  // A daytime reply, first byte already dropped.  Returns false (fields unchanged, the
  // reason in LastProblem()) when it is not a healthy daytime line with fields in range.
  // A good reply marks the clock as set, for good.
  // sentAtMs: the boot time at which the server's time is taken to have been read
  // (the caller's estimate of when the server answered); nullopt: now.
  bool ApplyReply(std::string_view text, std::optional<int64_t> sentAtMs = std::nullopt);
  const std::string& LastProblem() const { return problem_; }

  // The clock's periodic look; returns the number of requests to start (1 when a
  // quarter hour of server time has begun since the last reply or re-read, else 0).
  int Tick();

  // "HHMM" or "Searching... "; requests is set to the number of requests to start
  // (one while no reply has set the clock).
  std::string GetNistTime(int& requests) const;

  // Whether a good reply has ever set the clock.
  bool IsSet() const { return set_; }

  // The time now; all zeros before the first good reply.
  Fields fields() const;
  // Seconds since 1970 UTC now, or nullopt before the first good reply.
  std::optional<int64_t> UtcNow() const;

 private:
  const BootClock* boot_;
  bool set_ = false;
  int64_t baseUtc_ = 0;     // server time of the last good reply
  int64_t baseBootMs_ = 0;  // boot time when it arrived
  int64_t nextRead_ = 0;    // server time at which the next re-read is due
  std::string problem_;
};
