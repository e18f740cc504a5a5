// The notification-area layer: the three requests, the event numbers of the
// callback, and what happens on a desktop without a tray.
#include "app/qt/tray.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QWidget>

#include "tests/app/qt/modal_answer.h"

namespace {

QIcon SolidIcon(QColor colour) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(colour);
  return QIcon(QPixmap::fromImage(image));
}

TEST(TrayEventNumber, TheDoubleClickOrTheStatusNotifierActivationIsTheRestoreEvent) {
  const struct {
    QSystemTrayIcon::ActivationReason reason;
    int xembed;  // also while the kind is not known
    int statusNotifier;
  } cases[] = {
      {QSystemTrayIcon::DoubleClick, 515, 515},
      {QSystemTrayIcon::Trigger, 514, 515},  // the host's Activate: a single click
      {QSystemTrayIcon::Context, 517, 517},
      {QSystemTrayIcon::MiddleClick, 520, 520},  // SecondaryActivate
      {QSystemTrayIcon::Unknown, 512, 512},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrayEventNumber(c.reason), c.xembed) << c.reason;
    EXPECT_EQ(TrayEventNumber(c.reason, TrayKind::XEmbed), c.xembed) << c.reason;
    EXPECT_EQ(TrayEventNumber(c.reason, TrayKind::Unknown), c.xembed) << c.reason;
    EXPECT_EQ(TrayEventNumber(c.reason, TrayKind::StatusNotifier), c.statusNotifier) << c.reason;
  }
}

TEST(StartupTrayRecord, FillsEveryField) {
  QWidget window;
  const QIcon icon = SolidIcon(Qt::red);
  const TrayRecord record = StartupTrayRecord(&window, icon);
  EXPECT_EQ(record.size, 88u);
  EXPECT_EQ(record.window, &window);
  EXPECT_EQ(record.id, 1u);
  EXPECT_EQ(record.flags, 7u);
  EXPECT_EQ(record.callbackMessage, 512u);
  EXPECT_EQ(record.icon.cacheKey(), icon.cacheKey());
  ASSERT_EQ(record.tip.size(), 64u);
  EXPECT_EQ(record.tip, std::string("SkyTicker Loading...") + '\0' + std::string(43, ' '));
}

class NotifyAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record = StartupTrayRecord(&window, SolidIcon(Qt::blue));
    area().setAvailabilityCheck([this] { return trayAvailable; });
    // Whatever tray the machine running the tests has.
    area().setTrayKind(TrayKind::XEmbed);
  }
  void TearDown() override {
    Shell_NotifyIcon(kTrayDelete, record);
    area().setAvailabilityCheck({});
    area().setTrayKind(TrayKind::Unknown);
  }
  static NotifyArea& area() { return NotifyArea::Instance(); }

  QWidget window;
  TrayRecord record;
  bool trayAvailable = true;
};

TEST_F(NotifyAreaTest, AddModifyDelete) {
  EXPECT_FALSE(Shell_NotifyIcon(kTrayModify, record)) << "modify before add";
  EXPECT_FALSE(Shell_NotifyIcon(kTrayDelete, record)) << "delete before add";

  ASSERT_TRUE(Shell_NotifyIcon(kTrayAdd, record));
  QSystemTrayIcon* icon = area().trayIcon(&window, 1);
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->isVisible());
  EXPECT_EQ(icon->toolTip(), "SkyTicker Loading...");
  EXPECT_FALSE(Shell_NotifyIcon(kTrayAdd, record)) << "the icon is already there";

  record.icon = SolidIcon(Qt::green);
  record.tip = TrayTipField("Valid: 1756Z\r\nOvercast Sky\r\nTemp: 45\r\nDP: 30");
  ASSERT_TRUE(Shell_NotifyIcon(kTrayModify, record));
  EXPECT_EQ(area().trayIcon(&window, 1), icon) << "modify keeps the same icon in place";
  EXPECT_EQ(icon->toolTip(), "Valid: 1756Z\nOvercast Sky\nTemp: 45\nDP: 30");
  EXPECT_EQ(icon->icon().pixmap(16, 16).toImage().pixelColor(3, 3), QColor(Qt::green));

  ASSERT_TRUE(Shell_NotifyIcon(kTrayDelete, record));
  EXPECT_FALSE(area().isAdded(&window, 1));
  EXPECT_FALSE(Shell_NotifyIcon(kTrayDelete, record));
  EXPECT_FALSE(Shell_NotifyIcon(kTrayModify, record));

  // The icon comes back with what the record holds now.
  ASSERT_TRUE(Shell_NotifyIcon(kTrayAdd, record));
  EXPECT_EQ(area().trayIcon(&window, 1)->toolTip(), "Valid: 1756Z\nOvercast Sky\nTemp: 45\nDP: 30");
}

TEST_F(NotifyAreaTest, ModifyHonoursTheFlags) {
  ASSERT_TRUE(Shell_NotifyIcon(kTrayAdd, record));
  TrayRecord tipOnly = record;
  tipOnly.flags = kTrayFlagTip;
  tipOnly.icon = SolidIcon(Qt::yellow);
  tipOnly.tip = TrayTipField("new tip");
  ASSERT_TRUE(Shell_NotifyIcon(kTrayModify, tipOnly));
  QSystemTrayIcon* icon = area().trayIcon(&window, 1);
  EXPECT_EQ(icon->toolTip(), "new tip");
  EXPECT_EQ(icon->icon().pixmap(16, 16).toImage().pixelColor(3, 3), QColor(Qt::blue));
}

TEST_F(NotifyAreaTest, RecordsOfOtherWindowsOrIdsAreSeparateIcons) {
  QWidget other;
  TrayRecord second = StartupTrayRecord(&other, SolidIcon(Qt::red));
  TrayRecord secondId = record;
  secondId.id = 2;
  ASSERT_TRUE(Shell_NotifyIcon(kTrayAdd, record));
  EXPECT_FALSE(Shell_NotifyIcon(kTrayModify, second));
  ASSERT_TRUE(Shell_NotifyIcon(kTrayAdd, secondId));
  EXPECT_TRUE(Shell_NotifyIcon(kTrayDelete, secondId));
  EXPECT_TRUE(area().isAdded(&window, 1));
}

TEST_F(NotifyAreaTest, WithoutNotificationAreaAddFails) {
  trayAvailable = false;
  EXPECT_FALSE(Shell_NotifyIcon(kTrayAdd, record));
  EXPECT_FALSE(area().isAdded(&window, 1));
  EXPECT_FALSE(Shell_NotifyIcon(kTrayModify, record));
}

TEST_F(NotifyAreaTest, MouseEventsArriveAsEventNumbers) {
  ASSERT_TRUE(Shell_NotifyIcon(kTrayAdd, record));
  QSystemTrayIcon* icon = area().trayIcon(&window, 1);
  QSignalSpy spy(&area(), &NotifyArea::trayEvent);
  emit icon->activated(QSystemTrayIcon::Trigger);
  emit icon->activated(QSystemTrayIcon::Context);
  emit icon->activated(QSystemTrayIcon::DoubleClick);
  ASSERT_EQ(spy.size(), 3);
  const int expected[] = {514, 517, 515};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(spy[i][0].value<QWidget*>(), &window);
    EXPECT_EQ(spy[i][1].toUInt(), 1u);
    EXPECT_EQ(spy[i][2].toInt(), expected[i]);
  }
}

TEST_F(NotifyAreaTest, OnAStatusNotifierTrayTheActivationArrivesAsTheDoubleClick) {
  area().setTrayKind(TrayKind::StatusNotifier);
  ASSERT_TRUE(Shell_NotifyIcon(kTrayAdd, record));
  QSignalSpy spy(&area(), &NotifyArea::trayEvent);
  emit area().trayIcon(&window, 1)->activated(QSystemTrayIcon::Trigger);
  ASSERT_EQ(spy.size(), 1);
  EXPECT_EQ(spy[0][2].toInt(), kTrayLeftDoubleClick);
}

TEST(NoTrayReport, TellsTheUserOnlyOnce) {
  AnswerBoxes answer;
  NoTrayReport noTray;
  EXPECT_FALSE(noTray.reported());
  EXPECT_TRUE(noTray.report());
  EXPECT_TRUE(noTray.reported());
  EXPECT_FALSE(noTray.report());
  ASSERT_EQ(answer.seen.size(), 1u);
  EXPECT_EQ(answer.seen[0].title, "System Tray");
}

}  // namespace
