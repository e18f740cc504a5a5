#pragma once
// The system's boot-time clock: CLOCK_BOOTTIME counts on while the machine is
// suspended, unlike the monotonic clock the event loop's timers run on.
#include "net/boot_clock.h"

class SystemBootClock : public BootClock {
 public:
  int64_t NowMs() const override;
  // The one the program uses.
  static const SystemBootClock& Instance();
};
