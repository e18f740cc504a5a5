#pragma once
// What the observation history keeps: one row per station and report time, with the
// report text and the decoded values the plots and the pressure tendency need.  The
// rules live here (what a row is, which of two rows for one report time stays, what is
// old enough to prune, the tendency); the SQL lives in qt/.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct StoredObservation {
  std::string station;  // the report's identifier, upper case
  int64_t time = 0;     // report time, UTC seconds since 1970
  std::string report;   // the report without a type word, blanks collapsed
  std::optional<double> temp;       // deg C
  std::optional<double> dewPoint;   // deg C
  std::optional<double> pressure;   // hPa: the altimeter setting, else the sea-level pressure
  std::optional<int> windDir;       // degrees; -2 variable
  std::optional<int> windSpeed;     // knots
  std::optional<int> windGust;      // knots
};

// Reports older than this many days are pruned, and not stored in the first place.
inline constexpr int kHistoryDays = 400;
int64_t PruneBefore(int64_t now);

// The report time of a day-hour-minute group: the latest UTC time with that day of
// month, hour and minute that is not later than now (plus a few minutes for a report
// stamped ahead of this computer's clock).  Empty for an impossible group.
inline constexpr int64_t kClockSlackSeconds = 5 * 60;
std::optional<int64_t> ResolveReportTime(int day, int hour, int minute, int64_t now);

// One report as a row: "[METAR |SPECI ]CCCC DDHHMMZ ...".  Empty when it names no
// station or time, or is older than the history keeps.
std::optional<StoredObservation> MakeStoredObservation(std::string_view text, int64_t now);

// Lines of a history reply (or an import): one report a line, blank lines skipped.
std::vector<std::string> ReportLines(std::string_view text);

// Two reports for one station and time: the same text is stored once; a correction
// (COR) replaces what is there, a plain report never replaces a correction, otherwise
// the later delivery stands.
enum class RowAction { Insert, Replace, Keep };
RowAction DecideRow(const std::optional<std::string>& storedReport, std::string_view incoming);
bool IsCorrection(std::string_view report);

// ----- pressure tendency

enum class TendencyKind { Rising, Falling, Steady };

struct PressureTendency {
  double changeHpa = 0;     // over the last three hours, signed
  bool fromReport = false;  // the report's own 3-hour tendency group
};

struct PressurePoint {
  int64_t time = 0;
  double pressure = 0;  // hPa
};

// The 5appp group of the remarks: pressure change in the last three hours, in hPa.
std::optional<double> RemarkTendency(std::string_view report);

// The change from the stored point nearest to three hours before `latest` (within half
// an hour of it) to `latest`.
std::optional<double> StoredTendency(const std::vector<PressurePoint>& points,
                                     const PressurePoint& latest);

// The report's own group wins over the stored rows.
std::optional<PressureTendency> TendencyFor(std::string_view report,
                                            const std::vector<PressurePoint>& points,
                                            const std::optional<PressurePoint>& latest);

// How the panel shows it: an arrow and its tooltip, in the chosen units ("English"
// shows inHg).  Steady below 1 hPa (0.03 inHg) as shown.
struct TendencyView {
  TendencyKind kind = TendencyKind::Steady;
  std::string arrow;    // UTF-8 arrow
  std::string tooltip;  // "rising 1.2 hPa in 3 h"
};
TendencyView ViewTendency(const PressureTendency& tendency, const std::string& unitSystem);

// ----- backfill

// The last 72 hours are read when a station has just been chosen, or when the newest
// stored row is more than three hours old (a start or a wake-up after a gap); a read
// that failed is owed until one succeeds.  Not more than once an hour unless the
// station changed.
inline constexpr int kBackfillHours = 72;
bool BackfillDue(bool stationChanged, bool owed, const std::optional<int64_t>& newestRow,
                 const std::optional<int64_t>& lastAttempt, int64_t now);

// Where the history lives: $XDG_DATA_HOME/skyticker/history.sqlite3 when XDG_DATA_HOME
// is an absolute path, else $HOME/.local/share/skyticker/history.sqlite3; empty when
// neither is known.
std::string HistoryFilePath(const std::optional<std::string>& xdgDataHome,
                            const std::optional<std::string>& home);
