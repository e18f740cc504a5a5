#pragma once
// Pictures for scaled screens.  Every picture file may have a companion drawn at
// twice its size beside it, named with "@2x" before the extension; on a screen
// scaled above 1 that one is shown at the picture's size, so nothing is an
// enlarged copy.  The picture of record stays the plain file: when it cannot be
// read the picture counts as missing, whatever its companion.
#include <QByteArray>
#include <QImage>
#include <QString>

// "Graphics/RA.jpg" -> "Graphics/RA@2x.jpg"; a name without extension gets "@2x" appended.
QString DoubleSizeName(const QString& path);

// The pixel ratio pictures are read for: 2 when any screen is scaled above 1, else 1.
qreal PreferredPictureRatio();

// A picture file's content and the device pixel ratio it is drawn for.
struct PictureData {
  QByteArray bytes;
  qreal ratio = 1.0;
  QImage Decode() const;  // null when the bytes are no picture
};

// The picture at path; for a ratio above 1 its double-size companion instead (with
// device pixel ratio 2) when that reads and is exactly twice as large.  Empty bytes
// when path itself cannot be read as a picture.
PictureData ReadPictureData(const QString& path, qreal ratio);

// The same, decoded.
QImage ReadPicture(const QString& path, qreal ratio);
