#pragma once
// The arithmetic of the time-server clock, free of timers and sockets.  Every
// operation tells its caller how many time requests to start and whether the
// one-second timer runs.
#include <cstdint>
#include <string>
#include <string_view>

class NistClock {
 public:
  struct Fields {
    int16_t second = 0, minute = 0, hour = 0, day = 0, month = 0, year = 0;
  };

  // A daytime reply, first byte already dropped.  Returns false (bad response: fields
  // unchanged) when it does not start with a number or a field is out of range.
  // A good reply marks the clock as set, for good.
  bool ApplyReply(std::string_view text);

  // One tick of the one-second timer; returns the number of requests to start.
  // Sets running() false at midnight.
  int Tick();

  // "HHMM" or "Searching... "; requests is set to the number of requests to start.
  // Until a good reply has set the clock it reads "Searching... ": a count started
  // from 00:00:00 would show a time nobody sent.
  std::string GetNistTime(int& requests) const;

  // Whether a good reply has ever set the clock.
  bool IsSet() const { return set_; }

  const Fields& fields() const { return f_; }
  bool running() const { return running_; }
  void SetRunning(bool running) { running_ = running; }

 private:
  Fields f_;
  bool running_ = false;
  bool set_ = false;
};
