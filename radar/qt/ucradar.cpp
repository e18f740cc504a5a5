#include "radar/qt/ucradar.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>

#include "config/endpoints.h"
#include "config/settings.h"
#include "net/extract.h"
#include "net/qt/url_read.h"
#include "radar/qt/radar_picture.h"
#include "radar/radar.h"
#include "stations/stations.h"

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
                 QWidget* parent, const std::string& folder)
    : QWidget(parent),
      picOut(new QLabel(this)),
      settings_(settings),
      endpoints_(endpoints),
      reader_(reader),
      canvas_(kPictureSize, kPictureSize, QImage::Format_RGB32),
      printFont_(PrintFont()),
      printMetrics_(printFont_),
      baseMap_(RadarBaseMap(folder)),
      stationFolder_(folder) {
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

void ucRadar::SetStationFolder(const std::string& folder) {
  stationFolder_ = folder;
  baseMap_ = RadarBaseMap(folder);
}

void ucRadar::RefreshNow(int16_t index) { Apply(index, true); }

void ucRadar::RefreshQuiet(int16_t index) { Apply(index, false); }

void ucRadar::RequestRadarImage(int16_t index) {
  const std::string& site = settings_.RadarSiteId;
  if (!IsRadarProductIndex(index)) return;
  const RadarRefreshPlan plan = PlanRadarRefresh(endpoints_, site, index, false, SitePosition(), kPictureSize,
                                                 kPictureSize, cursors_[static_cast<size_t>(index)]);
  Start(plan, index, site);
}

void ucRadar::Start(const RadarRefreshPlan& plan, int16_t index, const std::string& site) {
  if (plan.url) lastTag_ = StartImageRead(*plan.url, Pending::Picture(index, site, plan.frame, plan.read));
}

std::optional<GeoPoint> ucRadar::SitePosition() const {
  if (settings_.RadarSiteId == kNoSite) return std::nullopt;
  const auto found = FindRadarSitePosition(settings_.RadarSiteId, stationFolder_);
  if (!found) return std::nullopt;
  return GeoPoint{found->latitude, found->longitude};
}

QString ucRadar::NewTag() const {
  // Outstanding reads are told apart by their tags.
  QString tag;
  do {
    tag = QString::fromStdString(MakeRadarTag(SharedRandom()));
  } while (pending_.count(tag));
  return tag;
}

QString ucRadar::StartImageRead(const std::string& url, const Pending& pending) {
  const QString tag = NewTag();
  pending_[tag] = pending;
  reader_.Start(QString::fromStdString(url), UrlRead::ResultKind::Picture, tag,
                UrlRead::kResynchronize);
  if (pending.frame) {
    if (const std::optional<LayerTimeQuery> query = LayerTimeQueryFor(url)) {
      Pending time = pending;
      time.timeQuery = true;
      time.pictureTag = tag;
      time.layer = query->layer;
      const QString timeTag = NewTag();
      pending_[timeTag] = time;
      reader_.Start(QString::fromStdString(query->url), UrlRead::ResultKind::RawBytes, timeTag,
                    UrlRead::kResynchronize);
    }
  }
  return tag;
}

void ucRadar::Apply(int16_t index, bool now) {
  const std::string& site = settings_.RadarSiteId;
  // The site file is only read when a template of the list is a map layer.
  const bool layer = IsRadarProductIndex(index) &&
                     IsLayerTemplate(endpoints_.radar[static_cast<size_t>(index)]);
  const SourceCursor cursor = IsRadarProductIndex(index) ? cursors_[static_cast<size_t>(index)] : SourceCursor();
  const RadarRefreshPlan plan = PlanRadarRefresh(endpoints_, site, index, now, layer ? SitePosition() : std::nullopt,
                                                 kPictureSize, kPictureSize, cursor);
  if (plan.clear) {
    Clear();
    for (const std::string& line : plan.lines) Print(QString::fromStdString(line));
    const bool wait = plan.url && plan.lines.size() == 1 && plan.lines[0] == kRadarWaitText;
    screen_ = wait ? Screen::Waiting : Screen::Message;
    Show();
  }
  Start(plan, index, site);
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
  // Every line of a message starts where the first one did.
  printPos_ = QPoint(10, printPos_.y() + printMetrics_.height());
}

void ucRadar::ShowComposed(const Pending& pending, const QImage* layer, const QString& message,
                           const QString& imageTime) {
  RadarPictureParts parts;
  parts.productIndex = pending.index;
  parts.site = pending.site;
  parts.layer = layer;
  parts.message = message;
  parts.imageTime = imageTime;
  const QImage picture = ComposeRadarPicture(*pending.frame, parts, baseMap_);
  canvas_.fill(kBackground);
  {
    QPainter painter(&canvas_);
    painter.drawImage(0, 0, picture);
  }
  printed_.clear();
  if (!message.isEmpty()) printed_.append(message);
}

void ucRadar::Show() { picOut->setPixmap(QPixmap::fromImage(canvas_)); }

void ucRadar::OnCompleted(const QString& tag, const UrlReadResult& result) {
  if (!IsRadarTag(tag.toStdString())) return;
  const auto it = pending_.find(tag);
  if (it == pending_.end()) return;
  const Pending pending = it->second;
  pending_.erase(it);
  if (pending.timeQuery) return OnTimeQuery(pending, result);
  QString time;
  if (const auto t = times_.find(tag); t != times_.end()) {
    time = t->second;
    times_.erase(t);
  }
  const bool good = result.ok && !result.picture.isNull();
  if (!good) {
    // The next template of the list, for the same frame; it takes the failed try's place
    // as the latest read when that one was.
    Pending next = pending;
    if (const std::optional<RadarTry> retry = next.read.Failed()) {
      next.frame = retry->frame;
      const QString nextTag = StartImageRead(retry->url, next);
      if (tag == lastTag_) lastTag_ = nextTag;
      return;
    }
    // The last good picture stays; only the wait text of the latest read gives way to
    // the message (over the base map when the product is composed).
    if (screen_ != Screen::Waiting || tag != lastTag_) return;
    const QString message = QString::fromUtf8(kRadarNoDataText.data(), kRadarNoDataText.size());
    // A product with a map layer in its list says it over the map, whichever try was last.
    Pending over = pending;
    if (!over.frame) over.frame = pending.read.frame();
    if (over.frame) {
      ShowComposed(over, nullptr, message);
    } else {
      Clear();
      Print(message);
    }
    screen_ = Screen::Message;
    Show();
    return;
  }
  cursors_[static_cast<size_t>(pending.index)] = pending.read.Delivered();
  shownTag_.clear();
  shownLayer_ = QImage();
  shownTime_.clear();
  if (pending.frame) {
    ShowComposed(pending, &result.picture, QString(), time);
    shownTag_ = tag;
    shownPending_ = pending;
    shownLayer_ = result.picture;
    shownTime_ = time;
  } else {
    canvas_.fill(kBackground);
    {
      QPainter painter(&canvas_);
      painter.drawImage(0, 0, result.picture);
    }
    printed_.clear();
  }
  screen_ = Screen::Picture;
  Show();
}

void ucRadar::OnTimeQuery(const Pending& pending, const UrlReadResult& result) {
  if (!result.ok) return;
  const std::optional<std::string> iso = LayerDefaultTime(
      std::string_view(result.bytes.constData(), static_cast<size_t>(result.bytes.size())), pending.layer);
  const std::optional<std::string> caption = iso ? ImageTimeCaption(*iso) : std::nullopt;
  if (!caption) return;
  const QString time = QString::fromStdString(*caption);
  if (screen_ == Screen::Picture && shownTag_ == pending.pictureTag) {
    // The picture came first: draw it again with its time.
    ShowComposed(shownPending_, &shownLayer_, QString(), time);
    shownTime_ = time;
    Show();
  } else if (pending_.count(pending.pictureTag)) {
    times_[pending.pictureTag] = time;
  }
}
