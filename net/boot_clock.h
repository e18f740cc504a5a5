#pragma once
// Elapsed time on a clock that keeps running while the machine sleeps.  The shell
// supplies the system's boot-time clock; tests drive one by hand.
#include <cstdint>
#include <optional>

class BootClock {
 public:
  virtual ~BootClock() = default;
  // Milliseconds since an arbitrary fixed point; never goes back, counts through suspend.
  virtual int64_t NowMs() const = 0;
};

// A boot-time clock that moves only when told to.
class DrivenBootClock : public BootClock {
 public:
  int64_t NowMs() const override { return now_; }
  void Advance(int64_t ms) { now_ += ms; }

 private:
  int64_t now_ = 0;
};

// Notices that the machine (or the process) stood still: the boot time that passed
// between two ticks of a regular timer is much longer than the timer's interval.
class StallDetector {
 public:
  static constexpr int64_t kJumpMs = 30000;

  explicit StallDetector(int64_t intervalMs) : intervalMs_(intervalMs) {}

  // One tick at boot time nowMs: true when the time since the previous tick exceeds the
  // interval by kJumpMs or more.  The first tick after Reset() only sets the mark.
  bool Tick(int64_t nowMs);
  // The ticks stopped on purpose (nothing to show): the next tick starts afresh.
  void Reset() { last_.reset(); }

 private:
  int64_t intervalMs_;
  std::optional<int64_t> last_;
};
