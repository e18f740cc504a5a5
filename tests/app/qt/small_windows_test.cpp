// The splash, the opening screen, the tray notice and the About box.
#include "app/qt/small_windows.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "config/file_locations.h"
#include "tests/app/qt/modal_answer.h"

// Qt calls the open slot by name with every URL it is asked to open, because the test registers
// this object as the http handler through QDesktopServices::setUrlHandler with "open". Nothing is
// launched, and the test reads the URLs afterwards. Q_OBJECT is what lets the slot be found by
// name, and the moc include at the end of the file supplies its meta-object code.
class AboutUrlCatcher : public QObject {
  Q_OBJECT
 public:
  // Holds the URLs in the order they arrived. The About test expects exactly one after a single
  // click.
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls.append(url); }
};

namespace {

// Runs each test in an empty current directory, so no picture file is found
// unless the test writes one.
class SmallWindowsTest : public ::testing::Test {
 protected:
  // Stops the test if the temporary folder could not be made. It then remembers the working
  // directory and moves into the empty folder, so a picture looked up relative to the current
  // directory exists only if the test saved it there.
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
  }
  // TearDown runs before the members are destroyed. The old directory is therefore current again
  // by the time QTemporaryDir deletes the folder.
  void TearDown() override { QDir::setCurrent(previous); }

  QTemporaryDir folder;
  QString previous;
};

// True when the frameless hint is among the window's flags.
bool Frameless(const QWidget& w) { return w.windowFlags().testFlag(Qt::FramelessWindowHint); }

// The window type decides whether a taskbar lists it: splash and tool windows are
// never listed.
bool NoTaskbarButton(const QWidget& w) {
  // A plain Dialog counts as having no button only when it has a parent widget. A parentless
  // dialog is treated as listed.
  const Qt::WindowType type = w.windowType();
  return type == Qt::SplashScreen || type == Qt::Tool ||
         (type == Qt::Dialog && w.parentWidget() != nullptr);
}

// Checks the splash's look and that only its timer closes it. exec() must return Accepted after at
// least 3790 ms, which gives 10 ms slack on the 3800 ms interval, and before 15000 ms, so a close
// that comes far too late still fails.
TEST_F(SmallWindowsTest, SplashClosesItselfAfter3800Ms) {
  frmSplash splash;
  EXPECT_TRUE(Frameless(splash));
  EXPECT_TRUE(NoTaskbarButton(splash));
  EXPECT_EQ(splash.size(), QSize(550, 300));
  EXPECT_EQ(splash.tmrClose->interval(), 3800);
  EXPECT_TRUE(splash.tmrClose->isSingleShot());
  // PreciseTimer is required because a coarse timer could end the splash before the 3790 ms lower
  // bound checked below.
  EXPECT_EQ(splash.tmrClose->timerType(), Qt::PreciseTimer) << "a coarse timer may fire 5 % early";
  // Building the splash must not start the countdown. Only showing it, inside exec(), does.
  EXPECT_FALSE(splash.tmrClose->isActive()) << "the timer starts when the splash opens";

  // Neither a click nor Escape closes it early.
  QTimer::singleShot(200, &splash, [&] {
    QTest::mouseClick(splash.picture, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::keyClick(&splash, Qt::Key_Escape);
    QTest::keyClick(&splash, Qt::Key_Return);
  });
  QElapsedTimer clock;
  clock.start();
  // exec() blocks in a local event loop until the timer closes the splash.
  EXPECT_EQ(splash.exec(), QDialog::Accepted);
  const qint64 elapsed = clock.elapsed();
  EXPECT_GE(elapsed, 3790);
  EXPECT_LT(elapsed, 15000);
  EXPECT_FALSE(splash.isVisible());
  EXPECT_FALSE(splash.tmrClose->isActive());
}

// Allows a Manhattan distance of 2 pixels between the two centres to absorb rounding. For example,
// 550x300 on a 1920x1080 screen centres at (960, 540).
TEST_F(SmallWindowsTest, SplashIsCentredOnTheScreen) {
  frmSplash splash;
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_LE((splash.geometry().center() - screen.center()).manhattanLength(), 2);
}

// A plain function pointer can capture nothing, so the beep hook counts into this global. Each
// test resets it before use.
int g_beeps = 0;
void CountBeep() { ++g_beeps; }

TEST_F(SmallWindowsTest, OpeningBeepsOnceEachTimeAndOkClosesIt) {
  // The hook goes in before any opening window is built, so no real sound plays. It is cleared at
  // the end so later tests see the default again.
  frmOpening::setBeepFunction(&CountBeep);
  g_beeps = 0;
  // Two separate windows are used: the count must be 1 during the first and 2 during the second.
  // That proves every opening beeps exactly once, not only the first one.
  for (int showing = 1; showing <= 2; ++showing) {
    frmOpening opening;
    EXPECT_TRUE(Frameless(opening));
    EXPECT_TRUE(NoTaskbarButton(opening));
    EXPECT_EQ(opening.size(), QSize(618, 533));
    EXPECT_EQ(opening.cmdOk->text(), "Ok");
    // Runs 50 ms into exec(). By then this showing's beep must already have happened, and clicking
    // Ok then ends exec() with Accepted.
    QTimer::singleShot(50, &opening, [&] {
      EXPECT_EQ(g_beeps, showing);
      opening.cmdOk->click();
    });
    EXPECT_EQ(opening.exec(), QDialog::Accepted);
    EXPECT_FALSE(opening.isVisible());
    EXPECT_EQ(g_beeps, showing) << "one beep per opening";
  }
  frmOpening::setBeepFunction(nullptr);
}

TEST_F(SmallWindowsTest, TrayNoticeHasALightBlueOk) {
  frmSysTrayShow notice;
  EXPECT_TRUE(Frameless(notice));
  EXPECT_TRUE(NoTaskbarButton(notice));
  EXPECT_EQ(notice.size(), QSize(300, 150));
  EXPECT_EQ(notice.imgShow->size(), QSize(300, 150));
  EXPECT_EQ(notice.cmdOk->text(), "Ok");
  // The button's geometry is relative to the notice. Shifting it by the notice's position puts it
  // in the same coordinates as the notice's geometry, so the check is that the button lies wholly
  // inside the window.
  EXPECT_TRUE(notice.geometry().contains(notice.cmdOk->geometry().translated(notice.pos())));

  notice.show();
  // The button is grabbed after show(). The pixel 4 px in from its left edge at mid-height must
  // read light blue: blue above 200, more blue than red, and green above 180.
  const QImage face = notice.cmdOk->grab().toImage();
  const QColor c = face.pixelColor(4, face.height() / 2);
  EXPECT_GT(c.blue(), 200);
  EXPECT_GT(c.blue(), c.red());
  EXPECT_GT(c.green(), 180);
  notice.hide();

  // A zero delay queues the click, so it runs once exec()'s loop has started.
  QTimer::singleShot(0, &notice, [&] { notice.cmdOk->click(); });
  EXPECT_EQ(notice.exec(), QDialog::Accepted);
}

// The working folder is empty, so every label must carry a generated pixmap exactly the size of
// its window. The beep hook is set here because an opening window is built.
TEST_F(SmallWindowsTest, MissingPicturesLeaveAStandInOfTheRightSize) {
  frmOpening::setBeepFunction(&CountBeep);
  frmSplash splash;
  frmOpening opening;
  frmSysTrayShow notice;
  frmAbout about("http://www.example.com");
  const struct {
    const QLabel* label;
    QSize size;
  } cases[] = {{splash.picture, {550, 300}},
               {opening.picture, {618, 533}},
               {notice.imgShow, {300, 150}},
               {about.imgGraphic, {100, 239}}};
  for (const auto& c : cases) {
    const QPixmap picture = c.label->pixmap();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), c.size);
  }
  frmOpening::setBeepFunction(nullptr);
}

// A 275x150 red file must be scaled to fill 550x300. Red at both (10, 10) and (540, 290) shows
// that the whole area is covered, not just part of it.
TEST_F(SmallWindowsTest, PicturesComeFromTheDataFolderGivenElseTheCurrentDirectory) {
  // A picture of another size is fitted to the window.
  QImage red(275, 150, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QStringLiteral("splash.png")));
  frmSplash splash;
  const QImage shown = splash.picture->pixmap().toImage();
  ASSERT_EQ(shown.size(), QSize(550, 300));
  EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::red));
  EXPECT_EQ(shown.pixelColor(540, 290), QColor(Qt::red));

  // When a data folder is passed, the notice reads from it. Passing true as the third argument
  // selects the picture used for one-click trays.
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  QImage blue(300, 150, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  ASSERT_TRUE(blue.save(QDir(data.path()).filePath(QStringLiteral("traynotice.png"))));
  frmSysTrayShow notice(nullptr, data.path());
  EXPECT_EQ(notice.imgShow->pixmap().toImage().pixelColor(10, 10), QColor(Qt::blue));
  // A tray that opens the program with one click gets the notice that says "Click".
  QImage green(300, 150, QImage::Format_RGB32);
  green.fill(Qt::green);
  ASSERT_TRUE(green.save(QDir(data.path()).filePath(QLatin1String(kTrayNoticeClickPicture))));
  frmSysTrayShow click(nullptr, data.path(), true);
  EXPECT_EQ(click.imgShow->pixmap().toImage().pixelColor(10, 10), QColor(Qt::green));
  // The given folder is the only place searched. The red splash.png in the current directory is
  // not used as a fallback.
  frmSplash elsewhere(nullptr, data.path());  // no splash.png there: the drawn stand-in
  EXPECT_NE(elsewhere.picture->pixmap().toImage().pixelColor(10, 10), QColor(Qt::red));
}

// A missing file gives a pixmap of the requested size. Non-empty text changes that image. A file
// that exists but does not decode gives the same image as a missing one.
TEST_F(SmallWindowsTest, PictureOrStandInReadsFilesAndDrawsText) {
  const QPixmap standIn = PictureOrStandIn("none.png", QSize(300, 150), "Hello");
  EXPECT_EQ(standIn.size(), QSize(300, 150));

  const QPixmap empty = PictureOrStandIn("none.png", QSize(300, 150), QString());
  EXPECT_NE(standIn.toImage(), empty.toImage()) << "the text is drawn";

  QFile broken(QStringLiteral("broken.png"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  broken.close();
  EXPECT_EQ(PictureOrStandIn("broken.png", QSize(300, 150), "Hello").toImage(), standIn.toImage());
}

// The About box has an owner, so the taskbar check applies. A minimum size equal to the maximum
// means the box cannot be resized.
TEST_F(SmallWindowsTest, AboutBoxTexts) {
  QWidget owner;
  frmAbout about("http://www.example.com", &owner);
  EXPECT_EQ(about.windowTitle(), "About");
  EXPECT_EQ(about.size(), QSize(361, 254));
  EXPECT_EQ(about.minimumSize(), about.maximumSize());
  EXPECT_TRUE(NoTaskbarButton(about));
  EXPECT_EQ(about.imgGraphic->size(), QSize(100, 239));

  EXPECT_EQ(about.lblName->text(), "Sky Ticker Lite");
  EXPECT_TRUE(about.lblName->font().bold());
  EXPECT_EQ(about.lblName->font().pointSize(), 12);

  // The extra text is four lines joined with CRLF. The first line is built from ProgramVersion().
  const QStringList lines = about.lblAdditional->text().split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], QStringLiteral("Version: ") + QLatin1String(ProgramVersion()));
  EXPECT_EQ(lines[1], "Date: 21 Aug 05");
  EXPECT_TRUE(lines[2].startsWith("By: ") && lines[2].size() > 4) << lines[2].toStdString();
  EXPECT_TRUE(lines[3].startsWith("Email: ") && lines[3].contains('@')) << lines[3].toStdString();

  // The label shows the address it was given, with a trailing slash added.
  EXPECT_EQ(about.lblWeb->text(), "http://www.example.com/");
  EXPECT_EQ(about.lblWeb->toolTip(), "Click here to go there");
  EXPECT_FALSE(about.lblRights->text().isEmpty());
  EXPECT_EQ(about.cmdOk->text(), "Ok");

  about.show();
  // The link label's text is blue. Each label must lie inside the box and be at least as wide as
  // its size hint, so no text is clipped.
  EXPECT_EQ(about.lblWeb->palette().color(about.lblWeb->foregroundRole()), QColor(Qt::blue));
  for (QLabel* label : {about.lblName, about.lblAdditional, about.lblWeb, about.lblRights}) {
    EXPECT_TRUE(about.rect().contains(label->geometry())) << label->objectName().toStdString();
    EXPECT_LE(label->sizeHint().width(), label->width()) << label->objectName().toStdString();
  }
  about.hide();

  QTimer::singleShot(0, &about, [&] { about.cmdOk->click(); });
  EXPECT_EQ(about.exec(), QDialog::Accepted);
}

// Each shipped file is loaded from the source tree's data folder. At a ratio of 1.0 it must match
// the file itself; both are converted to RGB32 so that format differences do not count. At 2.0 the
// pixmap holds twice the pixels, for example 1100x600 for the 550x300 splash, yet reports the
// window's size as its device-independent size.
TEST_F(SmallWindowsTest, ScaledScreensGetTheDoubleSizeArtworkOrASharpStandIn) {
  // The shipped artwork, each with its companion drawn at twice the size.
  const struct {
    const char* file;
    QSize size;
  } cases[] = {{kSplashPicture, {550, 300}},
               {kOpeningPicture, {618, 533}},
               {kTrayNoticePicture, {300, 150}},
               {kTrayNoticeClickPicture, {300, 150}},
               {kAboutPicture, {100, 239}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = QStringLiteral(SKY_SOURCE_DIR "/data/") + QLatin1String(c.file);
    const QPixmap plain = PictureOrStandIn(path, c.size, QString(), 1.0);
    EXPECT_EQ(plain.devicePixelRatio(), 1.0);
    EXPECT_EQ(plain.toImage().convertToFormat(QImage::Format_RGB32),
              QImage(path).convertToFormat(QImage::Format_RGB32))
        << "an unscaled screen shows the file as it is";
    const QPixmap sharp = PictureOrStandIn(path, c.size, QString(), 2.0);
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_EQ(sharp.size(), c.size * 2);
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(c.size));
  }
  // With no file, the drawn picture also doubles, from 300x150 to 600x300 pixels at ratio 2.0.
  const QPixmap standIn = PictureOrStandIn("none.png", QSize(300, 150), "Hello", 2.0);
  EXPECT_EQ(standIn.size(), QSize(600, 300));
  EXPECT_EQ(standIn.devicePixelRatio(), 2.0);
}

// A click on the web label must open the address with the query shown below, show no message box
// (AnswerBoxes records any it sees) and leave the About box open.
TEST_F(SmallWindowsTest, AboutWebAddressOpensTheTaggedRootPage) {
  AboutUrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
  frmAbout about("http://www.example.com");
  about.show();
  AnswerBoxes answer;
  QTest::mouseClick(about.lblWeb, Qt::LeftButton);
  // The handler is removed straight after the click, so it never outlives the catcher on the
  // stack.
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  ASSERT_EQ(catcher.urls.size(), 1);
  EXPECT_EQ(catcher.urls[0], QUrl("http://www.example.com/?sktk"));
  EXPECT_TRUE(answer.seen.empty());
  EXPECT_TRUE(about.isVisible()) << "the About box stays open";
}

}  // namespace

#include "small_windows_test.moc"
