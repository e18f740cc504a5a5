#include "net/nist_clock.h"

#include <cstdio>
#include <vector>

#include "decode/text_rules.h"
#include "net/utc_time.h"

namespace {

int16_t FieldAt(std::string_view text, std::ptrdiff_t position, double add = 0) {
  return RoundToInt16(LeadingNumber(Mid(text, position, 2)) + add);
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
      ++i;
    const size_t start = i;
    while (i < text.size() && !(text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
      ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

int64_t UtcSecondsOf(int year, int month, int day, int hour, int minute, int second) {
  return utc::ToSeconds({year, month, day, hour, minute, second});
}

UtcFields UtcFieldsOf(int64_t t) {
  const utc::Civil c = utc::FromSeconds(t);
  UtcFields f;
  f.year = static_cast<int16_t>(c.year);
  f.month = static_cast<int16_t>(c.month);
  f.day = static_cast<int16_t>(c.day);
  f.hour = static_cast<int16_t>(c.hour);
  f.minute = static_cast<int16_t>(c.minute);
  f.second = static_cast<int16_t>(c.second);
  return f;
}

std::string IsoUtc(int64_t t) {
  const UtcFields f = UtcFieldsOf(t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", f.year, f.month, f.day, f.hour,
                f.minute, f.second);
  return buf;
}

DaytimeReading ReadDaytimeLine(std::string_view text) {
  DaytimeReading r;
  if (!IsNumericText(Mid(text, 1, 5))) {
    r.problem = "not a daytime line";
    return r;
  }
  r.numericStart = true;
  // JJJJJ, date, time, TT, L, H, msADV, UTC(NIST), OTM.
  const std::vector<std::string_view> words = Words(text);
  bool mark = false;
  for (size_t i = 3; i < words.size(); ++i) mark = mark || words[i] == "UTC(NIST)";
  if (!mark || words.size() < 8) {
    r.problem = "no UTC(NIST) mark";
    return r;
  }
  if (words[5] != "0") {
    r.problem = "not healthy (" + std::string(words[5].substr(0, 4)) + ")";
    return r;
  }
  UtcFields& f = r.fields;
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
  if (!inRange) {
    r.problem = "not a daytime line";
    return r;
  }
  r.ok = true;
  return r;
}

NistClock::NistClock(const BootClock* boot) : boot_(boot) {}

bool NistClock::ApplyReply(std::string_view text, std::optional<int64_t> sentAtMs) {
  const DaytimeReading r = ReadDaytimeLine(text);
  problem_ = r.problem;
  if (!r.ok) return false;
  const Fields& f = r.fields;
  baseUtc_ = UtcSecondsOf(f.year, f.month, f.day, f.hour, f.minute, f.second);
  baseBootMs_ = sentAtMs ? *sentAtMs : boot_ ? boot_->NowMs() : 0;
  nextRead_ = (baseUtc_ / kResyncSeconds + 1) * kResyncSeconds;
  set_ = true;
  return true;
}

std::optional<int64_t> NistClock::UtcNow() const {
  if (!set_) return std::nullopt;
  const int64_t elapsedMs = boot_ ? boot_->NowMs() - baseBootMs_ : 0;
  return baseUtc_ + (elapsedMs > 0 ? elapsedMs / 1000 : 0);
}

NistClock::Fields NistClock::fields() const {
  const std::optional<int64_t> now = UtcNow();
  return now ? UtcFieldsOf(*now) : Fields{};
}

int NistClock::Tick() {
  const std::optional<int64_t> now = UtcNow();
  if (!now || *now < nextRead_) return 0;
  // However many quarter hours a stall has swallowed, one read puts the clock right.
  nextRead_ = (*now / kResyncSeconds + 1) * kResyncSeconds;
  return 1;
}

std::string NistClock::GetNistTime(int& requests) const {
  requests = set_ ? 0 : 1;
  if (!set_) return "Searching... ";
  const Fields f = fields();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%02d", f.hour, f.minute);
  return buf;
}
