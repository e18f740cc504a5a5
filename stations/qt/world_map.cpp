#include "stations/qt/world_map.h"

#include <QImage>
#include <QPainter>
#include <cmath>

#include "geo/basemap.h"
#include "geo/equirectangular.h"

BaseMapStyle ChooserMapStyle() {
  BaseMapStyle style;
  style.sea = QColor(173, 216, 230);
  style.land = QColor(255, 255, 255);
  style.coast = QColor(0, 0, 0);
  // Lakes a pixel or two across would be all shore in black.
  style.lakeShore = QColor(70, 120, 180);
  style.border = QColor(0, 0, 0);
  style.province = QColor(150, 150, 150);
  style.city = QColor(176, 0, 0);
  style.coastWidth = 1;
  style.borderWidth = 1;
  style.provinceWidth = 1;
  style.cityRadius = 1.3;
  style.lakes = true;
  style.provinces = true;
  style.counties = false;
  style.cities = true;
  style.detail = MapDetail::World;
  return style;
}

QImage DrawChooserMapView(const std::string& folder, const ChooserView& view, double ratio,
                          std::string* error) {
  const BaseMap* map = SharedBaseMap(folder, error);
  if (!map) return {};
  if (!(ratio >= 1)) ratio = 1;
  QImage image(static_cast<int>(std::ceil(kChooserMapWidth * ratio)),
               static_cast<int>(std::ceil(kChooserMapHeight * ratio)), QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  BaseMapStyle style = ChooserMapStyle();
  // Zoomed in, the view may be narrow enough for the regional outlines.
  if (view.zoom() > ChooserView::kMinZoom) style.detail.reset();
  QPainter painter(&image);
  PaintBaseMap(painter, *map, view.Projection(), style);
  painter.end();
  return image;
}

QPixmap DrawChooserMap(const std::string& folder, double ratio, std::string* error) {
  QImage image = DrawChooserMapView(folder, ChooserView(), ratio, error);
  if (image.isNull()) return {};
  return QPixmap::fromImage(std::move(image));
}
