/*
 * Draws the plot parts the windows share. FitValues picks a value range on whole steps, and the
 * resulting ValueScale maps values to pixels for DrawValueAxis, which draws the grid, labels and
 * frame, and for DrawSeries, which draws the data. DrawTimeAxis draws vertical lines and two-line
 * labels from a TimeScale. Each drawing function saves and restores the painter, so its pen and
 * brush changes stay inside it.
 */
#include "forecast/qt/plot_frame.h"

#include <QDateTime>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

ValueScale FitValues(const std::vector<double>& values, int top, int bottom, double step,
                     double minimumSpan) {
  ValueScale vs;
  vs.top = top;
  vs.bottom = bottom;
  // With no values the range is simply zero to minimumSpan.
  if (values.empty()) {
    vs.low = 0;
    vs.high = minimumSpan;
    return vs;
  }
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  // Half a step of room on each side, rounded out to whole steps: values 14 to 21 with step 5 give
  // floor(2.3)*5 = 10 and ceil(4.7)*5 = 25; a minimumSpan of 20 then widens this to 5 to 30.
  double low = std::floor((*lo - step / 2) / step) * step;
  double high = std::ceil((*hi + step / 2) / step) * step;
  while (high - low < minimumSpan) {
    low -= step;
    high += step;
  }
  vs.low = low;
  vs.high = high;
  return vs;
}

void DrawSeries(QPainter& p, const TimeScale& ts, const ValueScale& vs,
                const std::vector<PlotPoint>& points, int64_t maxGapSeconds, const QColor& colour,
                qreal width) {
  p.save();
  p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(colour);
  std::size_t i = 0;
  while (i < points.size()) {
    std::size_t j = i + 1;
    while (j < points.size() && points[j].time - points[j - 1].time <= maxGapSeconds) ++j;
    if (j - i == 1) {
      p.drawEllipse(QPointF(ts.X(points[i].time), vs.Y(points[i].value)), width, width);
    } else {
      QPainterPath path;
      path.moveTo(ts.X(points[i].time), vs.Y(points[i].value));
      for (std::size_t k = i + 1; k < j; ++k) path.lineTo(ts.X(points[k].time), vs.Y(points[k].value));
      // The brush is cleared so the path is stroked, not filled as a closed shape, then set back
      // for the next dot.
      p.setBrush(Qt::NoBrush);
      p.drawPath(path);
      p.setBrush(colour);
    }
    i = j;
  }
  p.restore();
}

void DrawValueAxis(QPainter& p, const QRect& plot, const ValueScale& vs, double step,
                   const QString& unit) {
  p.save();
  p.setPen(QColor(225, 225, 225));
  const QFontMetrics fm = p.fontMetrics();
  // The small tolerance keeps the top grid line when repeated adding of a fractional step falls
  // just short of high.
  for (double v = vs.low; v <= vs.high + 1e-9; v += step) {
    const int y = vs.Y(v);
    p.setPen(QColor(225, 225, 225));
    p.drawLine(plot.left(), y, plot.right(), y);
    p.setPen(Qt::black);
    const QString text = QString::number(v, 'f', step < 1 ? 2 : 0);
    p.drawText(QRect(0, y - fm.height() / 2, plot.left() - 4, fm.height()),
               Qt::AlignRight | Qt::AlignVCenter, text);
  }
  p.setPen(Qt::black);
  p.drawText(QRect(0, plot.top() - fm.height() - 2, plot.left() + 400, fm.height()),
             Qt::AlignLeft | Qt::AlignVCenter, unit);
  p.setBrush(Qt::NoBrush);
  p.setPen(QColor(120, 120, 120));
  p.drawRect(plot);
  p.restore();
}

void DrawTimeAxis(QPainter& p, const QRect& plot, const TimeScale& ts, int tickHours,
                  int labelTop) {
  p.save();
  const QFontMetrics fm = p.fontMetrics();
  const int64_t tick = int64_t{tickHours} * 3600;
  // Rounds up to the first tick multiple counted from the epoch: a 3-hour tick with from = 10801
  // gives 21600, so t % 86400 finds UTC midnights.
  int64_t t = (ts.from + tick - 1) / tick * tick;
  int lastLabelRight = plot.left() - 2;  // keeps clear of the axis names
  for (; t <= ts.to; t += tick) {
    const int x = ts.X(t);
    const bool midnight = t % 86400 == 0;
    p.setPen(midnight ? QPen(QColor(90, 90, 90), 1) : QPen(QColor(215, 215, 215), 1, Qt::DotLine));
    p.drawLine(x, plot.top(), x, plot.bottom());
    const QDateTime u = QDateTime::fromSecsSinceEpoch(t, Qt::UTC);
    const QDateTime l = u.toLocalTime();
    const QString utcText = midnight ? u.toString(QStringLiteral("ddd d MMM")) + QStringLiteral(" 00Z")
                                     : u.toString(QStringLiteral("HH'Z'"));
    const QString localText = l.toString(l.time().hour() == 0 || midnight
                                             ? QStringLiteral("ddd HH:mm")
                                             : QStringLiteral("HH:mm"));
    const int w = std::max(fm.horizontalAdvance(utcText), fm.horizontalAdvance(localText));
    // A label that would come within 4 pixels of the last drawn one is skipped, but its line is
    // already drawn.
    if (x - w / 2 <= lastLabelRight + 4) continue;
    p.setPen(Qt::black);
    p.drawText(QRect(x - w / 2, labelTop, w, fm.height()), Qt::AlignCenter, utcText);
    p.setPen(QColor(80, 80, 160));
    p.drawText(QRect(x - w / 2, labelTop + fm.height(), w, fm.height()), Qt::AlignCenter, localText);
    lastLabelRight = x + w / 2;
  }
  p.setPen(Qt::black);
  p.drawText(QRect(0, labelTop, plot.left() - 4, fm.height()), Qt::AlignRight, QStringLiteral("UTC"));
  p.setPen(QColor(80, 80, 160));
  p.drawText(QRect(0, labelTop + fm.height(), plot.left() - 4, fm.height()), Qt::AlignRight,
             QStringLiteral("local"));
  p.restore();
}
