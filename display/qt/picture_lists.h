#pragma once
// The keyed sky and weather picture lists, loaded from the picture files under
// "Graphics/" of a folder (the current directory by default).
#include <QByteArray>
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

// A keyed picture list.  The pictures are kept as their files' bytes and decoded
// when asked for: thirty decoded pictures, four times as large on a scaled screen,
// would stay in memory all the time for the two on show.
class PictureList {
 public:
  // bytes: a picture file's content, already known to decode; ratio: its device pixel ratio.
  void insert(const QString& key, QByteArray bytes, qreal ratio);
  bool contains(const QString& key) const { return pictures_.contains(key); }
  qsizetype size() const { return pictures_.size(); }
  bool isEmpty() const { return pictures_.isEmpty(); }
  QStringList keys() const { return pictures_.keys(); }
  // The picture under key, decoded now; a null pixmap when the key is not in the list.
  QPixmap value(const QString& key) const;

 private:
  struct Stored {
    QByteArray bytes;
    qreal ratio = 1.0;
  };
  QHash<QString, Stored> pictures_;
};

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
