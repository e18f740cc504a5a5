/*
 * Draws a meteogram of one guidance bulletin with QPainter. LayOutMeteogram splits the area into
 * temperature, cloud, wind and precipitation panels that share one time axis, and PaintMeteogram
 * fills them from the GuidanceColumns that ReadGuidanceHours produced. RenderMeteogram paints the
 * same picture into an image, while frmForecast keeps the last GuidanceRead and the unit choice
 * and repaints after each change. When the read has no columns, only its error text is drawn.
 */
#include "forecast/qt/frmforecast.h"

#include <QPainter>
#include <QPainterPath>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "net/utc_time.h"

namespace {

constexpr int kLeft = 56, kRight = 24;
// One minute above six hours, the widest step between columns, so that a six-hour step stays below
// it.
constexpr int64_t kColumnGap = 6 * 3600 + 60;  // the bulletin's widest column step is 6 h

QColor CloudColour(const std::string& code) {
  if (code == "CL") return QColor(135, 200, 250);
  if (code == "FW") return QColor(175, 205, 230);
  if (code == "SC") return QColor(190, 190, 190);
  if (code == "BK") return QColor(140, 140, 140);
  if (code == "OV") return QColor(90, 90, 90);
  // An unknown cover code is drawn white.
  return QColor(255, 255, 255);
}

}  // namespace

MeteogramLayout LayOutMeteogram(const GuidanceColumns& c, QSize size, bool metric) {
  MeteogramLayout l;
  l.metric = metric;
  const int w = size.width(), h = size.height();
  const int plotW = w - kLeft - kRight;
  // Heights in proportion: temperature half, the rest shared.
  const int top = 58;
  const int bottomLabels = 40;
  // For a height of 600, avail is 502: temperature 251, clouds 35, wind 75, gaps 15 each, and
  // precipitation takes the remaining 96, so rounding down the other shares never leaves rows
  // unused.
  const int avail = h - top - bottomLabels;
  const int tempH = avail * 50 / 100;
  const int cloudH = avail * 7 / 100;
  const int windH = avail * 15 / 100;
  const int gap = avail * 3 / 100;
  const int precipH = avail - tempH - cloudH - windH - 3 * gap;
  l.temperature = QRect(kLeft, top, plotW, tempH);
  // QRect::bottom() is the last row inside the rectangle, so each gap is measured from the panel
  // above it.
  l.clouds = QRect(kLeft, l.temperature.bottom() + gap, plotW, cloudH);
  l.wind = QRect(kLeft, l.clouds.bottom() + gap, plotW, windH);
  l.precipitation = QRect(kLeft, l.wind.bottom() + gap, plotW, precipH);
  l.timeLabels = l.precipitation.bottom() + 4;

  l.time.from = c.issued;
  // The axis runs from the issue time to three hours past the last column; with no columns it
  // spans one hour, so it is never empty.
  l.time.to = c.hours.empty() ? c.issued + 3600 : c.hours.back().time + 3 * 3600;
  l.time.left = kLeft;
  l.time.right = kLeft + plotW;

  std::vector<double> values;
  for (const GuidanceHour& g : c.hours) {
    // Temperature, dew point and X/N values, all in the shown unit, feed one scale, so every
    // series and mark fits the panel.
    for (const std::optional<int>& v : {g.tmp, g.dpt, g.xn})
      if (v) values.push_back(l.Shown(*v));
  }
  l.degrees = FitValues(values, l.temperature.top() + 14, l.temperature.bottom() - 4, 10, 20);
  l.percent.low = 0;
  l.percent.high = 100;
  l.percent.top = l.precipitation.top() + 2;
  l.percent.bottom = l.precipitation.bottom();
  return l;
}

void PaintMeteogram(QPainter& p, QSize size, const GuidanceRead& read, bool metric) {
  p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
  p.setRenderHint(QPainter::Antialiasing, true);
  QFont font = p.font();
  font.setPixelSize(11);
  p.setFont(font);
  p.setPen(Qt::black);
  // With no columns, only a message is drawn: the read's error, or a plain note when that error is
  // empty.
  if (!read.columns) {
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter,
               read.error.empty() ? QStringLiteral("No guidance bulletin yet")
                                  : QStringLiteral("No guidance bulletin: %1").arg(QString::fromStdString(read.error)));
    return;
  }
  const GuidanceColumns& c = *read.columns;
  const MeteogramLayout l = LayOutMeteogram(c, size, metric);
  const QString unit = metric ? QStringLiteral("\u00b0C") : QStringLiteral("\u00b0F");

  QFont bold = font;
  bold.setPixelSize(13);
  bold.setBold(true);
  p.setFont(bold);
  p.drawText(QRect(kLeft, 4, size.width() - kLeft, 18), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("%1 GFS MOS guidance, issued %2 UTC")
                 .arg(QString::fromStdString(c.station),
                      QDateTime::fromSecsSinceEpoch(c.issued, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
  p.setFont(font);
  if (!c.missingRows.empty()) {
    QStringList names;
    for (const std::string& r : c.missingRows) names << QString::fromStdString(r);
    p.setPen(QColor(170, 0, 0));
    p.drawText(QRect(kLeft, 22, size.width() - kLeft, 14), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Missing from the bulletin: %1").arg(names.join(QStringLiteral(", "))));
    p.setPen(Qt::black);
  }

  // Temperature panel.
  DrawValueAxis(p, l.temperature, l.degrees, 10, unit);
  for (const QRect& r : {l.clouds, l.wind, l.precipitation}) {
    p.setPen(QColor(120, 120, 120));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
  }
  // One time axis spans from the top of the temperature panel to the bottom of the precipitation
  // panel, so grid lines cross all four panels.
  DrawTimeAxis(p, l.temperature.united(l.precipitation), l.time, 6, l.timeLabels);
  // The issue time at the left edge.
  p.setPen(QPen(QColor(160, 0, 160), 1, Qt::DashLine));
  const int xIssue = l.time.X(c.issued);
  p.drawLine(xIssue, l.temperature.top(), xIssue, l.precipitation.bottom());
  p.drawText(QRect(xIssue + 3, l.temperature.top() + 1, 120, 12), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("issued"));

  std::vector<PlotPoint> tmp, dpt;
  for (const GuidanceHour& g : c.hours) {
    if (g.tmp) tmp.push_back({g.time, l.Shown(*g.tmp)});
    if (g.dpt) dpt.push_back({g.time, l.Shown(*g.dpt)});
  }
  // Dew point is drawn first, so the temperature line lies on top where the two meet.
  DrawSeries(p, l.time, l.degrees, dpt, kColumnGap, kDewPointColour);
  DrawSeries(p, l.time, l.degrees, tmp, kColumnGap, kTemperatureColour);
  p.setPen(kTemperatureColour);
  p.drawText(QRect(l.temperature.right() - 160, l.temperature.top() + 1, 70, 12), Qt::AlignRight, QStringLiteral("temperature"));
  p.setPen(kDewPointColour);
  p.drawText(QRect(l.temperature.right() - 84, l.temperature.top() + 1, 80, 12), Qt::AlignRight, QStringLiteral("dew point"));

  // X/N marks: a disc at the value, the value beside it.
  for (const GuidanceHour& g : c.hours) {
    if (!g.xn) continue;
    const QColor colour = g.xnMax ? kMaxMarkColour : kMinMarkColour;
    const QPoint at(l.time.X(g.time), l.degrees.Y(l.Shown(*g.xn)));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(at, 5, 5);
    p.setPen(colour.darker(130));
    const QString text = QString::number(std::lround(l.Shown(*g.xn)));
    // A maximum's value goes above its disc and a minimum's below, so the two do not cover each
    // other.
    p.drawText(QRect(at.x() - 20, g.xnMax ? at.y() - 20 : at.y() + 6, 40, 14), Qt::AlignCenter, text);
  }

  // Cloud band: each column's cover from half a step before it to half a step after.
  for (std::size_t i = 0; i < c.hours.size(); ++i) {
    const GuidanceHour& g = c.hours[i];
    // For columns at 15, 18 and 21 h, the middle band runs from 16:30 to 19:30; the first column
    // borrows the step to the second for its left half, a lone column assumes 3 hours, and the
    // last column mirrors the step before it.
    const int64_t before = i == 0 ? g.time - (c.hours.size() > 1 ? c.hours[1].time - g.time : 10800)
                                  : c.hours[i - 1].time;
    const int64_t after = i + 1 < c.hours.size() ? c.hours[i + 1].time : g.time + (g.time - before);
    const int x0 = l.time.X((before + g.time) / 2), x1 = l.time.X((g.time + after) / 2);
    // The width is at least one pixel, so a band never disappears at small sizes.
    const QRect band(x0, l.clouds.top() + 1, std::max(1, x1 - x0), l.clouds.height() - 1);
    if (g.cld) p.fillRect(band, CloudColour(*g.cld));
    else p.fillRect(band, QBrush(QColor(230, 230, 230), Qt::BDiagPattern));
  }
  p.setPen(Qt::black);
  p.drawText(QRect(0, l.clouds.top(), kLeft - 4, l.clouds.height()), Qt::AlignRight | Qt::AlignVCenter,
             QStringLiteral("clouds"));

  // Wind: an arrow along the direction the wind blows to, the speed below it.
  p.drawText(QRect(0, l.wind.top(), kLeft - 4, l.wind.height()), Qt::AlignRight | Qt::AlignVCenter,
             metric ? QStringLiteral("wind m/s") : QStringLiteral("wind mph"));
  const int mid = l.wind.top() + l.wind.height() * 2 / 5;
  for (const GuidanceHour& g : c.hours) {
    const int x = l.time.X(g.time);
    // An arrow needs both direction and a positive speed; a calm column shows only its speed
    // number.
    if (g.wdr && g.wsp && *g.wsp > 0) {
      // WDR is where the wind comes from, so adding 180 points the arrow where it goes; x uses sin
      // and y uses minus cos because screen y grows downward, so a wind from 270 draws pointing
      // right.
      const double to = (*g.wdr + 180) * std::numbers::pi / 180.0;  // screen: up is north
      // The half-length is capped at 14 pixels, so a tall wind panel does not give long arrows
      // that overlap their neighbours.
      const double len = std::min(l.wind.height() * 0.35, 14.0);
      const QPointF tip(x + std::sin(to) * len, mid - std::cos(to) * len);
      const QPointF tail(x - std::sin(to) * len, mid + std::cos(to) * len);
      p.setPen(QPen(Qt::black, 1.5));
      p.drawLine(tail, tip);
      // The arrowhead is two 5-pixel strokes drawn back from the tip at 0.5 radians either side of
      // the shaft's angle.
      const double a = std::atan2(tip.y() - tail.y(), tip.x() - tail.x());
      for (double side : {-0.5, 0.5})
        p.drawLine(tip, tip - QPointF(std::cos(a + side) * 5, std::sin(a + side) * 5));
    }
    if (g.wsp) {
      // Knots are converted to m/s or mph with the same factors as the wind text of the main
      // panel.
      const long shown = std::lround(*g.wsp * (metric ? 0.5144 : 1.15));
      p.drawText(QRect(x - 12, l.wind.bottom() - 14, 24, 13), Qt::AlignCenter, QString::number(shown));
    }
  }

  // Precipitation chances: 12-hour bars wide and pale behind the 6-hour bars.
  p.setPen(Qt::black);
  p.drawText(QRect(0, l.precipitation.top(), kLeft - 4, 14), Qt::AlignRight, QStringLiteral("100%"));
  p.drawText(QRect(0, l.precipitation.bottom() - 14, kLeft - 4, 14), Qt::AlignRight, QStringLiteral("0%"));
  p.drawText(QRect(0, l.precipitation.center().y() - 7, kLeft - 4, 14), Qt::AlignRight, QStringLiteral("precip."));
  // Each chance is a bar over the hours it covers, ending at its column's time.
  const auto bars = [&](std::optional<int> GuidanceHour::*chance, int hours, int inset, const QColor& colour) {
    for (const GuidanceHour& g : c.hours) {
      if (!(g.*chance)) continue;
      const int x = l.time.X(g.time);
      // Each bar covers the hours the chance refers to, ending at its column: a P12 at 00:00 spans
      // 12:00 to 00:00. The left edge is held one pixel inside the panel, so a bar that starts
      // before the issue time is clipped.
      const int x0 = l.time.X(g.time - hours * 3600);
      const QRect bar(QPoint(std::max(x0 + inset, l.precipitation.left() + 1), l.percent.Y(*(g.*chance))),
                      QPoint(x - inset, l.precipitation.bottom() - 1));
      p.fillRect(bar, colour);
    }
  };
  // The 12-hour bars go down first with a small inset, then the 6-hour bars over them with a wider
  // one, so both stay visible.
  bars(&GuidanceHour::p12, 12, 1, kP12Colour);
  bars(&GuidanceHour::p06, 6, 3, kP06Colour);
  p.setPen(kP06Colour);
  p.drawText(QRect(l.precipitation.right() - 220, l.precipitation.top() + 1, 100, 12), Qt::AlignRight,
             QStringLiteral("6-hour chance"));
  p.setPen(kP12Colour.darker(140));
  p.drawText(QRect(l.precipitation.right() - 110, l.precipitation.top() + 1, 106, 12), Qt::AlignRight,
             QStringLiteral("12-hour chance"));
}

QImage RenderMeteogram(const std::string& bulletin, bool metric, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  PaintMeteogram(p, size, ReadGuidanceHours(bulletin), metric);
  return image;
}

frmForecast::frmForecast(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("frmForecast"));
  setWindowTitle(QStringLiteral("Forecast"));
  resize(900, 600);
  setMinimumSize(500, 360);
  // The error is set before any bulletin arrives, so the first paint shows this message rather
  // than an empty note.
  read_.error = "none received yet";
}

void frmForecast::SetBulletin(const std::string& text) {
  // An empty text skips parsing and shows the same waiting message; any other text shows its
  // columns or the reader's error.
  read_ = text.empty() ? GuidanceRead{std::nullopt, "none received yet"} : ReadGuidanceHours(text);
  update();
}

void frmForecast::SetMetric(bool metric) {
  metric_ = metric;
  // update() only schedules a repaint, so several changes in a row cause a single paint.
  update();
}

void frmForecast::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintMeteogram(p, size(), read_, metric_);
}
