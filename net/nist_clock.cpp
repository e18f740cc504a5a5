#include "net/nist_clock.h"

#include <cstdio>

#include "decode/text_rules.h"

namespace {

int16_t FieldAt(std::string_view text, std::ptrdiff_t position, double add = 0) {
  return RoundToInt16(LeadingNumber(Mid(text, position, 2)) + add);
}

}  // namespace

bool NistClock::ApplyReply(std::string_view text) {
  if (!IsNumericText(Mid(text, 1, 5))) return false;
  Fields f;
  f.second = FieldAt(text, 22);
  f.minute = FieldAt(text, 19);
  f.hour = FieldAt(text, 16);
  f.day = FieldAt(text, 13);
  f.month = FieldAt(text, 10);
  f.year = FieldAt(text, 7, 2000);
  // A clock set to nonsense would be worse than a clock left as it was.
  const bool inRange = f.second >= 0 && f.second <= 59 && f.minute >= 0 && f.minute <= 59 &&
                       f.hour >= 0 && f.hour <= 23 && f.day >= 1 && f.day <= 31 &&
                       f.month >= 1 && f.month <= 12;
  if (!inRange) return false;
  f_ = f;
  set_ = true;
  return true;
}

int NistClock::Tick() {
  int requests = 0;
  ++f_.second;
  if (f_.second >= 60) {
    f_.second = 0;
    ++f_.minute;
    if (f_.minute % 15 == 0) ++requests;
  }
  if (f_.minute >= 60) {
    f_.minute = 0;
    ++f_.hour;
    if (f_.hour >= 24) {
      f_.hour = 0;
      running_ = false;
      ++requests;
    }
  }
  return requests;
}

std::string NistClock::GetNistTime(int& requests) const {
  requests = (f_.hour + f_.minute == 0) ? 1 : 0;
  if (!set_ || f_.hour + f_.minute + f_.second < 1) return "Searching... ";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%02d", f_.hour, f_.minute);
  return buf;
}
