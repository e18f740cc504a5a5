#include "history/qt/frmhistory.h"

#include <QComboBox>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kLeft = 56, kRight = 24, kTop = 30, kBarHeight = 30;

std::vector<PlotPoint> Series(const std::vector<StoredObservation>& rows,
                              const std::optional<double> StoredObservation::*field,
                              double (HistoryPlotLayout::*convert)(double) const,
                              const HistoryPlotLayout& l) {
  std::vector<PlotPoint> out;
  for (const StoredObservation& r : rows)
    if (r.*field) out.push_back({r.time, (l.*convert)(*(r.*field))});
  return out;
}

std::vector<PlotPoint> Speeds(const std::vector<StoredObservation>& rows,
                              const std::optional<int> StoredObservation::*field,
                              const HistoryPlotLayout& l) {
  std::vector<PlotPoint> out;
  for (const StoredObservation& r : rows)
    if (r.*field) out.push_back({r.time, l.Speed(*(r.*field))});
  return out;
}

std::vector<StoredObservation> InTimeOrder(std::vector<StoredObservation> rows) {
  std::sort(rows.begin(), rows.end(),
            [](const StoredObservation& a, const StoredObservation& b) { return a.time < b.time; });
  return rows;
}

std::vector<double> Values(const std::vector<PlotPoint>& a, const std::vector<PlotPoint>& b = {}) {
  std::vector<double> v;
  for (const PlotPoint& p : a) v.push_back(p.value);
  for (const PlotPoint& p : b) v.push_back(p.value);
  return v;
}

}  // namespace

HistoryPlotLayout LayOutHistory(const std::vector<StoredObservation>& rowsIn, int64_t to, int hours,
                                QSize size, bool metric) {
  const std::vector<StoredObservation> rows = InTimeOrder(rowsIn);
  HistoryPlotLayout l;
  l.metric = metric;
  const int plotW = size.width() - kLeft - kRight;
  const int avail = size.height() - kTop - kBarHeight - 40;
  const int gap = 22;
  const int each = (avail - 2 * gap) / 3;
  l.temperature = QRect(kLeft, kTop + kBarHeight, plotW, each);
  l.pressure = QRect(kLeft, l.temperature.bottom() + gap, plotW, each);
  l.wind = QRect(kLeft, l.pressure.bottom() + gap, plotW, each);
  l.timeLabels = l.wind.bottom() + 4;
  l.time.from = to - int64_t{hours} * 3600;
  l.time.to = to;
  l.time.left = kLeft;
  l.time.right = kLeft + plotW;
  const auto temps = Series(rows, &StoredObservation::temp, &HistoryPlotLayout::Degrees, l);
  const auto dews = Series(rows, &StoredObservation::dewPoint, &HistoryPlotLayout::Degrees, l);
  l.degrees = FitValues(Values(temps, dews), l.temperature.top() + 4, l.temperature.bottom() - 4,
                        metric ? 5 : 10, metric ? 10 : 20);
  const auto press = Series(rows, &StoredObservation::pressure, &HistoryPlotLayout::Pressure, l);
  l.pressureScale = FitValues(Values(press), l.pressure.top() + 4, l.pressure.bottom() - 4,
                              metric ? 5 : 0.1, metric ? 10 : 0.3);
  std::vector<double> speeds = Values(Speeds(rows, &StoredObservation::windSpeed, l),
                                      Speeds(rows, &StoredObservation::windGust, l));
  speeds.push_back(0);
  l.speed = FitValues(speeds, l.wind.top() + 4, l.wind.bottom() - 4, metric ? 5 : 10, metric ? 10 : 20);
  l.speed.low = 0;
  return l;
}

void PaintHistory(QPainter& p, QSize size, const std::string& station,
                  const std::vector<StoredObservation>& rowsIn, int64_t to, int hours, bool metric) {
  const std::vector<StoredObservation> rows = InTimeOrder(rowsIn);
  p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
  p.setRenderHint(QPainter::Antialiasing, true);
  QFont font = p.font();
  font.setPixelSize(11);
  p.setFont(font);
  const HistoryPlotLayout l = LayOutHistory(rows, to, hours, size, metric);

  QFont bold = font;
  bold.setPixelSize(13);
  bold.setBold(true);
  p.setFont(bold);
  p.setPen(Qt::black);
  const QString range = hours <= 24 ? QStringLiteral("24 hours") : QStringLiteral("%1 days").arg(hours / 24);
  p.drawText(QRect(kLeft + 160, 4, size.width() - kLeft - 160, kBarHeight - 8), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("%1: the last %2, %3 reports").arg(QString::fromStdString(station), range).arg(rows.size()));
  p.setFont(font);

  const auto temps = Series(rows, &StoredObservation::temp, &HistoryPlotLayout::Degrees, l);
  const auto dews = Series(rows, &StoredObservation::dewPoint, &HistoryPlotLayout::Degrees, l);
  const auto press = Series(rows, &StoredObservation::pressure, &HistoryPlotLayout::Pressure, l);
  const auto winds = Speeds(rows, &StoredObservation::windSpeed, l);
  const auto gusts = Speeds(rows, &StoredObservation::windGust, l);

  DrawValueAxis(p, l.temperature, l.degrees, metric ? 5 : 10,
                metric ? QStringLiteral("temperature, dew point \u00b0C") : QStringLiteral("temperature, dew point \u00b0F"));
  DrawValueAxis(p, l.pressure, l.pressureScale, metric ? 5 : 0.1,
                metric ? QStringLiteral("pressure hPa") : QStringLiteral("pressure inHg"));
  DrawValueAxis(p, l.wind, l.speed, metric ? 5 : 10,
                metric ? QStringLiteral("wind, gusts m/s") : QStringLiteral("wind, gusts mph"));
  const int tick = hours <= 24 ? 3 : hours <= 72 ? 6 : 12;
  DrawTimeAxis(p, l.temperature.united(l.wind), l.time, tick, l.timeLabels);

  p.setClipRect(l.temperature.united(l.wind).adjusted(0, -2, 1, 2));
  DrawSeries(p, l.time, l.degrees, dews, kHistoryGapSeconds, kDewPointColour);
  DrawSeries(p, l.time, l.degrees, temps, kHistoryGapSeconds, kTemperatureColour);
  DrawSeries(p, l.time, l.pressureScale, press, kHistoryGapSeconds, kPressureColour);
  DrawSeries(p, l.time, l.speed, winds, kHistoryGapSeconds, kWindColour);
  // Gusts as marks: they come and go from one report to the next.
  p.setPen(Qt::NoPen);
  p.setBrush(kGustColour);
  for (const PlotPoint& g : gusts) p.drawEllipse(QPoint(l.time.X(g.time), l.speed.Y(g.value)), 3, 3);
  p.setClipping(false);
  if (rows.empty()) {
    p.setPen(Qt::black);
    p.drawText(l.temperature, Qt::AlignCenter, QStringLiteral("No reports stored for this time"));
  }
}

QImage RenderHistory(const std::string& station, const std::vector<StoredObservation>& rows,
                     int64_t to, int hours, bool metric, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  PaintHistory(p, size, station, rows, to, hours, metric);
  return image;
}

frmHistory::frmHistory(RowSource rows, std::function<int64_t()> now, QWidget* parent)
    : QWidget(parent, Qt::Window), source_(std::move(rows)), now_(std::move(now)) {
  setObjectName(QStringLiteral("frmHistory"));
  setWindowTitle(QStringLiteral("History"));
  resize(900, 640);
  setMinimumSize(500, 400);
  setMouseTracking(true);
  range_ = new QComboBox(this);
  range_->setObjectName(QStringLiteral("cboRange"));
  range_->addItem(QStringLiteral("24 hours"), 24);
  range_->addItem(QStringLiteral("3 days"), 72);
  range_->addItem(QStringLiteral("7 days"), 168);
  range_->setGeometry(kLeft, 4, 140, kBarHeight - 8);
  connect(range_, &QComboBox::currentIndexChanged, this,
          [this](int index) { SetHours(range_->itemData(index).toInt()); });
}

void frmHistory::SetStation(const std::string& station) {
  station_ = station;
  Reload();
}

void frmHistory::SetMetric(bool metric) {
  metric_ = metric;
  update();
}

void frmHistory::SetHours(int hours) {
  hours_ = hours;
  const int index = range_->findData(hours);
  if (index >= 0 && index != range_->currentIndex()) range_->setCurrentIndex(index);
  Reload();
}

void frmHistory::Reload() {
  to_ = now_();
  rows_ = source_ ? source_(station_, to_ - int64_t{hours_} * 3600, to_) : std::vector<StoredObservation>{};
  update();
}

void frmHistory::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintHistory(p, size(), station_, rows_, to_, hours_, metric_);
}

void frmHistory::mouseMoveEvent(QMouseEvent* event) {
  const HistoryPlotLayout l = LayOutHistory(rows_, to_, hours_, size(), metric_);
  const QPoint at = event->position().toPoint();
  if (rows_.empty() || at.x() < l.time.left || at.x() > l.time.right || at.y() < l.temperature.top() ||
      at.y() > l.wind.bottom()) {
    QToolTip::hideText();
    return;
  }
  const int64_t t = l.time.T(at.x());
  const StoredObservation* best = nullptr;
  for (const StoredObservation& r : rows_)
    if (!best || std::llabs(r.time - t) < std::llabs(best->time - t)) best = &r;
  // Only a report within reach of the pointer (a few pixels or one report interval).
  if (std::abs(l.time.X(best->time) - at.x()) > 12) {
    QToolTip::hideText();
    return;
  }
  const QDateTime u = QDateTime::fromSecsSinceEpoch(best->time, Qt::UTC);
  QToolTip::showText(event->globalPosition().toPoint(),
                     QStringLiteral("%1 UTC (%2 local)\n%3")
                         .arg(u.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                              u.toLocalTime().toString(QStringLiteral("ddd HH:mm")),
                              QString::fromStdString(best->report)),
                     this);
}
