#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "display/steps.h"

namespace {

ObservationRecord Wind(int16_t dir, int16_t speed, int16_t gust = -1, int16_t peak = -1) {
  ObservationRecord r;
  r.WindDir = dir;
  r.WindSpd = speed;
  r.WindGust = gust;
  r.PkWndSpd = peak;
  return r;
}

struct WindCase {
  int16_t dir, speed, gust, peak;
  bool english;
  const char* text;
  const char* gustText;  // nullptr: no second line
  bool arrow;
};

std::ostream& operator<<(std::ostream& os, const WindCase& c) {
  return os << c.dir << " deg " << c.speed << " kt gust " << c.gust << " peak " << c.peak
            << (c.english ? " English" : " Metric");
}

class WindTextTable : public testing::TestWithParam<WindCase> {};

TEST_P(WindTextTable, TopAndBottomLines) {
  const WindCase& c = GetParam();
  const WindDrawing w = DrawWind(Wind(c.dir, c.speed, c.gust, c.peak), c.english);
  EXPECT_EQ(w.text, c.text);
  EXPECT_EQ(w.arrow, c.arrow);
  EXPECT_FALSE(w.unavailable);
  if (c.gustText) {
    EXPECT_EQ(w.gustText, std::optional<std::string>(c.gustText));
  } else {
    EXPECT_EQ(w.gustText, std::nullopt);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WindTextTable,
    testing::Values(
        WindCase{320, 12, -1, -1, true, "From the NW @ 14MPH", nullptr, true},
        WindCase{180, 15, -1, -1, false, "From the S @ 7.7 m/s", nullptr, true},
        WindCase{-2, 5, -1, -1, true, "Variable  @ 6MPH", nullptr, true},
        WindCase{-2, 3, -1, -1, true, "Variable  @ 3MPH", nullptr, true},
        WindCase{15, 12, -1, -1, true, "From the  @ 14MPH", nullptr, true},
        WindCase{0, 0, -1, -1, true, "Calm Winds", nullptr, true},
        WindCase{-2, 0, -1, -1, true, "Calm Winds", nullptr, true},
        WindCase{270, -1, -1, -1, true, "No Wind Info", nullptr, false},
        WindCase{270, -1, 30, -1, true, "No Wind Info", "Gusting to 35MPH", false},
        WindCase{360, 10, -1, -1, true, "From the N @ 12MPH", nullptr, true},
        WindCase{361, 10, -1, -1, true, "From the  @ 12MPH", nullptr, true},
        WindCase{0, 1, -1, -1, false, "From the N @ 0.5 m/s", nullptr, true},
        // 50 knots is 57.5 miles an hour exactly: the half goes up.
        WindCase{90, 50, -1, -1, true, "From the E @ 58MPH", nullptr, true},
        WindCase{250, 20, 25, 32, true, "From the SW @ 23MPH", "Gusting to 37MPH", true},
        WindCase{250, 20, 0, 0, true, "From the SW @ 23MPH", nullptr, true},
        WindCase{250, 20, 20, 20, true, "From the SW @ 23MPH", "Gusting to 23MPH", true},
        WindCase{250, 20, 25, -1, true, "From the SW @ 23MPH", "Gusting to 29MPH", true},
        WindCase{250, 20, -1, 25, false, "From the SW @ 10.3 m/s", "Gusting to 12.9 m/s", true},
        WindCase{100, 2, 1, -1, true, "From the E @ 2MPH", "Gusting to 1MPH", true}));

TEST(Wind, MissingDirectionShowsOnlyUnavailable) {
  for (int16_t dir : {-1, -3, -32768}) {
    const WindDrawing w = DrawWind(Wind(dir, 10, 30, 40), true);
    EXPECT_TRUE(w.unavailable) << dir;
    EXPECT_FALSE(w.arrow);
    EXPECT_EQ(w.text, "Wind Data Unavailable");
    EXPECT_EQ(w.gustText, std::nullopt);
  }
}

TEST(Wind, DirectionNamesAtTheRangeEdges) {
  const std::pair<int, const char*> cases[] = {
      {0, "N"},    {10, "N"},    {11, ""},    {19, ""},    {20, "NE"},  {70, "NE"},  {71, ""},
      {79, ""},    {80, "E"},    {100, "E"},  {101, ""},   {109, ""},   {110, "SE"}, {160, "SE"},
      {161, ""},   {169, ""},    {170, "S"},  {190, "S"},  {191, ""},   {199, ""},   {200, "SW"},
      {250, "SW"}, {251, ""},    {259, ""},   {260, "W"},  {280, "W"},  {281, ""},   {289, ""},
      {290, "NW"}, {340, "NW"},  {341, ""},   {349, ""},   {350, "N"},  {360, "N"},  {361, ""},
      {720, ""},   {-2, ""}};
  for (const auto& [degrees, name] : cases) EXPECT_EQ(WindDirectionName(degrees), name) << degrees;
}

void ExpectPoint(float x, float y, double ex, double ey) {
  EXPECT_NEAR(x, ex, 1e-4);
  EXPECT_NEAR(y, ey, 1e-4);
}

TEST(Wind, ArrowPointsDownwindWithItsBaseUpwind) {
  // From the north: the shaft runs from the centre down, the base sits above.
  WindDrawing w = DrawWind(Wind(0, 10), true);
  ASSERT_TRUE(w.arrow);
  const float s = static_cast<float>(50 * std::sin(0.1)), k = static_cast<float>(50 * std::cos(0.1));
  ExpectPoint(w.lines[0].x1, w.lines[0].y1, 66, 66);
  ExpectPoint(w.lines[0].x2, w.lines[0].y2, 66, 116);
  ExpectPoint(w.lines[1].x2, w.lines[1].y2, 66 - s, 66 - k);   // A
  ExpectPoint(w.lines[2].x1, w.lines[2].y1, 66 - s, 66 - k);   // A
  ExpectPoint(w.lines[2].x2, w.lines[2].y2, 66 + s, 66 - k);   // B
  ExpectPoint(w.lines[3].x1, w.lines[3].y1, 66 + s, 66 - k);   // B
  ExpectPoint(w.lines[3].x2, w.lines[3].y2, 66, 66);

  // From the east: the shaft runs left, the base sits on the right.
  w = DrawWind(Wind(90, 10), true);
  ExpectPoint(w.lines[0].x2, w.lines[0].y2, 16, 66);
  ExpectPoint(w.lines[1].x2, w.lines[1].y2, 66 + k, 66 - s);
  ExpectPoint(w.lines[2].x2, w.lines[2].y2, 66 + k, 66 + s);

  // Variable: -2 degrees, nearly straight down, tilted a little to the right.
  w = DrawWind(Wind(-2, 3), true);
  const double t = -2 * 3.141592654 / 180;
  ExpectPoint(w.lines[0].x2, w.lines[0].y2, 66 - 50 * std::sin(t), 66 + 50 * std::cos(t));
  EXPECT_GT(w.lines[0].x2, 66);
}

}  // namespace
