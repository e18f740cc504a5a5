// The 16 x 16 tray tile: background, edge, corner points and the text placement.
#include "display/qt/tray_tile.h"

#include <gtest/gtest.h>

#include <QFontInfo>

namespace {

struct Extent {
  int left = 99, right = -1, top = 99, bottom = -1, count = 0;
};

// Where the text colour appears on the tile.
Extent TextExtent(const QImage& tile) {
  Extent e;
  for (int y = 0; y < tile.height(); ++y) {
    for (int x = 0; x < tile.width(); ++x) {
      if (tile.pixelColor(x, y) != kTrayTileText) continue;
      e.left = std::min(e.left, x);
      e.right = std::max(e.right, x);
      e.top = std::min(e.top, y);
      e.bottom = std::max(e.bottom, y);
      ++e.count;
    }
  }
  return e;
}

TEST(TrayTile, BackgroundEdgeAndCorners) {
  TrayTilePicture picture;
  const QImage& tile = picture.draw(QString());
  ASSERT_EQ(tile.size(), QSize(16, 16));
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      QColor expected = kTrayTileBack;
      if (x == 15 || y == 15) expected = Qt::black;
      if ((x == 15 && y == 0) || (x == 0 && y == 15)) expected = kTrayTileCorner;
      ASSERT_EQ(tile.pixelColor(x, y), expected) << x << "," << y;
    }
  }
}

TEST(TrayTile, TemperaturesAreCentredInTheTextColour) {
  for (const char* caption : {"45", "7", "-10", "100"}) {
    TrayTilePicture picture;
    const QImage& tile = picture.draw(QString::fromLatin1(caption));
    const Extent e = TextExtent(tile);
    ASSERT_GT(e.count, 3) << caption;
    // Centred on x = 7 and y = 8 within a pixel or two either way.
    EXPECT_LE(std::abs((e.left + e.right) - 14), 3) << caption << " " << e.left << ".." << e.right;
    EXPECT_LE(std::abs((e.top + e.bottom) - 16), 5) << caption << " " << e.top << ".." << e.bottom;
    // Every pixel that is neither text nor edge keeps the background.
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const QColor c = tile.pixelColor(x, y);
        ASSERT_TRUE(c == kTrayTileBack || c == kTrayTileText || c == QColor(Qt::black) ||
                    c == kTrayTileCorner)
            << caption << " at " << x << "," << y;
      }
    }
  }
}

TEST(TrayTile, MissingIsCutAtBothSides) {
  TrayTilePicture picture;
  const QImage& tile = picture.draw(QStringLiteral("Missing"));
  const Extent e = TextExtent(tile);
  EXPECT_EQ(e.left, 0);
  // The text runs under the right edge: it is drawn after the edge.
  EXPECT_GE(e.right, 14);
  bool textOnEdge = false;
  for (int y = 0; y < 15; ++y) textOnEdge |= tile.pixelColor(15, y) == kTrayTileText;
  EXPECT_TRUE(textOnEdge);
}

TEST(TrayTile, RedrawReplacesTheOldText) {
  // Both pictures measure their second text in the same 8-point font.
  TrayTilePicture afterMissing;
  afterMissing.draw(QStringLiteral("Missing"));
  TrayTilePicture afterSame;
  afterSame.draw(QStringLiteral("45"));
  EXPECT_EQ(afterMissing.draw(QStringLiteral("45")), afterSame.draw(QStringLiteral("45")));
}

TEST(TrayTile, AnOldReportsNumberIsGreyInTheSamePlaces) {
  // Each picture keeps its font between draws, so the two are drawn alike from the start.
  TrayTilePicture live, old;
  const QImage fresh = live.draw(QStringLiteral("72"));
  const QImage stale = old.draw(QStringLiteral("72"), true);
  const TrayRgb g = TrayTextColour(true);
  const QColor grey(g.red, g.green, g.blue);
  int greyPixels = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool text = fresh.pixelColor(x, y) == kTrayTileText;
      EXPECT_EQ(stale.pixelColor(x, y) == grey, text) << x << "," << y;
      if (!text) {
        EXPECT_EQ(stale.pixelColor(x, y), fresh.pixelColor(x, y)) << x << "," << y;
      }
      greyPixels += text;
    }
  }
  EXPECT_GT(greyPixels, 10);
  EXPECT_EQ(TextExtent(stale).count, 0);
}

TEST(TrayTile, FontIsASerifFaceAndBecomesEightPoint) {
  TrayTilePicture picture;
  EXPECT_DOUBLE_EQ(picture.font().pointSizeF(), 8.25);
  picture.draw(QStringLiteral("45"));
  EXPECT_DOUBLE_EQ(picture.font().pointSizeF(), 8.0);
  EXPECT_FALSE(picture.font().bold());
  const QString family = QFontInfo(picture.font()).family();
  EXPECT_TRUE(family == "Liberation Serif" || family == "DejaVu Serif") << family.toStdString();
}

TEST(TrayTile, IconCarriesTheTile) {
  TrayTilePicture picture;
  const QImage& tile = picture.draw(QStringLiteral("45"));
  const QIcon icon = MakeTrayIcon(tile);
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_RGB32),
            tile.convertToFormat(QImage::Format_RGB32));
  EXPECT_TRUE(MakeTrayIcon(QImage()).isNull());
}

}  // namespace

namespace {

// The larger tiles: the same picture scaled, with the edge as thick as the scale.
TEST(TrayTileSizes, EverySizeHasTheFrameAndACentredTemperature) {
  for (int size : kTrayTileSizes) {
    SCOPED_TRACE(size);
    const TrayTileLayout layout = TrayTileLayoutFor(size);
    TrayTilePicture picture(size);
    const QImage& tile = picture.draw(QStringLiteral("45"));
    ASSERT_EQ(tile.size(), QSize(size, size));
    const int e = layout.edge;
    const Extent text = TextExtent(tile);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const QColor c = tile.pixelColor(x, y);
        const bool edge = x >= size - e || y >= size - e;
        const bool corner = (x >= size - e && y < e) || (x < e && y >= size - e);
        if (corner) {
          ASSERT_EQ(c, kTrayTileCorner) << x << "," << y;
        } else if (edge) {
          ASSERT_EQ(c, QColor(Qt::black)) << x << "," << y;
        } else {
          ASSERT_TRUE(c == kTrayTileBack || c == kTrayTileText) << x << "," << y;
        }
      }
    }
    // Centred on the scaled centre, to within a pixel or two at the scale of the tile.
    const float slack = 3.0f * size / 16.0f;
    EXPECT_LE(std::abs((text.left + text.right) / 2.0f - layout.centreX), slack)
        << text.left << ".." << text.right;
    EXPECT_LE(std::abs((text.top + text.bottom) / 2.0f - layout.centreY), 2.5f * slack)
        << text.top << ".." << text.bottom;
    // The font grows with the tile: the digits cover about the same share of it.
    EXPECT_GE(text.right - text.left + 1, size / 2) << "text width";
    EXPECT_LE(text.right - text.left + 1, size) << "text width";
    EXPECT_DOUBLE_EQ(picture.font().pointSizeF(), layout.drawPointSize);
  }
}

TEST(TrayTileSizes, TheSetGivesOneIconWithEverySizeAndTheClassicTileAt16) {
  TrayTileSet set;
  const QIcon icon = set.draw(QStringLiteral("-10"));
  QList<int> sizes;
  for (QSize s : icon.availableSizes()) sizes << s.width();
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (QList<int>{16, 22, 24, 32, 48, 64}));
  TrayTilePicture classic;
  EXPECT_EQ(icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_RGB32),
            classic.draw(QStringLiteral("-10")));
  for (int size : kTrayTileSizes) {
    EXPECT_EQ(icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_RGB32),
              set.picture(size).image())
        << size;
  }
}

}  // namespace

namespace {

// While a weather alert is in force the tile gets a frame of the alert's colour along
// its top and left; the number is drawn over it and stays exactly as without it.
TEST(TrayTileSizes, AlertFrameAtEverySizeLeavesTheNumberWhole) {
  const QColor red(204, 0, 0);
  for (int size : kTrayTileSizes) {
    for (const char* caption : {"-10", "100", "7"}) {
      SCOPED_TRACE(std::to_string(size) + " " + caption);
      const TrayTileLayout layout = TrayTileLayoutFor(size);
      TrayTilePicture plain(size), marked(size);
      const QImage without = plain.draw(QString::fromLatin1(caption));
      marked.setAlertColour(red);
      const QImage with = marked.draw(QString::fromLatin1(caption));
      const int f = layout.alertFrame, e = layout.edge;
      ASSERT_GE(f, 2);
      int framePixels = 0;
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          const bool text = without.pixelColor(x, y) == kTrayTileText;
          ASSERT_EQ(with.pixelColor(x, y) == kTrayTileText, text) << x << "," << y;
          const bool frame = (y < f || x < f) && x < size - e && y < size - e;
          if (frame && !text) {
            ASSERT_EQ(with.pixelColor(x, y), red) << x << "," << y;
            ++framePixels;
          } else if (!text) {
            ASSERT_EQ(with.pixelColor(x, y), without.pixelColor(x, y)) << x << "," << y;
          }
        }
      }
      EXPECT_GT(framePixels, (size - e) * f) << "most of the frame shows";
      // The alert over: the next drawing is the plain tile again (both second drawings:
      // a tile measures its first text in the first font).
      marked.setAlertColour(QColor());
      EXPECT_TRUE(marked.draw(QString::fromLatin1(caption)) == plain.draw(QString::fromLatin1(caption)));
    }
  }
}

}  // namespace
