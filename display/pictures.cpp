// The sky picture (cover and day or night) and the weather picture (present-weather
// flags), with their tooltips.
#include <cstdint>

#include "decode/text_rules.h"
#include "display/steps.h"
#include "forecast/sun.h"

namespace {

// Hours of the local clock that count as day when the time server has no date yet.
constexpr double kFirstDayHour = 6;
constexpr double kLastDayHour = 18;

struct SkyRow {
  const char* day;
  const char* night;
  const char* tip;
};

// Indexed by the sky code 0..6.
constexpr SkyRow kSkyRows[] = {
    {"CLD", "CLN", "Clear"},         {"FRD", "FRN", "Fair Sky"},      {"FRD", "FRN", "Fair Sky"},
    {"PCD", "PCN", "Partly Cloudy"}, {"MCD", "MCN", "Mostly Cloudy"}, {"OVD", "OVN", "Overcast Sky"},
    {"OVD", "OVN", "Overcast Sky"},
};

struct WeatherTest {
  uint32_t mask;
  const char* key;
  const char* phrase;  // nullptr: the test only changes the key
};

// Run in order: the last match decides the key, phrases collect in table order.
constexpr WeatherTest kWeatherTests[] = {
    {0x80000800u, "BR", "ice crystals"},
    {0x80100000u, "HZ", "haze"},
    {0x80080000u, "BLSADU", "sand"},
    {0x80040000u, "BLSADU", "dust"},
    {0x80200000u, "BLSADU", "dust devil"},
    {0x80008000u, "BR", "mist"},
    {0x80010000u, "FG", "fog"},
    {0x80000080u, "DZ", "drizzle"},
    {0x80000200u, "SN", "snow"},
    {0x80001000u, "SN", "ice pellets / sleet"},
    {0x80000400u, "SN", "snow grains"},
    {0x80000100u, "RA", "rain"},
    {0x80000300u, "RASN", nullptr},
    {0x80000500u, "RASN", nullptr},
    {0x80004000u, "GR", "small hail"},
    {0x80002000u, "GR", "large hail"},
    {0x80004100u, "GRRA", nullptr},
    {0x80002100u, "GRRA", nullptr},
    {0x800000C0u, "FZDZ", nullptr},
    {0x80000140u, "FZRA", nullptr},
    {0x80000020u, "TS", "THUNDER"},
    {0x80000220u, "TSSN", nullptr},
    {0x80000120u, "TSRA", nullptr},
    {0x80000320u, "TSRASN", nullptr},
    {0x80004020u, "TSGR", nullptr},
    {0x80002020u, "TSGR", nullptr},
    {0x80004120u, "TSGRRA", nullptr},
    {0x80002120u, "TSGRRA", nullptr},
    {0x80800000u, "FC", "TORNADO / FUNNEL CLOUD"},
};

constexpr const char* kNoWeather = "No significant weather";

}  // namespace

bool IsDaytime(const PanelInputs& in) {
  if (in.nistMonth > 0) {
    // "Searching... " (a stopped clock) reads as 00:00.
    const int16_t hour = RoundToInt16(LeadingNumber(Mid(in.nistTime, 1, 2)));
    const int16_t minute = RoundToInt16(LeadingNumber(Mid(in.nistTime, 3, 2)));
    return SunIsUp(in.nistMonth, in.nistDay, hour, minute, in.latitude, in.longitude);
  }
  const double hour = LeadingNumber(Mid(in.localTime, 1, 2));
  return hour >= kFirstDayHour && hour <= kLastDayHour;
}

bool PanelReadsNistTime(const PanelInputs& in) {
  return in.obs.SkyCon >= 0 && in.nistMonth > 0;
}

SkyResult ChooseSkyPicture(const PanelInputs& in) {
  SkyResult r;
  if (in.obs.SkyCon < 0) {
    r.step = SkyStep::Missing;
    r.tip = "Missing";
    return r;
  }
  const bool day = IsDaytime(in);
  if (in.obs.SkyCon > 6) {
    r.step = SkyStep::Keep;
    r.tip = in.previousSkyTip;
    return r;
  }
  const SkyRow& row = kSkyRows[in.obs.SkyCon];
  r.step = SkyStep::Picture;
  r.key = day ? row.day : row.night;
  r.tip = row.tip;
  return r;
}

void AddWeatherPhrase(std::string& tip, std::string_view phrase) {
  if (phrase == "new") {
    tip = kNoWeather;
  } else if (tip == kNoWeather) {
    tip = "Weather: ";
    tip += phrase;
  } else {
    tip += ", ";
    tip += phrase;
  }
}

WeatherResult ChooseWeatherPicture(int32_t wxFlags) {
  WeatherResult r;
  r.key = "NOWX";
  AddWeatherPhrase(r.tip, "new");
  const uint32_t flags = static_cast<uint32_t>(wxFlags);
  for (const WeatherTest& t : kWeatherTests) {
    if ((flags & t.mask) != t.mask) continue;
    r.key = t.key;
    if (t.phrase) AddWeatherPhrase(r.tip, t.phrase);
  }
  return r;
}
