#pragma once
// The station chooser's world map, drawn from the base map file to the chooser's press
// arithmetic (ChooserMapProjection: its 500 x 304 box, 1.4 map units per degree,
// latitude 0 at map y = 149, longitude 0 at x = 250) in its colours: sea light blue,
// land white, black coasts and borders, grey state and province lines, the large
// lakes, and large cities as dots.
#include <QImage>
#include <QPixmap>
#include <string>

#include "geo/qt/basemap_painter.h"
#include "stations/chooser_view.h"

BaseMapStyle ChooserMapStyle();

// The map from the base map file in `folder`, `ratio` device pixels to a map pixel
// (2 on a high-DPI screen); a null pixmap, and the reason in *error, when the file
// cannot be read.
QPixmap DrawChooserMap(const std::string& folder, double ratio, std::string* error = nullptr);

// The part of the map a zoomed view shows, in the same colours; the outlines grow
// finer as the view narrows.  At zoom 1 the same picture as above.  A null image when
// the file cannot be read.
QImage DrawChooserMapView(const std::string& folder, const ChooserView& view, double ratio,
                          std::string* error = nullptr);
