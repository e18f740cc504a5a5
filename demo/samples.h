#pragma once
// Replies of the offline demo: real reports of a handful of stations, restamped with
// the current UTC time so they look live, in the layouts the real services use.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

struct UtcTime {
  int year = 2005, month = 8, day = 21, hour = 12, minute = 0, second = 0;
};

UtcTime UtcNow();

struct SampleStation {
  std::string id;      // four letters
  std::string report;  // a real report; its date-time group is replaced when served
};

const std::vector<SampleStation>& SampleStations();
const SampleStation* FindSample(std::string_view id);
// The sample of that station, or for any other identifier a sample report carried
// over to it (a K station gets a US-style report, others a metric one), so the demo
// works wherever the user clicks.
SampleStation SampleFor(std::string_view id);

// The report with its date-time group set to the given time (minute rounded down to
// the last :56, as hourly reports are).
std::string Restamp(std::string_view report, const UtcTime& now);

// Observation file page: "YYYY/MM/DD HH:MM" line, the report line, a line feed.
std::string ObservationFilePage(const SampleStation& station, const UtcTime& now);
// Observation query page: an HTML page with the report on a line of its own.
std::string ObservationQueryPage(const SampleStation& station, const UtcTime& now);
// Observation history reply (format=raw): the last `hours` hourly reports, newest first,
// each after its type word; the sample restamped an hour further back each line, its
// temperature following the day and its pressure drifting, so the plots have a shape.
std::string ObservationHistoryPage(const SampleStation& station, const UtcTime& now, int hours = 72);
// The latest MAV run before now: 00, 06, 12 or 18 UTC of the same day.
UtcTime LatestMavRun(const UtcTime& now);

// The bulletin's 21 forecast columns: hours after the run (6, 9, ... 60, 66, 72).
inline constexpr int kMavColumns = 21;
int MavHour(int column);

// The numbers of a demo bulletin, made to fit the sample report served at the same
// time: its temperature lies between the first low and the first high.
struct MavGuidance {
  UtcTime run;                                     // the issue time the bulletin carries
  std::string label;                               // "X/N" (00, 06 UTC runs) or "N/X"
  std::array<std::optional<int>, kMavColumns> extremes;  // the max/min row
  std::array<int, kMavColumns> tmp{}, dpt{};       // degrees F
};
MavGuidance GuidanceFor(const SampleStation& station, const UtcTime& now);

// The MAV bulletin text in the real column layout, stamped with the latest run.
std::string Bulletin(const SampleStation& station, const UtcTime& now);
// MAV guidance page: an HTML page with the bulletin inside a PRE block.
std::string GuidancePage(const SampleStation& station, const UtcTime& now);
// The sample radar field of the demo's map layers: a line of storms west of the box's
// centre and a few showers around it.  Offsets in km from the centre (east, north);
// the value is in dBZ (reflectivity) or inches (precipitation), 0 where nothing falls.
enum class SampleLayerKind { BaseReflectivity, CompositeReflectivity, OneHourPrecipitation,
                             StormTotalPrecipitation };
SampleLayerKind SampleLayerKindOf(std::string_view layerName);
double SampleFieldAt(SampleLayerKind kind, double eastKm, double northKm);

// The weather alerts of a place in the alerts service's GeoJSON: one Winter Storm
// Warning (severe) in force now for a place in the contiguous United States, issued at
// the start of the current six-hour block and ending twelve hours later (so a long
// demo meets a new alert every six hours); none elsewhere.
std::string AlertsReply(double lat, double lon, const UtcTime& now);
// Whether the demo's alerts service covers the place (the contiguous United States).
bool DemoAlertsCover(double lat, double lon);

// NIST daytime reply: a line feed, then "JJJJJ YY-MM-DD HH:MM:SS 00 0 0 0.0 UTC(NIST) * ".
std::string DaytimeReply(const UtcTime& now);

}  // namespace demo
