#include "app/qt/small_windows.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "app/links.h"
#include "app/qt/open_link.h"
#include "config/file_locations.h"
#include "app/qt/placement.h"

namespace {

constexpr int kButtonWidth = 73;
constexpr int kButtonHeight = 25;

const char* const kSplashStandIn =
    "Sky Ticker LT\n\nThe current weather of one station, anywhere in the world.";

const char* const kOpeningStandIn =
    "Welcome to Sky Ticker Lite!\n\n"
    "Sky Ticker shows the current weather of a single weather station anywhere in the "
    "world.\n\n"
    "After you press Ok a world map appears. Click on an area to list the stations near "
    "it, then choose the station nearest to the place you want. You can change the "
    "station later with Tools, Choose Location.\n\n"
    "Reports are shown in the English system (miles, feet, inches). Tools, Go Metric "
    "switches to metric units.\n\n"
    "Help, Show Help gives more information, and Help, Show Opening Screen shows this "
    "screen again.";

const char* const kTrayNoticeStandIn =
    "Sky Ticker is now running in the system tray, showing the current temperature.\n"
    "Double-click the temperature box to reopen it.\n"
    "Exit in the File menu ends it.";
const char* const kTrayNoticeClickStandIn =
    "Sky Ticker is now running in the system tray, showing the current temperature.\n"
    "Click the temperature box to reopen it.\n"
    "Exit in the File menu ends it.";

// Credits of the About box (the version is the project's).
const char* const kDate = "21 Aug 05";
const char* const kAuthor = "The SkyTicker developers";
const char* const kSupportMail = "support@example.org";
const char* const kRightsLine = "Free to use and share. Provided as is, without warranty.";

QString Artwork(const QString& folder, const char* name) {
  return folder.isEmpty() ? QString::fromLatin1(name) : folder + QLatin1Char('/') + QLatin1String(name);
}

frmOpening::BeepFunction g_beep = &QApplication::beep;

QPushButton* MakeOkButton(QWidget* parent, int x, int y) {
  auto* button = new QPushButton(QStringLiteral("Ok"), parent);
  button->setObjectName(QStringLiteral("cmdOk"));
  button->setGeometry(x, y, kButtonWidth, kButtonHeight);
  button->setDefault(true);
  return button;
}

// A borderless picture window: the picture fills the client area, the "Ok" button
// sits over its bottom edge, centred.
QPushButton* FramelessPictureWindow(QDialog* window, QLabel* picture, QSize size) {
  window->setFixedSize(size);
  CentreOnOwner(window);
  picture->setGeometry(0, 0, size.width(), size.height());
  return MakeOkButton(window, (size.width() - kButtonWidth) / 2,
                      size.height() - kButtonHeight - 10);
}

}  // namespace

QPixmap PictureOrStandIn(const QString& fileName, QSize size, const QString& fallbackText,
                         qreal ratio) {
  const QImage image = ReadPicture(fileName, ratio);
  if (!image.isNull()) {
    QPixmap picture = QPixmap::fromImage(image);
    const QSize pixels = size * picture.devicePixelRatio();
    if (picture.size() != pixels) {
      const qreal pictureRatio = picture.devicePixelRatio();
      picture = picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      picture.setDevicePixelRatio(pictureRatio);
    }
    return picture;
  }
  QPixmap standIn(size * ratio);
  standIn.setDevicePixelRatio(ratio);
  standIn.fill(QColor(222, 234, 250));
  QPainter p(&standIn);
  p.setPen(QColor(20, 40, 90));
  const QRect frame(0, 0, size.width() - 1, size.height() - 1);
  p.drawRect(frame);
  p.drawText(frame.adjusted(16, 16, -16, -48), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
             fallbackText);
  return standIn;
}

// ---- frmSplash

frmSplash::frmSplash(QWidget* parent, const QString& folder)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      picture(new QLabel(this)),
      tmrClose(new QTimer(this)) {
  setObjectName(QStringLiteral("frmSplash"));
  // Borderless windows show no title; it names the window to the desktop (window lists,
  // accessibility tools, tests that look windows up by name).
  setWindowTitle(QStringLiteral("Sky Ticker LT"));
  const QSize size(550, 300);
  setFixedSize(size);
  picture->setGeometry(0, 0, size.width(), size.height());
  picture->setPixmap(PictureOrStandIn(Artwork(folder, kSplashPicture), size,
                                      QString::fromLatin1(kSplashStandIn)));
  tmrClose->setObjectName(QStringLiteral("tmrClose"));
  tmrClose->setInterval(3800);
  tmrClose->setSingleShot(true);
  // A coarse timer may fire up to 5 % early; the splash is promised its full time.
  tmrClose->setTimerType(Qt::PreciseTimer);
  connect(tmrClose, &QTimer::timeout, this, &frmSplash::tmrClose_Timer);
  CentreOnOwner(this);
}

void frmSplash::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!tmrClose->isActive()) tmrClose->start();
}

void frmSplash::keyPressEvent(QKeyEvent* event) {
  // Escape would reject a dialog; the splash has no way to be closed early.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void frmSplash::tmrClose_Timer() {
  tmrClose->stop();
  accept();
}

// ---- frmOpening

frmOpening::frmOpening(QWidget* parent, const QString& folder)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), picture(new QLabel(this)) {
  setObjectName(QStringLiteral("frmOpening"));
  setWindowTitle(QStringLiteral("Welcome to Sky Ticker Lite"));
  const QSize size(618, 533);
  cmdOk = FramelessPictureWindow(this, picture, size);
  picture->setPixmap(PictureOrStandIn(Artwork(folder, kOpeningPicture), size,
                                      QString::fromLatin1(kOpeningStandIn)));
  connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
}

void frmOpening::setBeepFunction(BeepFunction beep) { g_beep = beep ? beep : &QApplication::beep; }

void frmOpening::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!beeped_) {
    beeped_ = true;
    g_beep();
  }
}

// ---- frmSysTrayShow

frmSysTrayShow::frmSysTrayShow(QWidget* parent, const QString& folder, bool singleClick)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), imgShow(new QLabel(this)) {
  setObjectName(QStringLiteral("frmSysTrayShow"));
  setWindowTitle(QStringLiteral("Sky Ticker in the System Tray"));
  const QSize size(300, 150);
  imgShow->setObjectName(QStringLiteral("imgShow"));
  cmdOk = FramelessPictureWindow(this, imgShow, size);
  imgShow->setPixmap(PictureOrStandIn(
      Artwork(folder, singleClick ? kTrayNoticeClickPicture : kTrayNoticePicture), size,
      QString::fromLatin1(singleClick ? kTrayNoticeClickStandIn : kTrayNoticeStandIn)));
  cmdOk->setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(173, 216, 230); "
                                      "color: black; border: 1px solid rgb(90, 120, 150); }"));
  connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
}

// ---- frmAbout

frmAbout::frmAbout(const std::string& maker, QWidget* parent, const QString& folder)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      imgGraphic(new QLabel(this)),
      lblName(new QLabel(this)),
      lblAdditional(new QLabel(this)),
      lblWeb(new QLabel(this)),
      lblRights(new QLabel(this)),
      maker_(maker) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(361, 254);  // 5415 x 3810 twips

  imgGraphic->setObjectName(QStringLiteral("imgGraphic"));
  imgGraphic->setGeometry(8, 8, 100, 239);
  imgGraphic->setPixmap(
      PictureOrStandIn(Artwork(folder, kAboutPicture), QSize(100, 239), QString()));

  const int left = 120;
  const int width = 361 - left - 8;

  lblName->setObjectName(QStringLiteral("lblName"));
  QFont nameFont = lblName->font();
  nameFont.setPointSize(12);
  nameFont.setBold(true);
  lblName->setFont(nameFont);
  lblName->setGeometry(left, 10, width, 26);
  lblName->setText(QStringLiteral("Sky Ticker Lite"));

  lblAdditional->setObjectName(QStringLiteral("lblAdditional"));
  lblAdditional->setGeometry(left, 44, width, 76);
  lblAdditional->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblAdditional->setTextFormat(Qt::PlainText);
  lblAdditional->setText(QStringLiteral("Version: %1\r\nDate: %2\r\nBy: %3\r\nEmail: %4")
                             .arg(QLatin1String(ProgramVersion()), QLatin1String(kDate),
                                  QLatin1String(kAuthor), QLatin1String(kSupportMail)));

  lblWeb->setObjectName(QStringLiteral("lblWeb"));
  lblWeb->setGeometry(left, 126, width, 20);
  lblWeb->setTextFormat(Qt::PlainText);
  lblWeb->setText(QString::fromStdString(RootLink(maker_)));
  lblWeb->setStyleSheet(QStringLiteral("QLabel { color: blue; }"));
  lblWeb->setToolTip(QStringLiteral("Click here to go there"));
  lblWeb->setCursor(Qt::PointingHandCursor);
  lblWeb->installEventFilter(this);

  lblRights->setObjectName(QStringLiteral("lblRights"));
  lblRights->setGeometry(left, 156, width, 56);
  lblRights->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblRights->setWordWrap(true);
  lblRights->setText(QLatin1String(kRightsLine));

  cmdOk = MakeOkButton(this, 361 - 8 - kButtonWidth, 254 - 8 - kButtonHeight);
  connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblWeb && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    lblWeb_Click();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void frmAbout::lblWeb_Click() { OpenLink(RootLink(maker_), this); }
