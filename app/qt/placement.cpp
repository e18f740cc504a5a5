#include "app/qt/placement.h"

#include <QGuiApplication>
#include <QWidget>

bool CompositorPlacesWindows() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void PlaceWindow(QWidget* window, QPoint topLeft) {
  if (!CompositorPlacesWindows()) window->move(topLeft);
}
