#include "net/qt/system_boot_clock.h"

#include <time.h>

#include <chrono>

int64_t SystemBootClock::NowMs() const {
#ifdef CLOCK_BOOTTIME
  timespec ts{};
  if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0)
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
#endif
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

const SystemBootClock& SystemBootClock::Instance() {
  static const SystemBootClock clock;
  return clock;
}
