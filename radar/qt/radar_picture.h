#pragma once
// A composed radar picture: our base map of the frame's box, the service's transparent
// layer over it, the site mark, range rings, the product's colour legend and caption,
// and a message when no layer came.
#include <QImage>
#include <QString>
#include <string>

#include "radar/radar_map.h"

class BaseMap;
class PlaceList;

struct RadarPictureParts {
  int productIndex = 0;
  std::string site;               // shown in upper case in the caption
  std::string siteName;           // written beside the site mark ("BISMARCK ND"); empty: none
  const QImage* layer = nullptr;  // the map layer for exactly the frame's box; null: none
  QString message;                // shown over the map, e.g. why there is no layer
  QString imageTime;              // shown in the caption when the service gave one
  const PlaceList* places = nullptr;  // towns and cities to name; null: the base map's few cities
};

// map may be null (the base map file could not be read): land colour only.
QImage ComposeRadarPicture(const RadarFrame& frame, const RadarPictureParts& parts,
                           const BaseMap* map);

// The base map the radar pictures are drawn on, read from the data folder once.
const BaseMap* RadarBaseMap(const std::string& folder);

// The towns and cities named on the radar pictures, read from the data folder once;
// null when the file is missing or damaged (the pictures then name no towns).
const PlaceList* RadarPlaces(const std::string& folder);
