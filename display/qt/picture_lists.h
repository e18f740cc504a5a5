#pragma once
// The keyed sky and weather picture lists, loaded from the picture files under
// "Graphics/" of a folder (the current directory by default).
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <array>

struct PictureFile {
  const char* key;
  const char* file;  // relative to the data folder
};

// Ten sky pictures and twenty weather pictures, in the order they are loaded.
const std::array<PictureFile, 10>& SkyPictureFiles();
const std::array<PictureFile, 20>& WxPictureFiles();

using PictureList = QHash<QString, QPixmap>;

struct PictureLists {
  PictureList sky;      // ilSkyPics
  PictureList wx;       // ilWxPics
  QStringList missing;  // relative names of files that were missing or could not be read
};

// Loads every picture; a file that is missing or unreadable leaves its key out
// (the window then shows an empty picture there) and is named in missing.  With a
// ratio above 1 the double-size companions are taken where they exist
// (display/qt/scaled_picture.h); missing still names only the plain files.
PictureLists LoadPictureLists(const QString& folder = QStringLiteral("."));
PictureLists LoadPictureLists(const QString& folder, qreal ratio);
