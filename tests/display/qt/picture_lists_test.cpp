// The keyed picture lists and the picture box that shows them.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "display/qt/design_font.h"
#include "display/qt/picture_box.h"
#include "display/qt/picture_lists.h"

namespace {

// Makes any missing folders, then saves a solid 85 by 77 JPEG; a failed save ends this helper with
// a fatal failure.
void WriteJpeg(const QString& path, QColor colour) {
  QDir().mkpath(QFileInfo(path).path());
  QImage image(85, 77, QImage::Format_RGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(path, "JPG"));
}

// Writes one file for each listed entry, sky pictures blue and weather pictures grey, so a full
// load should find everything.
void WriteAllPictures(const QString& folder) {
  for (const PictureFile& f : SkyPictureFiles()) WriteJpeg(QDir(folder).filePath(f.file), Qt::blue);
  for (const PictureFile& f : WxPictureFiles()) WriteJpeg(QDir(folder).filePath(f.file), Qt::gray);
}

TEST(PictureListsTest, FileNamesFollowTheKeys) {
  // There are ten sky files and twenty weather files; the weather files are named after their
  // keys, while the sky files are not.
  ASSERT_EQ(SkyPictureFiles().size(), 10u);
  ASSERT_EQ(WxPictureFiles().size(), 20u);
  EXPECT_STREQ(SkyPictureFiles()[0].key, "CLN");
  EXPECT_STREQ(SkyPictureFiles()[0].file, "Graphics/85x77_blueback-clear-night.jpg");
  EXPECT_STREQ(SkyPictureFiles()[9].key, "OVD");
  EXPECT_STREQ(SkyPictureFiles()[9].file, "Graphics/85x77_blueback-cldy.jpg");
  for (const PictureFile& f : WxPictureFiles())
    EXPECT_EQ(QString::fromLatin1(f.file), QStringLiteral("Graphics/%1.jpg").arg(QLatin1String(f.key)));
  EXPECT_STREQ(WxPictureFiles()[19].key, "NOWX");
}

TEST(PictureListsTest, LoadsEveryPictureUnderItsKey) {
  QTemporaryDir dir;
  WriteAllPictures(dir.path());
  // Each key maps to its picture, and every picture is 85 by 77.
  const PictureLists lists = LoadPictureLists(dir.path());
  EXPECT_TRUE(lists.missing.isEmpty()) << lists.missing.join(",").toStdString();
  EXPECT_EQ(lists.sky.size(), 10);
  EXPECT_EQ(lists.wx.size(), 20);
  for (const char* key : {"CLN", "CLD", "FRN", "FRD", "PCN", "PCD", "MCN", "MCD", "OVN", "OVD"})
    EXPECT_EQ(lists.sky.value(key).size(), QSize(85, 77)) << key;
  EXPECT_EQ(lists.wx.value("TSGRRA").size(), QSize(85, 77));
}

TEST(PictureListsTest, MissingAndUnreadableFilesAreNamedAndLeftOut) {
  QTemporaryDir dir;
  WriteAllPictures(dir.path());
  // One picture is removed and another replaced with text. Both are named in missing, the sky file
  // first, and neither key is loaded.
  ASSERT_TRUE(QFile::remove(dir.filePath("Graphics/85x77_blueback-fair.jpg")));
  QFile garbage(dir.filePath("Graphics/TSRA.jpg"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
  garbage.write("not a picture at all");
  garbage.close();

  const PictureLists lists = LoadPictureLists(dir.path());
  EXPECT_EQ(lists.missing, (QStringList{"Graphics/85x77_blueback-fair.jpg", "Graphics/TSRA.jpg"}));
  EXPECT_FALSE(lists.sky.contains("FRD"));
  EXPECT_FALSE(lists.wx.contains("TSRA"));
  EXPECT_EQ(lists.sky.size(), 9);
  EXPECT_EQ(lists.wx.size(), 19);
}

TEST(PictureListsTest, AnEmptyFolderLoadsNothingAndNamesAllThirty) {
  QTemporaryDir dir;
  const PictureLists lists = LoadPictureLists(dir.path());
  // 30 is the ten sky files plus the twenty weather files.
  EXPECT_EQ(lists.missing.size(), 30);
  EXPECT_TRUE(lists.sky.isEmpty());
  EXPECT_TRUE(lists.wx.isEmpty());
}

TEST(PictureListsTest, ShippedPicturesLoadWhenPresent) {
  // SKY_SOURCE_DIR comes from the build, and the test skips when the tree holds no pictures.
  const QString data = QStringLiteral(SKY_SOURCE_DIR "/data");
  if (!QDir(data + "/Graphics").exists()) GTEST_SKIP() << "no shipped pictures in this tree";
  const PictureLists lists = LoadPictureLists(data);
  EXPECT_TRUE(lists.missing.isEmpty()) << lists.missing.join(",").toStdString();
  for (const PictureFile& f : SkyPictureFiles()) EXPECT_EQ(lists.sky.value(f.key).size(), QSize(85, 77)) << f.key;
  for (const PictureFile& f : WxPictureFiles()) EXPECT_EQ(lists.wx.value(f.key).size(), QSize(85, 77)) << f.key;
}

TEST(PictureBoxTest, DrawingAreaIsTheBoxLessItsBorder) {
  PictureBox box(nullptr, 2);
  // A border of 2 on each side takes 4 from each size, so 89 by 81 leaves 85 by 77.
  box.resize(89, 81);
  EXPECT_EQ(box.areaSize(), QSize(85, 77));
}

TEST(PictureBoxTest, MissingMarkCoversThePictureUntilErased) {
  PictureBox box(nullptr, 2);
  box.resize(89, 81);
  QPixmap blue(85, 77);
  blue.fill(Qt::blue);
  box.SetPicture(blue, "CLD");
  EXPECT_EQ(box.Rendered().pixel(80, 70), qRgb(0, 0, 255));

  // The mark is drawn over the picture: white over the whole area and dark ink at the top-left,
  // while the picture key stays CLD.
  box.SetDrawing(MissingMark(box.areaSize(), ComicFont(9)));
  const QImage marked = box.Rendered();
  EXPECT_EQ(marked.pixel(80, 70), qRgb(255, 255, 255));  // the white area covers it all
  bool ink = false;
  // Scans the top-left 40 by 20 pixels for any pixel darker than mid grey.
  for (int y = 0; y < 20 && !ink; ++y)
    for (int x = 0; x < 40 && !ink; ++x) ink = qGray(marked.pixel(x, y)) < 128;
  EXPECT_TRUE(ink) << "the word is written at the top-left corner";
  EXPECT_EQ(box.pictureKey(), QStringLiteral("CLD"));

  box.ClearDrawing();  // erasing leaves the picture from the list
  EXPECT_EQ(box.Rendered().pixel(80, 70), qRgb(0, 0, 255));
}

TEST(PictureBoxTest, ANewPictureReplacesTheMark) {
  PictureBox box(nullptr, 2);
  box.resize(89, 81);
  // SetPicture drops a drawing that was set before it.
  box.SetDrawing(MissingMark(box.areaSize(), ComicFont(9)));
  QPixmap grey(85, 77);
  grey.fill(Qt::gray);
  box.SetPicture(grey, "OVD");
  EXPECT_FALSE(box.hasDrawing());
  EXPECT_EQ(box.Rendered().pixel(40, 40), QColor(Qt::gray).rgb());
}

TEST(PictureBoxTest, NoPictureShowsWhite) {
  PictureBox box(nullptr, 2);
  box.resize(89, 81);
  // A null pixmap leaves the area white.
  box.SetPicture(QPixmap(), "FRD");
  EXPECT_EQ(box.Rendered().pixel(40, 40), qRgb(255, 255, 255));
}

}  // namespace
