#include "display/qt/wind_painter.h"

#include <QPainter>
#include <QPen>
#include <cmath>

namespace {

// Line ends are computed in single precision; the pixel grid takes the nearest point.
QPoint ToPixel(float x, float y) {
  return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

void DrawTextAt(QPainter& painter, const QFontMetricsF& metrics, const QString& text,
                QPointF topLeft) {
  painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}

}  // namespace

QPointF WindTextTopLeft(const QString& text, const QFontMetricsF& metrics, bool gustLine) {
  const float w = static_cast<float>(metrics.horizontalAdvance(text));
  const float h = static_cast<float>(metrics.height());
  const float x = 66.0f - w / 2.0f;
  const float y = gustLine ? 132.0f - h : 0.0f;
  return QPointF(x, y);
}

void PaintWind(QPixmap& area, const WindDrawing& wind, const QFont& font) {
  area.fill(Qt::white);
  QPainter painter(&area);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setFont(font);
  QPen pen(QColor(0, 0, 0));
  pen.setWidthF(area.devicePixelRatio());  // cosmetic: in device pixels
  pen.setCosmetic(true);
  painter.setPen(pen);
  const QFontMetricsF metrics(font, &area);

  if (wind.unavailable) {
    DrawTextAt(painter, metrics, QString::fromStdString(wind.text), QPointF(0, 0));
    return;
  }
  if (wind.arrow) {
    // A line on pixel x covers column x at ratio 1; at a larger ratio the wider pen
    // is centred on the grid line, so it moves by half a pixel onto the same column.
    painter.save();
    if (area.devicePixelRatio() > 1.0) painter.translate(0.5, 0.5);
    for (const LineF& line : wind.lines)
      painter.drawLine(ToPixel(line.x1, line.y1), ToPixel(line.x2, line.y2));
    painter.restore();
  }
  const QString top = QString::fromStdString(wind.text);
  DrawTextAt(painter, metrics, top, WindTextTopLeft(top, metrics, false));
  if (wind.gustText) {
    const QString gust = QString::fromStdString(*wind.gustText);
    DrawTextAt(painter, metrics, gust, WindTextTopLeft(gust, metrics, true));
  }
}

QPixmap WindPicture(const WindDrawing& wind, const QFont& font, qreal ratio) {
  QPixmap area(QSize(kWindAreaSize, kWindAreaSize) * ratio);
  area.setDevicePixelRatio(ratio);
  PaintWind(area, wind, font);
  return area;
}
