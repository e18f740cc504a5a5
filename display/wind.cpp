// The wind picture: an arrow through the centre of the 133 x 133 drawing area, the
// direction and speed on the top line and the strongest gust on the bottom line.
#include <cmath>

#include "display/format.h"
#include "display/steps.h"

namespace {

constexpr double kPi = 3.141592654;
constexpr float kCentre = 66;
constexpr float kRadius = 50;
constexpr double kHalfBase = 0.1;  // radians either side of the upwind end

// Points are held in single precision, as the drawing surface takes them.
float Single(double v) { return static_cast<float>(v); }

struct Named {
  int from, to;
  const char* name;
};

constexpr Named kDirectionNames[] = {
    {0, 10, "N"},      {350, 360, "N"},   {20, 70, "NE"},   {80, 100, "E"},  {110, 160, "SE"},
    {170, 190, "S"},   {200, 250, "SW"},  {260, 280, "W"},  {290, 340, "NW"},
};

}  // namespace

std::string WindDirectionName(int32_t degrees) {
  for (const Named& n : kDirectionNames) {
    if (degrees >= n.from && degrees <= n.to) return n.name;
  }
  return "";
}

std::string WindSpeedText(int32_t knots, bool english) {
  if (english) return FormatMask(knots * 1.15, "##0") + "MPH";
  return FormatMask(knots * 0.5144, "##0.0") + " m/s";
}

WindDrawing DrawWind(const ObservationRecord& obs, bool english) {
  WindDrawing w;
  if (!(obs.WindDir >= 0 || obs.WindDir == -2)) {
    w.unavailable = true;
    w.text = "Wind Data Unavailable";
    return w;
  }

  // A variable wind (-2) enters the formula as it is: nearly straight down.
  const float theta = Single(obs.WindDir * kPi / 180);
  const float c = kCentre;
  const float dx = Single(c - kRadius * std::sin(double{theta}));
  const float dy = Single(c + kRadius * std::cos(double{theta}));
  const float ax = Single(c + kRadius * std::sin(theta - kHalfBase));
  const float ay = Single(c - kRadius * std::cos(theta - kHalfBase));
  const float bx = Single(c + kRadius * std::sin(theta + kHalfBase));
  const float by = Single(c - kRadius * std::cos(theta + kHalfBase));
  w.arrow = true;
  w.lines = {LineF{c, c, dx, dy}, LineF{c, c, ax, ay}, LineF{ax, ay, bx, by},
             LineF{bx, by, c, c}};

  std::string text = "From the ";
  if (obs.WindDir == -2) {
    text = "Variable ";
  } else {
    text += WindDirectionName(obs.WindDir);
  }

  if (obs.WindSpd == 0) {
    text = "Calm Winds";
  } else if (obs.WindSpd < 0) {
    w.arrow = false;  // the picture is erased again
    w.lines = {};
    text = "No Wind Info";
  } else {
    text += " @ " + WindSpeedText(obs.WindSpd, english);
  }
  w.text = std::move(text);

  if (obs.WindGust >= 1 || obs.PkWndSpd >= 1) {
    const int32_t g = obs.WindGust > obs.PkWndSpd ? obs.WindGust : obs.PkWndSpd;
    w.gustText = "Gusting to " + WindSpeedText(g, english);
  }
  return w;
}
