#include "radar/qt/radar_picture.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>

#include "geo/basemap.h"
#include "geo/labels.h"
#include "geo/qt/basemap_painter.h"
#include "radar/radar.h"

namespace {

// Muted land and water, so the radar colours stand out from the map.
const QColor kLand(226, 223, 214);
const QColor kWater(183, 203, 222);
const QColor kInk(40, 40, 48);
const QColor kRing(70, 70, 90, 170);
const QColor kBand(255, 255, 255, 215);
const QColor kMessageText(0, 0, 192);

QFont Font(int pixels, bool bold) {
  QFont font;
  font.setFamilies({"Liberation Sans", "DejaVu Sans", "Arial"});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QString UpperAscii(const std::string& s) { return QString::fromStdString(s).toUpper(); }

void PaintMap(QPainter& painter, const SiteProjection& projection, const BaseMap* map,
              double rangeKm) {
  if (!map) {
    painter.fillRect(QRect(0, 0, projection.frame().width, projection.frame().height), kLand);
    return;
  }
  BaseMapStyle style;
  style.sea = kWater;
  style.land = kLand;
  style.coast = QColor(90, 100, 110);
  style.border = QColor(60, 60, 60);
  style.province = QColor(110, 110, 110);
  style.county = QColor(185, 182, 172);
  style.counties = rangeKm <= 300;  // county lines only where they can be told apart
  style.cities = true;
  style.city = QColor(90, 90, 90);
  PaintBaseMap(painter, *map, projection, style);
}

void PaintRings(QPainter& painter, const SiteProjection& projection, double rangeKm) {
  painter.setBrush(Qt::NoBrush);
  painter.setFont(Font(10, false));
  const QFontMetrics metrics(painter.font());
  for (double radius : RangeRingRadiiKm(rangeKm)) {
    const std::vector<PixelPoint> ring = RangeRing(projection, radius);
    QPolygonF line;
    line.reserve(static_cast<qsizetype>(ring.size()));
    for (const PixelPoint& p : ring) line.append(QPointF(p.x, p.y));
    painter.setPen(QPen(kRing, 1, Qt::DashLine));
    painter.drawPolyline(line);
    // The distance where the ring crosses the line due east of the site.
    const GeoPoint east = Destination(projection.frame().site, 90, radius);
    const PixelPoint at = projection.ToPixel(east.lat, east.lon);
    painter.setPen(kInk);
    painter.drawText(QPointF(at.x + 2, at.y - 2), QString("%1 km").arg(radius));
  }
}

// "BISMARCK ND" -> "Bismarck ND": the words in title case, a state's two letters as they are.
QString PlaceName(const std::string& raw) {
  QStringList words = QString::fromStdString(raw).simplified().split(' ', Qt::SkipEmptyParts);
  for (QString& w : words) {
    if (w.size() > 2) w = w.left(1).toUpper() + w.mid(1).toLower();
  }
  return words.join(' ');
}

// The station's name beside its mark, white-edged so that it reads over echoes too.  Its
// place is chosen like any place name's (geo/labels): below right of the mark, else
// another corner, clear of the rings' distances and the caption and legend bands.
void PaintSiteName(QPainter& painter, const SiteProjection& projection, double rangeKm, const std::string& name,
                   int width, int height) {
  if (name.empty()) return;
  const QString text = PlaceName(name);
  std::vector<LabelBox> taken{{0, 0, double(width), 42}, {0, double(height) - 36, double(width), 36}};
  {
    // Where PaintRings writes the distances.
    const QFontMetrics ringMetrics(Font(10, false));
    for (double radius : RangeRingRadiiKm(rangeKm)) {
      const GeoPoint east = Destination(projection.frame().site, 90, radius);
      const PixelPoint p = projection.ToPixel(east.lat, east.lon);
      const QString label = QString("%1 km").arg(radius);
      taken.push_back({p.x + 2, p.y - 2 - ringMetrics.ascent(), double(ringMetrics.horizontalAdvance(label)),
                       double(ringMetrics.height())});
    }
  }
  painter.setFont(Font(12, true));
  const QFontMetrics metrics(painter.font());
  const GeoPoint site = projection.frame().site;
  const PixelPoint at = projection.ToPixel(site.lat, site.lon);
  const double w = metrics.horizontalAdvance(text) + 2, h = metrics.height();
  const LabelBox corners[] = {{at.x + 8, at.y + 3, w, h},
                              {at.x + 8, at.y - 3 - h, w, h},
                              {at.x - 8 - w, at.y + 3, w, h},
                              {at.x - 8 - w, at.y - 3 - h, w, h}};
  LabelBox box = corners[0];
  for (const LabelBox& corner : corners) {
    if (!ThinLabels({LabelCandidate{corner, 0, false}}, taken, width, height).empty()) {
      box = corner;
      break;
    }
  }
  const QPointF base(box.x + 1, box.y + metrics.ascent());
  painter.setPen(QColor(255, 255, 255));
  for (const QPointF& d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1), QPointF(-1, -1),
                           QPointF(1, 1), QPointF(-1, 1), QPointF(1, -1)}) {
    painter.drawText(base + d, text);
  }
  painter.setPen(kInk);
  painter.drawText(base, text);
}

void PaintSite(QPainter& painter, const SiteProjection& projection) {
  const GeoPoint site = projection.frame().site;
  const PixelPoint at = projection.ToPixel(site.lat, site.lon);
  const QPointF c(at.x, at.y);
  painter.setPen(QPen(Qt::white, 3));
  painter.drawLine(c - QPointF(7, 0), c + QPointF(7, 0));
  painter.drawLine(c - QPointF(0, 7), c + QPointF(0, 7));
  painter.setPen(QPen(Qt::black, 1.5));
  painter.drawLine(c - QPointF(6, 0), c + QPointF(6, 0));
  painter.drawLine(c - QPointF(0, 6), c + QPointF(0, 6));
}

// Caption band along the top: the product, the site and the image time.
void PaintCaption(QPainter& painter, int width, const RadarPictureParts& parts) {
  const QString caption = IsRadarProductIndex(parts.productIndex)
                              ? QString::fromUtf8(RadarProducts()[parts.productIndex].caption)
                              : QString();
  QString second = UpperAscii(parts.site);
  if (!parts.imageTime.isEmpty()) second += "   " + parts.imageTime;
  painter.fillRect(QRect(0, 0, width, 42), kBand);
  painter.setPen(kInk);
  painter.setFont(Font(15, true));
  painter.drawText(QRect(8, 3, width - 16, 20), Qt::AlignLeft | Qt::AlignVCenter, caption);
  painter.setFont(Font(12, false));
  painter.drawText(QRect(8, 22, width - 16, 17), Qt::AlignLeft | Qt::AlignVCenter, second);
}

// Legend band along the bottom: one box per colour step with its lower bound below it.
void PaintLegend(QPainter& painter, int width, int height, RadarLegendKind kind) {
  const RadarLegend& legend = LegendFor(kind);
  const int bandHeight = 36;
  const int top = height - bandHeight;
  painter.fillRect(QRect(0, top, width, bandHeight), kBand);
  painter.setFont(Font(11, true));
  painter.setPen(kInk);
  const int titleWidth = 52;
  painter.drawText(QRect(6, top, titleWidth - 6, bandHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8(legend.title));
  const int count = static_cast<int>(legend.steps.size());
  const double stepWidth = double(width - titleWidth - 8) / std::max(1, count);
  painter.setFont(Font(10, false));
  for (int i = 0; i < count; ++i) {
    const LegendStep& step = legend.steps[static_cast<size_t>(i)];
    const QRectF box(titleWidth + i * stepWidth, top + 5, stepWidth, 12);
    painter.fillRect(box, QColor::fromRgb(step.rgb));
    painter.setPen(QColor(120, 120, 120));
    painter.drawRect(box);
    painter.setPen(kInk);
    painter.drawText(QRectF(box.left(), top + 18, stepWidth, 15), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromUtf8(step.label));
  }
}

void PaintMessage(QPainter& painter, int width, int height, const QString& message) {
  painter.setFont(Font(22, true));
  const QFontMetrics metrics(painter.font());
  const int textWidth = metrics.horizontalAdvance(message);
  const QRect box((width - textWidth) / 2 - 14, height / 2 - 60, textWidth + 28, metrics.height() + 16);
  painter.fillRect(box, kBand);
  painter.setPen(kMessageText);
  painter.drawText(box, Qt::AlignCenter, message);
}

}  // namespace

QImage ComposeRadarPicture(const RadarFrame& frame, const RadarPictureParts& parts,
                           const BaseMap* map) {
  const SiteProjection projection(frame);
  const int width = projection.frame().width;
  const int height = projection.frame().height;
  QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&picture);
  PaintMap(painter, projection, map, frame.rangeKm);
  if (parts.layer && !parts.layer->isNull()) {
    // The layer was asked for exactly this box and size; a service that answers with
    // another size still covers the same box.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(0, 0, width, height), *parts.layer);
  }
  painter.setRenderHint(QPainter::Antialiasing, true);
  PaintRings(painter, projection, frame.rangeKm);
  PaintSite(painter, projection);
  PaintSiteName(painter, projection, frame.rangeKm, parts.siteName, width, height);
  PaintCaption(painter, width, parts);
  const RadarLegendKind legend = IsRadarProductIndex(parts.productIndex)
                                     ? RadarProducts()[parts.productIndex].legend
                                     : RadarLegendKind::Reflectivity;
  PaintLegend(painter, width, height, legend);
  if (!parts.message.isEmpty()) PaintMessage(painter, width, height, parts.message);
  painter.end();
  return picture;
}

const BaseMap* RadarBaseMap(const std::string& folder) { return SharedBaseMap(folder); }
