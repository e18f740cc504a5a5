#pragma once
// Draws the base map through any projection: sea, land, lakes, borders, county lines
// and city dots, each layer chosen and coloured by the style.
#include <QColor>
#include <optional>

#include "geo/basemap.h"
#include "geo/projection.h"

class QPainter;

struct BaseMapStyle {
  QColor sea{173, 216, 230};
  QColor land{255, 255, 255};
  QColor coast{0, 0, 0};       // land outlines
  QColor lakeShore{0, 0, 0};   // lake outlines
  QColor border{0, 0, 0};      // between countries
  QColor province{96, 96, 96}; // between states and provinces
  QColor county{176, 176, 176};
  QColor city{192, 0, 0};
  // Line widths and the dot radius: widths in device pixels (fine lines on high-DPI
  // pictures), the radius in picture pixels.
  double coastWidth = 1;
  double borderWidth = 1;
  double provinceWidth = 0.8;
  double countyWidth = 0.6;
  double cityRadius = 1.6;
  bool fillSea = true;  // paint the whole device in the sea colour first
  bool lakes = true;
  bool provinces = true;
  bool counties = false;
  bool cities = false;
  bool antialias = true;
  // World or Regional outlines; by default the one that suits the projection's box.
  std::optional<MapDetail> detail;
};

void PaintBaseMap(QPainter& painter, const BaseMap& map, const Projection& projection,
                  const BaseMapStyle& style = {});
