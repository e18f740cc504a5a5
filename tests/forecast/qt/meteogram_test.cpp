// Offscreen pictures of the Forecast window: a known bulletin draws its X/N marks and its
// curves where the bulletin's values and hours put them.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <cstdlib>

#include "forecast/guidance_hours.h"
#include "forecast/qt/frmforecast.h"

namespace {

std::string Fixture(const char* name) {
  QFile f(QStringLiteral(SKY_FIXTURES "/") + QString::fromLatin1(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll().toStdString();
}

bool Near(QRgb pixel, const QColor& want, int tolerance = 50) {
  return std::abs(qRed(pixel) - want.red()) <= tolerance && std::abs(qGreen(pixel) - want.green()) <= tolerance &&
         std::abs(qBlue(pixel) - want.blue()) <= tolerance;
}

// Any pixel within `radius` of the point has the colour.
bool NearPoint(const QImage& image, QPoint at, const QColor& want, int radius = 1) {
  for (int dx = -radius; dx <= radius; ++dx)
    for (int dy = -radius; dy <= radius; ++dy)
      if (Near(image.pixel(at.x() + dx, at.y() + dy), want)) return true;
  return false;
}

TEST(Meteogram, MarksAndCurvesStandAtTheirHoursAndValues) {
  const QSize size(900, 600);
  for (bool metric : {false, true}) {
    SCOPED_TRACE(metric ? "Metric" : "English");
    const std::string text = Fixture("mav-kbis-12z.txt");
    const QImage image = RenderMeteogram(text, metric, size);
    const GuidanceColumns c = *ReadGuidanceHours(text).columns;
    const MeteogramLayout l = LayOutMeteogram(c, size, metric);

    // The layout itself: hours run left to right inside the plot, warmer is higher.
    EXPECT_GT(l.time.X(c.hours.front().time), l.temperature.left());
    EXPECT_LT(l.time.X(c.hours.back().time), l.temperature.right());
    EXPECT_LT(l.degrees.Y(l.Shown(85)), l.degrees.Y(l.Shown(57)));
    EXPECT_GE(l.degrees.Y(l.Shown(86)), l.temperature.top());
    EXPECT_LE(l.degrees.Y(l.Shown(51)), l.temperature.bottom());

    int marks = 0;
    for (const GuidanceHour& h : c.hours) {
      const int x = l.time.X(h.time);
      if (h.xn) {
        ++marks;
        EXPECT_TRUE(Near(image.pixel(x, l.degrees.Y(l.Shown(*h.xn))), h.xnMax ? kMaxMarkColour : kMinMarkColour))
            << "X/N " << *h.xn;
        continue;  // the mark covers the curves there
      }
      EXPECT_TRUE(NearPoint(image, {x, l.degrees.Y(l.Shown(*h.tmp))}, kTemperatureColour)) << "TMP " << *h.tmp;
      if (std::abs(*h.tmp - *h.dpt) > 3) {
        EXPECT_TRUE(NearPoint(image, {x, l.degrees.Y(l.Shown(*h.dpt))}, kDewPointColour)) << "DPT " << *h.dpt;
      }
    }
    EXPECT_EQ(marks, 5);

    // The last 6-hour chance (5 %) and 12-hour chance (12 %) end at the last column; the
    // 12-hour bar shows between the two 6-hour bars it spans.
    const int xLast = l.time.X(c.hours.back().time);
    EXPECT_TRUE(Near(image.pixel(xLast - 6, l.precipitation.bottom() - 2), kP06Colour));
    EXPECT_TRUE(Near(image.pixel(l.time.X(c.hours[19].time), l.precipitation.bottom() - 2), kP12Colour, 20));
    // Above the bars, nothing of them.
    EXPECT_FALSE(Near(image.pixel(xLast - 6, l.percent.Y(50)), kP06Colour));
  }
}

TEST(Meteogram, PartialAndMissingBulletinsDrawWhatTheyHave) {
  const QSize size(900, 600);
  const std::string partial = Fixture("mav-kbis-00z.txt");
  const QImage image = RenderMeteogram(partial, false, size);
  const GuidanceColumns c = *ReadGuidanceHours(partial).columns;
  const MeteogramLayout l = LayOutMeteogram(c, size, false);
  const GuidanceHour& first = c.hours.front();
  EXPECT_TRUE(NearPoint(image, {l.time.X(first.time), l.degrees.Y(*first.tmp)}, kTemperatureColour));
  // No precipitation row: no bars anywhere.
  for (int x = l.precipitation.left() + 2; x < l.precipitation.right() - 2; x += 3)
    ASSERT_FALSE(Near(image.pixel(x, l.precipitation.bottom() - 2), kP06Colour, 20)) << x;

  // Nothing to draw: a message, no curves, and no crash.
  const QImage none = RenderMeteogram("<html>no bulletin</html>", false, size);
  int red = 0;
  for (int y = 0; y < size.height(); y += 2)
    for (int x = 0; x < size.width(); x += 2) red += Near(none.pixel(x, y), kTemperatureColour, 30);
  EXPECT_EQ(red, 0);
}

}  // namespace
