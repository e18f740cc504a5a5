#include "display/qt/tray_tile.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace {

// 96 dots per inch: the pixel sizes of the 8 and 8.25 point fonts do not depend
// on the screen the program happens to run on.
constexpr int kDotsPerMeter96Dpi = 3780;

// The picture starts with an 8.25 point font and draws in 8 points; after the first
// draw it keeps the 8 point font.
constexpr qreal kFirstPointSize = 8.25;
constexpr qreal kDrawPointSize = 8;

int NearestPixel(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

}  // namespace

void RegisterTrayTileFontSubstitutes() {
  static const bool done = [] {
    QFont::insertSubstitutions(QStringLiteral("MS Serif"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    return true;
  }();
  (void)done;
}

QFont TrayTileFont(qreal pointSize) {
  RegisterTrayTileFontSubstitutes();
  QFont font(QStringLiteral("MS Serif"));
  font.setStyleHint(QFont::Serif);
  font.setPointSizeF(pointSize);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

TrayTilePicture::TrayTilePicture()
    : image_(kTrayTileSize, kTrayTileSize, QImage::Format_RGB32),
      font_(TrayTileFont(kFirstPointSize)) {
  image_.setDotsPerMeterX(kDotsPerMeter96Dpi);
  image_.setDotsPerMeterY(kDotsPerMeter96Dpi);
  image_.fill(Qt::white);
}

const QImage& TrayTilePicture::draw(const QString& text) {
  QPainter p(&image_);
  p.fillRect(0, 0, kTrayTileSize, kTrayTileSize, kTrayTileBack);

  // Dark right and bottom edge (a line stops short of its end point), then the two
  // softened ends of that edge.
  p.fillRect(15, 0, 1, 15, Qt::black);
  p.fillRect(0, 15, 16, 1, Qt::black);
  p.fillRect(15, 0, 1, 1, kTrayTileCorner);
  p.fillRect(0, 15, 1, 1, kTrayTileCorner);

  // Measure in the font the picture holds now, then switch to 8-point regular.
  QFontMetrics before(font_, &image_);
  const float h = static_cast<float>(before.height());
  const float w = static_cast<float>(before.horizontalAdvance(text));
  const float y = 8.0f - h / 2.0f;
  const float x = 7.0f - w / 2.0f;
  if (font_.pointSizeF() != kDrawPointSize) font_ = TrayTileFont(kDrawPointSize);

  // Text is placed by its top edge; the painter places it by its baseline.  What
  // falls outside the tile is cut by the picture's own bounds.
  p.setFont(font_);
  p.setPen(kTrayTileText);
  const int ascent = QFontMetrics(font_, &image_).ascent();
  p.drawText(QPoint(NearestPixel(x), NearestPixel(y) + ascent), text);
  p.end();
  return image_;
}

QIcon MakeTrayIcon(const QImage& tile) {
  if (tile.isNull()) return QIcon();
  return QIcon(QPixmap::fromImage(tile));
}
