// Offscreen pictures of the History window: values at their times, gaps left open, and
// the window's range choice and hover text.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTime>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>
#include <cstdlib>

#include "history/qt/frmhistory.h"

namespace {

bool Near(QRgb pixel, const QColor& want, int tolerance = 50) {
  return std::abs(qRed(pixel) - want.red()) <= tolerance && std::abs(qGreen(pixel) - want.green()) <= tolerance &&
         std::abs(qBlue(pixel) - want.blue()) <= tolerance;
}

bool Column(const QImage& image, int x, int y, const QColor& want) {
  for (int dy = -1; dy <= 1; ++dy)
    if (Near(image.pixel(x, y + dy), want)) return true;
  return false;
}

constexpr int64_t kTo = 1796043600;  // 2026-11-30 13:00 UTC

// Hourly rows over the last 24 hours, none between 8 and 12 hours ago.
std::vector<StoredObservation> RowsWithAGap() {
  std::vector<StoredObservation> rows;
  for (int h = 23; h >= 0; --h) {
    if (h > 8 && h < 12) continue;
    StoredObservation r;
    r.station = "KBIS";
    r.time = kTo - h * 3600;
    r.report = "KBIS report " + std::to_string(h);
    r.temp = 10;
    r.dewPoint = 0;
    r.pressure = 1015;
    r.windSpeed = 10;
    if (h == 3) r.windGust = 25;
    rows.push_back(r);
  }
  return rows;
}

TEST(HistoryPicture, LinesJoinNeighboursAndLeaveGapsOpen) {
  const QSize size(900, 640);
  const std::vector<StoredObservation> rows = RowsWithAGap();
  for (bool metric : {false, true}) {
    SCOPED_TRACE(metric ? "Metric" : "English");
    const QImage image = RenderHistory("KBIS", rows, kTo, 24, metric, size);
    const HistoryPlotLayout l = LayOutHistory(rows, kTo, 24, size, metric);
    const int yTemp = l.degrees.Y(l.Degrees(10)), yDew = l.degrees.Y(l.Degrees(0));
    const int yPress = l.pressureScale.Y(l.Pressure(1015)), yWind = l.speed.Y(l.Speed(10));
    EXPECT_LT(yTemp, yDew);

    const auto mid = [&](int hoursAgoA, int hoursAgoB) {
      return (l.time.X(kTo - hoursAgoA * 3600) + l.time.X(kTo - hoursAgoB * 3600)) / 2;
    };
    // Between two reports an hour apart: every line.
    const int joined = mid(5, 4);
    EXPECT_TRUE(Column(image, joined, yTemp, kTemperatureColour));
    EXPECT_TRUE(Column(image, joined, yDew, kDewPointColour));
    EXPECT_TRUE(Column(image, joined, yPress, kPressureColour));
    EXPECT_TRUE(Column(image, joined, yWind, kWindColour));
    // Across the four missing hours: none.
    const int gap = mid(12, 8);
    EXPECT_FALSE(Column(image, gap, yTemp, kTemperatureColour));
    EXPECT_FALSE(Column(image, gap, yDew, kDewPointColour));
    EXPECT_FALSE(Column(image, gap, yPress, kPressureColour));
    EXPECT_FALSE(Column(image, gap, yWind, kWindColour));
    // The gust is a mark at its report.
    EXPECT_TRUE(Column(image, l.time.X(kTo - 3 * 3600), l.speed.Y(l.Speed(25)), kGustColour));
  }
}

TEST(HistoryWindow, RangeChoiceReadsTheRowsAndHoverShowsTheReport) {
  std::vector<std::pair<int64_t, int64_t>> asked;
  frmHistory w(
      [&](const std::string& station, int64_t from, int64_t to) {
        EXPECT_EQ(station, "KBIS");
        asked.emplace_back(from, to);
        return RowsWithAGap();
      },
      [] { return kTo; });
  w.SetStation("KBIS");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), std::make_pair(kTo - 24 * 3600, kTo));
  auto* range = w.findChild<QComboBox*>(QStringLiteral("cboRange"));
  ASSERT_TRUE(range);
  range->setCurrentIndex(2);
  EXPECT_EQ(w.hours(), 168);
  EXPECT_EQ(asked.back(), std::make_pair(kTo - 168 * 3600, kTo));
  range->setCurrentIndex(0);

  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const HistoryPlotLayout l = LayOutHistory(w.rows(), kTo, 24, w.size(), false);
  const QPoint at(l.time.X(kTo - 4 * 3600), l.temperature.center().y());
  QMouseEvent move(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &move);
  EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("KBIS report 4"))) << QToolTip::text().toStdString();
  EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("2026-11-30 09:00 UTC"))) << QToolTip::text().toStdString();
}

}  // namespace
