// Double-size companions of the pictures: their names, when they are taken, and that
// the plain file stays the picture of record for the missing-picture rules.
#include "display/qt/scaled_picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "display/qt/picture_lists.h"

namespace {

void Write(const QString& path, QSize size, QColor colour) {
  QDir().mkpath(QFileInfo(path).path());
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(path));
}

TEST(ScaledPictureTest, CompanionNames) {
  const struct {
    const char* path;
    const char* companion;
  } cases[] = {
      {"Graphics/RA.jpg", "Graphics/RA@2x.jpg"},
      {"Graphics/85x77_blueback-clear-night.jpg", "Graphics/85x77_blueback-clear-night@2x.jpg"},
      {"/data/splash.png", "/data/splash@2x.png"},
      {"./pictures.v2/about.png", "./pictures.v2/about@2x.png"},
      {"Graphics/NOWX", "Graphics/NOWX@2x"},
  };
  for (const auto& c : cases) EXPECT_EQ(DoubleSizeName(c.path), QString(c.companion)) << c.path;
}

TEST(ScaledPictureTest, TheCompanionIsTakenOnlyWhenItFits) {
  const QSize size(85, 77);
  const struct {
    const char* what;
    qreal ratio;
    bool plain;      // the plain file is there
    QSize companion; // empty: no companion file
    QSize pixels;    // expected; empty: a null picture
    qreal expectedRatio;
  } cases[] = {
      {"unscaled screen", 1.0, true, size * 2, size, 1.0},
      {"scaled screen", 2.0, true, size * 2, size * 2, 2.0},
      {"fractional scale takes the larger picture", 1.5, true, size * 2, size * 2, 2.0},
      {"no companion", 2.0, true, QSize(), size, 1.0},
      {"companion of the wrong size", 2.0, true, QSize(100, 100), size, 1.0},
      {"no plain file: missing even with a companion", 2.0, false, size * 2, QSize(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath("RA.png");
    if (c.plain) Write(path, size, Qt::blue);
    if (!c.companion.isEmpty()) Write(dir.filePath("RA@2x.png"), c.companion, Qt::red);
    const QImage image = ReadPicture(path, c.ratio);
    if (c.pixels.isEmpty()) {
      EXPECT_TRUE(image.isNull());
      continue;
    }
    EXPECT_EQ(image.size(), c.pixels);
    EXPECT_EQ(image.devicePixelRatio(), c.expectedRatio);
    EXPECT_EQ(image.pixelColor(0, 0), c.expectedRatio > 1 ? QColor(Qt::red) : QColor(Qt::blue));
  }
}

TEST(ScaledPictureTest, ShippedPicturesAllHaveCompanionsForScaledScreens) {
  const QString data = QStringLiteral(SKY_SOURCE_DIR "/data");
  if (!QDir(data + "/Graphics").exists()) GTEST_SKIP() << "no shipped pictures in this tree";
  const PictureLists lists = LoadPictureLists(data, 2.0);
  EXPECT_TRUE(lists.missing.isEmpty()) << lists.missing.join(",").toStdString();
  ASSERT_EQ(lists.sky.size() + lists.wx.size(), 30);
  for (const PictureList* list : {&lists.sky, &lists.wx}) {
    for (const QString& key : list->keys()) {
      const QPixmap picture = list->value(key);
      EXPECT_EQ(picture.devicePixelRatio(), 2.0) << key.toStdString();
      EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(85, 77)) << key.toStdString();
    }
  }
}

TEST(ScaledPictureTest, MissingPicturesAreNamedByThePlainFileOnScaledScreens) {
  QTemporaryDir dir;
  for (const PictureFile& f : WxPictureFiles()) {
    Write(dir.filePath(f.file), QSize(85, 77), Qt::gray);
    Write(dir.filePath(DoubleSizeName(f.file)), QSize(170, 154), Qt::gray);
  }
  ASSERT_TRUE(QFile::remove(dir.filePath("Graphics/RA.jpg")));
  ASSERT_TRUE(QFile::remove(dir.filePath("Graphics/SN@2x.jpg")));
  const PictureLists lists = LoadPictureLists(dir.path(), 2.0);
  EXPECT_EQ(lists.missing.size(), 11) << "the ten sky pictures and RA";
  EXPECT_TRUE(lists.missing.contains("Graphics/RA.jpg"));
  EXPECT_FALSE(lists.wx.contains("RA"));
  EXPECT_EQ(lists.wx.value("SN").devicePixelRatio(), 1.0) << "the plain picture stands in";
  EXPECT_EQ(lists.wx.value("TS").devicePixelRatio(), 2.0);
}

}  // namespace
