#pragma once
// What the History and Forecast windows share: a time axis in UTC and in the computer's
// local time, the mapping of times and values to pixels, and polylines that break at
// gaps instead of joining across them.
#include <QColor>
#include <QPainter>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct TimeScale {
  int64_t from = 0, to = 1;  // UTC seconds
  int left = 0, right = 1;   // pixels
  int X(int64_t t) const {
    if (to <= from) return left;
    return left + static_cast<int>((t - from) * (right - left) / (to - from));
  }
  int64_t T(int x) const {
    if (right <= left) return from;
    return from + (int64_t{x} - left) * (to - from) / (right - left);
  }
};

struct ValueScale {
  double low = 0, high = 1;  // values
  int top = 0, bottom = 1;   // pixels
  int Y(double v) const {
    if (high <= low) return bottom;
    return bottom - static_cast<int>((v - low) * (bottom - top) / (high - low) + 0.5);
  }
};

// A range that holds every value with some room, on whole steps.
ValueScale FitValues(const std::vector<double>& values, int top, int bottom, double step,
                     double minimumSpan);

struct PlotPoint {
  int64_t time = 0;
  double value = 0;
};

// Draws the points (in time order) as lines, broken wherever two neighbours are more
// than maxGapSeconds apart; a point standing alone is drawn as a dot.
void DrawSeries(QPainter& p, const TimeScale& ts, const ValueScale& vs,
                const std::vector<PlotPoint>& points, int64_t maxGapSeconds, const QColor& colour,
                qreal width = 2);

// Frame, horizontal value grid with labels on the left.
void DrawValueAxis(QPainter& p, const QRect& plot, const ValueScale& vs, double step,
                   const QString& unit);

// Vertical lines at UTC midnights (solid) and ticks every tickHours, labels below the
// plot: the UTC hour on one line, the local hour on the next (dates at midnight).
void DrawTimeAxis(QPainter& p, const QRect& plot, const TimeScale& ts, int tickHours,
                  int labelTop);

inline const QColor kTemperatureColour(210, 0, 0);
inline const QColor kDewPointColour(0, 150, 0);
