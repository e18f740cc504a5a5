#include "stations/chooser_view.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kUnitsPerDegree = 1.4;
constexpr double kRowsPerUnit = ChooserView::kBoxHeight / ChooserView::kUnitsDown;
}  // namespace

MapUnits ChooserView::ToMap(double px, double py) const {
  return {origin_.x + px / zoom_, origin_.y + py / kRowsPerUnit / zoom_};
}

PixelPoint ChooserView::ToPixel(MapUnits m) const {
  return {(m.x - origin_.x) * zoom_, (m.y - origin_.y) * zoom_ * kRowsPerUnit};
}

MapUnits ChooserView::FromDegrees(double lat, double lon) {
  return {250 + lon * kUnitsPerDegree, 149 - lat * kUnitsPerDegree};
}

void ChooserView::ZoomAt(double px, double py, double factor) {
  if (!std::isfinite(px) || !std::isfinite(py) || !(factor > 0)) return;
  const MapUnits under = ToMap(px, py);
  zoom_ = std::clamp(zoom_ * factor, kMinZoom, kMaxZoom);
  origin_ = {under.x - px / zoom_, under.y - py / kRowsPerUnit / zoom_};
  Clamp();
}

void ChooserView::PanBy(double dx, double dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  origin_.x -= dx / zoom_;
  origin_.y -= dy / kRowsPerUnit / zoom_;
  Clamp();
}

void ChooserView::Clamp() {
  origin_.x = std::clamp(origin_.x, 0.0, kBoxWidth - kBoxWidth / zoom_);
  origin_.y = std::clamp(origin_.y, 0.0, kUnitsDown - kUnitsDown / zoom_);
}

EquirectangularProjection ChooserView::Projection() const {
  const PixelPoint zero = ToPixel(FromDegrees(0, 0));
  return EquirectangularProjection(kUnitsPerDegree * zoom_, kUnitsPerDegree * zoom_ * kRowsPerUnit,
                                   zero.x + 0.5, zero.y + 0.5, kBoxWidth, kBoxHeight);
}

std::vector<std::size_t> StationDots(const ChooserView& view,
                                     const std::vector<ReportingStationRecord>& stations,
                                     double spacing) {
  std::vector<std::size_t> inside;
  if (view.zoom() <= ChooserView::kMinZoom || !(spacing > 0)) return inside;
  // Cells of `spacing` pixels: stations sharing one would be drawn over each other.
  std::vector<long> cells;
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const PixelPoint p =
        view.ToPixel(ChooserView::FromDegrees(stations[i].lat / 100.0, stations[i].lon / 100.0));
    if (!(p.x >= 0 && p.x < ChooserView::kBoxWidth && p.y >= 0 && p.y < ChooserView::kBoxHeight)) continue;
    inside.push_back(i);
    cells.push_back(static_cast<long>(p.y / spacing) * 100000 + static_cast<long>(p.x / spacing));
  }
  std::sort(cells.begin(), cells.end());
  const auto occupied = static_cast<std::size_t>(std::unique(cells.begin(), cells.end()) - cells.begin());
  // Far enough apart: at least three in four stations have a cell to themselves.
  if (occupied * 4 < inside.size() * 3) inside.clear();
  return inside;
}
