#include "forecast/sun.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "decode/text_rules.h"

namespace {

// pi to ten significant digits, as every step below uses it.
constexpr double kPi = 3.141592654;
constexpr double kTwoPi = 6.283185308;
constexpr double kDegree = 0.017453292522222223;     // kPi / 180
constexpr double kObliquity = 0.4092797096461111;    // 23.45 degrees
constexpr double kMargin = 0.06981317008888889;      // 4 degrees: 16 minutes at each end
constexpr double kMonthLength = 30.4375;
constexpr double kYearLength = 365.25;
constexpr double kEquinoxDay = 81.875;
constexpr double kMinutesPerDay = 1440;

}  // namespace

int16_t DayOfYear(int16_t month, int16_t day) {
  return RoundToInt16((month - 1) * kMonthLength + day);
}

double SunDeclination(int16_t dayNumber) {
  return kObliquity * std::sin(2 * kPi * (dayNumber - kEquinoxDay) / kYearLength);
}

double ArcSin(double v) { return std::atan(v / std::sqrt(1 - v * v)); }

double DaylightFraction(double declination, double latitude) {
  return (2 * ArcSin(std::tan(declination) * std::tan(latitude)) + kPi) / kTwoPi;
}

bool SunIsUp(int16_t month, int16_t day, int16_t hour, int16_t minute, double latitude,
             double longitude) {
  const double phi = latitude * kDegree;
  const double lambda = longitude * kDegree;
  const int32_t t = hour * 60 + minute;
  // Hour angle from local midnight: local solar noon falls at pi.
  double a = t / kMinutesPerDay * 2 * kPi + lambda;
  if (a > kTwoPi) a -= kTwoPi;
  if (a < 0) a += kTwoPi;

  const double d = SunDeclination(DayOfYear(month, day));
  double tanPhi = std::tan(phi);
  // The rounded pi is slightly too large, so at a pole (the South Pole station lies at
  // exactly -90) phi passes the true right angle and its tangent takes the wrong sign,
  // which would swap day and night there.  A pole keeps its hemisphere's sign.
  if (std::fabs(phi) >= std::numbers::pi / 2)
    tanPhi = std::copysign(std::numeric_limits<double>::infinity(), phi);
  const double v = std::tan(d) * tanPhi;
  if (v >= 1) return true;  // the sun does not set that day
  // Polar night: the sun does not rise, and the arc sine below would have no real value.
  // NaN (from a NaN latitude) also lands here rather than deciding by chance.
  if (!(v > -1)) return false;
  const double f = DaylightFraction(d, phi);
  if (f >= 1) return true;

  const float rise = static_cast<float>(kPi - f * kPi - kMargin);
  const float set = static_cast<float>(kPi + f * kPi + kMargin);
  const float angle = static_cast<float>(a);
  return angle > rise && angle < set;
}
