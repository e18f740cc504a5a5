// The built-in application icon: every size is a picture of its own (no scaled
// copies), and windows and the start-up tray entry show it.
#include "app/qt/app_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QWidget>

#include "app/qt/tray_shell.h"
#include "config/settings.h"

namespace {

// Pixmaps hold premultiplied colours; compare in that form.
QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

class AppIconTest : public ::testing::Test {
 protected:
  void TearDown() override { QApplication::setWindowIcon(QIcon()); }
};

TEST_F(AppIconTest, EverySizeIsDrawnFromItsOwnFile) {
  const QIcon icon = ApplicationIcon();
  ASSERT_FALSE(icon.isNull());
  const QList<QSize> sizes = icon.availableSizes();
  ASSERT_EQ(sizes.size(), static_cast<qsizetype>(kApplicationIconSizes.size()));
  for (int size : kApplicationIconSizes) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(sizes.contains(QSize(size, size)));
    const QImage file(QStringLiteral(SKY_SOURCE_DIR "/data/icons/hicolor/%1x%1/apps/%2.png")
                          .arg(size)
                          .arg(QLatin1String(kApplicationId)));
    ASSERT_FALSE(file.isNull()) << "the installed copy is missing";
    EXPECT_EQ(Rgb(icon.pixmap(QSize(size, size)).toImage()), Rgb(file))
        << "the built-in picture differs from data/icons";
  }
}

TEST_F(AppIconTest, WindowsAndTheStartupTrayEntryShowIt) {
  SetApplicationIcon();
  const QImage expected = Rgb(ApplicationIcon().pixmap(QSize(32, 32)).toImage());

  QWidget mainWindow;
  QDialog smallWindow(&mainWindow);
  for (const QWidget* window : {static_cast<const QWidget*>(&mainWindow),
                                static_cast<const QWidget*>(&smallWindow)}) {
    EXPECT_EQ(Rgb(window->windowIcon().pixmap(QSize(32, 32)).toImage()), expected);
  }

  // Until the first observation the tray entry carries the application icon.
  Settings settings;
  TrayShellContext context;
  context.window = &mainWindow;
  context.settings = &settings;
  TrayShell shell(std::move(context));
  shell.FillTrayRecord();
  EXPECT_EQ(Rgb(shell.record().icon.pixmap(QSize(16, 16)).toImage()),
            Rgb(ApplicationIcon().pixmap(QSize(16, 16)).toImage()));
}

}  // namespace
