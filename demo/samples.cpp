/*
 * Produces the demo's sample data as text: observation reports restamped to the current time, a
 * 21-column guidance bulletin derived from a station's report, the daytime-protocol line, a
 * synthetic radar field and an alerts feature collection. Times travel as UtcTime values, and
 * DayOf and AddHours do the calendar arithmetic through std::chrono, so hour offsets cross days,
 * months and years. Restamp is the shared step: every observation page and the guidance rewrite
 * the report's time group from the given time, and GuidanceFor decodes that restamped report to
 * get its temperatures. The only stored state is function-local static tables.
 */
#include "demo/samples.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "decode/observation.h"

namespace demo {
namespace {

// The calendar day of a time (proleptic Gregorian).
std::chrono::sys_days DayOf(const UtcTime& t) {
  using namespace std::chrono;
  // Month and day are cast to unsigned for the chrono types; the year_month_day built by the
  // slashes converts to a count of days since 1970-01-01.
  return year{t.year} / month{static_cast<unsigned>(t.month)} / day{static_cast<unsigned>(t.day)};
}

// The same clock time so many hours later (or earlier), across days, months and years.
UtcTime AddHours(const UtcTime& t, int hours) {
  using namespace std::chrono;
  // Midnight of the day plus the hour and the offset, as one hour count, so a negative total lands
  // on an earlier day: hour 0 on the 1st with -1 becomes 23:00 on the last day of the month
  // before.
  const sys_time<std::chrono::hours> moved = DayOf(t) + std::chrono::hours{t.hour + hours};
  // floor rounds towards earlier days even for negative times, so the hour left over is always 0
  // to 23.
  const sys_days movedDay = floor<days>(moved);
  const year_month_day ymd{movedDay};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())),
          static_cast<int>((moved - movedDay).count()), t.minute, t.second};
}

std::string Format(const char* fmt, auto... args) {
  char buf[256];
  // n is the length snprintf wanted; a negative n (an encoding error) gives an empty string.
  const int n = std::snprintf(buf, sizeof buf, fmt, args...);
  // A longer result is cut at the buffer, never read past it.
  return std::string(buf, n > 0 ? std::min(static_cast<size_t>(n), sizeof buf - 1) : 0);
}

const char* MonthName(const UtcTime& t) {
  static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  // Maps months 1 to 12 onto indexes 0 to 11: month 1 gives 12 % 12 = 0 (JAN), month 12 gives 23 %
  // 12 = 11 (DEC).
  return months[(t.month + 11) % 12];
}

// A row of the bulletin: its label and 21 right-aligned three-character columns.
std::string Row(const char* label, const std::array<std::string, kMavColumns>& columns) {
  // The label is left-aligned in three characters; each column is right-aligned, so "5" becomes "
  // 5" and an empty entry becomes three spaces, which is how unset extremes stay blank.
  std::string row = Format(" %-3s ", label);
  for (const std::string& c : columns) row += Format("%3s", c.c_str());
  return row + "\n";
}

std::array<std::string, kMavColumns> Numbers(const std::array<int, kMavColumns>& values) {
  std::array<std::string, kMavColumns> out;
  for (size_t i = 0; i < out.size(); ++i) out[i] = std::to_string(values[i]);
  return out;
}

// Degrees Fahrenheit of a report's temperature group in whole degrees (halves away
// from zero, as the panel rounds); fallback when the report has none.
int Fahrenheit(float celsius, int fallback) {
  // A temperature below -100 °C counts as absent. Example: 0 °C gives floor(32.5) = 32; -1.1 °C
  // gives floor(30.52) = 30.
  if (celsius < -100) return fallback;
  return static_cast<int>(std::floor(celsius * 1.8 + 32 + 0.5));
}

}  // namespace

UtcTime LatestMavRun(const UtcTime& now) {
  UtcTime run = now;
  // Rounds down to the last 00, 06, 12 or 18 UTC run: hour 17 gives 12; the date is kept.
  run.hour = now.hour / 6 * 6;
  run.minute = 0;
  run.second = 0;
  return run;
}

int MavHour(int column) {
  // Columns 0 to 18 are every three hours from 6 to 60 hours after the run, column 19 is 66 hours
  // and any later column 72.
  return column < 19 ? 6 + 3 * column : (column == 19 ? 66 : 72);
}

MavGuidance GuidanceFor(const SampleStation& station, const UtcTime& now) {
  MavGuidance g;
  g.run = LatestMavRun(now);
  // Temperatures come from the station's report, decoded after restamping to now.
  const ObservationRecord obs = MTR_Decode(Restamp(station.report, now));
  const int temp = Fahrenheit(obs.Temp, 50);
  // The dew point falls back to eight below the temperature and is never allowed above it.
  const int dew = std::min(temp, Fahrenheit(obs.DewPt, temp - 8));
  // A little different per station, so that a station change is visible; always above
  // (high) and below (low) the temperature of the report, whatever its season.
  const int seed = station.id.size() >= 4 ? station.id[1] + station.id[2] + station.id[3] : 0;
  // Example for KBIS: 'B' + 'I' + 'S' = 66 + 73 + 83 = 222, so high is temp + 6 (222 % 4 = 2) and
  // low is temp - 12 (222 % 5 = 2).
  const int high = temp + 4 + seed % 4;
  const int low = temp - 10 - seed % 5;
  // Maxima stand in the 00 UTC columns and minima in the 12 UTC columns, the first one
  // 18 or 24 hours after the run; the runs of 00 and 06 UTC begin with a maximum (X/N).
  g.label = g.run.hour < 12 ? "X/N" : "N/X";
  // Runs at 00 and 12 UTC place their first extreme 24 hours out, runs at 06 and 18 UTC 18 hours
  // out, so each lands at 00 or 12 UTC.
  const int first = (g.run.hour % 12 == 0) ? 24 : 18;
  const int highDrift[] = {0, 2, -1}, lowDrift[] = {0, -1, 1};
  bool max = g.label == "X/N";
  int nMax = 0, nMin = 0;
  // Extremes alternate every 12 hours up to 72; for a 00 UTC run the offsets 24, 36, 48, 60, 72
  // get max, min, max, min, max. Each goes in the first column whose hour reaches the offset (24
  // lands in column 6, 72 in column 20), and the drift tables give maxima high, high+2, high-1 in
  // turn.
  for (int offset = first; offset <= 72; offset += 12, max = !max) {
    int column = 0;
    while (column < kMavColumns - 1 && MavHour(column) < offset) ++column;
    g.extremes[static_cast<size_t>(column)] =
        max ? high + highDrift[nMax++ % 3] : low + lowDrift[nMin++ % 3];
  }
  // The hours between follow the day: warmest at 00 UTC, coolest at 12 UTC.
  const double mid = (high + low) / 2.0, amplitude = (high - low) / 2.0;
  for (int column = 0; column < kMavColumns; ++column) {
    const int hourOfDay = (g.run.hour + MavHour(column)) % 24;
    // A cosine over the valid hour of day: 00 UTC gives high and 12 UTC gives low. Example: high
    // 56, low 38 gives mid 47 and amplitude 9, so 06 UTC gives 47.
    const double t = mid + amplitude * std::cos(2 * std::numbers::pi * hourOfDay / 24.0);
    g.tmp[static_cast<size_t>(column)] = static_cast<int>(std::lround(t));
    // The dew point cycles dew-1, dew, dew+1 across columns but never exceeds that column's
    // temperature.
    g.dpt[static_cast<size_t>(column)] =
        std::min(g.tmp[static_cast<size_t>(column)], dew - 1 + column % 3);
  }
  return g;
}

std::string Bulletin(const SampleStation& station, const UtcTime& now) {
  const MavGuidance g = GuidanceFor(station, now);
  // Run plus 24 and 48 hours give the month and day labels of the second and third days on the DT
  // line.
  const UtcTime day2 = AddHours(g.run, 24), day3 = AddHours(g.run, 48);
  std::string b;
  b += Format(" %s   GFS MOS GUIDANCE   %2d/%02d/%04d  %02d00 UTC\n", station.id.c_str(), g.run.month,
              g.run.day, g.run.year, g.run.hour);
  b += Format(" DT /%s  %02d            /%s  %02d                /%s  %02d          /\n",
              MonthName(g.run), g.run.day, MonthName(day2), day2.day, MonthName(day3), day3.day);
  std::array<std::string, kMavColumns> hours, extremes, typ;
  for (int column = 0; column < kMavColumns; ++column) {
    const size_t i = static_cast<size_t>(column);
    // The valid hour in UTC: a 12 UTC run gives 18 in column 0.
    hours[i] = Format("%02d", (g.run.hour + MavHour(column)) % 24);
    if (g.extremes[i]) extremes[i] = std::to_string(*g.extremes[i]);
    // The TYP row says S at or below 32 °F and R above.
    typ[i].assign(1, g.tmp[i] <= 32 ? 'S' : 'R');
  }
  b += Row("HR", hours);
  b += Row(g.label.c_str(), extremes);
  b += Row("TMP", Numbers(g.tmp));
  b += Row("DPT", Numbers(g.dpt));
  // These rows are fixed text laid out in the same three-character columns as Row.
  b += " CLD  CL CL FW FW SC SC BK BK SC SC FW CL CL CL FW SC SC SC FW CL CL \n";
  b += " WDR  32 33 34 01 04 08 11 14 16 18 19 20 22 24 27 29 31 32 33 35 02 \n";
  b += " WSP  09 10 08 05 04 04 05 07 09 11 10 07 05 04 04 06 08 10 08 05 04 \n";
  b += " P06         0     0     2     3     5     4     2     1     0  0  0 \n";
  b += " P12                     2           5           4           1     0 \n";
  b += " Q06         0     0     0     0     0     0     0     0     0  0  0 \n";
  b += " T06      0/ 0  1/ 0  0/ 0  0/ 0  2/ 0  3/ 0  0/ 0  0/ 0  0/ 0       \n";
  b += " POZ   0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0 \n";
  b += " POS   0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0 \n";
  b += Row("TYP", typ);
  b += " CIG   8  8  8  8  8  8  8  8  8  8  8  8  8  8  8  8  8  8  8  8  8 \n";
  b += " VIS   7  7  7  7  7  7  7  7  7  7  7  7  7  7  7  7  7  7  7  7  7 \n";
  b += " OBV   N  N  N  N  N  N  N  N  N  N  N  N  N  N  N  N  N  N  N  N  N \n";
  return b;
}

UtcTime UtcNow() {
  using namespace std::chrono;
  // Splits the clock at midnight: the date from whole days, hours, minutes and seconds from the
  // whole seconds past midnight.
  const auto now = system_clock::now();
  const auto days = floor<std::chrono::days>(now);
  const year_month_day ymd{days};
  const hh_mm_ss hms{floor<seconds>(now - days)};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(hms.hours().count()),
          static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count())};
}

const std::vector<SampleStation>& SampleStations() {
  // Real reports (NOAA AWC cache, see tests/fixtures): remarks, gusts and peak wind,
  // weather, metric visibility, CAVOK.
  static const std::vector<SampleStation> stations = {
      {"KBIS", "KBIS 232118Z 12014KT 10SM OVC010 00/M01 A2994 RMK AO2 T00001011"},
      {"KFAR", "KFAR 221524Z 03005KT 7SM BKN014 OVC034 02/00 A3034 RMK AO2 T00220000"},
      {"KJFK", "KJFK 221451Z 33015KT 10SM FEW041 FEW060 BKN190 BKN240 04/M03 A2980 RMK AO2 "
               "SLP091 60000 T00391028 51011"},
      {"KELY", "KELY 221529Z AUTO 13026G39KT 10SM BKN031 OVC040 08/04 A2991 RMK AO2 PK WND "
               "13039/1523 RAB03E15 P0000 T00830044"},
      {"KHQM", "KHQM 221529Z AUTO 22015G21KT 1 3/4SM RA BR SCT008 BKN012 OVC028 06/04 A2952 "
               "RMK AO2 P0006 T00610044"},
      {"EGLL", "EGLL 240750Z 10004KT 4600 -RA BR BKN006 BKN009 07/06 Q0999 NOSIG"},
      {"LFPG", "LFPG 141830Z 34008KT CAVOK 27/18 Q1019 NOSIG"},
  };
  return stations;
}

const SampleStation* FindSample(std::string_view id) {
  // Exact, case-sensitive match on the id; nullptr when none matches.
  for (const SampleStation& s : SampleStations()) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

SampleStation SampleFor(std::string_view id) {
  if (const SampleStation* s = FindSample(id)) return *s;
  // An unknown id borrows the KBIS report when it starts with K and the EGLL report otherwise,
  // with the station field replaced by the id's first four characters. An id shorter than four
  // characters shifts the time group, so Restamp's check at index 11 no longer matches and the
  // original time is kept.
  SampleStation s = *FindSample(!id.empty() && id[0] == 'K' ? "KBIS" : "EGLL");
  s.report.replace(0, 4, std::string(id.substr(0, 4)));
  s.id = std::string(id.substr(0, 4));
  return s;
}

std::string Restamp(std::string_view report, const UtcTime& now) {
  // Reports are issued just before the hour; show the latest one that is not in the future.
  UtcTime at = now;
  // Before minute 56 the previous hour's report is used: 14:30 gives 13:56, 14:58 gives 14:56, and
  // 00:10 on the 1st gives 23:56 on the day before.
  if (now.minute < 56) at = AddHours(now, -1);
  std::string out(report);
  // Only a report with a four-character station, a space and a ddhhmmZ group at index 5 is
  // restamped; the six digits become day, hour and 56.
  if (out.size() >= 12 && out[11] == 'Z') out.replace(5, 6, Format("%02d%02d%02d", at.day, at.hour, 56));
  return out;
}

std::string ObservationFilePage(const SampleStation& station, const UtcTime& now) {
  // The header line carries now itself, while the report carries the restamped time.
  return Format("%04d/%02d/%02d %02d:%02d\n", now.year, now.month, now.day, now.hour, now.minute) +
         Restamp(station.report, now) + "\n";
}

std::string ObservationQueryPage(const SampleStation& station, const UtcTime& now) {
  return "<html><head><title>METAR</title></head><body>\n<pre>\n" +
         Restamp(station.report, now) + "\n</pre>\n</body></html>\n";
}

std::string ObservationHistoryPage(const SampleStation& station, const UtcTime& now, int hours) {
  std::string out;
  // One line per hour, newest first: line h is the report as restamped h hours before now.
  for (int h = 0; h < hours; ++h) {
    std::string report = Restamp(station.report, AddHours(now, -h));
    // Groups are found by their shape: the temperature/dew point pair and the pressure.
    std::string rebuilt;
    std::size_t start = 0;
    bool remarks = false;
    while (start < report.size()) {
      std::size_t end = report.find(' ', start);
      if (end == std::string::npos) end = report.size();
      std::string word = report.substr(start, end - start);
      if (word == "RMK") remarks = true;
      const std::size_t slash = word.find('/');
      // Parses "07" as 7 and "M03" as -3; any other shape gives no value.
      const auto degrees = [](const std::string& t) {
        if (t.empty()) return std::optional<int>{};
        const bool minus = t[0] == 'M';
        const std::string digits = t.substr(minus ? 1 : 0);
        if (digits.size() != 2 || !std::isdigit(static_cast<unsigned char>(digits[0])) ||
            !std::isdigit(static_cast<unsigned char>(digits[1])))
          return std::optional<int>{};
        return std::optional<int>{(minus ? -1 : 1) * std::stoi(digits)};
      };
      // Writes negatives with M: -3 becomes "M03".
      const auto group = [](int v) { return Format(v < 0 ? "M%02d" : "%02d", v < 0 ? -v : v); };
      // The day's swing: the current hour as served, cooler towards the night.
      const int swing = static_cast<int>(std::lround(4 * std::sin(-h * 2 * std::numbers::pi / 24)));
      // Only the pair before RMK changes; a missing dew point ("07/") is kept missing. Example
      // "04/M03" at h = 6: t = 0, d = min(0, -3 - 2) = -5, giving "00/M05".
      if (!remarks && slash != std::string::npos && degrees(word.substr(0, slash)) &&
          (slash + 1 == word.size() || degrees(word.substr(slash + 1)))) {
        const int t = *degrees(word.substr(0, slash)) + swing;
        const std::optional<int> d = degrees(word.substr(slash + 1));
        word = group(t) + "/" + (d ? group(std::min(t, *d + swing / 2)) : "");
      } else if (!remarks && word.size() == 5 && (word[0] == 'A' || word[0] == 'Q') &&
                 std::all_of(word.begin() + 1, word.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        // Pressure that has been falling slowly: higher the further back.
        const int value = std::stoi(word.substr(1)) + (word[0] == 'A' ? h * 2 / 3 : h / 5);
        word = Format("%c%04d", word[0], value);
      }
      // The exact temperature group of the remarks would override the changed pair.
      const bool exactTemperature = remarks && word.size() == 9 && word[0] == 'T' &&
                                    std::all_of(word.begin() + 1, word.end(), [](char c) {
                                      return std::isdigit(static_cast<unsigned char>(c));
                                    });
      // After the last word end equals the size, so start passes it and the loop ends.
      start = end + 1;
      // The exact remark group is dropped only when the swing changed the pair; at zero swing it
      // still matches and stays.
      if (exactTemperature && swing != 0) continue;
      if (!rebuilt.empty()) rebuilt += ' ';
      rebuilt += word;
    }
    out += "METAR " + rebuilt + "\n";
  }
  return out;
}

std::string GuidancePage(const SampleStation& station, const UtcTime& now) {
  return "<html><head><title>MAV</title></head><body>\n<PRE>\n" + Bulletin(station, now) +
         "</PRE>\n</body></html>\n";
}

std::string DaytimeReply(const UtcTime& now) {
  // The Modified Julian Date: days since 1858-11-17, which is 40587 days before 1970-01-01.
  const long mjd = static_cast<long>(DayOf(now).time_since_epoch().count()) + 40587;
  return Format("\n%05ld %02d-%02d-%02d %02d:%02d:%02d 00 0 0   0.0 UTC(NIST) * \n", mjd,
                now.year % 100, now.month, now.day, now.hour, now.minute, now.second);
}

SampleLayerKind SampleLayerKindOf(std::string_view layerName) {
  // Substring tests in this order; the first match wins and any other name is base reflectivity.
  if (layerName.find("boha") != std::string_view::npos) return SampleLayerKind::OneHourPrecipitation;
  if (layerName.find("bdsa") != std::string_view::npos) return SampleLayerKind::StormTotalPrecipitation;
  if (layerName.find("cref") != std::string_view::npos) return SampleLayerKind::CompositeReflectivity;
  return SampleLayerKind::BaseReflectivity;
}

double SampleFieldAt(SampleLayerKind kind, double eastKm, double northKm) {
  struct Cell {
    double east, north, radius, peak;  // km, km, km, fraction of the product's top value
  };
  // A squall line from south-west to north of the centre, and scattered showers.
  static const Cell cells[] = {
      {-150, -160, 45, 0.65}, {-120, -90, 55, 0.85}, {-95, -20, 50, 1.0}, {-75, 45, 45, 0.8},
      {-50, 110, 40, 0.6},    {-10, 170, 35, 0.45},  {60, -40, 22, 0.5},  {110, 70, 28, 0.55},
      {30, 30, 15, 0.4},      {-300, 120, 70, 0.7},  {280, -250, 60, 0.6}, {-260, -330, 80, 0.75},
  };
  double top = 0, floor = 0;
  switch (kind) {
    case SampleLayerKind::BaseReflectivity: top = 62, floor = 5; break;
    case SampleLayerKind::CompositeReflectivity: top = 68, floor = 5; break;
    case SampleLayerKind::OneHourPrecipitation: top = 2.2, floor = 0.1; break;
    case SampleLayerKind::StormTotalPrecipitation: top = 5.5, floor = 0.1; break;
  }
  double best = 0;
  for (const Cell& c : cells) {
    const double de = eastKm - c.east, dn = northKm - c.north;
    // Squared distance in units of the cell's radius; a cell ends at 1.
    const double d2 = (de * de + dn * dn) / (c.radius * c.radius);
    if (d2 >= 1) continue;
    // Strongest at the core, falling off towards the edge.
    best = std::max(best, c.peak * (1 - d2) * (1 - 0.4 * d2));
  }
  const double value = top * best;
  // Example: base reflectivity at (-95, -20) is the 1.0 cell's core, so 62; values under the
  // product's floor become 0.
  return value >= floor ? value : 0;
}

}  // namespace demo

namespace demo {

// A fixed latitude/longitude box, edges included; only points inside get an alert.
bool DemoAlertsCover(double lat, double lon) { return lat >= 24 && lat <= 50 && lon >= -125 && lon <= -66; }

std::string AlertsReply(double lat, double lon, const UtcTime& now) {
  using namespace std::chrono;
  const sys_days day{year{now.year} / month{static_cast<unsigned>(now.month)} / now.day};
  // The start of the current six-hour block, so the alert's id and times stay the same within a
  // block and change every six hours.
  const sys_seconds start = day + hours{now.hour / 6 * 6};
  auto iso = [](sys_seconds t) {
    const sys_days d = floor<days>(t);
    const year_month_day ymd{d};
    const hh_mm_ss hms{t - d};
    // Seconds are always written as 00.
    return Format("%04d-%02u-%02uT%02d:%02d:00+00:00", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()));
  };
  std::string features;
  if (DemoAlertsCover(lat, lon)) {
    const year_month_day ymd{day};
    const std::string id = Format("urn:oid:2.49.0.1.840.0.demo.%04d%02u%02u%02d", static_cast<int>(ymd.year()),
                                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                                  now.hour / 6 * 6);
    // Twelve hours after the start, crossing midnight as sys_seconds needs.
    const std::string ends = iso(start + hours{12});
    // The headline takes the date (first ten characters) and HH:MM (characters 11 to 15) of the
    // iso end time.
    features = "{\"id\":\"https://alerts.invalid/" + id + "\",\"type\":\"Feature\",\"geometry\":null,"
               "\"properties\":{\"id\":\"" + id + "\",\"areaDesc\":\"Demo County\","
               "\"references\":[],\"sent\":\"" + iso(start) + "\",\"effective\":\"" + iso(start) +
               "\",\"onset\":\"" + iso(start) + "\",\"expires\":\"" + ends + "\",\"ends\":\"" + ends +
               "\",\"status\":\"Actual\",\"messageType\":\"Alert\",\"category\":\"Met\","
               "\"severity\":\"Severe\",\"certainty\":\"Likely\",\"urgency\":\"Expected\","
               "\"event\":\"Winter Storm Warning\",\"senderName\":\"SkyTicker demo\","
               "\"headline\":\"Winter Storm Warning until " + ends.substr(0, 10) + " " + ends.substr(11, 5) +
               " UTC (demo data)\","
               "\"description\":\"* WHAT...Heavy snow expected. Total snow accumulations of 8 to 14\\n"
               "inches.\\n\\n* WHERE...The demo station's county.\\n\\nThis alert is sample data of the "
               "SkyTicker demo, not a real warning.\","
               "\"instruction\":\"If you must travel, keep an extra flashlight, food, and water in your "
               "vehicle.\",\"response\":\"Prepare\"}}";
  }
  // Outside the box the features array is empty but the collection is still returned.
  return "{\"type\":\"FeatureCollection\",\"features\":[" + features +
         "],\"title\":\"Current watches, warnings, and advisories (SkyTicker demo)\"}";
}

}  // namespace demo
