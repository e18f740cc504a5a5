#include "display/qt/picture_lists.h"

#include <QDir>
#include <QImage>

#include "display/qt/scaled_picture.h"

const std::array<PictureFile, 10>& SkyPictureFiles() {
  static const std::array<PictureFile, 10> files{{
      {"CLN", "Graphics/85x77_blueback-clear-night.jpg"},
      {"CLD", "Graphics/85x77_blueback-clear.jpg"},
      {"FRN", "Graphics/85x77_blueback-fair-night.jpg"},
      {"FRD", "Graphics/85x77_blueback-fair.jpg"},
      {"PCN", "Graphics/85x77_blueback-pcldy-night.jpg"},
      {"PCD", "Graphics/85x77_blueback-pcldy.jpg"},
      {"MCN", "Graphics/85x77_blueback-mcldy-night.jpg"},
      {"MCD", "Graphics/85x77_blueback-mcldy.jpg"},
      {"OVN", "Graphics/85x77_blueback-cldy-night.jpg"},
      {"OVD", "Graphics/85x77_blueback-cldy.jpg"},
  }};
  return files;
}

const std::array<PictureFile, 20>& WxPictureFiles() {
  static const std::array<PictureFile, 20> files{{
      {"BLSADU", "Graphics/BLSADU.jpg"}, {"BR", "Graphics/BR.jpg"},
      {"DZ", "Graphics/DZ.jpg"},         {"FC", "Graphics/FC.jpg"},
      {"FG", "Graphics/FG.jpg"},         {"FZDZ", "Graphics/FZDZ.jpg"},
      {"FZRA", "Graphics/FZRA.jpg"},     {"GR", "Graphics/GR.jpg"},
      {"GRRA", "Graphics/GRRA.jpg"},     {"HZ", "Graphics/HZ.jpg"},
      {"RA", "Graphics/RA.jpg"},         {"RASN", "Graphics/RASN.jpg"},
      {"SN", "Graphics/SN.jpg"},         {"TS", "Graphics/TS.jpg"},
      {"TSGR", "Graphics/TSGR.jpg"},     {"TSGRRA", "Graphics/TSGRRA.jpg"},
      {"TSRA", "Graphics/TSRA.jpg"},     {"TSRASN", "Graphics/TSRASN.jpg"},
      {"TSSN", "Graphics/TSSN.jpg"},     {"NOWX", "Graphics/NOWX.jpg"},
  }};
  return files;
}

void PictureList::insert(const QString& key, QByteArray bytes, qreal ratio) {
  pictures_.insert(key, Stored{std::move(bytes), ratio});
}

QPixmap PictureList::value(const QString& key) const {
  const auto found = pictures_.constFind(key);
  if (found == pictures_.constEnd()) return QPixmap();
  return QPixmap::fromImage(PictureData{found->bytes, found->ratio}.Decode());
}

namespace {

template <size_t N>
void LoadInto(PictureList& list, QStringList& missing, const QDir& dir, qreal ratio,
              const std::array<PictureFile, N>& files) {
  for (const PictureFile& entry : files) {
    const QString name = QString::fromLatin1(entry.file);
    PictureData picture = ReadPictureData(dir.filePath(name), ratio);
    if (picture.bytes.isEmpty()) {
      missing << name;
      continue;
    }
    list.insert(QString::fromLatin1(entry.key), std::move(picture.bytes), picture.ratio);
  }
}

}  // namespace

PictureLists LoadPictureLists(const QString& folder) {
  return LoadPictureLists(folder, PreferredPictureRatio());
}

PictureLists LoadPictureLists(const QString& folder, qreal ratio) {
  PictureLists lists;
  const QDir dir(folder);
  LoadInto(lists.sky, lists.missing, dir, ratio, SkyPictureFiles());
  LoadInto(lists.wx, lists.missing, dir, ratio, WxPictureFiles());
  return lists;
}
