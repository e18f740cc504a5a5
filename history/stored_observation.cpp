#include "history/stored_observation.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "decode/observation.h"
#include "net/utc_time.h"

namespace {

constexpr double kHpaPerInHg = 33.8639;

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

int Digits(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

}  // namespace

int64_t PruneBefore(int64_t now) { return now - int64_t{kHistoryDays} * 86400; }

std::optional<int64_t> ResolveReportTime(int day, int hour, int minute, int64_t now) {
  if (day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  const utc::Civil today = utc::FromSeconds(now + kClockSlackSeconds);
  int year = today.year, month = today.month;
  // This month, else the latest earlier month that has the day (the 31st skips the
  // shorter months).
  for (int back = 0; back < 14; ++back) {
    if (day <= utc::DaysInMonth(year, month)) {
      const int64_t t = utc::ToSeconds({year, month, day, hour, minute});
      if (t <= now + kClockSlackSeconds) return t;
    }
    if (--month == 0) {
      month = 12;
      --year;
    }
  }
  return std::nullopt;
}

std::vector<std::string> ReportLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      std::string_view line = text.substr(start, i - start);
      start = i + 1;
      const std::vector<std::string_view> words = Words(line);
      if (words.empty()) continue;
      std::string joined;
      for (std::string_view w : words) {
        if (!joined.empty()) joined += ' ';
        joined += w;
      }
      if (joined.back() == '\r') joined.pop_back();
      if (!joined.empty()) lines.push_back(std::move(joined));
    }
  }
  return lines;
}

std::optional<StoredObservation> MakeStoredObservation(std::string_view text, int64_t now) {
  std::vector<std::string_view> words = Words(text);
  if (!words.empty() && (words[0] == "METAR" || words[0] == "SPECI")) words.erase(words.begin());
  if (words.size() < 2) return std::nullopt;
  std::string_view last = words.back();
  while (!last.empty() && (last.back() == '=' || last.back() == '\r')) last.remove_suffix(1);
  words.back() = last;
  if (words.back().empty()) words.pop_back();
  if (words.size() < 2) return std::nullopt;

  const std::string_view station = words[0];
  if (station.size() != 4) return std::nullopt;
  for (char c : station)
    if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
  const std::string_view dtg = words[1];
  if (dtg.size() != 7 || dtg[6] != 'Z' || !IsDigits(dtg.substr(0, 6))) return std::nullopt;
  const std::optional<int64_t> time =
      ResolveReportTime(Digits(dtg.substr(0, 2)), Digits(dtg.substr(2, 2)), Digits(dtg.substr(4, 2)), now);
  if (!time || *time < PruneBefore(now)) return std::nullopt;

  StoredObservation row;
  for (char c : station) row.station += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  row.time = *time;
  for (std::string_view w : words) {
    if (!row.report.empty()) row.report += ' ';
    row.report += w;
  }
  const ObservationRecord ob = MTR_Decode(row.report);
  if (ob.Temp > -999) row.temp = ob.Temp;
  if (ob.DewPt > -999) row.dewPoint = ob.DewPt;
  if (ob.Altimeter > 0) row.pressure = ob.Altimeter * kHpaPerInHg;
  else if (ob.Slp > 0) row.pressure = ob.Slp;
  if (ob.WindDir >= 0 || ob.WindDir == -2) row.windDir = ob.WindDir;
  if (ob.WindSpd >= 0) row.windSpeed = ob.WindSpd;
  if (ob.WindGust > 0) row.windGust = ob.WindGust;
  return row;
}

bool IsCorrection(std::string_view report) {
  for (std::string_view w : Words(report)) {
    if (w == "RMK") break;
    if (w == "COR") return true;
  }
  return false;
}

RowAction DecideRow(const std::optional<std::string>& storedReport, std::string_view incoming) {
  if (!storedReport) return RowAction::Insert;
  if (*storedReport == incoming) return RowAction::Keep;
  if (IsCorrection(incoming)) return RowAction::Replace;
  if (IsCorrection(*storedReport)) return RowAction::Keep;
  return RowAction::Replace;
}

std::optional<double> RemarkTendency(std::string_view report) {
  const std::vector<std::string_view> words = Words(report);
  bool remarks = false;
  for (std::string_view w : words) {
    if (w == "RMK") {
      remarks = true;
      continue;
    }
    if (!remarks || w.size() != 5 || w[0] != '5' || !IsDigits(w)) continue;
    const int a = w[1] - '0';
    if (a > 8) continue;
    const double amount = Digits(w.substr(2)) / 10.0;
    // 0-3: higher than three hours ago, 4: the same, 5-8: lower.
    if (a == 4) return 0.0;
    return a < 4 ? amount : -amount;
  }
  return std::nullopt;
}

std::optional<double> StoredTendency(const std::vector<PressurePoint>& points,
                                     const PressurePoint& latest) {
  const int64_t target = latest.time - 3 * 3600;
  const PressurePoint* best = nullptr;
  for (const PressurePoint& p : points) {
    const int64_t off = std::llabs(p.time - target);
    if (off > 30 * 60) continue;
    if (!best || off < std::llabs(best->time - target)) best = &p;
  }
  if (!best) return std::nullopt;
  return latest.pressure - best->pressure;
}

std::optional<PressureTendency> TendencyFor(std::string_view report,
                                            const std::vector<PressurePoint>& points,
                                            const std::optional<PressurePoint>& latest) {
  if (const std::optional<double> own = RemarkTendency(report)) return PressureTendency{*own, true};
  if (!latest) return std::nullopt;
  if (const std::optional<double> change = StoredTendency(points, *latest))
    return PressureTendency{*change, false};
  return std::nullopt;
}

TendencyView ViewTendency(const PressureTendency& tendency, const std::string& unitSystem) {
  const bool english = unitSystem != "Metric";
  // Judged on the value as shown, so the arrow and the tooltip always agree.
  const double shown = english ? std::round(tendency.changeHpa / kHpaPerInHg * 100) / 100
                               : std::round(tendency.changeHpa * 10) / 10;
  const double threshold = english ? 0.03 : 1.0;
  TendencyView view;
  if (shown >= threshold - 1e-9) view.kind = TendencyKind::Rising;
  else if (shown <= -threshold + 1e-9) view.kind = TendencyKind::Falling;
  char amount[32];
  std::snprintf(amount, sizeof amount, english ? "%.2f inHg" : "%.1f hPa", std::fabs(shown));
  switch (view.kind) {
    case TendencyKind::Rising:
      view.arrow = "\u2197";
      view.tooltip = std::string("rising ") + amount + " in 3 h";
      break;
    case TendencyKind::Falling:
      view.arrow = "\u2198";
      view.tooltip = std::string("falling ") + amount + " in 3 h";
      break;
    case TendencyKind::Steady:
      view.arrow = "\u2192";
      view.tooltip = std::string("steady, ") + (shown < 0 ? "-" : shown > 0 ? "+" : "") + amount +
                     " in 3 h";
      break;
  }
  return view;
}

bool BackfillDue(bool stationChanged, bool owed, const std::optional<int64_t>& newestRow,
                 const std::optional<int64_t>& lastAttempt, int64_t now) {
  if (stationChanged) return true;
  const bool gap = !newestRow || now - *newestRow > 3 * 3600;
  if (!gap && !owed) return false;
  return !lastAttempt || now - *lastAttempt >= 3600;
}

std::string HistoryFilePath(const std::optional<std::string>& xdgDataHome,
                            const std::optional<std::string>& home) {
  std::string base;
  if (xdgDataHome && !xdgDataHome->empty() && xdgDataHome->front() == '/') base = *xdgDataHome;
  else if (home && !home->empty()) base = *home + "/.local/share";
  else return {};
  return base + "/skyticker/history.sqlite3";
}
