#pragma once
// The four small windows: the start-up splash, the opening screen, the tray notice
// and the About box.  Each is shown modally with exec() and created anew for every
// showing.  Their pictures are read from the data folder given (the current directory
// when none is); a missing picture leaves a plain drawn stand-in and the window works
// as before.
#include <QDialog>
#include <QPixmap>
#include <QString>
#include <string>

#include "display/qt/scaled_picture.h"

class QLabel;
class QPushButton;
class QTimer;

inline constexpr const char* kSplashPicture = "splash.png";
inline constexpr const char* kOpeningPicture = "opening.png";
inline constexpr const char* kTrayNoticePicture = "traynotice.png";
// The notice for trays that open a program with a single click (StatusNotifierItem).
inline constexpr const char* kTrayNoticeClickPicture = "traynotice-click.png";
inline constexpr const char* kAboutPicture = "about.png";

// The picture file scaled to size, or, when it cannot be read, a light panel of
// that size carrying fallbackText.  On a scaled screen the file's double-size
// companion is used where there is one, and the panel is drawn at that ratio.
QPixmap PictureOrStandIn(const QString& fileName, QSize size, const QString& fallbackText,
                         qreal ratio = PreferredPictureRatio());

// Start-up splash: no border, centred on the screen, 550 x 300, closes itself
// 3800 ms after it opens.  Nothing the user does closes it earlier.
class frmSplash : public QDialog {
  Q_OBJECT
 public:
  explicit frmSplash(QWidget* parent = nullptr, const QString& folder = {});

  QLabel* picture;
  QTimer* tmrClose;  // 3800 ms, single shot, started when the window opens

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void tmrClose_Timer();
};

// Opening screen: no border, 618 x 533, one beep as it opens, closed by "Ok".
class frmOpening : public QDialog {
  Q_OBJECT
 public:
  explicit frmOpening(QWidget* parent = nullptr, const QString& folder = {});

  QLabel* picture;
  QPushButton* cmdOk;

  // The beep sounded on opening (QApplication::beep unless replaced).
  using BeepFunction = void (*)();
  static void setBeepFunction(BeepFunction beep);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool beeped_ = false;
};

// Tray notice: no border, 300 x 150, the notice picture and a light blue "Ok".  It
// says to double-click the icon, or to click it where one click opens the program
// (singleClick: the StatusNotifierItem trays).
class frmSysTrayShow : public QDialog {
  Q_OBJECT
 public:
  explicit frmSysTrayShow(QWidget* parent = nullptr, const QString& folder = {},
                          bool singleClick = false);

  QLabel* imgShow;
  QPushButton* cmdOk;
};

// The About box.  maker is the maker's web server root (Endpoints::maker);
// clicking its address opens the root page.
class frmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit frmAbout(const std::string& maker, QWidget* parent = nullptr,
                    const QString& folder = {});

  QLabel* imgGraphic;
  QLabel* lblName;
  QLabel* lblAdditional;
  QLabel* lblWeb;
  QLabel* lblRights;
  QPushButton* cmdOk;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void lblWeb_Click();
  std::string maker_;
};
