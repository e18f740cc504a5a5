#include "radar/qt/frmradar.h"

#include <QDateTime>

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <array>
#include <functional>

#include "config/endpoints.h"
#include "config/settings.h"
#include "display/qt/design_font.h"
#include "net/qt/ucgetnisttime.h"
#include "radar/qt/ucradar.h"
#include "radar/radar.h"

namespace {

// A label that reports double-clicks.
class DoubleClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> onDoubleClick;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (onDoubleClick) onDoubleClick();
    event->accept();
  }
};

}  // namespace

struct frmRadar::Impl {
  ucGetNistTime* clock = nullptr;
  ucRadar* radar = nullptr;
  QGroupBox* fraRadarType = nullptr;
  std::array<QRadioButton*, kRadarProductCount> optRadType{};
  QPushButton* cmdRefresh = nullptr;
  DoubleClickLabel* lblTime = nullptr;
  QTimer* tmr5Sec = nullptr;
  QTimer* tmrMinute = nullptr;
  // The loop: play/pause, a frame slider, and the timer that steps through the frames.
  QPushButton* cmdLoop = nullptr;
  QSlider* sldFrame = nullptr;
  QTimer* tmrLoop = nullptr;
  int holdTicks = 0;  // ticks left on the newest frame before the loop starts over
  int16_t currentProduct = 0;
  int minuteCount = 0;
  bool closed = false;
};

frmRadar::frmRadar(const Settings& settings, const Endpoints& endpoints, UrlRead& reader,
                   ucGetNistTime& clock, QWidget* parent, const std::string& folder)
    : QWidget(parent, Qt::Window), impl_(new Impl) {
  impl_->clock = &clock;
  setObjectName("frmRadar");
  setWindowTitle("Radar View");
  setFixedSize(617, 726);

  setFont(ControlsFont());

  impl_->radar = new ucRadar(settings, endpoints, reader, this, folder);
  impl_->radar->setObjectName("ucRadar1");
  impl_->radar->setGeometry(0, 0, 617, 625);

  impl_->fraRadarType = new QGroupBox("Choose Radar Type", this);
  impl_->fraRadarType->setObjectName("fraRadarType");
  impl_->fraRadarType->setGeometry(8, 624, 465, 97);
  for (int i = 0; i < kRadarProductCount; ++i) {
    auto* option = new QRadioButton(QString::fromUtf8(RadarProducts()[i].caption),
                                    impl_->fraRadarType);
    option->setObjectName(QString("optRadType%1").arg(i));
    const int column = i % 2;
    const int row = i / 2;
    option->setGeometry(8 + column * 228, 20 + row * 24, 224, 21);
    connect(option, &QRadioButton::clicked, this, [this, i] {
      // A click on the option already in use does nothing.
      if (i == impl_->currentProduct) return;
      impl_->currentProduct = static_cast<int16_t>(i);
      impl_->radar->RefreshNow(impl_->currentProduct);
    });
    impl_->optRadType[i] = option;
  }

  impl_->cmdRefresh = new QPushButton("&Refresh", this);
  impl_->cmdRefresh->setObjectName("cmdRefresh");
  impl_->cmdRefresh->setGeometry(504, 648, 81, 33);
  impl_->cmdRefresh->setToolTip("Refresh radar (does so automatically every 3 minutes...");
  connect(impl_->cmdRefresh, &QPushButton::clicked, this,
          [this] { impl_->radar->RefreshNow(impl_->currentProduct); });

  impl_->lblTime = new DoubleClickLabel("Currently:", this);
  impl_->lblTime->setObjectName("lblTime");
  impl_->lblTime->setGeometry(480, 696, 129, 17);
  impl_->lblTime->onDoubleClick = [this] { lblTime_DblClick(); };

  impl_->tmr5Sec = new QTimer(this);
  impl_->tmr5Sec->setObjectName("tmr5Sec");
  impl_->tmr5Sec->setInterval(5000);
  connect(impl_->tmr5Sec, &QTimer::timeout, this, &frmRadar::tmr5Sec_Timer);

  impl_->tmrMinute = new QTimer(this);
  impl_->tmrMinute->setObjectName("tmrMinute");
  impl_->tmrMinute->setInterval(60000);
  connect(impl_->tmrMinute, &QTimer::timeout, this, &frmRadar::tmrMinute_Timer);

  // The loop's controls sit in the free corner above Refresh and show only while the
  // product has a loop.
  impl_->cmdLoop = new QPushButton("Pause", this);
  impl_->cmdLoop->setObjectName("cmdLoop");
  impl_->cmdLoop->setGeometry(480, 624, 50, 22);
  impl_->cmdLoop->setToolTip("Play or pause the loop of the latest radar pictures");
  impl_->sldFrame = new QSlider(Qt::Horizontal, this);
  impl_->sldFrame->setObjectName("sldFrame");
  impl_->sldFrame->setGeometry(534, 626, 78, 18);
  impl_->sldFrame->setToolTip("Radar picture of the loop (oldest left, newest right)");
  impl_->sldFrame->setPageStep(1);
  impl_->tmrLoop = new QTimer(this);
  impl_->tmrLoop->setObjectName("tmrLoop");
  impl_->tmrLoop->setInterval(kLoopStepMs);
  connect(impl_->tmrLoop, &QTimer::timeout, this, &frmRadar::tmrLoop_Timer);
  connect(impl_->cmdLoop, &QPushButton::clicked, this, [this] { SetLoopPlaying(!impl_->tmrLoop->isActive()); });
  connect(impl_->sldFrame, &QSlider::valueChanged, this, [this](int i) { impl_->radar->ShowLoopFrame(i); });
  // A frame chosen by hand stops the play.
  connect(impl_->sldFrame, &QSlider::sliderPressed, this, [this] { SetLoopPlaying(false); });
  connect(impl_->sldFrame, &QSlider::actionTriggered, this, [this](int) { SetLoopPlaying(false); });
  connect(impl_->radar, &ucRadar::loopChanged, this, &frmRadar::OnLoopChanged);
  OnLoopChanged();

  Load();
}

frmRadar::~frmRadar() { delete impl_; }

void frmRadar::tmrMinute_Timer() {
  ++impl_->minuteCount;
  if (impl_->minuteCount >= 3) {
    impl_->minuteCount = 0;
    impl_->radar->RefreshQuiet(impl_->currentProduct);
  }
}

void frmRadar::tmr5Sec_Timer() {
  impl_->lblTime->setText("Currently: " + QString::fromStdString(impl_->clock->GetNistTime()) +
                          "UTC");
  // An old frame says so in the caption and the time's tooltip.
  const std::optional<int64_t> clockNow = impl_->clock->UtcNow();
  const int64_t now = clockNow ? *clockNow : QDateTime::currentSecsSinceEpoch();
  const QString old = QString::fromStdString(
      RadarImageAgeText(impl_->radar->imageTime().toStdString(), now));
  setWindowTitle(old.isEmpty() ? QStringLiteral("Radar View") : QStringLiteral("Radar View - ") + old);
  impl_->lblTime->setToolTip(old);
}

void frmRadar::lblTime_DblClick() { tmr5Sec_Timer(); }

void frmRadar::RefreshNow() {
  impl_->minuteCount = 0;
  impl_->radar->RefreshQuiet(impl_->currentProduct);
  tmr5Sec_Timer();
}

void frmRadar::tmrLoop_Timer() {
  const int frames = static_cast<int>(impl_->radar->loopFrames().size());
  if (frames < 2) return;
  const int at = impl_->sldFrame->value();
  if (at >= frames - 1) {
    // The newest picture stays up a while before the loop starts over.
    if (impl_->holdTicks-- > 0) return;
    impl_->sldFrame->setValue(0);
    return;
  }
  impl_->sldFrame->setValue(at + 1);
  if (at + 1 == frames - 1) impl_->holdTicks = kLoopHoldTicks;
}

void frmRadar::SetLoopPlaying(bool play) {
  if (play && impl_->radar->loopFrames().size() >= 2) {
    impl_->tmrLoop->start();
    impl_->cmdLoop->setText("Pause");
  } else {
    impl_->tmrLoop->stop();
    impl_->cmdLoop->setText("Play");
  }
}

void frmRadar::OnLoopChanged() {
  const int frames = static_cast<int>(impl_->radar->loopFrames().size());
  const bool loop = frames >= 2;
  impl_->cmdLoop->setVisible(loop);
  impl_->sldFrame->setVisible(loop);
  if (!loop) {
    impl_->tmrLoop->stop();
    return;
  }
  // A new loop plays from its oldest frame; the one on screen until then is the newest.
  const QSignalBlocker quiet(impl_->sldFrame);
  impl_->sldFrame->setRange(0, frames - 1);
  impl_->sldFrame->setValue(frames - 1);
  impl_->holdTicks = kLoopHoldTicks;
  SetLoopPlaying(true);
}

bool frmRadar::loopPlaying() const { return impl_->tmrLoop->isActive(); }

int frmRadar::loopFrame() const { return impl_->sldFrame->value(); }

int16_t frmRadar::currentProduct() const { return impl_->currentProduct; }

ucRadar& frmRadar::ucRadar1() { return *impl_->radar; }

void frmRadar::closeEvent(QCloseEvent* event) {
  // A closed window fetches nothing in the background.
  impl_->tmr5Sec->stop();
  impl_->tmrMinute->stop();
  // The loop's pictures are kept only while the window is open; a read still under
  // way starts none.
  impl_->radar->SetLoopLength(0);
  impl_->radar->DropLoop();
  impl_->closed = true;
  event->accept();
}

void frmRadar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!impl_->closed) return;
  // Opened again after a close: load afresh, as on first opening.
  impl_->closed = false;
  Load();
}

void frmRadar::Load() {
  impl_->radar->SetLoopLength(kLoopFrames);
  impl_->currentProduct = 0;
  impl_->minuteCount = 0;
  impl_->optRadType[0]->setChecked(true);
  impl_->lblTime->setText("Currently:");
  impl_->radar->RefreshNow(impl_->currentProduct);
  impl_->tmr5Sec->start();
  impl_->tmrMinute->start();
}
