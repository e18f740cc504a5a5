#pragma once
// The station chooser's world map, drawn from the base map file at the chooser's
// geometry (500 x 300, 1.4 pixels per degree, latitude 0 on row 149, longitude 0 on
// column 250) in its colours: sea light blue, land white, black coasts and borders,
// grey state and province lines, the large lakes, and large cities as dots.
#include <QPixmap>
#include <string>

#include "geo/qt/basemap_painter.h"

BaseMapStyle ChooserMapStyle();

// The map from the base map file in `folder`, `ratio` device pixels to a map pixel
// (2 on a high-DPI screen); a null pixmap, and the reason in *error, when the file
// cannot be read.
QPixmap DrawChooserMap(const std::string& folder, double ratio, std::string* error = nullptr);
