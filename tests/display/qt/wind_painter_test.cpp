// The wind picture: arrow lines on the pixel grid, texts centred on x = 66, the gust
// line ending on the last row, the "unavailable" text at the top-left corner.
#include <QFontInfo>
#include <cmath>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include "display/qt/design_font.h"
#include "display/qt/wind_painter.h"

namespace {

bool Dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }
bool White(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(255, 255, 255); }

// Bounding box of the non-white pixels inside rows [top, bottom].
QRect InkBox(const QImage& image, int top, int bottom) {
  QRect box;
  for (int y = top; y <= bottom; ++y)
    for (int x = 0; x < image.width(); ++x)
      if (!White(image, x, y)) box |= QRect(x, y, 1, 1);
  return box;
}

WindDrawing NorthArrow() {
  // A wind from the north: the downwind end straight below the centre, the narrow
  // triangle's base 50 pixels above it.
  WindDrawing w;
  w.arrow = true;
  const float ax = 66 + 50 * std::sin(-0.1f), ay = 66 - 50 * std::cos(-0.1f);
  const float bx = 66 + 50 * std::sin(0.1f), by = 66 - 50 * std::cos(0.1f);
  w.lines = {LineF{66, 66, 66, 116}, LineF{66, 66, ax, ay}, LineF{ax, ay, bx, by},
             LineF{bx, by, 66, 66}};
  return w;
}

class WindPainterTest : public ::testing::Test {
 protected:
  QFont font = ComicFont(8.25);
  QFontMetricsF Metrics(const QPixmap& area) const { return QFontMetricsF(font, &area); }
};

TEST_F(WindPainterTest, DesignFontResolvesToAnInstalledLookAlike) {
  const QFontInfo info(font);
  EXPECT_EQ(info.family(), QStringLiteral("Comic Neue"));
}

TEST_F(WindPainterTest, ArrowLinesAreBlackOnePixelLinesOnTheGrid) {
  const QImage image = WindPicture(NorthArrow(), font).toImage();
  ASSERT_EQ(image.size(), QSize(kWindAreaSize, kWindAreaSize));
  // The shaft from the centre to the downwind end, and nothing beyond its end.
  for (int y = 66; y <= 116; ++y) EXPECT_TRUE(Dark(image, 66, y)) << "shaft row " << y;
  EXPECT_TRUE(White(image, 66, 118));
  EXPECT_TRUE(White(image, 65, 100));
  EXPECT_TRUE(White(image, 67, 100));
  // The triangle's base near y = 16 and its two sides meeting at the centre.
  EXPECT_TRUE(Dark(image, 61, 16));
  EXPECT_TRUE(Dark(image, 71, 16));
  EXPECT_TRUE(White(image, 66, 30));  // inside the narrow triangle
  EXPECT_EQ(image.pixel(66, 100), qRgb(0, 0, 0));
}

TEST_F(WindPainterTest, ScaledScreensGetTheSameDrawingAtTwiceThePixels) {
  const QPixmap picture = WindPicture(NorthArrow(), font, 2.0);
  EXPECT_EQ(picture.devicePixelRatio(), 2.0);
  const QImage image = picture.toImage();
  ASSERT_EQ(image.size(), QSize(2 * kWindAreaSize, 2 * kWindAreaSize));
  // The shaft keeps its place and is two device pixels wide, one logical pixel.
  for (int y = 2 * 66 + 1; y <= 2 * 116; ++y) {
    EXPECT_TRUE(Dark(image, 132, y) && Dark(image, 133, y)) << "shaft row " << y;
  }
  EXPECT_TRUE(White(image, 131, 200));
  EXPECT_TRUE(White(image, 134, 200));
  EXPECT_TRUE(White(image, 132, 2 * 118));
}

TEST_F(WindPainterTest, TopTextIsCentredOnTheArrowLine) {
  for (const char* text : {"Calm Winds", "From the NW @ 14MPH", "Variable  @ 3MPH", "No Wind Info"}) {
    WindDrawing w;
    w.text = text;
    QPixmap area(kWindAreaSize, kWindAreaSize);
    PaintWind(area, w, font);
    const QImage image = area.toImage();
    const QFontMetricsF m = Metrics(area);
    const QRect ink = InkBox(image, 0, kWindAreaSize - 1);
    ASSERT_FALSE(ink.isEmpty()) << text;
    EXPECT_GE(ink.top(), 0) << text;
    EXPECT_LT(ink.bottom(), m.height()) << text;
    const double centre = (ink.left() + ink.right() + 1) / 2.0;
    EXPECT_NEAR(centre, 66.0, 2.0) << text;
  }
}

TEST_F(WindPainterTest, GustLineEndsOnTheLastRow) {
  WindDrawing w;
  w.text = "From the S @ 7.7 m/s";
  w.gustText = "Gusting to 12.9 m/s";
  QPixmap area(kWindAreaSize, kWindAreaSize);
  PaintWind(area, w, font);
  const QImage image = area.toImage();
  const QFontMetricsF m = Metrics(area);
  const QPointF at = WindTextTopLeft(QStringLiteral("Gusting to 12.9 m/s"), m, true);
  EXPECT_FLOAT_EQ(static_cast<float>(at.y() + m.height()), 132.0f);
  const QRect ink = InkBox(image, 70, kWindAreaSize - 1);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.top(), at.y());
  EXPECT_LE(ink.bottom(), 132);
  EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, 66.0, 2.0);
}

TEST_F(WindPainterTest, TextPositionIsHalfTheWidthLeftOfTheCentre) {
  QPixmap area(kWindAreaSize, kWindAreaSize);
  const QFontMetricsF m = Metrics(area);
  for (const char* text : {"N", "Calm Winds", "Gusting to 37MPH"}) {
    const QString s = QString::fromLatin1(text);
    const float w = static_cast<float>(m.horizontalAdvance(s));
    EXPECT_FLOAT_EQ(static_cast<float>(WindTextTopLeft(s, m, false).x()), 66.0f - w / 2.0f) << text;
    EXPECT_EQ(WindTextTopLeft(s, m, false).y(), 0.0) << text;
  }
}

TEST_F(WindPainterTest, UnavailableWritesOnlyItsTextAtTheTopLeftCorner) {
  QPixmap area(kWindAreaSize, kWindAreaSize);
  PaintWind(area, NorthArrow(), font);  // an earlier drawing must not survive
  WindDrawing w = NorthArrow();
  w.unavailable = true;
  w.text = "Wind Data Unavailable";
  w.gustText = "Gusting to 35MPH";
  PaintWind(area, w, font);
  const QImage image = area.toImage();
  const QFontMetricsF m = Metrics(area);
  const QRect ink = InkBox(image, 0, kWindAreaSize - 1);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_LE(ink.left(), 2);
  EXPECT_LT(ink.bottom(), m.height());
  EXPECT_TRUE(White(image, 66, 100));
}

TEST_F(WindPainterTest, EveryPaintStartsFromWhite) {
  QPixmap area(kWindAreaSize, kWindAreaSize);
  PaintWind(area, NorthArrow(), font);
  PaintWind(area, WindDrawing{}, font);
  EXPECT_TRUE(InkBox(area.toImage(), 0, kWindAreaSize - 1).isEmpty());
}

}  // namespace
