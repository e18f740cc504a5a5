#include "radar/qt/radar_picture.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "geo/basemap.h"
#include "geo/labels.h"
#include "geo/places.h"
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
const QColor kEdge(255, 255, 255, 230);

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
              double rangeKm, bool withPlaces) {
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
  // The base map's few large cities, where no places file names the towns.
  style.cities = !withPlaces;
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

// Where PaintRings writes the distances.
std::vector<LabelBox> RingLabelBoxes(const SiteProjection& projection, double rangeKm) {
  std::vector<LabelBox> boxes;
  const QFontMetrics ringMetrics(Font(10, false));
  for (double radius : RangeRingRadiiKm(rangeKm)) {
    const GeoPoint east = Destination(projection.frame().site, 90, radius);
    const PixelPoint p = projection.ToPixel(east.lat, east.lon);
    const QString label = QString("%1 km").arg(radius);
    boxes.push_back({p.x + 2, p.y - 2 - ringMetrics.ascent(), double(ringMetrics.horizontalAdvance(label)),
                     double(ringMetrics.height())});
  }
  return boxes;
}

// The caption and legend bands.
std::vector<LabelBox> BandBoxes(int width, int height) {
  return {{0, 0, double(width), 42}, {0, double(height) - 36, double(width), 36}};
}

// A town's name with a white edge, so that it reads over the map and over echoes alike.
void PaintEdgedText(QPainter& painter, const QPointF& base, const QString& text) {
  painter.setPen(kEdge);
  for (const QPointF& d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)}) {
    painter.drawText(base + d, text);
  }
  painter.setPen(kInk);
  painter.drawText(base, text);
}

// The station's name beside its mark.  Its place is chosen like any place name's
// (geo/labels): below right of the mark, else another corner, clear of the rings'
// distances and the caption and legend bands.  Null when there is no name.
std::optional<LabelBox> SiteNameBox(const SiteProjection& projection, double rangeKm, const QString& text,
                                    int width, int height) {
  if (text.isEmpty()) return std::nullopt;
  std::vector<LabelBox> taken = BandBoxes(width, height);
  for (const LabelBox& b : RingLabelBoxes(projection, rangeKm)) taken.push_back(b);
  const QFontMetrics metrics(Font(12, true));
  const GeoPoint site = projection.frame().site;
  const PixelPoint at = projection.ToPixel(site.lat, site.lon);
  const double w = metrics.horizontalAdvance(text) + 2, h = metrics.height();
  const LabelBox corners[] = {{at.x + 8, at.y + 3, w, h},
                              {at.x + 8, at.y - 3 - h, w, h},
                              {at.x - 8 - w, at.y + 3, w, h},
                              {at.x - 8 - w, at.y - 3 - h, w, h}};
  for (const LabelBox& corner : corners) {
    if (!ThinLabels({LabelCandidate{corner, 0, false}}, taken, width, height).empty()) return corner;
  }
  return corners[0];
}

void PaintSiteName(QPainter& painter, const LabelBox& box, const QString& text) {
  painter.setFont(Font(12, true));
  const QFontMetrics metrics(painter.font());
  const QPointF base(box.x + 1, box.y + metrics.ascent());
  painter.setPen(QColor(255, 255, 255));
  for (const QPointF& d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1), QPointF(-1, -1),
                           QPointF(1, 1), QPointF(-1, 1), QPointF(1, -1)}) {
    painter.drawText(base + d, text);
  }
  painter.setPen(kInk);
  painter.drawText(base, text);
}

// Towns and cities inside the picture: a dot and the name to its right, thinned so
// that no two meet and the larger place wins, clear of the bands, the rings'
// distances, the station's mark and its name.
void PaintPlaces(QPainter& painter, const SiteProjection& projection, const PlaceList& places, double rangeKm,
                 const QString& siteName, const std::optional<LabelBox>& siteBox, int width, int height) {
  // More candidates than can ever show in one picture; the largest come first.
  constexpr std::size_t kMostCandidates = 400;
  const std::vector<const Place*> inside = places.In(projection.Bounds(), kMostCandidates);
  if (inside.empty()) return;
  std::vector<LabelBox> taken = BandBoxes(width, height);
  for (const LabelBox& b : RingLabelBoxes(projection, rangeKm)) taken.push_back(b);
  const GeoPoint site = projection.frame().site;
  const PixelPoint mark = projection.ToPixel(site.lat, site.lon);
  taken.push_back({mark.x - 8, mark.y - 8, 16, 16});
  if (siteBox) taken.push_back(*siteBox);

  const QFont font = Font(11, false);
  const QFontMetrics metrics(font);
  const double h = metrics.height();
  constexpr double kDot = 2.2;
  std::vector<LabelCandidate> candidates;
  std::vector<std::pair<QPointF, QString>> drawn;
  candidates.reserve(inside.size());
  drawn.reserve(inside.size());
  for (const Place* place : inside) {
    const QString name = QString::fromUtf8(place->name.data(), qsizetype(place->name.size()));
    const PixelPoint p = projection.ToPixel(place->at.lat / kBaseMapUnitsPerDegree,
                                            place->at.lon / kBaseMapUnitsPerDegree);
    // The station's own town is named already, beside its mark.
    if (std::hypot(p.x - mark.x, p.y - mark.y) < 40 &&
        (siteName.compare(name, Qt::CaseInsensitive) == 0 ||
         siteName.startsWith(name + ' ', Qt::CaseInsensitive))) {
      continue;
    }
    const double w = kDot + 3 + metrics.horizontalAdvance(name) + 2;
    candidates.push_back({{p.x - kDot - 1, p.y - h / 2, w + 1, h}, place->population, false});
    drawn.emplace_back(QPointF(p.x, p.y), name);
  }
  const std::vector<std::size_t> kept = ThinLabels(candidates, taken, width, height);
  painter.setPen(QPen(QColor(255, 255, 255, 230), 1));
  painter.setBrush(kInk);
  for (std::size_t i : kept) painter.drawEllipse(drawn[i].first, kDot, kDot);
  painter.setBrush(Qt::NoBrush);
  painter.setFont(font);
  for (std::size_t i : kept) {
    const QPointF& at = drawn[i].first;
    const QPointF base(at.x() + kDot + 3, at.y() - h / 2 + metrics.ascent());
    PaintEdgedText(painter, base, drawn[i].second);
  }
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
  PaintMap(painter, projection, map, frame.rangeKm, parts.places != nullptr);
  if (parts.layer && !parts.layer->isNull()) {
    // The layer was asked for exactly this box and size; a service that answers with
    // another size still covers the same box.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(0, 0, width, height), *parts.layer);
  }
  painter.setRenderHint(QPainter::Antialiasing, true);
  PaintRings(painter, projection, frame.rangeKm);
  const QString siteName = PlaceName(parts.siteName);
  const std::optional<LabelBox> siteBox = SiteNameBox(projection, frame.rangeKm, siteName, width, height);
  if (parts.places) PaintPlaces(painter, projection, *parts.places, frame.rangeKm, siteName, siteBox, width, height);
  PaintSite(painter, projection);
  if (siteBox) PaintSiteName(painter, *siteBox, siteName);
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

const PlaceList* RadarPlaces(const std::string& folder) { return SharedPlaces(folder); }
