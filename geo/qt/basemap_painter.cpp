#include "geo/qt/basemap_painter.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegreesPerUnit = 1.0 / kBaseMapUnitsPerDegree;

// Points closer than this (in pixels) to the last kept one add nothing to the drawing.
constexpr double kMinStep = 0.35;

PixelPoint Project(const Projection& projection, const MapPoint& p) {
  return projection.ToPixel(p.lat * kDegreesPerUnit, p.lon * kDegreesPerUnit);
}

void AppendProjected(QPolygonF& out, const Projection& projection, const MapPoint* points, std::size_t count) {
  out.clear();
  out.reserve(static_cast<qsizetype>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const PixelPoint px = Project(projection, points[i]);
    if (!out.isEmpty() && i + 1 < count) {
      const QPointF& last = out.back();
      if (std::abs(px.x - last.x()) < kMinStep && std::abs(px.y - last.y()) < kMinStep) continue;
    }
    out.append(QPointF(px.x, px.y));
  }
}

// Cuts are made a little outside the picture, so the stretches a cut adds along the
// box never show.
MapBox CutBox(const GeoBox& view) {
  const double margin = 0.02 * std::max(view.east - view.west, view.north - view.south) + 0.01;
  return ToMapBox(view, margin);
}

void PaintPolygons(QPainter& painter, const BaseMap& map, MapLayer layer, MapDetail detail,
                   const Projection& projection, const GeoBox& view, const QColor& fill, const QPen& outline) {
  const MapLayerData* data = map.Layer(layer, detail);
  if (!data || data->kind != MapFeatureKind::Polygon) return;
  const MapBox cut = CutBox(view);
  painter.setPen(outline);
  painter.setBrush(fill);
  QPolygonF ring;
  for (const std::uint32_t index : map.Select(layer, detail, view)) {
    const MapFeature& feature = data->features[index];
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (std::uint32_t p = 0; p < feature.partCount; ++p) {
      const MapPart& part = data->parts[feature.firstPart + p];
      const std::vector<MapPoint> clipped = ClipRing(data->PartPoints(part), part.pointCount, cut);
      if (clipped.size() < 3) continue;
      AppendProjected(ring, projection, clipped.data(), clipped.size());
      if (ring.size() < 3) continue;
      path.addPolygon(ring);
      path.closeSubpath();
    }
    if (!path.isEmpty()) painter.drawPath(path);
  }
}

void PaintLines(QPainter& painter, const BaseMap& map, MapLayer layer, MapDetail detail,
                const Projection& projection, const GeoBox& view, const QPen& pen) {
  const MapLayerData* data = map.Layer(layer, detail);
  if (!data || data->kind != MapFeatureKind::Line) return;
  const MapBox cut = CutBox(view);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  QPolygonF line;
  for (const std::uint32_t index : map.Select(layer, detail, view)) {
    const MapFeature& feature = data->features[index];
    for (std::uint32_t p = 0; p < feature.partCount; ++p) {
      const MapPart& part = data->parts[feature.firstPart + p];
      for (const std::vector<MapPoint>& run : ClipLine(data->PartPoints(part), part.pointCount, cut)) {
        AppendProjected(line, projection, run.data(), run.size());
        if (line.size() >= 2) painter.drawPolyline(line);
      }
    }
  }
}

void PaintPoints(QPainter& painter, const BaseMap& map, MapDetail detail, const Projection& projection,
                 const GeoBox& view, const QColor& colour, double radius) {
  const MapLayerData* data = map.Layer(MapLayer::Cities, detail);
  if (!data || data->kind != MapFeatureKind::Point) return;
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  for (const std::uint32_t index : map.Select(MapLayer::Cities, detail, view)) {
    const MapFeature& feature = data->features[index];
    const MapPart& part = data->parts[feature.firstPart];
    const PixelPoint at = Project(projection, *data->PartPoints(part));
    painter.drawEllipse(QPointF(at.x, at.y), radius, radius);
  }
}

// Cosmetic pens: widths in device pixels, so a high-DPI picture gets lines as fine as
// its pixels.  Lines up to a pixel wide take the raster engine's fast path; wider ones
// go through the much slower stroker.
QPen LinePen(const QColor& colour, double width) {
  QPen pen(colour, width);
  pen.setCosmetic(true);
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::BevelJoin);
  return pen;
}

}  // namespace

void PaintBaseMap(QPainter& painter, const BaseMap& map, const Projection& projection, const BaseMapStyle& style) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, style.antialias);
  const GeoBox view = projection.Bounds();
  const MapDetail detail = style.detail.value_or(DetailFor(view));

  if (style.fillSea && painter.device() != nullptr) {
    const QPaintDevice* device = painter.device();
    const double ratio = device->devicePixelRatioF();
    painter.fillRect(QRectF(0, 0, device->width() / ratio, device->height() / ratio), style.sea);
  }
  PaintPolygons(painter, map, MapLayer::Land, detail, projection, view, style.land,
                LinePen(style.coast, style.coastWidth));
  if (style.lakes) {
    PaintPolygons(painter, map, MapLayer::Lakes, detail, projection, view, style.sea,
                  LinePen(style.lakeShore, style.coastWidth));
  }
  if (style.counties) {
    PaintLines(painter, map, MapLayer::Counties, detail, projection, view, LinePen(style.county, style.countyWidth));
  }
  if (style.provinces) {
    PaintLines(painter, map, MapLayer::Provinces, detail, projection, view,
               LinePen(style.province, style.provinceWidth));
  }
  PaintLines(painter, map, MapLayer::Countries, detail, projection, view, LinePen(style.border, style.borderWidth));
  if (style.cities) PaintPoints(painter, map, detail, projection, view, style.city, style.cityRadius);
  painter.restore();
}
