#pragma once
// The tray tile at every size a tray may ask for: the classic 16 x 16 tile, and the
// same tile scaled for larger panels and screens, so no tray has to blow up the
// small one.
#include <array>

// The sizes the tray icon is drawn in, pixels a side.
inline constexpr std::array<int, 6> kTrayTileSizes = {16, 22, 24, 32, 48, 64};

struct TrayTileLayout {
  int size = 16;                 // pixels a side
  int edge = 1;                  // thickness of the dark right and bottom edge and its softened ends
  float centreX = 7;             // the text is centred on this point
  float centreY = 8;
  double firstPointSize = 8.25;  // the font the picture holds before its first drawing
  double drawPointSize = 8;      // the font it draws in, and keeps afterwards
  int alertFrame = 2;            // the coloured top and left frame while a weather alert is in force
};

// The layout of a size-pixel tile: 16 gives the classic tile, any other size the
// same tile scaled by size / 16 (the edge never thinner than one pixel).
TrayTileLayout TrayTileLayoutFor(int size);

struct TrayTextPoint {
  float x = 0;
  float y = 0;
};

// The top-left corner of text measured width by height, centred on the layout's
// centre in single precision.
TrayTextPoint TrayTextPosition(const TrayTileLayout& layout, float width, float height);

struct TrayRgb {
  int red = 0, green = 0, blue = 0;
};

// The colour the number is drawn in: the usual one, or grey while the report is old.
TrayRgb TrayTextColour(bool stale);
