#include "stations/qt/frmlocate.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "config/settings.h"
#include "display/qt/design_font.h"
#include "stations/chooser_view.h"
#include "stations/qt/world_map.h"
#include "stations/station_search.h"
#include "stations/stations.h"

namespace {

const char* const kNextStepText =
    "Once you click on an area above, select the nearest location from the list below:";
const char* const kNoMatchText = "no station matches";

// The map's box: 500 x 304 pixels whose scale runs 0..500 across and 0..300 down.
constexpr int kMapWidth = 500;
constexpr int kMapHeight = 304;

// A picture that reports the mouse (presses of any button, moves, releases, the wheel)
// at its pixel position, and has its picture drawn afresh when it comes to a screen of
// another pixel density.
class MapLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void(QMouseEvent*)> onPress, onMove, onRelease;
  std::function<void(QPointF, int steps)> onWheel;
  std::function<QPixmap(double ratio)> draw;

  void Redraw() {
    drawnFor_ = devicePixelRatioF();
    if (draw) setPixmap(draw(drawnFor_));
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (onPress) onPress(event);
    event->accept();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (onMove) onMove(event);
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (onRelease) onRelease(event);
    event->accept();
  }
  void wheelEvent(QWheelEvent* event) override {
    // A notch is 120; touchpads send parts of one, added up here.
    wheel_ += event->angleDelta().y();
    const int steps = wheel_ / 120;
    wheel_ -= steps * 120;
    if (steps != 0 && onWheel) onWheel(event->position(), steps);
    event->accept();
  }
  void paintEvent(QPaintEvent* event) override {
    if (devicePixelRatioF() != drawnFor_) Redraw();
    QLabel::paintEvent(event);
  }

 private:
  double drawnFor_ = 0;
  int wheel_ = 0;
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

// Hands the keys pressed in a widget to `handler` first; a key it takes goes no further.
class KeyHook : public QObject {
 public:
  KeyHook(QObject* parent, std::function<bool(int key)> handler) : QObject(parent), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && handler_(static_cast<QKeyEvent*>(event)->key())) return true;
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<bool(int)> handler_;
};

// Dots for the stations of a zoomed view, a ring around the selected one.
void DrawStations(QImage& image, const ChooserView& view, const std::vector<ReportingStationRecord>& stations,
                  const std::vector<std::size_t>& dots, const ReportingStationRecord* selected) {
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto at = [&](const ReportingStationRecord& st) {
    const PixelPoint p = view.ToPixel(ChooserView::FromDegrees(st.lat / 100.0, st.lon / 100.0));
    return QPointF(p.x + 0.5, p.y + 0.5);
  };
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 70, 160));
  for (const std::size_t i : dots) painter.drawEllipse(at(stations[i]), 1.6, 1.6);
  if (selected) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 120, 0), 2));
    painter.drawEllipse(at(*selected), 5, 5);
  }
}

}  // namespace

struct frmLocate::Impl {
  Settings* settings = nullptr;
  std::string folder;
  QLabel* lblInst1 = nullptr;
  QLineEdit* txtSearch = nullptr;
  QPushButton* cmdZoomIn = nullptr;
  QPushButton* cmdZoomOut = nullptr;
  MapLabel* picMap = nullptr;
  QLabel* lblNextStep = nullptr;
  QListWidget* lstNames = nullptr;
  QPushButton* cmdExit = nullptr;
  QPushButton* cmdSelect = nullptr;

  // The station list for the search by text and the dots, read when the window opens
  // (again on the next keystroke if it could not be read).
  std::optional<StationSearch> search;
  std::optional<std::string> searchError;
  const StationSearch* Search() {
    if (!search) {
      ReportingStationList list = LoadReportingStations(folder);
      searchError = list.error;
      if (!list.error) search.emplace(std::move(list.stations));
    }
    return search ? &*search : nullptr;
  }

  ChooserView view;
  // The base map of the view last drawn: a selection or a new list redraws only the
  // stations over it.
  QImage base;
  double baseZoom = 0, baseX = -1, baseY = -1, baseRatio = 0;
  // A left press on a zoomed map: a drag pans, a press without one searches.
  bool pressed = false;
  bool dragging = false;
  QPointF pressAt, lastAt;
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
  // The instruction keeps its place; the search field and the zoom buttons share its
  // row, above the map's right half.
  constexpr int kRowRight = 513, kZoomButton = 26;
  const int instWidth = std::min(QFontMetrics(instFont).horizontalAdvance(impl_->lblInst1->text()) + 6, 330);
  impl_->lblInst1->setGeometry(8, 6, instWidth, 30);

  impl_->txtSearch = new QLineEdit(this);
  impl_->txtSearch->setObjectName("txtSearch");
  impl_->txtSearch->setPlaceholderText("or type a name or code");
  impl_->txtSearch->setToolTip("Find a station by its identifier (EGLL), name, city or country");
  impl_->txtSearch->setClearButtonEnabled(true);
  const int searchLeft = 8 + instWidth + 4;
  impl_->txtSearch->setGeometry(searchLeft, 8, kRowRight - 2 * kZoomButton - 6 - searchLeft, kZoomButton);

  impl_->cmdZoomIn = new QPushButton("+", this);
  impl_->cmdZoomIn->setObjectName("cmdZoomIn");
  impl_->cmdZoomIn->setToolTip("Zoom in (or turn the mouse wheel over the map)");
  impl_->cmdZoomIn->setGeometry(kRowRight - 2 * kZoomButton - 2, 8, kZoomButton, kZoomButton);
  impl_->cmdZoomIn->setAutoDefault(false);
  impl_->cmdZoomOut = new QPushButton(QString::fromUtf8("\u2212"), this);
  impl_->cmdZoomOut->setObjectName("cmdZoomOut");
  impl_->cmdZoomOut->setToolTip("Zoom out");
  impl_->cmdZoomOut->setGeometry(kRowRight - kZoomButton, 8, kZoomButton, kZoomButton);
  impl_->cmdZoomOut->setAutoDefault(false);
  impl_->cmdZoomOut->setEnabled(false);

  impl_->picMap = new MapLabel(this);
  impl_->picMap->setObjectName("picMap");
  impl_->picMap->setGeometry(8, 40, kMapWidth, kMapHeight);
  impl_->picMap->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  impl_->picMap->setCursor(Qt::CrossCursor);
  // Drawn for the screen's pixel density, so it stays sharp on high-DPI screens.
  impl_->picMap->draw = [this](double ratio) { return DrawMap(ratio); };
  impl_->picMap->onPress = [this](QMouseEvent* event) {
    // At zoom 1 there is nothing to drag: every press searches at once, as it always did.
    if (impl_->view.zoom() <= ChooserView::kMinZoom || event->button() != Qt::LeftButton) {
      SearchMapAt(event->position());
      return;
    }
    impl_->pressed = true;
    impl_->dragging = false;
    impl_->pressAt = impl_->lastAt = event->position();
  };
  impl_->picMap->onMove = [this](QMouseEvent* event) {
    if (!impl_->pressed || !(event->buttons() & Qt::LeftButton)) return;
    const QPointF at = event->position();
    if (!impl_->dragging && (at - impl_->pressAt).manhattanLength() < 4) return;
    if (!impl_->dragging) impl_->picMap->setCursor(Qt::ClosedHandCursor);
    impl_->dragging = true;
    impl_->view.PanBy(at.x() - impl_->lastAt.x(), at.y() - impl_->lastAt.y());
    impl_->lastAt = at;
    impl_->picMap->Redraw();
  };
  impl_->picMap->onRelease = [this](QMouseEvent* event) {
    if (!impl_->pressed || event->button() != Qt::LeftButton) return;
    const bool dragged = impl_->dragging;
    impl_->pressed = impl_->dragging = false;
    impl_->picMap->setCursor(Qt::CrossCursor);
    if (!dragged) SearchMapAt(impl_->pressAt);
  };
  impl_->picMap->onWheel = [this](QPointF at, int steps) { ZoomAt(at, std::pow(2.0, steps)); };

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
    if (item == nullptr || !item->isSelected()) return;
    Choose(item);
  };
  connect(impl_->lstNames, &QListWidget::itemSelectionChanged, this, [this] {
    impl_->cmdSelect->setEnabled(!impl_->lstNames->selectedItems().isEmpty());
    impl_->picMap->Redraw();  // the ring moves to the selected station
  });
  connect(impl_->lstNames, &QListWidget::itemDoubleClicked, this, select);
  connect(impl_->cmdSelect, &QPushButton::clicked, this, select);
  connect(impl_->cmdExit, &QPushButton::clicked, this, &QDialog::reject);

  connect(impl_->txtSearch, &QLineEdit::textChanged, this, [this](const QString& text) { SearchText(text); });
  // Enter takes the selected entry, else the first (the best match).
  connect(impl_->txtSearch, &QLineEdit::returnPressed, this, [this] {
    QListWidgetItem* item = impl_->lstNames->currentItem();
    if (item == nullptr || !item->isSelected()) item = impl_->lstNames->item(0);
    if (item != nullptr) Choose(item);
  });
  // Down in the search field goes on to the list's first entry; Enter in the list takes
  // its selected entry.
  impl_->txtSearch->installEventFilter(new KeyHook(this, [this](int key) {
    if (key != Qt::Key_Down || impl_->lstNames->count() == 0) return false;
    impl_->lstNames->setFocus();
    impl_->lstNames->setCurrentRow(0);
    return true;
  }));
  impl_->lstNames->installEventFilter(new KeyHook(this, [this, select](int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    select();
    return true;
  }));
  connect(impl_->cmdZoomIn, &QPushButton::clicked, this,
          [this] { ZoomAt(QPointF(kMapWidth / 2.0, kMapHeight / 2.0), 2); });
  connect(impl_->cmdZoomOut, &QPushButton::clicked, this,
          [this] { ZoomAt(QPointF(kMapWidth / 2.0, kMapHeight / 2.0), 0.5); });

  // The first choice cannot be cancelled: without a settings file there is no station.
  if (settingsFile.empty()) settingsFile = impl_->folder + "/" + std::string(kSettingsFileName);
  impl_->cmdExit->setEnabled(SettingsFileExists(settingsFile));
  installEventFilter(new EscapeGuard(this, impl_->cmdExit));

  impl_->Search();
  impl_->picMap->Redraw();
  // Typing is the quickest way to a known station: the field has the focus.
  impl_->txtSearch->setFocus();
}

void frmLocate::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  impl_->txtSearch->setFocus();
}

void frmLocate::ShowEntries(const std::vector<std::string>& entries) {
  impl_->lstNames->clear();
  impl_->cmdSelect->setEnabled(false);
  QStringList names;
  names.reserve(static_cast<qsizetype>(entries.size()));
  for (const std::string& entry : entries) names.append(QString::fromStdString(entry));
  impl_->lstNames->addItems(names);
}

void frmLocate::ShowNote(const QString& note, bool isError) {
  impl_->lblNextStep->setText(note);
  impl_->lblNextStep->setToolTip(isError ? note : QString());
}

void frmLocate::SearchMapAt(QPointF pixel) {
  // The box's 304 rows carry 300 map units; the view maps them to the zoomed part.
  const MapUnits at = impl_->view.ToMap(pixel.x(), pixel.y());
  impl_->lstNames->clear();
  impl_->cmdSelect->setEnabled(false);
  MapSearchResult found = MapSearch(at.x, at.y, impl_->folder);
  if (found.error) {
    ShowNote(QString::fromStdString(*found.error), true);
    return;
  }
  ShowNote(kNextStepText, false);
  ShowEntries(found.entries);
}

void frmLocate::SearchText(const QString& text) {
  if (text.trimmed().isEmpty()) {
    ShowEntries({});
    ShowNote(kNextStepText, false);
    return;
  }
  const StationSearch* search = impl_->Search();
  if (search == nullptr) {
    ShowEntries({});
    ShowNote(QString::fromStdString(impl_->searchError.value_or(kReportingStationsFile)), true);
    return;
  }
  const std::vector<std::string> entries = search->FindEntries(text.toStdString());
  ShowEntries(entries);
  ShowNote(entries.empty() ? kNoMatchText : kNextStepText, false);
}

void frmLocate::Choose(QListWidgetItem* item) {
  if (item == nullptr || item->text().isEmpty()) return;
  if (!SelectStation(*impl_->settings, item->text().toStdString(), impl_->folder)) return;
  accept();
}

void frmLocate::ZoomAt(QPointF pixel, double factor) {
  const double before = impl_->view.zoom();
  impl_->view.ZoomAt(pixel.x(), pixel.y(), factor);
  impl_->cmdZoomIn->setEnabled(impl_->view.zoom() < ChooserView::kMaxZoom);
  impl_->cmdZoomOut->setEnabled(impl_->view.zoom() > ChooserView::kMinZoom);
  if (impl_->view.zoom() != before) impl_->picMap->Redraw();
}

double frmLocate::Zoom() const { return impl_->view.zoom(); }

QPixmap frmLocate::DrawMap(double ratio) {
  Impl& d = *impl_;
  const MapUnits origin = d.view.origin();
  if (d.base.isNull() || d.baseZoom != d.view.zoom() || d.baseX != origin.x || d.baseY != origin.y ||
      d.baseRatio != ratio) {
    std::string why;
    d.base = DrawChooserMapView(d.folder, d.view, ratio, &why);
    if (d.base.isNull()) d.base = MissingMapPicture(why).toImage();
    d.baseZoom = d.view.zoom();
    d.baseX = origin.x;
    d.baseY = origin.y;
    d.baseRatio = ratio;
  }
  const ReportingStationRecord* selected = nullptr;
  if (QListWidgetItem* item = d.lstNames ? d.lstNames->currentItem() : nullptr; item && item->isSelected() && d.search)
    selected = d.search->ById(item->text().left(4).toStdString());
  std::vector<std::size_t> dots;
  if (d.search) dots = StationDots(d.view, d.search->stations());
  if (dots.empty() && selected == nullptr) return QPixmap::fromImage(d.base);
  QImage picture = d.base.copy();
  DrawStations(picture, d.view, d.search->stations(), dots, selected);
  return QPixmap::fromImage(std::move(picture));
}

frmLocate::~frmLocate() {
  // The list may report a selection change while the child widgets are torn down,
  // after impl_ is gone.
  impl_->lstNames->disconnect(this);
  delete impl_;
}
