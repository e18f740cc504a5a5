#include "display/qt/tray_tile.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace {

// 96 dots per inch: the pixel sizes of the 8 and 8.25 point fonts do not depend
// on the screen the program happens to run on.
constexpr int kDotsPerMeter96Dpi = 3780;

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

TrayTilePicture::TrayTilePicture(int size)
    : layout_(TrayTileLayoutFor(size)),
      image_(layout_.size, layout_.size, QImage::Format_RGB32),
      font_(TrayTileFont(layout_.firstPointSize)) {
  image_.setDotsPerMeterX(kDotsPerMeter96Dpi);
  image_.setDotsPerMeterY(kDotsPerMeter96Dpi);
  image_.fill(Qt::white);
}

const QImage& TrayTilePicture::draw(const QString& text, bool stale) {
  const int n = layout_.size;
  const int e = layout_.edge;
  QPainter p(&image_);
  p.fillRect(0, 0, n, n, kTrayTileBack);
  if (alert_.isValid()) {
    p.fillRect(0, 0, n - e, layout_.alertFrame, alert_);
    p.fillRect(0, 0, layout_.alertFrame, n - e, alert_);
  }

  // Dark right and bottom edge (on the 16-pixel tile a line from (15, 0) to (15, 15)
  // stops short of its end point), then the two softened ends of that edge.
  p.fillRect(n - e, 0, e, n - e, Qt::black);
  p.fillRect(0, n - e, n, e, Qt::black);
  p.fillRect(n - e, 0, e, e, kTrayTileCorner);
  p.fillRect(0, n - e, e, e, kTrayTileCorner);

  // Measure in the font the picture holds now, then switch to the drawing font.
  QFontMetrics before(font_, &image_);
  const TrayTextPoint at =
      TrayTextPosition(layout_, static_cast<float>(before.horizontalAdvance(text)),
                       static_cast<float>(before.height()));
  if (font_.pointSizeF() != layout_.drawPointSize) font_ = TrayTileFont(layout_.drawPointSize);

  // Text is placed by its top edge; the painter places it by its baseline.  What
  // falls outside the tile is cut by the picture's own bounds.
  p.setFont(font_);
  const TrayRgb colour = TrayTextColour(stale);
  p.setPen(QColor(colour.red, colour.green, colour.blue));
  const int ascent = QFontMetrics(font_, &image_).ascent();
  p.drawText(QPoint(NearestPixel(at.x), NearestPixel(at.y) + ascent), text);
  p.end();
  return image_;
}

QIcon MakeTrayIcon(const QImage& tile) {
  if (tile.isNull()) return QIcon();
  return QIcon(QPixmap::fromImage(tile));
}

QIcon MakeTrayIcon(const std::vector<QImage>& tiles) {
  QIcon icon;
  for (const QImage& tile : tiles)
    if (!tile.isNull()) icon.addPixmap(QPixmap::fromImage(tile));
  return icon;
}

TrayTileSet::TrayTileSet() {
  pictures_.reserve(kTrayTileSizes.size());
  for (int size : kTrayTileSizes) pictures_.emplace_back(size);
}

QIcon TrayTileSet::draw(const QString& text, bool stale) {
  std::vector<QImage> tiles;
  tiles.reserve(pictures_.size());
  for (TrayTilePicture& picture : pictures_) tiles.push_back(picture.draw(text, stale));
  return MakeTrayIcon(tiles);
}

void TrayTileSet::setAlertColour(const QColor& colour) {
  for (TrayTilePicture& picture : pictures_) picture.setAlertColour(colour);
}

const TrayTilePicture& TrayTileSet::picture(int size) const {
  for (const TrayTilePicture& p : pictures_)
    if (p.image().width() == size) return p;
  return pictures_.front();
}
