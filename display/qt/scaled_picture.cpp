#include "display/qt/scaled_picture.h"

#include <QBuffer>
#include <QFile>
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

QImage PictureData::Decode() const {
  if (bytes.isEmpty()) return QImage();
  QImage image = QImage::fromData(bytes);
  if (!image.isNull()) image.setDevicePixelRatio(ratio);
  return image;
}

namespace {

// The file's bytes with the size of the picture they hold; empty when unreadable.
QByteArray ReadFile(const QString& path, QSize& size) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  QByteArray bytes = file.readAll();
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  const QImage image = reader.read();  // decoded once, so a damaged file counts as unreadable
  if (image.isNull()) return QByteArray();
  size = image.size();
  return bytes;
}

}  // namespace

PictureData ReadPictureData(const QString& path, qreal ratio) {
  QSize size;
  PictureData plain{ReadFile(path, size), 1.0};
  if (plain.bytes.isEmpty() || ratio <= 1.0) return plain;
  QSize largeSize;
  QByteArray large = ReadFile(DoubleSizeName(path), largeSize);
  if (large.isEmpty() || largeSize != size * 2) return plain;  // absent, unreadable or the wrong size
  return PictureData{std::move(large), 2.0};
}

QImage ReadPicture(const QString& path, qreal ratio) { return ReadPictureData(path, ratio).Decode(); }
