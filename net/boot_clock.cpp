#include "net/boot_clock.h"

bool StallDetector::Tick(int64_t nowMs) {
  const bool jumped = last_ && nowMs - *last_ - intervalMs_ >= kJumpMs;
  last_ = nowMs;
  return jumped;
}
