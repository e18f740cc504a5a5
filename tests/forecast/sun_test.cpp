#include "forecast/sun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr double kPi = 3.141592654;
constexpr double kDegree = kPi / 180;

// Minutes of the UTC day (0..1439) at which SunIsUp answers differently from the
// minute before, as "hh:mm" texts, in order.
std::string Changes(int16_t month, int16_t day, double lat, double lon) {
  std::string out;
  bool before = SunIsUp(month, day, 23, 59, lat, lon);
  for (int t = 0; t < 1440; ++t) {
    const bool now = SunIsUp(month, day, static_cast<int16_t>(t / 60), static_cast<int16_t>(t % 60),
                             lat, lon);
    if (now != before) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%s%02d:%02d", now ? "up " : "down ", t / 60, t % 60);
      if (!out.empty()) out += ", ";
      out += buf;
    }
    before = now;
  }
  return out;
}

TEST(Sun, DayOfYear) {
  struct {
    int16_t month, day, expected;
  } cases[] = {
      {1, 1, 1},    {2, 1, 31},  {3, 1, 62},   {8, 21, 234}, {12, 31, 366},
      // (9 - 1) x 30.4375 = 243.5: halves go to the even neighbour.
      {9, 1, 244},  {9, 2, 246}, {9, 3, 246},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DayOfYear(c.month, c.day), c.expected) << c.month << "/" << c.day;
}

TEST(Sun, BismarckOn21August) {
  EXPECT_NEAR(SunDeclination(234), 0.20502, 5e-6);
  EXPECT_NEAR(DaylightFraction(SunDeclination(234), 46.8 * kDegree), 0.57107, 5e-6);
  EXPECT_TRUE(SunIsUp(8, 21, 17, 56, 46.8, -100.8));
  EXPECT_FALSE(SunIsUp(8, 21, 3, 0, 46.8, -100.8));
  // Up from 11:37 UTC through 01:50 UTC.
  EXPECT_EQ(Changes(8, 21, 46.8, -100.8), "down 01:51, up 11:37");
}

TEST(Sun, EquatorWindowIsTheHalfDayPlusSixteenMinutesEachEnd) {
  EXPECT_DOUBLE_EQ(DaylightFraction(SunDeclination(172), 0), 0.5);
  EXPECT_DOUBLE_EQ(DaylightFraction(SunDeclination(355), 0), 0.5);
  // At longitude 0 local solar time is UTC.  The window runs from 5:44 to 18:16, and
  // those two minutes lie exactly on its edges, so the sun counts as up from 5:45 to
  // 18:15.
  for (int16_t month : {1, 3, 6, 9, 12})
    EXPECT_EQ(Changes(month, 15, 0, 0), "up 05:45, down 18:16") << month;
  // Ninety degrees west: the same window six hours later in UTC.
  EXPECT_EQ(Changes(6, 15, 0, -90), "down 00:16, up 11:45");
}

TEST(Sun, LongitudeZeroIsUpAroundNoonUtc) {
  EXPECT_TRUE(SunIsUp(3, 20, 12, 0, 51.5, 0));
  EXPECT_FALSE(SunIsUp(3, 20, 0, 0, 51.5, 0));
  EXPECT_TRUE(SunIsUp(3, 20, 0, 0, 51.5, 180));  // local noon at the date line
}

TEST(Sun, AnglesExactlyOnRiseOrSetCountAsDown) {
  // At the equator rise = pi/2 - 4 degrees and set = 3 pi/2 + 4 degrees (single
  // precision).  At 00:00 UTC the angle is the longitude, so a longitude of exactly
  // that angle puts the sun on the edge.
  const float rise = static_cast<float>(kPi - 0.5 * kPi - 4 * kDegree);
  const float set = static_cast<float>(kPi + 0.5 * kPi + 4 * kDegree);
  const double onRise = static_cast<double>(rise) / kDegree;
  const double onSet = static_cast<double>(set) / kDegree;
  ASSERT_EQ(static_cast<float>(onRise * kDegree), rise);
  ASSERT_EQ(static_cast<float>(onSet * kDegree), set);
  EXPECT_FALSE(SunIsUp(6, 15, 0, 0, 0, onRise));
  EXPECT_TRUE(SunIsUp(6, 15, 0, 0, 0, onRise + 1e-4));
  EXPECT_FALSE(SunIsUp(6, 15, 0, 0, 0, onSet));
  EXPECT_TRUE(SunIsUp(6, 15, 0, 0, 0, onSet - 1e-4));
}

TEST(Sun, PolarDayAndPolarNight) {
  struct {
    const char* what;
    int16_t month, day;
    double lat;
    bool up;
  } cases[] = {
      {"north, midsummer", 6, 21, 80, true},  {"north, midwinter", 12, 21, 80, false},
      {"south, midsummer", 12, 21, -80, true}, {"south, midwinter", 6, 21, -80, false},
      // The poles themselves (the South Pole station reports from exactly -90).
      {"north pole, summer", 6, 21, 90, true}, {"north pole, winter", 12, 21, 90, false},
      {"south pole, summer", 12, 21, -90, true}, {"south pole, winter", 6, 21, -90, false},
      {"south pole, after the March equinox", 3, 30, -90, false},
      {"south pole, after the September equinox", 9, 30, -90, true},
  };
  for (const auto& c : cases) {
    for (int16_t hour = 0; hour < 24; ++hour) {
      EXPECT_EQ(SunIsUp(c.month, c.day, hour, 30, c.lat, 15), c.up) << c.what << " " << hour;
    }
  }
  // The sun skims the horizon at these latitudes but still sets: no polar shortcut.
  EXPECT_EQ(Changes(6, 21, 66, 0).empty(), false);
}

TEST(Sun, NotANumberIsDown) {
  EXPECT_FALSE(SunIsUp(6, 21, 12, 0, std::nan(""), 0));
}

}  // namespace
