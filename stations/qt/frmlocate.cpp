#include "stations/qt/frmlocate.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <functional>

#include "config/settings.h"
#include "display/qt/design_font.h"
#include "stations/qt/world_map.h"
#include "stations/stations.h"

namespace {

const char* const kNextStepText =
    "Once you click on an area above, select the nearest location from the list below:";

// The map's box: 500 x 304 pixels whose scale runs 0..500 across and 0..300 down.
constexpr int kMapWidth = 500;
constexpr int kMapHeight = 304;
constexpr double kMapScaleHeight = 300.0;

// A picture that reports every mouse press (any button) at its pixel position, and
// has its picture drawn afresh when it comes to a screen of another pixel density.
class MapLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void(QPointF)> onPress;
  std::function<QPixmap(double ratio)> draw;

  void Redraw() {
    drawnFor_ = devicePixelRatioF();
    if (draw) setPixmap(draw(drawnFor_));
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (onPress) onPress(event->position());
    event->accept();
  }
  void paintEvent(QPaintEvent* event) override {
    if (devicePixelRatioF() != drawnFor_) Redraw();
    QLabel::paintEvent(event);
  }

 private:
  double drawnFor_ = 0;
};

// The stand-in when the base map cannot be read: the sea colour and a note; still
// clickable.
QPixmap MissingMapPicture(const std::string& why) {
  QImage image(kMapWidth, kMapHeight, QImage::Format_RGB32);
  image.fill(QColor(173, 216, 230));
  QPainter painter(&image);
  painter.setPen(Qt::black);
  painter.drawText(QRect(0, 0, kMapWidth, kMapHeight), Qt::AlignCenter | Qt::TextWordWrap,
                   QString::fromStdString("The world map could not be drawn: " + why +
                                          "\nClick where the place of interest would be."));
  return QPixmap::fromImage(image);
}

// Escape stands for Cancel, so it must not end the window while Cancel is disabled.
class EscapeGuard : public QObject {
 public:
  EscapeGuard(QObject* parent, QPushButton* cancel) : QObject(parent), cancel_(cancel) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !cancel_->isEnabled()) {
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPushButton* cancel_;
};

}  // namespace

struct frmLocate::Impl {
  Settings* settings = nullptr;
  std::string folder;
  QLabel* lblInst1 = nullptr;
  MapLabel* picMap = nullptr;
  QLabel* lblNextStep = nullptr;
  QListWidget* lstNames = nullptr;
  QPushButton* cmdExit = nullptr;
  QPushButton* cmdSelect = nullptr;
};

frmLocate::frmLocate(Settings& settings, QWidget* parent, std::string folder,
                     std::string settingsFile)
    : QDialog(parent), impl_(new Impl) {
  impl_->settings = &settings;
  impl_->folder = std::move(folder);
  setObjectName("frmLocate");
  setWindowTitle("Choose Location");
  setFixedSize(521, 538);

  const QFont controlsFont = ControlsFont();
  setFont(controlsFont);

  impl_->lblInst1 = new QLabel("Click below on the location of interest:", this);
  impl_->lblInst1->setObjectName("lblInst1");
  QFont instFont = controlsFont;
  instFont.setPointSizeF(13.5);
  impl_->lblInst1->setFont(instFont);
  impl_->lblInst1->setGeometry(8, 6, 505, 30);

  impl_->picMap = new MapLabel(this);
  impl_->picMap->setObjectName("picMap");
  impl_->picMap->setGeometry(8, 40, kMapWidth, kMapHeight);
  impl_->picMap->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  impl_->picMap->setCursor(Qt::CrossCursor);
  // Drawn for the screen's pixel density, so it stays sharp on high-DPI screens.
  impl_->picMap->draw = [folder = impl_->folder](double ratio) {
    std::string why;
    QPixmap map = DrawChooserMap(folder, ratio, &why);
    return map.isNull() ? MissingMapPicture(why) : map;
  };
  impl_->picMap->Redraw();
  impl_->picMap->onPress = [this](QPointF pixel) {
    const double x = pixel.x();
    const double y = pixel.y() * kMapScaleHeight / kMapHeight;
    impl_->lstNames->clear();
    impl_->cmdSelect->setEnabled(false);
    MapSearchResult found = MapSearch(x, y, impl_->folder);
    if (found.error) {
      impl_->lblNextStep->setText(QString::fromStdString(*found.error));
      impl_->lblNextStep->setToolTip(impl_->lblNextStep->text());
      return;
    }
    impl_->lblNextStep->setText(kNextStepText);
    impl_->lblNextStep->setToolTip(QString());
    QStringList names;
    names.reserve(static_cast<qsizetype>(found.entries.size()));
    for (const std::string& entry : found.entries) names.append(QString::fromStdString(entry));
    impl_->lstNames->addItems(names);
  };

  impl_->lblNextStep = new QLabel(kNextStepText, this);
  impl_->lblNextStep->setObjectName("lblNextStep");
  QFont boldFont = controlsFont;
  boldFont.setBold(true);
  impl_->lblNextStep->setFont(boldFont);
  impl_->lblNextStep->setWordWrap(true);
  impl_->lblNextStep->setGeometry(8, 344, 505, 24);

  impl_->lstNames = new QListWidget(this);
  impl_->lstNames->setObjectName("lstNames");
  impl_->lstNames->setSortingEnabled(false);
  impl_->lstNames->setUniformItemSizes(true);
  impl_->lstNames->setGeometry(8, 368, 505, 121);

  impl_->cmdExit = new QPushButton("Cancel", this);
  impl_->cmdExit->setObjectName("cmdExit");
  impl_->cmdExit->setGeometry(8, 497, 97, 33);
  impl_->cmdExit->setAutoDefault(false);

  impl_->cmdSelect = new QPushButton("Select", this);
  impl_->cmdSelect->setObjectName("cmdSelect");
  impl_->cmdSelect->setGeometry(416, 497, 97, 33);
  impl_->cmdSelect->setAutoDefault(false);
  impl_->cmdSelect->setEnabled(false);

  auto select = [this] {
    QListWidgetItem* item = impl_->lstNames->currentItem();
    if (item == nullptr || !item->isSelected() || item->text().isEmpty()) return;
    if (!SelectStation(*impl_->settings, item->text().toStdString(), impl_->folder)) return;
    accept();
  };
  connect(impl_->lstNames, &QListWidget::itemSelectionChanged, this,
          [this] { impl_->cmdSelect->setEnabled(!impl_->lstNames->selectedItems().isEmpty()); });
  connect(impl_->lstNames, &QListWidget::itemDoubleClicked, this, select);
  connect(impl_->cmdSelect, &QPushButton::clicked, this, select);
  connect(impl_->cmdExit, &QPushButton::clicked, this, &QDialog::reject);

  // The first choice cannot be cancelled: without a settings file there is no station.
  if (settingsFile.empty()) settingsFile = impl_->folder + "/" + std::string(kSettingsFileName);
  impl_->cmdExit->setEnabled(SettingsFileExists(settingsFile));
  installEventFilter(new EscapeGuard(this, impl_->cmdExit));
}

frmLocate::~frmLocate() {
  // The list may report a selection change while the child widgets are torn down,
  // after impl_ is gone.
  impl_->lstNames->disconnect(this);
  delete impl_;
}
