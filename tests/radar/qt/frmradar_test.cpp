#include "radar/qt/frmradar.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "config/endpoints.h"
#include "demo/qt/demo_server.h"
#include "config/settings.h"
#include "net/qt/ucgetnisttime.h"
#include "net/qt/url_read.h"
#include "radar/qt/ucradar.h"
#include "tests/radar/qt/picture_server.h"
#include "tests/support/net_test_servers.h"

namespace {

using testnet::WaitUntil;

const char* const kDirs[] = {"DS.p19r0", "DS.p20-r", "DS.p37cr", "DS.p38cr", "DS.78ohp", "DS.80stp"};

QString ProductPath(int index) {
  return QString("/radar/images/%1/SI.kbis/latest.gif").arg(kDirs[index]);
}

// A clock that answers a fixed text and starts no request.
class FixedClock : public ucGetNistTime {
 public:
  FixedClock() : ucGetNistTime(static_cast<QObject*>(nullptr)) {}
  std::string GetNistTime() override {
    ++calls;
    return text;
  }
  std::string text = "1256";
  int calls = 0;
};

class RadarWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Listen());
    QFile gif(SKY_SOURCE_DIR "/data/demo/radar-0.gif");
    ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
    const QByteArray bytes = gif.readAll();
    for (int i = 0; i < 6; ++i) server.Route(ProductPath(i), {200, bytes});
    endpoints = ClassicEndpoints(server.Base().toStdString());
    settings.RadarSiteId = "kbis";
  }

  template <typename T>
  static T* Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  // Waits until every read has completed and returns the paths asked for so far.
  QStringList Settled() {
    EXPECT_TRUE(WaitUntil([&] { return reader.Outstanding() == 0; }));
    QTest::qWait(10);
    return server.requests();
  }

  PictureServer server;
  Endpoints endpoints;
  Settings settings;
  UrlRead reader;
  FixedClock clock;
};

TEST_F(RadarWindowTest, Layout) {
  frmRadar window(settings, endpoints, reader, clock);
  EXPECT_EQ(window.windowTitle(), "Radar View");
  EXPECT_EQ(window.size(), QSize(617, 726));

  const struct {
    const char* name;
    QRect rect;
  } places[] = {
      {"ucRadar1", QRect(0, 0, 617, 625)},
      {"fraRadarType", QRect(8, 624, 465, 97)},
      {"cmdRefresh", QRect(504, 648, 81, 33)},
      {"lblTime", QRect(480, 696, 129, 17)},
  };
  for (const auto& p : places) {
    QWidget* w = Child<QWidget>(window, p.name);
    if (w) {
      EXPECT_EQ(w->geometry(), p.rect) << p.name;
    }
  }

  // Six options, two columns by three rows, inside the frame.
  auto* frame = Child<QGroupBox>(window, "fraRadarType");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->title(), "Choose Radar Type");
  const char* captions[] = {"Base Reflectivity - Short Range", "Base Reflectivity - Long Range",
                            "Composite Reflectivity - Short Range",
                            "Composite Reflectivity - Long Range", "One-Hour Storm Precipitation",
                            "Storm Total Precipitation"};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    auto* option = Child<QRadioButton>(window, QString("optRadType%1").arg(i).toLatin1());
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->parentWidget(), frame);
    EXPECT_EQ(option->text(), captions[i]);
    EXPECT_EQ(option->isChecked(), i == 0);
    const QRect r = option->geometry();
    EXPECT_TRUE(QRect(QPoint(0, 0), frame->size()).contains(r));
    // The caption fits its button.
    EXPECT_LE(option->sizeHint().width(), r.width());
    auto* left = Child<QRadioButton>(window, QString("optRadType%1").arg(i - i % 2).toLatin1());
    EXPECT_EQ(r.y(), left->geometry().y());
    if (i % 2 == 1) {
      EXPECT_GT(r.x(), left->geometry().right());
    }
    if (i >= 2) {
      auto* above = Child<QRadioButton>(window, QString("optRadType%1").arg(i - 2).toLatin1());
      EXPECT_GT(r.y(), above->geometry().bottom());
      EXPECT_EQ(r.x(), above->geometry().x());
    }
  }

  auto* refresh = Child<QPushButton>(window, "cmdRefresh");
  EXPECT_EQ(refresh->text(), "&Refresh");
  EXPECT_EQ(refresh->toolTip(), "Refresh radar (does so automatically every 3 minutes...");
  EXPECT_EQ(Child<QLabel>(window, "lblTime")->text(), "Currently:");

  auto* fiveSeconds = Child<QTimer>(window, "tmr5Sec");
  auto* minute = Child<QTimer>(window, "tmrMinute");
  EXPECT_EQ(fiveSeconds->interval(), 5000);
  EXPECT_TRUE(fiveSeconds->isActive());
  EXPECT_EQ(minute->interval(), 60000);
  EXPECT_TRUE(minute->isActive());
}

TEST_F(RadarWindowTest, OpeningRequestsBaseReflectivityShortRangeAtOnce) {
  frmRadar window(settings, endpoints, reader, clock);
  EXPECT_EQ(window.currentProduct(), 0);
  EXPECT_EQ(window.ucRadar1().printedLines(), QStringList{"Please Wait..."});
  EXPECT_EQ(Settled(), QStringList{ProductPath(0)});
  EXPECT_TRUE(window.ucRadar1().printedLines().isEmpty());
}

TEST_F(RadarWindowTest, ProductClickClearsAndRequestsOnce) {
  frmRadar window(settings, endpoints, reader, clock);
  window.show();
  Settled();
  auto* stormTotal = Child<QRadioButton>(window, "optRadType5");
  ASSERT_NE(stormTotal, nullptr);

  QTest::mouseClick(stormTotal, Qt::LeftButton);
  EXPECT_EQ(window.currentProduct(), 5);
  EXPECT_TRUE(stormTotal->isChecked());
  EXPECT_EQ(window.ucRadar1().printedLines(), QStringList{"Please Wait..."});
  EXPECT_EQ(window.ucRadar1().canvas().pixelColor(600, 600), QColor(Qt::white));
  EXPECT_EQ(Settled(), (QStringList{ProductPath(0), ProductPath(5)}));

  // The option already in use: nothing.
  const QImage shown = window.ucRadar1().canvas();
  QTest::mouseClick(stormTotal, Qt::LeftButton);
  EXPECT_EQ(reader.Outstanding(), 0);
  EXPECT_EQ(window.ucRadar1().canvas(), shown);
  EXPECT_EQ(Settled().size(), 2);

  // Refresh asks again for the product in use.
  QTest::mouseClick(Child<QPushButton>(window, "cmdRefresh"), Qt::LeftButton);
  EXPECT_EQ(window.ucRadar1().printedLines(), QStringList{"Please Wait..."});
  EXPECT_EQ(Settled().last(), ProductPath(5));
}

TEST_F(RadarWindowTest, EveryThirdMinuteRefreshesQuietly) {
  frmRadar window(settings, endpoints, reader, clock);
  window.show();
  QTest::mouseClick(Child<QRadioButton>(window, "optRadType2"), Qt::LeftButton);
  Settled();
  const QImage shown = window.ucRadar1().canvas();

  window.tmrMinute_Timer();
  window.tmrMinute_Timer();
  EXPECT_EQ(reader.Outstanding(), 0);
  window.tmrMinute_Timer();
  EXPECT_EQ(reader.Outstanding(), 1);
  // Quiet: the image stays up, no wait text.
  EXPECT_EQ(window.ucRadar1().canvas(), shown);
  EXPECT_TRUE(window.ucRadar1().printedLines().isEmpty());
  EXPECT_EQ(Settled().last(), ProductPath(2));

  for (int i = 0; i < 2; ++i) window.tmrMinute_Timer();
  EXPECT_EQ(reader.Outstanding(), 0);
  window.tmrMinute_Timer();
  EXPECT_EQ(Settled().size(), 4);
}

TEST_F(RadarWindowTest, OutOfRangeMessageStaysOnceThroughTheQuietRefreshes) {
  settings.RadarSiteId = "++++";
  frmRadar window(settings, endpoints, reader, clock);
  const QStringList message = {"Not within adequate range", " of an U.S. Radar"};
  EXPECT_EQ(window.ucRadar1().printedLines(), message);
  for (int i = 0; i < 9; ++i) window.tmrMinute_Timer();
  EXPECT_EQ(window.ucRadar1().printedLines(), message);
  EXPECT_EQ(reader.Outstanding(), 0);
  EXPECT_TRUE(Settled().isEmpty());
}

TEST_F(RadarWindowTest, TimeLabelShowsTheClockEveryFiveSecondsAndOnDoubleClick) {
  frmRadar window(settings, endpoints, reader, clock);
  auto* label = Child<QLabel>(window, "lblTime");
  EXPECT_EQ(clock.calls, 0);

  window.tmr5Sec_Timer();
  EXPECT_EQ(label->text(), "Currently: 1256UTC");

  clock.text = "Searching... ";
  QTest::mouseDClick(label, Qt::LeftButton);
  EXPECT_EQ(label->text(), "Currently: Searching... UTC");
  EXPECT_EQ(clock.calls, 2);
}

TEST_F(RadarWindowTest, ClosingStopsTheTimersAndReopeningLoadsAfresh) {
  frmRadar window(settings, endpoints, reader, clock);
  window.show();
  QTest::mouseClick(Child<QRadioButton>(window, "optRadType4"), Qt::LeftButton);
  window.tmrMinute_Timer();
  Settled();

  window.close();
  EXPECT_FALSE(Child<QTimer>(window, "tmrMinute")->isActive());
  EXPECT_FALSE(Child<QTimer>(window, "tmr5Sec")->isActive());

  window.show();
  EXPECT_EQ(window.currentProduct(), 0);
  EXPECT_TRUE(Child<QRadioButton>(window, "optRadType0")->isChecked());
  EXPECT_TRUE(Child<QTimer>(window, "tmrMinute")->isActive());
  EXPECT_EQ(Settled().last(), ProductPath(0));
  // The minute count starts again: two ticks refresh nothing.
  window.tmrMinute_Timer();
  window.tmrMinute_Timer();
  EXPECT_EQ(reader.Outstanding(), 0);
}

// With the demo's map layers, which list ten frames, the window plays the loop: oldest
// to newest, a pause on the newest, then over again; the slider picks a frame by hand
// and stops the play; closing the window lets the frames go.
TEST_F(RadarWindowTest, TheLoopPlaysPausesAndGoesWithTheWindow) {
  DemoServer demo(SKY_SOURCE_DIR "/data/demo");
  ASSERT_TRUE(demo.Start());
  Endpoints layers = demo.endpoints();
  frmRadar window(settings, layers, reader, clock, nullptr, SKY_SOURCE_DIR "/data");
  window.show();
  auto* play = Child<QPushButton>(window, "cmdLoop");
  auto* slider = Child<QSlider>(window, "sldFrame");
  EXPECT_FALSE(play->isVisible()) << "no loop before the frames are in";
  ucRadar& radar = window.ucRadar1();
  ASSERT_TRUE(WaitUntil([&] { return radar.loopFrames().size() == 10 && reader.Outstanding() == 0; }, 15000));
  EXPECT_TRUE(play->isVisible());
  EXPECT_TRUE(slider->isVisible());
  EXPECT_TRUE(window.loopPlaying());
  EXPECT_EQ(play->text(), "Pause");
  EXPECT_EQ(slider->maximum(), 9);
  // Play: the newest first holds, then the loop starts from the oldest.
  for (int i = 0; i < frmRadar::kLoopHoldTicks; ++i) window.tmrLoop_Timer();
  EXPECT_EQ(window.loopFrame(), 9);
  window.tmrLoop_Timer();
  EXPECT_EQ(window.loopFrame(), 0);
  EXPECT_EQ(radar.canvas(), radar.loopFrames()[0].picture.convertToFormat(QImage::Format_RGB32));
  for (int i = 1; i <= 9; ++i) {
    window.tmrLoop_Timer();
    EXPECT_EQ(window.loopFrame(), i);
  }
  EXPECT_EQ(radar.canvas(), radar.loopFrames()[9].picture.convertToFormat(QImage::Format_RGB32));
  EXPECT_NE(radar.loopFrames()[0].imageTime, radar.loopFrames()[9].imageTime);

  QTest::mouseClick(play, Qt::LeftButton);
  EXPECT_FALSE(window.loopPlaying());
  EXPECT_EQ(play->text(), "Play");
  QTest::mouseClick(play, Qt::LeftButton);
  EXPECT_TRUE(window.loopPlaying());
  slider->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_FALSE(window.loopPlaying());
  EXPECT_EQ(window.loopFrame(), 0);

  window.close();
  EXPECT_TRUE(radar.loopFrames().empty());
  EXPECT_FALSE(window.loopPlaying());
  EXPECT_TRUE(play->isHidden());
  // A picture that comes after the close starts no loop.
  radar.RefreshNow(0);
  ASSERT_TRUE(WaitUntil([&] { return radar.showsPicture() && reader.Outstanding() == 0; }, 15000));
  EXPECT_TRUE(radar.loopFrames().empty());
  // Opened again: the loop again.
  window.show();
  ASSERT_TRUE(WaitUntil([&] { return radar.loopFrames().size() == 10 && reader.Outstanding() == 0; }, 15000));
  EXPECT_TRUE(play->isVisible());
}

}  // namespace
