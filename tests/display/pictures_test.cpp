/*
 * Tests the picture choices. ChooseWeatherPicture maps a weather flag word to a picture key and a
 * tooltip, and AddWeatherPhrase builds that tooltip. ChooseSkyPicture maps a sky code to a day or
 * night key, or to a Missing or Keep step. IsDaytime decides day from the local clock or, once the
 * time-server clock has a month, from the sun at the station's longitude, and PanelReadsNistTime
 * reports when that clock is read.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <string>

#include "display/steps.h"

namespace {

// No flag counts without this bit: rain and thunder alone give no weather.
constexpr uint32_t M = 0x80000000u;  // set with every weather flag
// FC and Tornado are separate bits, and only FC picks the funnel cloud picture.
constexpr uint32_t TS = 0x20, FZ = 0x40, DZ = 0x80, RA = 0x100, SN = 0x200, SG = 0x400,
                   IC = 0x800, PL = 0x1000, GR = 0x2000, GS = 0x4000, BR = 0x8000, FG = 0x10000,
                   DU = 0x40000, SA = 0x80000, HZ = 0x100000, PO = 0x200000, FC = 0x800000,
                   Tornado = 0x40000000u, Heavy = 0x2, FU = 0x20000;

struct WeatherCase {
  const char* what;
  uint32_t flags;
  const char* key;
  const char* tip;
};

std::ostream& operator<<(std::ostream& os, const WeatherCase& c) { return os << c.what; }

class WeatherTable : public testing::TestWithParam<WeatherCase> {};

TEST_P(WeatherTable, KeyAndTooltip) {
  const WeatherCase& c = GetParam();
  // The flag word is signed, so the marker bit makes it negative; the cast keeps every bit as it
  // is.
  const WeatherResult r = ChooseWeatherPicture(static_cast<int32_t>(c.flags));
  EXPECT_EQ(r.key, c.key) << c.what;
  EXPECT_EQ(r.tip, c.tip) << c.what;
}

// FC wins over every other picture, as the FC with TSRA and every-flag rows show. Small hail
// shares the large-hail pictures, and snow grains and ice pellets share the snow one; only the tip
// tells them apart. The tip lists phrases in one fixed order whatever the flags, as the every-flag
// row shows. FU, FZ and Heavy add no phrase of their own.
INSTANTIATE_TEST_SUITE_P(
    Flags, WeatherTable,
    testing::Values(
        WeatherCase{"none", 0, "NOWX", "No significant weather"},
        WeatherCase{"flags without the marker", RA | TS, "NOWX", "No significant weather"},
        WeatherCase{"marker only", M, "NOWX", "No significant weather"},
        WeatherCase{"-RA BR", M | RA | BR, "RA", "Weather: mist, rain"},
        WeatherCase{"TSRA", M | TS | RA, "TSRA", "Weather: rain, THUNDER"},
        WeatherCase{"FZRA", M | FZ | RA, "FZRA", "Weather: rain"},
        WeatherCase{"FZDZ", M | FZ | DZ, "FZDZ", "Weather: drizzle"},
        WeatherCase{"FZ alone", M | FZ, "NOWX", "No significant weather"},
        WeatherCase{"RASN", M | RA | SN, "RASN", "Weather: snow, rain"},
        WeatherCase{"RASG", M | RA | SG, "RASN", "Weather: snow grains, rain"},
        WeatherCase{"GR", M | GR, "GR", "Weather: large hail"},
        WeatherCase{"GS", M | GS, "GR", "Weather: small hail"},
        WeatherCase{"GSRA", M | GS | RA, "GRRA", "Weather: rain, small hail"},
        WeatherCase{"GRRA", M | GR | RA, "GRRA", "Weather: rain, large hail"},
        WeatherCase{"TSGR", M | TS | GR, "TSGR", "Weather: large hail, THUNDER"},
        WeatherCase{"TSGS", M | TS | GS, "TSGR", "Weather: small hail, THUNDER"},
        WeatherCase{"TSGRRA", M | TS | GR | RA, "TSGRRA", "Weather: rain, large hail, THUNDER"},
        WeatherCase{"TSGSRA", M | TS | GS | RA, "TSGRRA", "Weather: rain, small hail, THUNDER"},
        WeatherCase{"TSSN", M | TS | SN, "TSSN", "Weather: snow, THUNDER"},
        WeatherCase{"TSRASN", M | TS | RA | SN, "TSRASN", "Weather: snow, rain, THUNDER"},
        WeatherCase{"TS", M | TS, "TS", "Weather: THUNDER"},
        WeatherCase{"IC", M | IC, "BR", "Weather: ice crystals"},
        WeatherCase{"HZ", M | HZ, "HZ", "Weather: haze"},
        WeatherCase{"SA", M | SA, "BLSADU", "Weather: sand"},
        WeatherCase{"DU", M | DU, "BLSADU", "Weather: dust"},
        WeatherCase{"PO", M | PO, "BLSADU", "Weather: dust devil"},
        WeatherCase{"FG", M | FG, "FG", "Weather: fog"},
        WeatherCase{"DZ", M | DZ, "DZ", "Weather: drizzle"},
        WeatherCase{"SN", M | SN, "SN", "Weather: snow"},
        WeatherCase{"PL", M | PL, "SN", "Weather: ice pellets / sleet"},
        WeatherCase{"SG", M | SG, "SN", "Weather: snow grains"},
        WeatherCase{"FC", M | FC, "FC", "Weather: TORNADO / FUNNEL CLOUD"},
        WeatherCase{"+FC TSRA", M | Tornado | TS | RA | Heavy, "TSRA", "Weather: rain, THUNDER"},
        WeatherCase{"FC with TSRA", M | FC | TS | RA, "FC", "Weather: rain, THUNDER, TORNADO / FUNNEL CLOUD"},
        WeatherCase{"HZ FU", M | HZ | FU, "HZ", "Weather: haze"},
        WeatherCase{"-DZ BR HZ", M | DZ | BR | HZ, "DZ", "Weather: haze, mist, drizzle"},
        WeatherCase{"every flag", 0xFFFFFFFFu, "FC",
                    "Weather: ice crystals, haze, sand, dust, dust devil, mist, fog, drizzle, snow, "
                    "ice pellets / sleet, snow grains, rain, small hail, large hail, THUNDER, "
                    "TORNADO / FUNNEL CLOUD"}));

// "new" resets the tip to the no-weather text. The first phrase after that text replaces it with
// "Weather: " and the phrase, and each later phrase is joined with a comma.
TEST(AddWeatherPhrase, StartsThenJoins) {
  std::string tip = "Current weather";
  AddWeatherPhrase(tip, "new");
  EXPECT_EQ(tip, "No significant weather");
  AddWeatherPhrase(tip, "mist");
  EXPECT_EQ(tip, "Weather: mist");
  AddWeatherPhrase(tip, "rain");
  EXPECT_EQ(tip, "Weather: mist, rain");
  tip = "Current weather";  // a tip that was not started is only appended to
  AddWeatherPhrase(tip, "rain");
  EXPECT_EQ(tip, "Current weather, rain");
}

// The previous tip is set so that Keep cases have something to show. The time-server month is left
// at its default, so the local clock decides day.
PanelInputs Sky(int16_t code, const std::string& localTime = "12:00:00") {
  PanelInputs in;
  in.obs.SkyCon = code;
  in.localTime = localTime;
  in.latitude = 46.8;
  in.longitude = -100.8;
  in.previousSkyTip = "Partly Cloudy";
  return in;
}

struct SkyCase {
  int16_t code;
  const char* dayKey;
  const char* nightKey;
  const char* tip;
};

std::ostream& operator<<(std::ostream& os, const SkyCase& c) { return os << "sky " << c.code; }

class SkyTable : public testing::TestWithParam<SkyCase> {};

// Noon is day and 23:00 is night by the local clock.
TEST_P(SkyTable, DayAndNightPictures) {
  const SkyCase& c = GetParam();
  const SkyResult day = ChooseSkyPicture(Sky(c.code, "12:00:00"));
  const SkyResult night = ChooseSkyPicture(Sky(c.code, "23:00:00"));
  EXPECT_EQ(day.step, SkyStep::Picture);
  EXPECT_EQ(day.key, c.dayKey);
  EXPECT_EQ(day.tip, c.tip);
  EXPECT_EQ(night.key, c.nightKey);
  EXPECT_EQ(night.tip, c.tip);
}

// Codes 1 and 2 share the fair pictures, and 5 and 6 the overcast ones; the tip is the same by day
// and night.
INSTANTIATE_TEST_SUITE_P(Codes, SkyTable,
                         testing::Values(SkyCase{0, "CLD", "CLN", "Clear"},
                                         SkyCase{1, "FRD", "FRN", "Fair Sky"},
                                         SkyCase{2, "FRD", "FRN", "Fair Sky"},
                                         SkyCase{3, "PCD", "PCN", "Partly Cloudy"},
                                         SkyCase{4, "MCD", "MCN", "Mostly Cloudy"},
                                         SkyCase{5, "OVD", "OVN", "Overcast Sky"},
                                         SkyCase{6, "OVD", "OVN", "Overcast Sky"}));

TEST(SkyPicture, NoSkyGroupShowsMissing) {
  // Every negative code, down to the smallest int16_t, is a missing sky group.
  for (int16_t code : {-1, -2, -32768}) {
    const SkyResult r = ChooseSkyPicture(Sky(code));
    EXPECT_EQ(r.step, SkyStep::Missing);
    EXPECT_EQ(r.key, "");
    EXPECT_EQ(r.tip, "Missing");
  }
}

TEST(SkyPicture, CodeAboveSixKeepsThePreviousPicture) {
  // Any code above 6, up to the largest int16_t, keeps the picture and shows the previous tip.
  for (int16_t code : {7, 8, 32767}) {
    const SkyResult r = ChooseSkyPicture(Sky(code));
    EXPECT_EQ(r.step, SkyStep::Keep);
    EXPECT_EQ(r.key, "");
    EXPECT_EQ(r.tip, "Partly Cloudy");
  }
}

// Day runs from 06:00:00 up to and including 18:59:59 local time; text that does not read as a
// time counts as night.
TEST(IsDaytime, LocalClockWhenTheTimeServerHasNoDate) {
  const std::pair<const char*, bool> cases[] = {
      {"05:59:59", false}, {"06:00:00", true}, {"12:00:00", true}, {"18:59:00", true},
      {"18:59:59", true},  {"19:00:00", false}, {"00:00:00", false}, {"23:59:59", false},
      {"", false},         {"xx:00:00", false}};
  for (const auto& [local, day] : cases) {
    PanelInputs in = Sky(0, local);
    in.nistTime = "1200";  // ignored while the month is 0
    EXPECT_EQ(IsDaytime(in), day) << local;
  }
}

// On 21 August at longitude -100.8, 01:50 UTC is still day and 02:00 is not, so sunset at the
// station falls within those ten minutes.
TEST(IsDaytime, TimeServerClockAsksTheSunTest) {
  struct Case {
    int16_t month, day;
    const char* time;
    double lon;
    bool up;
  };
  const Case cases[] = {
      {8, 21, "1756", -100.8, true},   // mid-morning at the station
      {8, 21, "0300", -100.8, false},  // evening after sunset
      {8, 21, "0150", -100.8, true},   // the last minute of daylight
      {8, 21, "0200", -100.8, false},
      // A stopped clock reads "Searching... ": hour and minute 0, i.e. 00:00 UTC,
      // which is late afternoon at the station and midnight on the zero meridian.
      {8, 21, "Searching... ", -100.8, true},
      {8, 21, "Searching... ", 0, false},
      {8, 21, "0000", 0, false},
      {8, 21, "1200", 0, true},
  };
  // A local time of 23:00 is night, so any day result here comes from the time-server clock.
  for (const Case& c : cases) {
    PanelInputs in = Sky(0, "23:00:00");
    in.nistMonth = c.month;
    in.nistDay = c.day;
    in.nistTime = c.time;
    in.longitude = c.lon;
    EXPECT_EQ(IsDaytime(in), c.up) << c.time << " at " << c.lon;
    // Sky code 0 picks the clear day or night picture by the same test.
    EXPECT_EQ(ChooseSkyPicture(in).key, c.up ? "CLD" : "CLN") << c.time;
  }
}

// Code 1 at 10:00 is fair by day, not clear; code 6 at 22:00 uses the overcast night picture.
TEST(IsDaytime, SkyCodeOneByDayIsFairNotClear) {
  const SkyResult r = ChooseSkyPicture(Sky(1, "10:00:00"));
  EXPECT_EQ(r.key, "FRD");
  EXPECT_EQ(r.tip, "Fair Sky");
  const SkyResult vv = ChooseSkyPicture(Sky(6, "22:00:00"));
  EXPECT_EQ(vv.key, "OVN");
}

// With no month the time-server clock is never read. A month of 8 makes it read even for code 7,
// and a negative code, which shows Missing, stops it again.
TEST(PanelReadsNistTime, OnlyWhenTheSkyStepDecidesDayAndTheClockHasADate) {
  PanelInputs in = Sky(7);
  EXPECT_FALSE(PanelReadsNistTime(in));
  in.nistMonth = 8;
  EXPECT_TRUE(PanelReadsNistTime(in));
  in.obs.SkyCon = -1;
  EXPECT_FALSE(PanelReadsNistTime(in));
}

}  // namespace
