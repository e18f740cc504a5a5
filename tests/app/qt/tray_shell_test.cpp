// The tray behaviour on a plain window: hide, the one-time notice, restore by
// double-click (by the activation on a StatusNotifierItem tray) and by the icon's
// menu, the tray picture of each update, the no-tray case, and a later start that
// asks for the window.
#include "app/qt/tray_shell.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "app/qt/small_windows.h"
#include "config/settings.h"
#include "display/panel.h"
#include "tests/app/qt/modal_answer.h"

namespace {

// While alive, presses "Ok" on every tray notice, opening window or About box
// that opens modally, remembering what it saw.
class AnswerSmallWindows {
 public:
  // onNotice runs while the notice is still open, before Ok is pressed. This lets a test observe
  // the program's state at that moment.
  explicit AnswerSmallWindows(std::function<void()> onNotice = {}) : onNotice_(std::move(onNotice)) {}
  // One counter per kind of window. parents records each answered window's parent widget, across
  // all kinds, in the order they were seen.
  int notices = 0, openings = 0, abouts = 0;
  std::vector<QWidget*> parents;

 private:
  // Picks the window's kind with qobject_cast. A modal window of any other kind is left alone, for
  // AnswerBoxes or nobody.
  void Answer(QWidget* modal) {
    if (auto* notice = qobject_cast<frmSysTrayShow*>(modal)) {
      ++notices;
      parents.push_back(notice->parentWidget());
      if (onNotice_) onNotice_();
      notice->cmdOk->click();
    } else if (auto* opening = qobject_cast<frmOpening*>(modal)) {
      ++openings;
      parents.push_back(opening->parentWidget());
      opening->cmdOk->click();
    } else if (auto* about = qobject_cast<frmAbout*>(modal)) {
      ++abouts;
      parents.push_back(about->parentWidget());
      about->cmdOk->click();
    }
  }

  std::function<void()> onNotice_;
  // Declared after onNotice_, so the callback is already built before the watcher can call Answer.
  ModalWatcher watcher_{5, [this](QWidget* modal) { Answer(modal); }};
};

// Installed as the beep hook, so opening windows make no sound in these tests.
void NoBeep() {}

class TrayShellTest : public ::testing::Test {
 protected:
  // Availability is read through the trayAvailable field, so a test can switch the tray off before
  // it acts. The XEmbed kind makes a double-click the restoring action. With ShowTrayNotice at -1,
  // the first hide shows the notice, while tests that set 0 skip it. FillTrayRecord prepares the
  // start-up icon and tip before any test step.
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    frmOpening::setBeepFunction(&NoBeep);
    NotifyArea::Instance().setAvailabilityCheck([this] { return trayAvailable; });
    NotifyArea::Instance().setTrayKind(TrayKind::XEmbed);
    settings.ShowTrayNotice = -1;
    settings.UnitSystem = "English";
    window.resize(200, 100);
    window.show();
    shell = std::make_unique<TrayShell>(Context());
    shell->FillTrayRecord();
  }
  // The shell goes first, so it removes its icon while the availability hook still points at this
  // fixture. Then the shared NotifyArea singleton is reset for the next test.
  void TearDown() override {
    shell.reset();
    NotifyArea::Instance().setAvailabilityCheck({});
    NotifyArea::Instance().setTrayKind(TrayKind::Unknown);
    frmOpening::setBeepFunction(nullptr);
  }

  // Every callback counts its calls. saveSettings also writes the settings file into the test
  // folder so tests can read it back. The lock path keeps the single-instance check inside that
  // folder.
  TrayShellContext Context() {
    TrayShellContext c;
    c.window = &window;
    c.settings = &settings;
    c.saveSettings = [this] {
      ++saves;
      SaveSettings(settings, settingsPath().toStdString());
    };
    c.forceNistUpdate = [this] { ++forcedClock; };
    c.updateNow = [this] { ++updatesAsked; };
    c.exitProgram = [this] { ++exitsAsked; };
    c.maker = "http://www.example.com";
    c.lockPath = folder.filePath(QStringLiteral("instance.lock"));
    return c;
  }
  QString settingsPath() const { return folder.filePath(QStringLiteral("skyticker2.ini")); }
  // Reads the file as Latin-1 and splits it on CRLF. A file that is missing gives an empty list.
  QStringList settingsLines() const {
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
  }
  // The window's tray icon is looked up under id 1 everywhere in these tests.
  bool iconAdded() { return NotifyArea::Instance().isAdded(&window, 1); }
  // Emits activated directly, as the tray would on a click. A failed ASSERT here returns only from
  // this helper.
  void trayClick(QSystemTrayIcon::ActivationReason reason) {
    QSystemTrayIcon* icon = NotifyArea::Instance().trayIcon(&window, 1);
    ASSERT_NE(icon, nullptr);
    emit icon->activated(reason);
  }

  QTemporaryDir folder;
  bool trayAvailable = true;
  Settings settings;
  QWidget window;
  std::unique_ptr<TrayShell> shell;
  int saves = 0;
  int forcedClock = 0;
  int updatesAsked = 0;
  int exitsAsked = 0;
};

// The save comes before the notice. While the notice is open, the file's fifth line already reads
// #FALSE# and the icon is already in the tray. The notice's parent is the main window.
TEST_F(TrayShellTest, FirstHideSavesTheClearedNoticeFlagThenShowsTheNotice) {
  QStringList linesWhileNoticeOpen;
  bool addedWhileNoticeOpen = false;
  AnswerSmallWindows answer([&] {
    linesWhileNoticeOpen = settingsLines();
    addedWhileNoticeOpen = iconAdded();
  });
  shell->HideToTray();
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(iconAdded());
  EXPECT_EQ(answer.notices, 1);
  EXPECT_EQ(answer.parents, std::vector<QWidget*>{&window});
  EXPECT_TRUE(addedWhileNoticeOpen);
  ASSERT_GE(linesWhileNoticeOpen.size(), 5);
  EXPECT_EQ(linesWhileNoticeOpen[4], "#FALSE#");
  EXPECT_EQ(settings.ShowTrayNotice, 0);
  EXPECT_EQ(saves, 1);

  // Back and hidden again: no second notice, no second save.
  trayClick(QSystemTrayIcon::DoubleClick);
  ASSERT_TRUE(window.isVisible());
  shell->HideToTray();
  EXPECT_TRUE(iconAdded());
  EXPECT_EQ(answer.notices, 1);
  EXPECT_EQ(saves, 1);
}

// On an XEmbed tray a single click, the menu request, a middle click and an unknown reason all
// leave the window hidden. Every return from the tray forces one clock resync.
TEST_F(TrayShellTest, OnlyADoubleClickRestores) {
  settings.ShowTrayNotice = 0;
  shell->HideToTray();
  ASSERT_TRUE(iconAdded());
  for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context,
                      QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown}) {
    trayClick(reason);
    EXPECT_FALSE(window.isVisible()) << reason;
    EXPECT_TRUE(iconAdded()) << reason;
  }
  EXPECT_EQ(forcedClock, 0);

  trayClick(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.isMinimized());
  EXPECT_FALSE(iconAdded()) << "the icon leaves the tray when the window comes back";
  EXPECT_EQ(forcedClock, 1) << "the clock is resynchronised on every return";
}

// The notice and opening are only shown here, not modal, yet they still block the restore. Each
// block destroys its window before the final double-click.
TEST_F(TrayShellTest, DoubleClickDoesNothingWhileNoticeOrOpeningIsShown) {
  settings.ShowTrayNotice = 0;
  shell->HideToTray();
  ASSERT_TRUE(iconAdded());
  {
    frmSysTrayShow notice;
    notice.show();
    trayClick(QSystemTrayIcon::DoubleClick);
  }
  {
    frmOpening opening;
    opening.show();
    trayClick(QSystemTrayIcon::DoubleClick);
  }
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(iconAdded());
  EXPECT_EQ(forcedClock, 0);
  // Closed again, the double-click works.
  trayClick(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(window.isVisible());
}

// The double-click is sent from inside the first notice's callback, so it happens while that
// notice is open. It must be ignored.
TEST_F(TrayShellTest, DoubleClickDuringTheFirstNoticeIsIgnored) {
  AnswerSmallWindows answer([&] { trayClick(QSystemTrayIcon::DoubleClick); });
  shell->HideToTray();
  EXPECT_EQ(answer.notices, 1);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(iconAdded());
  EXPECT_EQ(forcedClock, 0);
}

// Restoring a window that is already visible adds no icon and does not resync the clock.
TEST_F(TrayShellTest, RestoreOfAShownWindowOnlyFocusesIt) {
  shell->RestoreFromTray();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(forcedClock, 0);
  EXPECT_FALSE(iconAdded());
}

// Without a tray, the window stays and a single "System Tray" box appears across two hides. The
// notice flag keeps -1 and nothing is saved, so the notice still waits for a desktop that has a
// tray.
TEST_F(TrayShellTest, WithoutATrayTheWindowStaysAndTheUserIsToldOnce) {
  trayAvailable = false;
  AnswerBoxes boxes;
  AnswerSmallWindows answer;
  shell->HideToTray();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(iconAdded());
  shell->HideToTray();
  EXPECT_TRUE(window.isVisible());
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].title, "System Tray");
  // The notice explains a tray that is not there: it waits for a desktop with one.
  EXPECT_EQ(answer.notices, 0);
  EXPECT_EQ(settings.ShowTrayNotice, -1);
  EXPECT_EQ(saves, 0);
}

// When a minimised window is hidden with no tray, it comes back visible and no longer minimised.
// The message box appears once.
TEST_F(TrayShellTest, StartUpMinimiseThenHideWithoutATrayBringsTheWindowBack) {
  trayAvailable = false;
  AnswerBoxes boxes;
  window.setWindowState(Qt::WindowMinimized);
  shell->MinimiseHandling();
  shell->HideToTray();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.isMinimized());
  EXPECT_EQ(boxes.seen.size(), 1u);
}

// Minimising follows the same path as the close box: the icon is added, the first notice shows and
// the flag becomes 0.
TEST_F(TrayShellTest, MinimiseHidesToTheTrayLikeTheCloseBox) {
  AnswerSmallWindows answer;
  window.setWindowState(Qt::WindowMinimized);
  shell->MinimiseHandling();
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(iconAdded()) << "hidden without an icon nothing would bring it back";
  EXPECT_EQ(answer.notices, 1);
  EXPECT_EQ(settings.ShowTrayNotice, 0);

  trayClick(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.isMinimized());
  EXPECT_FALSE(iconAdded());
}

// With no tray, minimising leaves the window minimised on the taskbar, shows no message and leaves
// the notice flag at -1.
TEST_F(TrayShellTest, WithoutATrayMinimiseKeepsTheWindowOnTheTaskbar) {
  trayAvailable = false;
  AnswerBoxes boxes;
  AnswerSmallWindows answer;
  window.setWindowState(Qt::WindowMinimized);
  shell->MinimiseHandling();
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.isMinimized());
  EXPECT_FALSE(iconAdded());
  EXPECT_TRUE(boxes.seen.empty()) << "a minimised window is no reason for a message";
  EXPECT_EQ(answer.notices, 0);
  EXPECT_EQ(settings.ShowTrayNotice, -1);
}

// An icon that is already in the tray counts as a tray being present. No box appears and the same
// QSystemTrayIcon is reused. In the second half, the window was shown some other way, so the
// double-click only removes the icon and the clock count stays at 1.
TEST_F(TrayShellTest, AnIconAlreadyThereIsNeverReadAsNoTray) {
  settings.ShowTrayNotice = 0;
  AnswerBoxes boxes;
  shell->HideToTray();
  ASSERT_TRUE(iconAdded());
  QSystemTrayIcon* icon = NotifyArea::Instance().trayIcon(&window, 1);
  // The window came back some other way than through the icon.
  window.show();
  shell->HideToTray();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(NotifyArea::Instance().trayIcon(&window, 1), icon) << "the same icon stays";
  EXPECT_TRUE(boxes.seen.empty());
  trayClick(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(iconAdded());

  // Shown again with the icon left behind: a double-click on it takes it away.
  shell->HideToTray();
  window.show();
  trayClick(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(iconAdded());
  EXPECT_EQ(forcedClock, 1) << "the window did not come back from the tray this time";
}

// On a StatusNotifier tray, Trigger restores the window. The same blocking by an open notice or
// opening still applies.
TEST_F(TrayShellTest, OnAStatusNotifierTrayTheActivationRestores) {
  NotifyArea::Instance().setTrayKind(TrayKind::StatusNotifier);
  settings.ShowTrayNotice = 0;
  shell->HideToTray();
  ASSERT_TRUE(iconAdded());
  // The secondary activation (middle click) and the menu request do not.
  for (auto reason : {QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Context}) {
    trayClick(reason);
    EXPECT_FALSE(window.isVisible()) << reason;
  }
  // The same rule as the double-click: nothing while the notice or the opening shows.
  for (bool notice : {true, false}) {
    // The blocking window is destroyed at the end of each pass, so only one is ever shown.
    std::unique_ptr<QWidget> blocking;
    if (notice) {
      blocking = std::make_unique<frmSysTrayShow>();
    } else {
      blocking = std::make_unique<frmOpening>();
    }
    blocking->show();
    trayClick(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window.isVisible()) << notice;
  }
  EXPECT_EQ(forcedClock, 0);
  trayClick(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(iconAdded());
  EXPECT_EQ(forcedClock, 1);
}

// Actions are found by object name, not by their displayed text. Update Now does not show the
// window, Restore waits like the double-click, and Exit only calls the exit callback.
TEST_F(TrayShellTest, IconMenuRunsTheWindowsCommands) {
  settings.ShowTrayNotice = 0;
  QMenu* menu = shell->trayMenu();
  ASSERT_NE(menu, nullptr);
  QStringList rows;
  for (QAction* a : menu->actions()) rows << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(rows, (QStringList{"Restore", "Update Now", "-", "Exit"}));
  auto action = [menu](const char* name) { return menu->findChild<QAction*>(QLatin1String(name)); };

  shell->HideToTray();
  ASSERT_TRUE(iconAdded());
  EXPECT_EQ(NotifyArea::Instance().trayIcon(&window, 1)->contextMenu(), menu);

  action("trayUpdateNow")->trigger();
  EXPECT_EQ(updatesAsked, 1);
  EXPECT_FALSE(window.isVisible());
  {
    frmSysTrayShow notice;
    notice.show();
    action("trayRestore")->trigger();
    EXPECT_FALSE(window.isVisible()) << "Restore waits for the notice like the double-click";
  }
  action("trayRestore")->trigger();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(iconAdded());
  EXPECT_EQ(forcedClock, 1);

  shell->HideToTray();
  EXPECT_EQ(NotifyArea::Instance().trayIcon(&window, 1)->contextMenu(), menu)
      << "every new icon gets the menu";
  action("trayExit")->trigger();
  EXPECT_EQ(exitsAsked, 1);
}

// Each size the icon offers must be square. The sizes 16, 32 and 64 must match the tile set's
// picture for that size, compared in RGB32.
TEST_F(TrayShellTest, TheIconOffersTheTileAtEverySize) {
  PanelModel panel;
  panel.trayText = "45";
  panel.trayTip = TrayTipField("Temp: 45");
  shell->UpdateTray(panel);
  QList<int> sizes;
  for (QSize size : shell->record().icon.availableSizes()) {
    EXPECT_EQ(size.width(), size.height());
    sizes << size.width();
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (QList<int>{16, 22, 24, 32, 48, 64}));
  for (int size : {16, 32, 64}) {
    EXPECT_EQ(shell->record().icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_RGB32),
              shell->tiles().picture(size).image())
        << size;
  }
}

// While the window is shown, UpdateTray only stores the tip and icon in the record for the next
// add. Once the icon exists, CRLF in the tip becomes LF in the tooltip.
TEST_F(TrayShellTest, EveryUpdateRedrawsTheTileAndModifiesTheIcon) {
  settings.ShowTrayNotice = 0;
  PanelModel panel;
  panel.trayText = "45";
  panel.trayTip = TrayTipField("Valid: 1756Z\r\nOvercast Sky\r\nTemp: 45\r\nDP: 30");

  // While the window is shown the record keeps the update for the next add.
  shell->UpdateTray(panel);
  EXPECT_EQ(shell->record().tip, panel.trayTip);
  // An independent tile drawing serves as the expected picture for each text.
  TrayTilePicture expected;
  const QImage tile45 = expected.draw(QStringLiteral("45"));
  EXPECT_EQ(shell->record().icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_RGB32),
            tile45);

  shell->HideToTray();
  QSystemTrayIcon* icon = NotifyArea::Instance().trayIcon(&window, 1);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->toolTip(), "Valid: 1756Z\nOvercast Sky\nTemp: 45\nDP: 30");

  panel.trayText = "46";
  panel.trayTip = TrayTipField("Valid: 1856Z\r\nOvercast Sky\r\nTemp: 46\r\nDP: 30");
  shell->UpdateTray(panel);
  EXPECT_EQ(icon->toolTip(), "Valid: 1856Z\nOvercast Sky\nTemp: 46\nDP: 30");
  EXPECT_EQ(icon->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_RGB32),
            expected.draw(QStringLiteral("46")));

  // The status of the reads stands beside the field's text, and goes when the reads deliver.
  shell->UpdateTrayStatus(panel.trayTip, "Observation: no answer from x since 05:41 UTC: host not found");
  EXPECT_EQ(icon->toolTip(), "Valid: 1856Z\nOvercast Sky\nTemp: 46\nDP: 30\n"
                             "Observation: no answer from x since 05:41 UTC: host not found");
  shell->UpdateTray(panel);  // a display update keeps the status
  EXPECT_TRUE(icon->toolTip().endsWith("host not found"));
  shell->UpdateTrayStatus(panel.trayTip, "");
  EXPECT_EQ(icon->toolTip(), "Valid: 1856Z\nOvercast Sky\nTemp: 46\nDP: 30");
}

// An alert puts its event text as the first line of the tip. Before any display update, that line
// goes above the start-up text. The alert colour is drawn as a frame on the tile.
TEST_F(TrayShellTest, AWeatherAlertFramesTheTileAndLeadsTheTip) {
  settings.ShowTrayNotice = 0;
  // Before any display update: the start-up tip gets the event line, the icon stays.
  shell->UpdateTrayAlert(QColor(204, 0, 0), QStringLiteral("Tornado Warning"));
  EXPECT_EQ(TrayTipText(shell->record().tip), "Tornado Warning\r\nSkyTicker Loading...");

  PanelModel panel;
  panel.trayText = "45";
  panel.trayTip = TrayTipField("Valid: 1756Z\r\nOvercast Sky\r\nTemp: 45\r\nDP: 30");
  shell->UpdateTray(panel);
  shell->HideToTray();
  QSystemTrayIcon* icon = NotifyArea::Instance().trayIcon(&window, 1);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->toolTip(), "Tornado Warning\nValid: 1756Z\nOvercast Sky\nTemp: 45\nDP: 30");
  TrayTilePicture framed;
  framed.setAlertColour(QColor(204, 0, 0));
  EXPECT_EQ(icon->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_RGB32),
            framed.draw(QStringLiteral("45")));

  // A read's status keeps the event line; the alert over, both go.
  shell->UpdateTrayStatus(panel.trayTip, "");
  EXPECT_TRUE(icon->toolTip().startsWith("Tornado Warning\n"));
  // An invalid colour with empty text ends the alert. Both the first line and the frame go.
  shell->UpdateTrayAlert(QColor(), QString());
  EXPECT_EQ(icon->toolTip(), "Valid: 1756Z\nOvercast Sky\nTemp: 45\nDP: 30");
  TrayTilePicture plain;
  plain.draw(QStringLiteral("45"));
  EXPECT_EQ(icon->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_RGB32),
            plain.draw(QStringLiteral("45")));
}

// A window with no icon still gives the tray a non-null icon. Calling FillTrayRecord again picks
// up a window icon set later.
TEST_F(TrayShellTest, StartupRecordUsesTheWindowIconOrAVisibleStandIn) {
  EXPECT_FALSE(shell->record().icon.isNull()) << "a window without an icon still gets one in the tray";
  EXPECT_EQ(TrayTipToolTip(shell->record().tip), "SkyTicker Loading...");

  QImage red(16, 16, QImage::Format_RGB32);
  red.fill(Qt::red);
  window.setWindowIcon(QIcon(QPixmap::fromImage(red)));
  shell->FillTrayRecord();
  EXPECT_EQ(shell->record().icon.pixmap(16, 16).toImage().pixelColor(5, 5), QColor(Qt::red));
}

// After RemoveTrayIcon a later hide adds the icon again. Destroying the shell removes it too.
TEST_F(TrayShellTest, ExitAndDestructionRemoveTheIcon) {
  settings.ShowTrayNotice = 0;
  shell->HideToTray();
  ASSERT_TRUE(iconAdded());
  shell->RemoveTrayIcon();
  EXPECT_FALSE(iconAdded());
  shell->HideToTray();
  ASSERT_TRUE(iconAdded());
  shell.reset();
  EXPECT_FALSE(iconAdded());
}

// The picture the notice reads depends on the tray kind: XEmbed gets kTrayNoticePicture (blue
// here), StatusNotifier gets kTrayNoticeClickPicture (green). Each pass builds a fresh shell with
// the data folder and the flag at -1. RestoreFromTray brings the window back for the next pass.
TEST_F(TrayShellTest, TheNoticeSaysHowThisTrayOpensTheWindow) {
  // "Double-click" on an XEmbed tray, "Click" where one click opens the program.
  QImage picture(300, 150, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(folder.filePath(QLatin1String(kTrayNoticePicture))));
  picture.fill(Qt::green);
  ASSERT_TRUE(picture.save(folder.filePath(QLatin1String(kTrayNoticeClickPicture))));
  const struct {
    TrayKind kind;
    QColor shown;
  } cases[] = {{TrayKind::XEmbed, Qt::blue}, {TrayKind::StatusNotifier, Qt::green}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    NotifyArea::Instance().setTrayKind(c.kind);
    settings.ShowTrayNotice = -1;
    TrayShellContext context = Context();
    context.dataFolder = folder.path();
    shell = std::make_unique<TrayShell>(std::move(context));
    shell->FillTrayRecord();
    QColor seen;
    ModalWatcher answer(5, [&](QWidget* modal) {
      if (auto* notice = qobject_cast<frmSysTrayShow*>(modal)) {
        seen = notice->imgShow->pixmap().toImage().pixelColor(10, 10);
        notice->cmdOk->click();
      }
    });
    shell->HideToTray();
    EXPECT_EQ(seen, c.shown);
    shell->RestoreFromTray();
  }
}

// The fixture's shell holds the lock, so it is not refused. A second shell using the same lock
// path is refused, shows one box and adds no icon.
TEST_F(TrayShellTest, SecondInstanceIsToldAndRefused) {
  EXPECT_FALSE(shell->RefuseSecondInstance());
  TrayShell second(Context());
  AnswerBoxes boxes;
  EXPECT_TRUE(second.RefuseSecondInstance());
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].title, "Previous Instance");
  EXPECT_EQ(boxes.seen[0].text, "Sky Ticker LT is already running.");
  EXPECT_FALSE(iconAdded()) << "a refused instance adds no icon";
}

// Each pass sets up a different place for the window, and then the restore command is sent to the
// channel next to the lock file. The tray and minimised cases must come back within 3 s. The modal
// case must still be hidden after 200 ms. The third case sets trayAvailable back to true because
// the second case switched it off.
TEST_F(TrayShellTest, ALaterStartAsksForTheWindow) {
  settings.ShowTrayNotice = 0;
  ASSERT_FALSE(shell->RefuseSecondInstance());
  enum class Where { InTheTray, MinimisedWithoutTray, BehindAModalWindow };
  for (Where where : {Where::InTheTray, Where::MinimisedWithoutTray, Where::BehindAModalWindow}) {
    SCOPED_TRACE(static_cast<int>(where));
    std::unique_ptr<frmSysTrayShow> modal;
    switch (where) {
      case Where::InTheTray:
        shell->HideToTray();
        ASSERT_TRUE(iconAdded());
        break;
      case Where::MinimisedWithoutTray:
        trayAvailable = false;
        window.setWindowState(Qt::WindowMinimized);
        shell->MinimiseHandling();
        ASSERT_TRUE(window.isMinimized());
        break;
      case Where::BehindAModalWindow:
        trayAvailable = true;
        shell->HideToTray();
        modal = std::make_unique<frmSysTrayShow>();
        modal->setWindowModality(Qt::ApplicationModal);
        modal->show();
        break;
    }
    // What a second start sends (its own message box would be this process's modal
    // window here, so the command goes out alone).
    ASSERT_TRUE(InstanceChannel::AskToRestore(
        InstanceChannel::PathBeside(folder.filePath(QStringLiteral("instance.lock"))), &window));
    if (where == Where::BehindAModalWindow) {
      QTest::qWait(200);
      EXPECT_FALSE(window.isVisible()) << "the notice is answered first";
      EXPECT_TRUE(iconAdded());
      modal.reset();
      shell->RestoreFromTray();
      continue;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isVisible() && !window.isMinimized(); }, 3000));
    EXPECT_FALSE(iconAdded());
  }
}

// Both windows must have the main window as their parent.
TEST_F(TrayShellTest, OpeningAndAboutOpenOnTheMainWindow) {
  AnswerSmallWindows answer;
  shell->ShowOpening();
  shell->ShowAbout();
  EXPECT_EQ(answer.openings, 1);
  EXPECT_EQ(answer.abouts, 1);
  EXPECT_EQ(answer.parents, (std::vector<QWidget*>{&window, &window}));
}

}  // namespace

namespace {

// While the session is not ending, the shell's filter lets the close pass on to Refusing, which
// hides the window to the tray, so close() returns false. Once sessionEnding reports true, the
// close is accepted and the icon removed.
TEST_F(TrayShellTest, CloseHidesToTrayButALogOffCloseIsAccepted) {
  settings.ShowTrayNotice = 0;
  bool ending = false;
  TrayShellContext c = Context();
  c.sessionEnding = [&] { return ending; };
  shell = std::make_unique<TrayShell>(c);
  shell->FillTrayRecord();
  // A window that refuses every close and hides to the tray instead.
  class Refusing : public QObject {
   public:
    explicit Refusing(TrayShell& shell) : shell_(shell) {}
    // Ignores every Close event and returns true, so the window's own close handling never runs.
    // Other events pass through untouched.
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() != QEvent::Close) return false;
      event->ignore();
      shell_.HideToTray();
      return true;
    }
    TrayShell& shell_;
  } refusing(*shell);
  // Installed first, so it runs after the tray's own filter, like the window's handler.
  window.removeEventFilter(shell.get());
  window.installEventFilter(&refusing);
  window.installEventFilter(shell.get());

  EXPECT_FALSE(window.close());
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(iconAdded());

  shell->RestoreFromTray();
  ASSERT_TRUE(window.isVisible());
  ending = true;
  EXPECT_TRUE(window.close());
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(iconAdded());
}

// Hooks are callables that reach the shell while it lives. After the shell is reset, every call
// still returns: no icon appears and refuseSecondInstance gives false.
TEST_F(TrayShellTest, HooksReachTheShellAndOutliveIt) {
  settings.ShowTrayNotice = 0;
  ShellHooks hooks = shell->Hooks();
  hooks.fillTrayRecord();
  hooks.hideToTray();
  EXPECT_TRUE(iconAdded());
  PanelModel panel;
  panel.trayText = "12";
  panel.trayTip = TrayTipField("Temp: 12");
  hooks.updateTray(panel);
  EXPECT_EQ(NotifyArea::Instance().trayIcon(&window, 1)->toolTip(), "Temp: 12");
  hooks.removeTrayIcon();
  EXPECT_FALSE(iconAdded());
  EXPECT_FALSE(hooks.refuseSecondInstance());

  shell.reset();
  // The window may still call its hooks while it is being destroyed.
  hooks.removeTrayIcon();
  hooks.hideToTray();
  hooks.updateTray(panel);
  EXPECT_FALSE(hooks.refuseSecondInstance());
  EXPECT_FALSE(iconAdded());
}

}  // namespace
