#include "radar/qt/ucradar.h"

#include <QColor>
#include <QDateTime>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <string_view>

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
      places_(RadarPlaces(folder)),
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
  places_ = RadarPlaces(folder);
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
  if (!plan.url) return;
  Pending pending = Pending::Picture(index, site, plan.frame, plan.read);
  pending.refresh = ++refreshSerial_;
  if (plan.frame) pending.siteName = siteName_;
  const QString tag = StartTry(*plan.url, pending);
  lastTag_ = tag;
  // Every layer of the list is known not to be served there.
  if (tag.isEmpty()) ShowNoData(true, pending);
}

std::optional<GeoPoint> ucRadar::SitePosition() {
  siteName_.clear();
  if (settings_.RadarSiteId == kNoSite) return std::nullopt;
  const auto found = FindRadarSitePosition(settings_.RadarSiteId, stationFolder_);
  if (!found) return std::nullopt;
  siteName_ = found->name;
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

QString ucRadar::StartTry(std::string url, Pending pending) {
  while (true) {
    const std::optional<LayerTimeQuery> query = pending.frame ? LayerTimeQueryFor(url) : std::nullopt;
    if (!query) return StartImageRead(url, pending);
    const auto known = capabilities_.find(query->url);
    if (known == capabilities_.end()) {
      // The address's capabilities first: they say which layers are there, and the time.
      Pending choice = pending;
      choice.kind = ReadKind::Choice;
      choice.url = url;
      return StartCapabilitiesRead(std::move(choice), *query);
    }
    if (!known->second.readable) return StartImageRead(url, pending);
    if (CapabilitiesListLayer(known->second.doc, query->layer)) {
      // Read for this refresh (for the layer before): they tell the time as well.
      if (known->second.refresh == pending.refresh) {
        return StartImageRead(url, pending, LayerTimesFor(known->second.doc, query->layer), false);
      }
      return StartImageRead(url, pending);
    }
    // Not served there: the next candidate, without asking.
    const std::optional<RadarTry> next = pending.read.Failed();
    if (!next) return QString();
    url = next->url;
    pending.frame = next->frame;
  }
}

QString ucRadar::StartImageRead(const std::string& url, const Pending& pending,
                                const std::optional<LayerTimes>& times, bool askTime) {
  const QString tag = NewTag();
  Pending picture = pending;
  picture.kind = ReadKind::Picture;
  picture.url = url;
  pending_[tag] = picture;
  reader_.Start(QString::fromStdString(url), UrlRead::ResultKind::Picture, tag, UrlRead::kResynchronize);
  if (times) times_[tag] = *times;
  if (pending.frame && askTime && !times) {
    if (const std::optional<LayerTimeQuery> query = LayerTimeQueryFor(url)) {
      Pending time = picture;
      time.kind = ReadKind::TimeQuery;
      time.pictureTag = tag;
      StartCapabilitiesRead(std::move(time), *query);
    }
  }
  return tag;
}

QString ucRadar::StartCapabilitiesRead(Pending pending, const LayerTimeQuery& query) {
  pending.layer = query.layer;
  pending.capabilitiesUrl = query.url;
  const QString tag = NewTag();
  pending_[tag] = std::move(pending);
  reader_.Start(QString::fromStdString(query.url), UrlRead::ResultKind::RawBytes, tag, UrlRead::kResynchronize);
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
  // The loop belongs to the product on screen; a visible refresh starts afresh.
  if (now || index != loopProduct_) DropLoop();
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

namespace {

// "Image time 2026-12-13 06:58 UTC", with ", 2 h old" when the picture is old.
QString TimeCaption(UtcSeconds t, bool withAge) {
  std::string text = ImageTimeCaption(t);
  if (withAge) {
    const std::string age = ImageAgeText(t, QDateTime::currentSecsSinceEpoch());
    if (!age.empty()) text += ", " + age;
  }
  return QString::fromStdString(text);
}

}  // namespace

void ucRadar::ShowComposed(const Pending& pending, const QImage* layer, const QString& message,
                           const std::optional<LayerTimes>& times) {
  RadarPictureParts parts;
  parts.productIndex = pending.index;
  parts.site = pending.site;
  parts.siteName = pending.siteName;
  parts.places = places_;
  parts.layer = layer;
  parts.message = message;
  if (times && times->current) parts.imageTime = TimeCaption(*times->current, true);
  const QImage picture = ComposeRadarPicture(*pending.frame, parts, baseMap_);
  canvas_.fill(kBackground);
  {
    QPainter painter(&canvas_);
    painter.drawImage(0, 0, picture);
  }
  printed_.clear();
  if (!message.isEmpty()) printed_.append(message);
}

void ucRadar::Show() {
  picOut->setPixmap(QPixmap::fromImage(canvas_));
  QString tip;
  if (screen_ == Screen::Picture && !shownLayerName_.isEmpty()) {
    tip = "Layer " + shownLayerName_;
    if (!shownTime_.isEmpty()) tip += "\n" + shownTime_;
  }
  picOut->setToolTip(tip);
}

void ucRadar::OnCompleted(const QString& tag, const UrlReadResult& result) {
  if (!IsRadarTag(tag.toStdString())) return;
  const auto it = pending_.find(tag);
  if (it == pending_.end()) return;
  const Pending pending = it->second;
  pending_.erase(it);
  switch (pending.kind) {
    case ReadKind::TimeQuery: return OnTimeQuery(pending, result);
    case ReadKind::Choice: return OnChoice(tag, pending, result);
    case ReadKind::Frame: return OnFrame(pending, result);
    case ReadKind::Picture: break;
  }
  std::optional<LayerTimes> times;
  if (const auto t = times_.find(tag); t != times_.end()) {
    times = t->second;
    times_.erase(t);
  }
  const bool good = result.ok && !result.picture.isNull();
  if (!good) {
    // What the service listed may have changed: ask its capabilities again next time.
    if (const auto query = LayerTimeQueryFor(pending.url)) capabilities_.erase(query->url);
    return Advance(tag, pending);
  }
  cursors_[static_cast<size_t>(pending.index)] = pending.read.Delivered();
  shownTag_.clear();
  shownLayer_ = QImage();
  shownTime_.clear();
  shownLayerName_.clear();
  shownTimes_.reset();
  loopAsked_ = false;
  if (pending.frame) {
    ShowComposed(pending, &result.picture, QString(), times);
    shownTag_ = tag;
    shownPending_ = pending;
    shownLayer_ = result.picture;
    shownTimes_ = times;
    if (times && times->current) shownTime_ = TimeCaption(*times->current, false);
    if (const auto query = LayerTimeQueryFor(pending.url)) shownLayerName_ = QString::fromStdString(query->layer);
  } else {
    canvas_.fill(kBackground);
    {
      QPainter painter(&canvas_);
      painter.drawImage(0, 0, result.picture);
    }
    printed_.clear();
    // A finished picture has no loop.
    if (!loop_.empty()) DropLoop();
  }
  screen_ = Screen::Picture;
  Show();
  StartLoop();
}

void ucRadar::Advance(const QString& tag, Pending pending) {
  // The next template of the list, for the same frame; it takes the failed try's place
  // as the latest read when that one was.
  if (const std::optional<RadarTry> retry = pending.read.Failed()) {
    pending.frame = retry->frame;
    const QString nextTag = StartTry(retry->url, pending);
    if (tag == lastTag_) lastTag_ = nextTag;
    if (!nextTag.isEmpty()) return;
  }
  ShowNoData(tag == lastTag_ || lastTag_.isEmpty(), pending);
}

void ucRadar::ShowNoData(bool latest, const Pending& pending) {
  // The last good picture stays; only the wait text of the latest read gives way to
  // the message (over the base map when the product is composed).
  if (screen_ != Screen::Waiting || !latest) return;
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
}

namespace {

// A capabilities document at all (not an error page or a picture).
bool IsCapabilities(std::string_view doc) {
  return doc.find("Capabilities") != std::string_view::npos && doc.find("<Layer") != std::string_view::npos;
}

std::string_view BytesView(const QByteArray& bytes) {
  return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace

LayerTimes ucRadar::LayerTimesFor(std::string_view doc, std::string_view layer) const {
  // A layer without time is still a layer: its picture shows without one.
  return LayerTimesIn(doc, layer, static_cast<size_t>(std::max(1, loopLength_))).value_or(LayerTimes{});
}

void ucRadar::OnChoice(const QString& tag, const Pending& pending, const UrlReadResult& result) {
  Capabilities& known = capabilities_[pending.capabilitiesUrl];
  known.readable = result.ok && IsCapabilities(BytesView(result.bytes));
  known.doc = known.readable ? std::string(BytesView(result.bytes)) : std::string();
  known.refresh = pending.refresh;
  QString next;
  if (!known.readable) {
    // As before capabilities were read: the map request tells.
    next = StartImageRead(pending.url, pending, std::nullopt, false);
  } else if (CapabilitiesListLayer(known.doc, pending.layer)) {
    next = StartImageRead(pending.url, pending, LayerTimesFor(known.doc, pending.layer), false);
  } else {
    return Advance(tag, pending);
  }
  if (tag == lastTag_) lastTag_ = next;
}

void ucRadar::OnTimeQuery(const Pending& pending, const UrlReadResult& result) {
  if (!result.ok) return;
  const std::string_view doc = BytesView(result.bytes);
  if (IsCapabilities(doc)) capabilities_[pending.capabilitiesUrl] = Capabilities{true, std::string(doc), pending.refresh};
  std::optional<LayerTimes> times = LayerTimesIn(doc, pending.layer, static_cast<size_t>(std::max(1, loopLength_)));
  if (!times || !times->current) return;
  if (screen_ == Screen::Picture && shownTag_ == pending.pictureTag) {
    // The picture came first: draw it again with its time.
    ShowComposed(shownPending_, &shownLayer_, QString(), times);
    shownTimes_ = times;
    shownTime_ = TimeCaption(*times->current, false);
    Show();
    StartLoop();
  } else if (pending_.count(pending.pictureTag)) {
    times_[pending.pictureTag] = *times;
  }
}

void ucRadar::StartLoop() {
  if (loopAsked_ || screen_ != Screen::Picture || shownTag_.isEmpty() || !shownTimes_) return;
  if (shownTimes_->recent.size() < 2 || loopLength_ < 2) {
    // A single picture: no loop (and none of an earlier picture of the product).
    if (!loop_.empty()) DropLoop();
    return;
  }
  loopAsked_ = true;
  std::vector<LayerTime> times = shownTimes_->recent;
  if (times.size() > static_cast<size_t>(loopLength_)) times.erase(times.begin(), times.end() - loopLength_);
  building_ = LoopBuild{++loopSerial_, times.size(), std::vector<std::optional<LoopFrame>>(times.size())};
  loopProduct_ = shownPending_.index;
  for (size_t i = 0; i < times.size(); ++i) {
    Pending frame = shownPending_;
    frame.kind = ReadKind::Frame;
    frame.url = WithTime(shownPending_.url, times[i].value);
    frame.loopSerial = building_.serial;
    frame.frameIndex = i;
    frame.frameTime = TimeCaption(times[i].time, false);
    frame.frameAt = times[i].time;
    const QString tag = NewTag();
    pending_[tag] = frame;
    reader_.Start(QString::fromStdString(frame.url), UrlRead::ResultKind::Picture, tag, UrlRead::kResynchronize);
  }
}

void ucRadar::OnFrame(const Pending& pending, const UrlReadResult& result) {
  if (pending.loopSerial != building_.serial || building_.outstanding == 0) return;  // dropped
  if (result.ok && !result.picture.isNull() && pending.frame) {
    RadarPictureParts parts;
    parts.productIndex = pending.index;
    parts.site = pending.site;
    parts.siteName = pending.siteName;
    parts.places = places_;
    parts.layer = &result.picture;
    // Like the single picture, an old frame says how old it is.
    parts.imageTime = TimeCaption(pending.frameAt, true);
    building_.frames[pending.frameIndex] =
        LoopFrame{ComposeRadarPicture(*pending.frame, parts, baseMap_), pending.frameTime};
  }
  if (--building_.outstanding > 0) return;
  std::vector<LoopFrame> frames;
  for (std::optional<LoopFrame>& f : building_.frames) {
    if (f) frames.push_back(std::move(*f));
  }
  building_.frames.clear();
  loop_ = frames.size() >= 2 ? std::move(frames) : std::vector<LoopFrame>();
  emit loopChanged();
}

void ucRadar::ShowLoopFrame(int i) {
  if (i < 0 || static_cast<size_t>(i) >= loop_.size()) return;
  canvas_.fill(kBackground);
  {
    QPainter painter(&canvas_);
    painter.drawImage(0, 0, loop_[static_cast<size_t>(i)].picture);
  }
  picOut->setPixmap(QPixmap::fromImage(canvas_));
}

void ucRadar::DropLoop() {
  ++loopSerial_;
  building_ = LoopBuild{};
  loopAsked_ = true;  // the picture on screen asks no more
  loopProduct_ = -1;
  const bool had = !loop_.empty();
  loop_.clear();
  loop_.shrink_to_fit();
  if (had) emit loopChanged();
}
