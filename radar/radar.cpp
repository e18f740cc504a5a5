#include "radar/radar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "net/nist_clock.h"

#include "config/settings.h"
#include "decode/text_rules.h"

static_assert(kClassicRadarDirs.size() == kRadarProductCount, "one directory per radar product");

const std::array<RadarProduct, kRadarProductCount>& RadarProducts() {
  static const std::array<RadarProduct, kRadarProductCount> products = {{
      {"Base Reflectivity - Short Range", 230, RadarLegendKind::Reflectivity},
      {"Base Reflectivity - Long Range", 460, RadarLegendKind::Reflectivity},
      {"Composite Reflectivity - Short Range", 230, RadarLegendKind::Reflectivity},
      {"Composite Reflectivity - Long Range", 460, RadarLegendKind::Reflectivity},
      {"One-Hour Storm Precipitation", 230, RadarLegendKind::Precipitation},
      {"Storm Total Precipitation", 230, RadarLegendKind::Precipitation},
  }};
  return products;
}

const std::array<std::string_view, 2>& RadarOutOfRangeLines() {
  static const std::array<std::string_view, 2> lines = {"Not within adequate range",
                                                        " of an U.S. Radar"};
  return lines;
}

bool IsRadarProductIndex(int index) { return index >= 0 && index < kRadarProductCount; }

RadarFrame FrameFor(int index, const GeoPoint& site, int width, int height) {
  RadarFrame frame;
  frame.site = site;
  frame.rangeKm = IsRadarProductIndex(index) ? RadarProducts()[static_cast<size_t>(index)].rangeKm
                                             : RadarProducts()[0].rangeKm;
  frame.width = width;
  frame.height = height;
  return frame;
}

bool IsLayerTemplate(std::string_view tmpl) { return tmpl.find("{bbox}") != std::string_view::npos; }

std::string_view RadarRegion(std::string_view site) {
  const std::string lower = LowerAscii(site);
  if (lower.starts_with("pa")) return "alaska";
  if (lower.starts_with("ph")) return "hawaii";
  if (lower.starts_with("pg")) return "guam";
  if (lower.starts_with("tj")) return "carib";
  return "conus";
}

std::optional<std::string> FillRadarTemplate(std::string_view tmpl, std::string_view site,
                                             std::string_view productDir,
                                             const SiteProjection* map) {
  if (IsLayerTemplate(tmpl) && !map) return std::nullopt;
  // Our own placeholders first; what they put in is percent-encoded or numbers and
  // commas, so it cannot form a placeholder of the second pass.
  std::string out;
  out.reserve(tmpl.size() + 64);
  size_t i = 0;
  while (i < tmpl.size()) {
    const std::string_view rest = tmpl.substr(i);
    auto take = [&](std::string_view name) {
      if (!rest.starts_with(name)) return false;
      i += name.size();
      return true;
    };
    if (rest.front() != '{') {
      out += tmpl[i++];
    } else if (take("{site}")) {
      out += FillUrlTemplate("{id}", LowerAscii(site));
    } else if (take("{region}")) {
      out += RadarRegion(site);
    } else if (take("{bbox}")) {
      out += map->BboxText();
    } else if (take("{width}")) {
      out += std::to_string(map ? map->frame().width : 0);
    } else if (take("{height}")) {
      out += std::to_string(map ? map->frame().height : 0);
    } else {
      out += tmpl[i++];
    }
  }
  return FillUrlTemplate(out, site, productDir);
}

std::vector<std::string> RadarTemplates(const Endpoints& endpoints, int index) {
  if (!IsRadarProductIndex(index)) return {};
  return Templates(endpoints.radar[static_cast<size_t>(index)]);
}

std::optional<std::string> RadarTemplateUrl(std::string_view tmpl, int index, std::string_view site,
                                            const RadarFrame* frame) {
  if (!IsRadarProductIndex(index)) return std::nullopt;
  const char* dir = kClassicRadarDirs[static_cast<size_t>(index)];
  if (!frame) return FillRadarTemplate(tmpl, site, dir, nullptr);
  const SiteProjection map(*frame);
  return FillRadarTemplate(tmpl, site, dir, &map);
}

std::optional<std::string> RadarImageUrl(const Endpoints& endpoints, int index,
                                         std::string_view site, const RadarFrame* frame) {
  const std::vector<std::string> list = RadarTemplates(endpoints, index);
  if (list.empty()) return std::nullopt;
  return RadarTemplateUrl(list.front(), index, site, frame);
}

RadarSourceRead::RadarSourceRead(const Endpoints& endpoints, int index, std::string_view site,
                                 std::optional<RadarFrame> frame, const SourceCursor& productCursor)
    : templates_(RadarTemplates(endpoints, index)),
      index_(index),
      site_(site),
      frame_(std::move(frame)),
      cursor_(productCursor) {}

std::optional<RadarTry> RadarSourceRead::Begin() { return FirstUsable(cursor_.Begin(templates_.size())); }

std::optional<RadarTry> RadarSourceRead::Failed() { return FirstUsable(cursor_.Failed()); }

SourceCursor RadarSourceRead::Delivered() const {
  SourceCursor product = cursor_;
  product.Delivered();
  return product;
}

std::optional<RadarTry> RadarSourceRead::FirstUsable(std::optional<size_t> at) {
  for (; at; at = cursor_.Failed()) {
    const std::string& tmpl = templates_[*at];
    const bool layer = IsLayerTemplate(tmpl);
    if (layer && !frame_) continue;
    const std::optional<RadarFrame> frame = layer ? frame_ : std::nullopt;
    if (std::optional<std::string> url = RadarTemplateUrl(tmpl, index_, site_, frame ? &*frame : nullptr)) {
      return RadarTry{std::move(*url), frame};
    }
  }
  return std::nullopt;
}

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

// The value of an attribute inside one start tag, or nullopt.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
  for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    const char before = at > 0 ? tag[at - 1] : ' ';
    size_t i = at + name.size();
    if (before != ' ' && before != '\t' && before != '\n' && before != '\r') continue;
    while (i < tag.size() && tag[i] == ' ') ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && tag[i] == ' ') ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
    const size_t close = tag.find(tag[i], i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return tag.substr(i + 1, close - i - 1);
  }
  return std::nullopt;
}

std::string_view TrimSpace(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\r' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<LayerTimeQuery> LayerTimeQueryFor(std::string_view url) {
  const size_t q = url.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  bool getMap = false;
  std::string layer;
  std::string_view query = url.substr(q + 1);
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const size_t eq = item.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = item.substr(0, eq), value = item.substr(eq + 1);
    if (EqualsNoCase(key, "request")) getMap = EqualsNoCase(value, "GetMap");
    if (EqualsNoCase(key, "layers")) layer = std::string(value);
  }
  // One plain layer name; a list or an encoded name is not looked up.
  if (!getMap || layer.empty() || layer.find_first_of(",%") != std::string::npos) return std::nullopt;
  return LayerTimeQuery{std::string(url.substr(0, q)) + "?SERVICE=WMS&VERSION=1.3.0&REQUEST=GetCapabilities",
                        layer};
}

std::optional<std::string> LayerDefaultTime(std::string_view doc, std::string_view layer) {
  const std::string_view bare = layer.substr(layer.find(':') == std::string_view::npos ? 0 : layer.find(':') + 1);
  for (size_t at = doc.find("<Name>"); at != std::string_view::npos; at = doc.find("<Name>", at + 1)) {
    const size_t end = doc.find("</Name>", at);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view name = TrimSpace(doc.substr(at + 6, end - at - 6));
    if (const size_t colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
    if (name != bare) continue;
    // A layer's name comes first in its element; a style's name is no layer.
    const size_t open = doc.rfind('<', at == 0 ? 0 : at - 1);
    if (at == 0 || open == std::string_view::npos || doc.substr(open, 6) != "<Layer") continue;
    // The layer's own elements, up to its end or the next layer.
    const size_t stop = std::min(doc.find("</Layer>", end), doc.find("<Layer", end));
    const std::string_view body = doc.substr(end, stop == std::string_view::npos ? doc.npos : stop - end);
    for (std::string_view element : {"<Dimension", "<Extent"}) {
      for (size_t d = body.find(element); d != std::string_view::npos; d = body.find(element, d + 1)) {
        const size_t close = body.find('>', d);
        if (close == std::string_view::npos) break;
        const std::string_view tag = body.substr(d, close - d);
        const auto dimension = Attribute(tag, "name");
        if (!dimension || !EqualsNoCase(*dimension, "time")) continue;
        if (const auto def = Attribute(tag, "default"); def && !TrimSpace(*def).empty()) {
          return std::string(TrimSpace(*def));
        }
        const size_t endTag = body.find('<', close);
        std::string_view values = body.substr(close + 1, endTag == std::string_view::npos ? body.npos : endTag - close - 1);
        values = TrimSpace(values.substr(values.rfind(',') == std::string_view::npos ? 0 : values.rfind(',') + 1));
        if (!values.empty()) return std::string(values);
      }
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> ImageTimeCaption(std::string_view t) {
  // YYYY-MM-DDTHH:MM with optional seconds and fraction, then Z.
  auto digits = [&](size_t from, size_t n) {
    if (t.size() < from + n) return false;
    for (size_t i = from; i < from + n; ++i) {
      if (t[i] < '0' || t[i] > '9') return false;
    }
    return true;
  };
  if (!digits(0, 4) || t.size() < 17 || t[4] != '-' || !digits(5, 2) || t[7] != '-' || !digits(8, 2) ||
      (t[10] != 'T' && t[10] != ' ') || !digits(11, 2) || t[13] != ':' || !digits(14, 2) || t.back() != 'Z') {
    return std::nullopt;
  }
  const std::string_view rest = t.substr(16, t.size() - 17);
  for (char c : rest) {
    if (!(c == ':' || c == '.' || (c >= '0' && c <= '9'))) return std::nullopt;
  }
  return "Image time " + std::string(t.substr(0, 10)) + " " + std::string(t.substr(11, 5)) + " UTC";
}

std::string MakeRadarTag(double random) {
  // NaN and values outside [0, 1) cannot come from the generator; keep the tag sane anyway.
  if (!(random >= 0.0)) random = 0.0;
  if (random > 1.0) random = 1.0;
  long number = std::lround(random * 100000.0);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05ld", number);
  return std::string("Radar") + digits;
}

RadarRefreshPlan PlanRadarRefresh(const Endpoints& endpoints, std::string_view site, int index,
                                  bool now, const std::optional<GeoPoint>& sitePosition,
                                  int width, int height, const SourceCursor& cursor) {
  RadarRefreshPlan plan;
  // Every message takes the place of the wait text, so nothing piles up below it.
  auto show = [&plan](std::string_view line) {
    plan.clear = true;
    plan.lines.assign(1, std::string(line));
  };
  if (site == kNoSite) {  // no radar site near the station: the same message every time
    plan.clear = true;
    for (std::string_view line : RadarOutOfRangeLines()) plan.lines.emplace_back(line);
    return plan;
  }
  if (now) show(kRadarWaitText);
  if (!IsRadarProductIndex(index)) return plan;
  const std::vector<std::string> list = RadarTemplates(endpoints, index);
  // Say why nothing will arrive; the quiet refresh leaves the note as it is.
  if (list.empty()) {
    if (now) show(kRadarNotServedText);
    return plan;
  }
  const bool anyLayer = std::any_of(list.begin(), list.end(), [](const std::string& t) { return IsLayerTemplate(t); });
  const bool anyPicture = std::any_of(list.begin(), list.end(), [](const std::string& t) { return !IsLayerTemplate(t); });
  if (anyLayer && !sitePosition && !anyPicture) {
    if (now) show(kRadarNoPositionText);
    return plan;
  }
  std::optional<RadarFrame> frame;
  if (anyLayer && sitePosition) frame = FrameFor(index, *sitePosition, width, height);
  plan.read = RadarSourceRead(endpoints, index, site, frame, cursor);
  if (std::optional<RadarTry> first = plan.read.Begin()) {
    plan.url = std::move(first->url);
    plan.frame = std::move(first->frame);
  }
  return plan;
}

std::string RadarImageAgeText(std::string_view caption, int64_t nowUtc) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  const std::string text(caption);
  if (std::sscanf(text.c_str(), "Image time %4d-%2d-%2d %2d:%2d UTC", &year, &month, &day, &hour, &minute) != 5)
    return "";
  const int64_t at = UtcSecondsOf(year, month, day, hour, minute, 0);
  const int64_t minutes = (nowUtc - at) / 60;
  if (minutes <= kRadarImageStaleMinutes) return "";
  if (minutes < 120) return "Image " + std::to_string(minutes) + " min old";
  return "Image " + std::to_string(minutes / 60) + " h old";
}
