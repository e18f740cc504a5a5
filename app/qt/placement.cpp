#include "app/qt/placement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

bool CompositorPlacesWindows() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void PlaceWindow(QWidget* window, QPoint topLeft) {
  if (!CompositorPlacesWindows()) window->move(topLeft);
}

void CentreOnOwner(QWidget* window) {
  const QWidget* owner = window->parentWidget();
  QRect area;
  if (owner && owner->isVisible()) {
    area = owner->frameGeometry();
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->geometry();
  } else {
    return;
  }
  PlaceWindow(window, area.center() - QPoint(window->width() / 2, window->height() / 2));
}
