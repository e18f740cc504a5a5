#include "stations/chooser_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kRowsPerUnit = 304.0 / 300.0;

// At zoom 1 a pixel stands for the map units it always did, and the map is drawn
// where it always was.
TEST(ChooserView, ZoomOneIsTheWholeMap) {
  const ChooserView view;
  EXPECT_EQ(view.zoom(), 1);
  for (const auto& [px, py] : std::vector<std::pair<double, double>>{{0, 0}, {109, 84.6}, {250, 151}, {500, 304}}) {
    const MapUnits m = view.ToMap(px, py);
    EXPECT_DOUBLE_EQ(m.x, px);
    EXPECT_DOUBLE_EQ(m.y, py * 300 / 304);
  }
  const EquirectangularProjection now = view.Projection();
  const EquirectangularProjection before = ChooserMapProjection();
  for (const auto& [lat, lon] : std::vector<std::pair<double, double>>{{0, 0}, {46.78, -100.75}, {-33.9, 151.2}}) {
    EXPECT_NEAR(now.ToPixel(lat, lon).x, before.ToPixel(lat, lon).x, 1e-9);
    EXPECT_NEAR(now.ToPixel(lat, lon).y, before.ToPixel(lat, lon).y, 1e-9);
  }
}

// Zooming keeps the place under the pointer where it is, unless the map's edge is in
// the way; the zoom stays within 1..32.
TEST(ChooserView, ZoomAroundThePointer) {
  struct Case {
    double px, py;
    std::vector<double> factors;
    double zoom;
    bool pointerKept;
  };
  const Case cases[] = {
      {109, 84.6, {2}, 2, true},
      {109, 84.6, {2, 2, 2}, 8, true},
      {109, 84.6, {8, 8}, 32, true},             // 64 asked: 32 at most
      {250, 152, {2, 2, 2, 2, 2, 2, 2}, 32, true},
      {400, 60, {4, 0.5}, 2, true},
      {109, 84.6, {4, 0.25}, 1, true},           // back to the whole map
      {109, 84.6, {0.5}, 1, true},               // never below 1
      {0, 0, {32}, 32, true},                    // a corner stays put
      {500, 304, {2}, 2, true},
  };
  for (const Case& c : cases) {
    ChooserView view;
    const MapUnits before = view.ToMap(c.px, c.py);
    for (const double f : c.factors) view.ZoomAt(c.px, c.py, f);
    EXPECT_DOUBLE_EQ(view.zoom(), c.zoom) << c.px << "," << c.py;
    const MapUnits after = view.ToMap(c.px, c.py);
    EXPECT_NEAR(after.x, before.x, 1e-9) << c.px << "," << c.py;
    EXPECT_NEAR(after.y, before.y, 1e-9) << c.px << "," << c.py;
    // A pixel ten to the right is a tenth of a map unit per zoom step further east.
    EXPECT_NEAR(view.ToMap(c.px + 10, c.py).x - after.x, 10 / c.zoom, 1e-9);
    EXPECT_NEAR(view.ToMap(c.px, c.py + 10).y - after.y, 10 / kRowsPerUnit / c.zoom, 1e-9);
  }
  // Back at zoom 1 the view is exactly the whole map again.
  ChooserView view;
  view.ZoomAt(400, 60, 8);
  view.ZoomAt(10, 290, 1.0 / 8);
  EXPECT_EQ(view.origin().x, 0);
  EXPECT_EQ(view.origin().y, 0);
}

TEST(ChooserView, TheViewStaysOnTheMap) {
  ChooserView view;
  view.ZoomAt(2, 2, 4);  // near the top left corner: the view cannot start left of it
  EXPECT_GE(view.origin().x, 0);
  EXPECT_GE(view.origin().y, 0);
  view.PanBy(10000, 10000);
  EXPECT_EQ(view.origin().x, 0);
  EXPECT_EQ(view.origin().y, 0);
  view.PanBy(-10000, -10000);
  EXPECT_DOUBLE_EQ(view.origin().x, 500 - 500 / 4.0);
  EXPECT_DOUBLE_EQ(view.origin().y, 300 - 300 / 4.0);
  const MapUnits corner = view.ToMap(500, 304);
  EXPECT_DOUBLE_EQ(corner.x, 500);
  EXPECT_DOUBLE_EQ(corner.y, 300);
  // Nonsense leaves the view as it was.
  const MapUnits before = view.origin();
  view.ZoomAt(NAN, 3, 2);
  view.ZoomAt(3, 3, 0);
  view.PanBy(INFINITY, 0);
  EXPECT_EQ(view.zoom(), 4);
  EXPECT_EQ(view.origin().x, before.x);
  EXPECT_EQ(view.origin().y, before.y);
}

// A drag moves the map with the pointer: the place that was under it stays under it.
TEST(ChooserView, DragMovesTheMapWithThePointer) {
  ChooserView view;
  view.ZoomAt(250, 152, 8);
  const MapUnits grabbed = view.ToMap(200, 100);
  view.PanBy(37, -21);
  const MapUnits now = view.ToMap(237, 79);
  EXPECT_NEAR(now.x, grabbed.x, 1e-9);
  EXPECT_NEAR(now.y, grabbed.y, 1e-9);
  // Where a place is drawn is where a press searches around it.
  const MapUnits bismarck = ChooserView::FromDegrees(46.78, -100.75);
  const PixelPoint p = view.ToPixel(bismarck);
  const MapUnits back = view.ToMap(p.x, p.y);
  EXPECT_NEAR(back.x, bismarck.x, 1e-9);
  EXPECT_NEAR(back.y, bismarck.y, 1e-9);
  const PixelPoint drawn = view.Projection().ToPixel(46.78, -100.75);
  EXPECT_NEAR(drawn.x, p.x + 0.5, 1e-9);
  EXPECT_NEAR(drawn.y, p.y + 0.5, 1e-9);
}

TEST(ChooserView, StationDotsOnlyWhenFarEnoughApart) {
  // Bismarck and its neighbours, and far away a hundred stations a fifth of a degree
  // apart: 4.5 pixels at zoom 16, 9 at zoom 32.
  std::vector<ReportingStationRecord> stations = {
      {"KBIS", 4678, -10075, "Bismarck"}, {"KMOT", 4826, -10128, "Minot"}, {"KJMS", 4693, -9868, "Jamestown"}};
  for (int i = 0; i < 100; ++i) stations.push_back({"GRID", 4000 + 20 * (i % 10), 1000 + 20 * (i / 10), "Grid"});

  const MapUnits bismarck = ChooserView::FromDegrees(46.78, -100.75);
  ChooserView view;
  EXPECT_TRUE(StationDots(view, stations).empty());  // zoom 1: the map as it always was
  view.ZoomAt(bismarck.x, bismarck.y * kRowsPerUnit, 8);
  EXPECT_EQ(StationDots(view, stations), (std::vector<std::size_t>{0, 1, 2}));

  const MapUnits grid = ChooserView::FromDegrees(40.9, 10.9);
  ChooserView crowded;
  crowded.ZoomAt(grid.x, grid.y * kRowsPerUnit, 16);
  EXPECT_TRUE(StationDots(crowded, stations).empty());
  crowded.ZoomAt(grid.x, grid.y * kRowsPerUnit, 2);
  EXPECT_EQ(StationDots(crowded, stations).size(), 100u);
}

}  // namespace
