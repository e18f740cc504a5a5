#pragma once
// The tray tile that shows the temperature caption, and the icon made of it.
//
// TrayTilePicture is the hidden drawing area the main window keeps for the tray:
// like a picture box it keeps its font between updates, and the font it measures
// the text with is the one it held *before* the update sets it to 8-point regular
// (8.25 points on the very first update, 8 afterwards; both scaled with the tile
// at the larger sizes).
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QString>
#include <vector>

#include "display/tray_layout.h"

inline constexpr int kTrayTileSize = 16;
inline const QColor kTrayTileBack(240, 240, 255);
inline const QColor kTrayTileText(128, 0, 64);
inline const QColor kTrayTileCorner(127, 127, 159);

// "MS Serif" is not installed on this platform; QFont resolves it to an installed
// serif face (Liberation Serif, else DejaVu Serif).  Safe to call more than once.
void RegisterTrayTileFontSubstitutes();

// The tile's font at the given size: "MS Serif", regular, without antialiasing so
// that every text pixel carries the text colour exactly.
QFont TrayTileFont(qreal pointSize);

class TrayTilePicture {
 public:
  // A tile of size pixels a side (see TrayTileLayoutFor).
  explicit TrayTilePicture(int size = kTrayTileSize);

  // Redraws the tile for text (the temperature caption) and returns the picture; an
  // old report's number is drawn in grey (TrayTextColour).
  const QImage& draw(const QString& text, bool stale = false);

  const QImage& image() const { return image_; }
  const QFont& font() const { return font_; }
  // The frame colour while a weather alert is in force; invalid: no frame.  Takes
  // effect with the next draw.
  void setAlertColour(const QColor& colour) { alert_ = colour; }

 private:
  TrayTileLayout layout_;
  QColor alert_;
  QImage image_;
  QFont font_;
};

// The tile at every size of kTrayTileSizes, drawn together.
class TrayTileSet {
 public:
  TrayTileSet();
  // Redraws every size for text and returns the icon holding them all.
  QIcon draw(const QString& text, bool stale = false);
  void setAlertColour(const QColor& colour);
  const std::vector<TrayTilePicture>& pictures() const { return pictures_; }
  // The picture of one size (the 16-pixel one when the size is not in the set).
  const TrayTilePicture& picture(int size) const;

 private:
  std::vector<TrayTilePicture> pictures_;
};

// The icon for the notification area.  The white mask picture of the original
// layout is not needed: the tile is drawn opaque.  A null tile gives a null icon.
// QIcon shares its pixmap by value, so the previous icon's memory is released as
// soon as the last holder (the tray record, the tray icon) takes the new one.
QIcon MakeTrayIcon(const QImage& tile);
// One icon holding every tile, each under its own size; null tiles are left out.
QIcon MakeTrayIcon(const std::vector<QImage>& tiles);
