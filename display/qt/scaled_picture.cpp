#include "display/qt/scaled_picture.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>

QString DoubleSizeName(const QString& path) {
  const QFileInfo info(path);
  const QString suffix = info.suffix();
  if (suffix.isEmpty() || info.completeBaseName().isEmpty()) return path + QStringLiteral("@2x");
  return path.left(path.size() - suffix.size() - 1) + QStringLiteral("@2x.") + suffix;
}

qreal PreferredPictureRatio() {
  return qGuiApp && qGuiApp->devicePixelRatio() > 1.0 ? 2.0 : 1.0;
}

namespace {

QImage Read(const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(false);
  return reader.read();
}

}  // namespace

QImage ReadPicture(const QString& path, qreal ratio) {
  const QImage picture = Read(path);
  if (picture.isNull() || ratio <= 1.0) return picture;
  QImage large = Read(DoubleSizeName(path));
  if (large.size() != picture.size() * 2) return picture;  // absent, unreadable or the wrong size
  large.setDevicePixelRatio(2.0);
  return large;
}
