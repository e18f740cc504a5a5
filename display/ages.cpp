#include "display/ages.h"

#include <cstdio>

#include "decode/text_rules.h"
#include "net/nist_clock.h"

namespace {

// A report stamped up to this far ahead of the clock is taken as current.
constexpr int64_t kAheadToleranceSeconds = 15 * 60;

bool ValidDate(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  const UtcFields f = UtcFieldsOf(UtcSecondsOf(year, month, day, 0, 0, 0));
  return f.day == day && f.month == month;
}

}  // namespace

int MinutesBetween(int64_t thenUtc, int64_t nowUtc) {
  const int64_t seconds = nowUtc - thenUtc;
  if (seconds <= 0) return 0;
  return static_cast<int>(seconds / 60);
}

std::optional<int> ObservationAgeMinutes(int32_t dtg, int64_t nowUtc) {
  if (dtg <= 0) return std::nullopt;
  const int day = dtg / 10000, hour = dtg / 100 % 100, minute = dtg % 100;
  if (day < 1 || day > 31 || hour > 23 || minute > 59) return std::nullopt;
  const UtcFields now = UtcFieldsOf(nowUtc);
  int year = now.year, month = now.month;
  // This month, else the latest earlier month that has the day (a 31st reported on the
  // 1st of March is from January's 31st only if February had none, which it never has).
  for (int back = 0; back < 3; ++back) {
    if (ValidDate(year, month, day)) {
      const int64_t at = UtcSecondsOf(year, month, day, hour, minute, 0);
      if (at <= nowUtc + kAheadToleranceSeconds) return MinutesBetween(at, nowUtc);
    }
    if (--month < 1) {
      month = 12;
      --year;
    }
  }
  return std::nullopt;
}

std::optional<int64_t> GuidanceIssued(std::string_view bulletin) {
  // "KBIS   GFS MOS GUIDANCE    8/21/2005  1200 UTC": the date after GUIDANCE.
  const size_t at = bulletin.find("GUIDANCE");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = bulletin.substr(at + 8, 40);
  rest = rest.substr(0, rest.find('\n'));
  int month = 0, day = 0, year = 0, hhmm = 0;
  char utc[4] = {};
  const std::string line(rest);
  if (std::sscanf(line.c_str(), " %d/%d/%d %d %3s", &month, &day, &year, &hhmm, utc) != 5)
    return std::nullopt;
  if (std::string_view(utc) != "UTC" || !ValidDate(year, month, day) || hhmm < 0 || hhmm / 100 > 23 ||
      hhmm % 100 > 59)
    return std::nullopt;
  return UtcSecondsOf(year, month, day, hhmm / 100, hhmm % 100, 0);
}

std::string AgeWords(int minutes) {
  if (minutes < 1) return "just now";
  if (minutes < 120) return std::to_string(minutes) + " min ago";
  if (minutes < 48 * 60) return std::to_string(minutes / 60) + " h ago";
  return std::to_string(minutes / (24 * 60)) + " days ago";
}

std::string ValidLine(std::string_view hhmm, std::optional<int> ageMinutes) {
  if (IsStale(ageMinutes, kObservationStaleMinutes))
    return "old: no report since " + std::string(hhmm) + "Z";
  std::string line = "Valid: " + std::string(hhmm) + "Z";
  if (ageMinutes) line += " (" + AgeWords(*ageMinutes) + ")";
  return line;
}

std::string AgeSuffix(std::optional<int> ageMinutes, int limitMinutes) {
  if (!ageMinutes) return "";
  if (IsStale(ageMinutes, limitMinutes)) return " (old: " + AgeWords(*ageMinutes) + ")";
  return " (" + AgeWords(*ageMinutes) + ")";
}
