#include "radar/qt/ucradar.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>

#include "config/endpoints.h"
#include "config/settings.h"
#include "net/extract.h"
#include "net/qt/url_read.h"
#include "radar/radar.h"

namespace {

const QColor kBackground(224, 224, 224);
const QColor kTextColour(0, 0, 192);

// MS Sans Serif 18 pt bold, drawn at 96 dots per inch like the desktop it was laid
// out for; the nearest installed sans-serif face stands in.
QFont PrintFont() {
  QFont font;
  font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "DejaVu Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(24);
  font.setBold(true);
  return font;
}

}  // namespace

ucRadar::ucRadar(const Settings& settings, const Endpoints& endpoints, UrlRead& reader,
                 QWidget* parent)
    : QWidget(parent),
      picOut(new QLabel(this)),
      settings_(settings),
      endpoints_(endpoints),
      reader_(reader),
      canvas_(kPictureSize, kPictureSize, QImage::Format_RGB32),
      printFont_(PrintFont()),
      printMetrics_(printFont_) {
  setObjectName("ucRadar");
  resize(kPictureSize, kPictureSize);
  picOut->setObjectName("picOut");
  picOut->setGeometry(0, 0, kPictureSize, kPictureSize);
  picOut->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  picOut->setAutoFillBackground(true);
  QPalette palette = picOut->palette();
  palette.setColor(QPalette::Window, kBackground);
  picOut->setPalette(palette);
  canvas_.fill(kBackground);
  Show();
  connect(&reader_, &UrlRead::Completed, this, &ucRadar::OnCompleted);
}

void ucRadar::RefreshNow(int16_t index) { Apply(index, true); }

void ucRadar::RefreshQuiet(int16_t index) { Apply(index, false); }

void ucRadar::RequestRadarImage(int16_t index) {
  if (std::optional<std::string> url = RadarImageUrl(endpoints_, index, settings_.RadarSiteId)) {
    StartImageRead(*url);
  }
}

void ucRadar::StartImageRead(const std::string& url) {
  lastTag_ = QString::fromStdString(MakeRadarTag(SharedRandom()));
  reader_.Start(QString::fromStdString(url), UrlRead::ResultKind::Picture, lastTag_,
                UrlRead::kResynchronize);
}

void ucRadar::Apply(int16_t index, bool now) {
  RadarRefreshPlan plan = PlanRadarRefresh(endpoints_, settings_.RadarSiteId, index, now);
  if (plan.clear) Clear();
  for (const std::string& line : plan.lines) Print(QString::fromStdString(line));
  if (!plan.lines.empty() || plan.clear) Show();
  if (plan.url) StartImageRead(*plan.url);
}

void ucRadar::Clear() {
  QPainter painter(&canvas_);
  painter.fillRect(0, 0, kPictureSize, kPictureSize, Qt::white);
  printed_.clear();
  printPos_ = QPoint(10, 10);
}

void ucRadar::Print(const QString& text) {
  if (!text.isEmpty()) {
    QPainter painter(&canvas_);
    painter.setFont(printFont_);
    painter.setPen(kTextColour);
    painter.drawText(printPos_.x(), printPos_.y() + printMetrics_.ascent(), text);
  }
  printed_.append(text);
  // Each printed text ends its line: the next starts at the left edge one line lower.
  printPos_ = QPoint(0, printPos_.y() + printMetrics_.height());
}

void ucRadar::Show() { picOut->setPixmap(QPixmap::fromImage(canvas_)); }

void ucRadar::OnCompleted(const QString& tag, const UrlReadResult& result) {
  if (!IsRadarTag(tag.toStdString())) return;
  // A failed read or data that is no picture leaves whatever is on screen.
  if (!result.ok || result.picture.isNull()) return;
  canvas_.fill(kBackground);
  {
    QPainter painter(&canvas_);
    painter.drawImage(0, 0, result.picture);
  }
  printed_.clear();
  Show();
}
