/*
 * Decides what each refresh of the radar window shows and which image URL to read, and works out
 * image times from a map service's capabilities text. PlanRadarRefresh chooses the out-of-range,
 * wait or failure lines, builds a frame when a layer template can be used, and starts a
 * RadarSourceRead. That read walks the product's template list through its own SourceCursor copy,
 * filling each template with RadarTemplateUrl and FillRadarTemplate. GetMap URLs are split into
 * query items to add XML exceptions, replace TIME or build a GetCapabilities request. LayerTimesIn
 * then scans the capabilities text with plain substring searches, using ParseWmsTime and
 * ParseWmsPeriod, and the caption and age helpers put those times into words.
 */
#include "radar/radar.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "net/nist_clock.h"
#include "net/utc_time.h"

#include "config/settings.h"
#include "decode/text_rules.h"

// RadarTemplateUrl indexes kClassicRadarDirs with any index that passes IsRadarProductIndex, so
// both arrays must have the same length to keep that index in bounds.
static_assert(kClassicRadarDirs.size() == kRadarProductCount, "one directory per radar product");

const std::array<RadarProduct, kRadarProductCount>& RadarProducts() {
  // A function-local static is built once, on the first call, so the returned reference stays
  // valid for the whole run.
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
  // An index outside 0..5 falls back to product 0's range instead of failing, so index 7 gets 230
  // km.
  frame.rangeKm = IsRadarProductIndex(index) ? RadarProducts()[static_cast<size_t>(index)].rangeKm
                                             : RadarProducts()[0].rangeKm;
  frame.width = width;
  frame.height = height;
  return frame;
}

bool IsLayerTemplate(std::string_view tmpl) { return tmpl.find("{bbox}") != std::string_view::npos; }

std::string_view RadarRegion(std::string_view site) {
  // The site is lowered first, so "PAHG" and "pahg" both give "alaska"; only the first two letters
  // decide.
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
  // This check must come before the loop, because {bbox} dereferences map without a null test;
  // {width} and {height} fall back to 0 instead.
  if (IsLayerTemplate(tmpl) && !map) return std::nullopt;
  // Our own placeholders first; what they put in is percent-encoded or numbers and
  // commas, so it cannot form a placeholder of the second pass.
  std::string out;
  out.reserve(tmpl.size() + 64);
  size_t i = 0;
  // A single left-to-right pass: a '{' that starts none of the five names here is copied one
  // character at a time, so {id}, {ID} and {product} survive for FillUrlTemplate at the end.
  while (i < tmpl.size()) {
    const std::string_view rest = tmpl.substr(i);
    // take moves i past the name only on a match; rest is rebuilt on every pass of the loop.
    auto take = [&](std::string_view name) {
      if (!rest.starts_with(name)) return false;
      i += name.size();
      return true;
    };
    if (rest.front() != '{') {
      out += tmpl[i++];
    } else if (take("{site}")) {
      // The lowered site goes through FillUrlTemplate's {id}, so it is encoded the same way an
      // {id} is.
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
  // The second pass fills FillUrlTemplate's own placeholders on the text the first pass produced.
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
  // Without a frame, a layer template returns nullopt from FillRadarTemplate, while a picture
  // template still fills.
  if (!frame) return FillRadarTemplate(tmpl, site, dir, nullptr);
  const SiteProjection map(*frame);
  std::optional<std::string> url = FillRadarTemplate(tmpl, site, dir, &map);
  // Only layer URLs get XML exceptions; a picture template passed a frame keeps its query exactly
  // as written.
  if (url && IsLayerTemplate(tmpl)) *url = WithXmlExceptions(*url);
  return url;
}

std::optional<std::string> RadarImageUrl(const Endpoints& endpoints, int index,
                                         std::string_view site, const RadarFrame* frame) {
  const std::vector<std::string> list = RadarTemplates(endpoints, index);
  if (list.empty()) return std::nullopt;
  // Only the first template is used, with no cursor, so a template that delivered last is not
  // preferred here.
  return RadarTemplateUrl(list.front(), index, site, frame);
}

// The product cursor is copied, so the product's own cursor stays untouched until the caller
// stores what Delivered returns.
RadarSourceRead::RadarSourceRead(const Endpoints& endpoints, int index, std::string_view site,
                                 std::optional<RadarFrame> frame, const SourceCursor& productCursor)
    : templates_(RadarTemplates(endpoints, index)),
      index_(index),
      site_(site),
      frame_(std::move(frame)),
      cursor_(productCursor) {}

std::optional<RadarTry> RadarSourceRead::Begin() { return FirstUsable(cursor_.Begin(templates_.size())); }

std::optional<RadarTry> RadarSourceRead::Failed() { return FirstUsable(cursor_.Failed()); }

// Delivered works on a copy, so it can be asked more than once without changing this read.
SourceCursor RadarSourceRead::Delivered() const {
  SourceCursor product = cursor_;
  product.Delivered();
  return product;
}

std::optional<RadarTry> RadarSourceRead::FirstUsable(std::optional<size_t> at) {
  // Each rejected template is reported through cursor_.Failed(), which yields the next index;
  // continue also runs that step, so a skipped template counts as not delivering.
  for (; at; at = cursor_.Failed()) {
    const std::string& tmpl = templates_[*at];
    const bool layer = IsLayerTemplate(tmpl);
    if (layer && !frame_) continue;
    // Only layer templates carry the frame, so a picture template's try is shown as it arrives
    // rather than composed.
    const std::optional<RadarFrame> frame = layer ? frame_ : std::nullopt;
    if (std::optional<std::string> url = RadarTemplateUrl(tmpl, index_, site_, frame ? &*frame : nullptr)) {
      return RadarTry{std::move(*url), frame};
    }
  }
  return std::nullopt;
}

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Equal lengths plus a case-insensitive prefix test give whole-string case-insensitive equality.
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

// The value of an attribute inside one start tag, or nullopt.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
  // Each hit must follow whitespace or the tag's start, so searching "name" skips "layername";
  // spaces may surround '=', and the value must be quoted.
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
    // An unclosed quote ends the search with nullopt instead of trying later hits.
    if (close == std::string_view::npos) return std::nullopt;
    return tag.substr(i + 1, close - i - 1);
  }
  return std::nullopt;
}

// Only space, tab, CR and LF are trimmed.
std::string_view TrimSpace(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\r' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

namespace {

struct QueryItem {
  std::string_view key, value, text;
};

// The views point into query, so the items must not outlive it. Empty items, as in "a=1&&b=2", are
// dropped. An item without '=' has its whole text as key and an empty value. text keeps the item
// as written so it can be copied back unchanged.
std::vector<QueryItem> QueryItems(std::string_view query) {
  std::vector<QueryItem> items;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (item.empty()) continue;
    const size_t eq = item.find('=');
    items.push_back({item.substr(0, eq), eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1), item});
  }
  return items;
}

bool IsGetMap(const std::vector<QueryItem>& items) {
  return std::any_of(items.begin(), items.end(), [](const QueryItem& i) {
    return EqualsNoCase(i.key, "request") && EqualsNoCase(i.value, "GetMap");
  });
}

bool HasKey(const std::vector<QueryItem>& items, std::string_view key) {
  return std::any_of(items.begin(), items.end(), [&](const QueryItem& i) { return EqualsNoCase(i.key, key); });
}

// The parameters of a GetMap request (WMS 1.1.1 and 1.3.0, with the usual vendor ones
// for time and styling); every other item belongs to the address.
bool IsGetMapParameter(std::string_view key) {
  for (std::string_view known : {"service", "version", "wmtver", "request", "layers", "styles", "crs", "srs",
                                 "bbox", "width", "height", "format", "transparent", "bgcolor", "exceptions",
                                 "time", "elevation", "sld", "sld_body", "sld_version", "format_options",
                                 "dpi", "map_resolution", "tiled"}) {
    if (EqualsNoCase(key, known)) return true;
  }
  return false;
}

}  // namespace

// For "?map=r&LAYERS=x&REQUEST=GetMap" this gives
// "?map=r&SERVICE=WMS&VERSION=1.3.0&REQUEST=GetCapabilities" with layer "x".
std::optional<LayerTimeQuery> LayerTimeQueryFor(std::string_view url) {
  const size_t q = url.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  const std::vector<QueryItem> items = QueryItems(url.substr(q + 1));
  std::string layer;
  std::string own;  // the address's own items, in their order
  for (const QueryItem& i : items) {
    // A later LAYERS item overwrites an earlier one, so the last one is looked up.
    if (EqualsNoCase(i.key, "layers")) layer = std::string(i.value);
    if (IsGetMapParameter(i.key)) continue;
    own += i.text;
    // Each kept item ends in '&', so the fixed GetCapabilities items follow directly.
    own += '&';
  }
  // One plain layer name; a list or an encoded name is not looked up.
  if (!IsGetMap(items) || layer.empty() || layer.find_first_of(",%") != std::string::npos) return std::nullopt;
  // The layer is returned as written, not decoded.
  return LayerTimeQuery{std::string(url.substr(0, q)) + "?" + own + "SERVICE=WMS&VERSION=1.3.0&REQUEST=GetCapabilities",
                        layer};
}

std::string WithXmlExceptions(std::string_view url) {
  const size_t q = url.find('?');
  if (q == std::string_view::npos) return std::string(url);
  const std::vector<QueryItem> items = QueryItems(url.substr(q + 1));
  if (!IsGetMap(items) || HasKey(items, "exceptions")) return std::string(url);
  // 1.1.1 names the format by its MIME type; 1.3.0 (and a request without a version) "XML".
  bool v111 = false;
  for (const QueryItem& i : items) {
    // Any VERSION value beginning "1.1", 1.1.0 included, selects the MIME-type name.
    if (EqualsNoCase(i.key, "version") && i.value.starts_with("1.1")) v111 = true;
  }
  std::string out(url);
  // out cannot be empty here because it holds a '?'; a URL already ending in '?' or '&' gets no
  // extra separator.
  if (out.back() != '&' && out.back() != '?') out += '&';
  out += v111 ? "EXCEPTIONS=application/vnd.ogc.se_xml" : "EXCEPTIONS=XML";
  return out;
}

std::string WithTime(std::string_view url, std::string_view value) {
  std::string encoded;
  for (unsigned char c : value) {
    // Letters, digits and "-._:~" stay as they are; any other byte becomes %XX in upper case, so a
    // '+' in "+01:00" becomes "%2B".
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == ':' || c == '~') {
      encoded += static_cast<char>(c);
    } else {
      // Three characters plus the terminator: '%' and two hex digits.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      encoded += hex;
    }
  }
  const size_t q = url.find('?');
  // With no '?', substr keeps the whole URL and a '?' is added after it.
  std::string out(url.substr(0, q));
  out += '?';
  if (q != std::string_view::npos) {
    for (const QueryItem& i : QueryItems(url.substr(q + 1))) {
      // Every TIME item is dropped, in any case, so the new TIME, placed last, is the only one.
      if (EqualsNoCase(i.key, "time")) continue;
      out += i.text;
      out += '&';
    }
  }
  return out + "TIME=" + encoded;
}

namespace {

bool Digits(std::string_view t, size_t from, size_t n) {
  // A text that is too short fails here, so later fixed-position reads stay in bounds.
  if (t.size() < from + n) return false;
  for (size_t i = from; i < from + n; ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
  }
  return true;
}

// Expects Digits to have accepted the same range first.
int Number(std::string_view t, size_t from, size_t n) {
  int v = 0;
  for (size_t i = from; i < from + n; ++i) v = v * 10 + (t[i] - '0');
  return v;
}

}  // namespace

std::optional<UtcSeconds> ParseWmsTime(std::string_view t) {
  t = TrimSpace(t);
  // Digits(t, 0, 4) and the size test run first, so every fixed index up to 15 is inside
  // "YYYY-MM-DDTHH:MM"; a space may stand for the 'T'.
  if (!Digits(t, 0, 4) || t.size() < 16 || t[4] != '-' || !Digits(t, 5, 2) || t[7] != '-' || !Digits(t, 8, 2) ||
      (t[10] != 'T' && t[10] != ' ') || !Digits(t, 11, 2) || t[13] != ':' || !Digits(t, 14, 2)) {
    return std::nullopt;
  }
  const int year = Number(t, 0, 4), month = Number(t, 5, 2), day = Number(t, 8, 2);
  const int hour = Number(t, 11, 2), minute = Number(t, 14, 2);
  int second = 0;
  size_t i = 16;
  if (i < t.size() && t[i] == ':') {
    if (!Digits(t, i + 1, 2)) return std::nullopt;
    second = Number(t, i + 1, 2);
    i += 3;
    // Fraction digits are skipped, not rounded, so the result drops any part of a second.
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
      ++i;
      if (!Digits(t, i, 1)) return std::nullopt;
      while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    }
  }
  // Hour 24 and second 60 pass; the day is not checked against the month's length.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 24 || minute > 59 || second > 60) return std::nullopt;
  int offset = 0;  // seconds east of UTC
  const std::string_view zone = t.substr(i);
  if (zone.empty() || zone == "Z" || zone == "z") {
    offset = 0;
  } else if ((zone[0] == '+' || zone[0] == '-') && Digits(zone, 1, 2)) {
    int minutes = 0;
    // Accepts "+HH:MM", "+HHMM" and "+HH"; any other length after the sign fails.
    if (zone.size() == 6 && zone[3] == ':' && Digits(zone, 4, 2)) {
      minutes = Number(zone, 4, 2);
    } else if (zone.size() == 5 && Digits(zone, 3, 2)) {
      minutes = Number(zone, 3, 2);
    } else if (zone.size() != 3) {
      return std::nullopt;
    }
    // For "-05:00", offset is (5 * 60 + 0) * 60 * -1 = -18000, so subtracting it adds five hours
    // to give UTC.
    offset = (Number(zone, 1, 2) * 60 + minutes) * 60 * (zone[0] == '-' ? -1 : 1);
  } else {
    return std::nullopt;
  }
  return utc::ToSeconds({year, month, day, hour, minute, second}) - offset;
}

std::optional<std::int64_t> ParseWmsPeriod(std::string_view p) {
  p = TrimSpace(p);
  if (p.size() < 3 || p[0] != 'P') return std::nullopt;
  std::int64_t total = 0;
  bool time = false, any = false;
  // -1 means no digits are pending, so a unit letter with no number before it fails.
  std::int64_t number = -1;
  for (size_t i = 1; i < p.size(); ++i) {
    const char c = p[i];
    if (c >= '0' && c <= '9') {
      // The cap keeps number near 1e9 at most, so number * unit stays far inside int64.
      if (number > 100000000) return std::nullopt;
      number = (number < 0 ? 0 : number * 10) + (c - '0');
      continue;
    }
    if (c == 'T') {
      // 'T' may appear once, and never straight after digits.
      if (time || number >= 0) return std::nullopt;
      time = true;
      continue;
    }
    if (number < 0) return std::nullopt;
    std::int64_t unit = 0;
    if (!time && c == 'W') unit = 7 * 86400;
    else if (!time && c == 'D') unit = 86400;
    else if (time && c == 'H') unit = 3600;
    else if (time && c == 'M') unit = 60;
    else if (time && c == 'S') unit = 1;
    else return std::nullopt;  // years and months have no fixed length
    // "P1DT6H" gives 86400 + 6 * 3600 = 108000; a repeated unit is added again.
    total += number * unit;
    number = -1;
    any = true;
  }
  // Trailing digits without a unit, as in "PT5", fail, as does a total of zero.
  if (!any || number >= 0 || total <= 0) return std::nullopt;
  return total;
}

std::string WmsTimeText(UtcSeconds t) {
  const utc::Civil c = utc::FromSeconds(t);
  // Forty bytes leave room for years of more than four digits.
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", c.year, c.month, c.day, c.hour, c.minute,
                c.second);
  return text;
}

namespace {

// The elements of the named layer, from its <Name> to its end or its first sub-layer.
std::optional<std::string_view> LayerBody(std::string_view doc, std::string_view layer) {
  auto bareOf = [](std::string_view n) {
    const size_t colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
  };
  const bool prefixed = layer.find(':') != std::string_view::npos;
  // Each <Name> is tried in document order, and the first matching layer wins.
  for (size_t at = doc.find("<Name>"); at != std::string_view::npos; at = doc.find("<Name>", at + 1)) {
    const size_t end = doc.find("</Name>", at);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view name = TrimSpace(doc.substr(at + 6, end - at - 6));
    // Two workspace prefixes must agree; one alone is the service's or the template's habit.
    const bool same = (prefixed && name.find(':') != std::string_view::npos) ? name == layer
                                                                              : bareOf(name) == bareOf(layer);
    if (!same) continue;
    // A layer's name comes first in its element; a style's name is no layer.
    const size_t open = doc.rfind('<', at == 0 ? 0 : at - 1);
    if (at == 0 || open == std::string_view::npos || doc.substr(open, 6) != "<Layer") continue;
    // The body stops at the layer's close or its first sub-layer, so a child's dimensions are
    // never read as the parent's; with neither, it runs to the end of the document.
    const size_t stop = std::min(doc.find("</Layer>", end), doc.find("<Layer", end));
    return doc.substr(end, stop == std::string_view::npos ? doc.npos : stop - end);
  }
  return std::nullopt;
}

std::vector<std::string_view> SplitCommas(std::string_view s) {
  std::vector<std::string_view> out;
  while (true) {
    const size_t comma = s.find(',');
    // Items are trimmed and empty ones dropped, so an empty string gives an empty list.
    const std::string_view item = TrimSpace(s.substr(0, comma));
    if (!item.empty()) out.push_back(item);
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return out;
}

}  // namespace

bool CapabilitiesListLayer(std::string_view doc, std::string_view layer) {
  // An empty name is never reported as listed, even when the document holds an empty <Name>.
  return !layer.empty() && LayerBody(doc, layer).has_value();
}

std::optional<LayerTimes> LayerTimesIn(std::string_view doc, std::string_view layer, size_t keep) {
  const std::optional<std::string_view> body = LayerBody(doc, layer);
  if (!body) return std::nullopt;
  // The 1.3.0 <Dimension> is searched before the 1.1.1 <Extent>; the first one named time, in any
  // case, is returned even when it lists nothing.
  for (std::string_view element : {"<Dimension", "<Extent"}) {
    for (size_t d = body->find(element); d != std::string_view::npos; d = body->find(element, d + 1)) {
      const size_t close = body->find('>', d);
      if (close == std::string_view::npos) break;
      // The tag runs from '<' to just before '>', so a self-closing tag ends in '/'.
      const std::string_view tag = body->substr(d, close - d);
      const auto dimension = Attribute(tag, "name");
      if (!dimension || !EqualsNoCase(*dimension, "time")) continue;
      LayerTimes times;
      // <Extent .../> (1.1.1) may carry its values or none.
      std::string_view values;
      if (tag.empty() || tag.back() != '/') {
        const size_t endTag = body->find('<', close);
        values = body->substr(close + 1, endTag == std::string_view::npos ? body->npos : endTag - close - 1);
      }
      std::optional<UtcSeconds> latest;
      std::vector<LayerTime> listed;
      for (std::string_view item : SplitCommas(values)) {
        const size_t slash = item.find('/');
        if (slash == std::string_view::npos) {
          // A single value that does not parse is dropped silently.
          if (const auto t = ParseWmsTime(item)) {
            listed.push_back({std::string(item), *t});
            if (!latest || *t > *latest) latest = *t;
          }
          continue;
        }
        // start/end/period: the end is the latest; times every period back from it.
        const std::string_view rest = item.substr(slash + 1);
        const size_t slash2 = rest.find('/');
        const auto start = ParseWmsTime(item.substr(0, slash));
        const std::string_view endText = rest.substr(0, slash2);
        const auto stop = ParseWmsTime(endText);
        // An interval whose bounds do not parse, or whose end comes before its start, is dropped;
        // one without a period still sets latest.
        if (!start || !stop || *stop < *start) continue;
        if (!latest || *stop > *latest) latest = *stop;
        const auto period = slash2 == std::string_view::npos ? std::nullopt : ParseWmsPeriod(rest.substr(slash2 + 1));
        if (!period) continue;  // continuous: any time between, no list
        std::vector<LayerTime> back;
        // From 06:00 to 07:00 with PT20M this gives 07:00, 06:40, 06:20 and 06:00, stopping early
        // at keep entries; the end keeps its own text.
        for (UtcSeconds t = *stop; t >= *start && back.size() < keep; t -= *period) {
          back.push_back({t == *stop ? std::string(TrimSpace(endText)) : WmsTimeText(t), t});
        }
        // Inserted in reverse, so each interval's times run oldest first.
        listed.insert(listed.end(), back.rbegin(), back.rend());
      }
      // The sort is stable and unique keeps the first of equal times, so a time listed before an
      // interval keeps its own text.
      std::stable_sort(listed.begin(), listed.end(),
                       [](const LayerTime& a, const LayerTime& b) { return a.time < b.time; });
      listed.erase(std::unique(listed.begin(), listed.end(),
                               [](const LayerTime& a, const LayerTime& b) { return a.time == b.time; }),
                   listed.end());
      // Only the newest keep entries remain; with keep 0 the list ends up empty.
      if (listed.size() > keep) listed.erase(listed.begin(), listed.end() - static_cast<std::ptrdiff_t>(keep));
      times.recent = std::move(listed);
      const auto def = Attribute(tag, "default");
      const std::string_view defText = def ? TrimSpace(*def) : std::string_view();
      if (!defText.empty() && !EqualsNoCase(defText, "current")) {
        // A default that does not parse leaves current empty; it does not fall back to latest.
        times.current = ParseWmsTime(defText);
      } else {
        times.current = latest;
      }
      return times;
    }
  }
  return std::nullopt;
}

std::string ImageTimeCaption(UtcSeconds t) {
  const std::string iso = WmsTimeText(t);
  // Characters 0..9 are the date and 11..15 are HH:MM, so seconds are dropped; this relies on
  // WmsTimeText writing a four-digit year.
  return "Image time " + iso.substr(0, 10) + " " + iso.substr(11, 5) + " UTC";
}

std::string ImageAgeText(UtcSeconds imageTime, UtcSeconds now) {
  // Integer division truncates, so a picture from a clock ahead of ours gives minutes of zero or
  // below, which count as fresh.
  const std::int64_t minutes = (now - imageTime) / 60;
  if (minutes <= kRadarImageStaleMinutes) return {};
  // 45 minutes reads "45 min old", 150 gives "2 h old", and 3000 gives 3000 / 1440 = 2, so "2 d
  // old".
  if (minutes < 120) return std::to_string(minutes) + " min old";
  if (minutes < 48 * 60) return std::to_string(minutes / 60) + " h old";
  return std::to_string(minutes / (24 * 60)) + " d old";
}

std::string MakeRadarTag(double random) {
  // NaN and values outside [0, 1) cannot come from the generator; keep the tag sane anyway.
  if (!(random >= 0.0)) random = 0.0;
  if (random > 1.0) random = 1.0;
  long number = std::lround(random * 100000.0);
  char digits[16];
  // 0.00042 rounds to 42 and pads to "Radar00042"; the clamp to 1.0 gives the six-digit
  // "Radar100000".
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
  // This returns before the now test, so the out-of-range lines are set on quiet refreshes too.
  if (site == kNoSite) {  // no radar site near the station: the same message every time
    plan.clear = true;
    for (std::string_view line : RadarOutOfRangeLines()) plan.lines.emplace_back(line);
    return plan;
  }
  if (now) show(kRadarWaitText);
  // A bad index leaves a visible refresh with only the wait text and a quiet one with nothing to
  // do.
  if (!IsRadarProductIndex(index)) return plan;
  const std::vector<std::string> list = RadarTemplates(endpoints, index);
  // Say why nothing will arrive; the quiet refresh leaves the note as it is.
  if (list.empty()) {
    if (now) show(kRadarNotServedText);
    return plan;
  }
  const bool anyLayer = std::any_of(list.begin(), list.end(), [](const std::string& t) { return IsLayerTemplate(t); });
  const bool anyPicture = std::any_of(list.begin(), list.end(), [](const std::string& t) { return !IsLayerTemplate(t); });
  // Only a list of layer templates alone stops here; a mixed list goes on, and its layer templates
  // are passed over because frame stays empty.
  if (anyLayer && !sitePosition && !anyPicture) {
    if (now) show(kRadarNoPositionText);
    return plan;
  }
  std::optional<RadarFrame> frame;
  if (anyLayer && sitePosition) frame = FrameFor(index, *sitePosition, width, height);
  plan.read = RadarSourceRead(endpoints, index, site, frame, cursor);
  // When Begin finds nothing to try, url stays empty while read is still stored, and the wait text
  // stays up.
  if (std::optional<RadarTry> first = plan.read.Begin()) {
    plan.url = std::move(first->url);
    plan.frame = std::move(first->frame);
  }
  return plan;
}

std::string RadarImageAgeText(std::string_view caption, int64_t nowUtc) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  // sscanf needs a NUL-terminated string, hence the copy.
  const std::string text(caption);
  if (std::sscanf(text.c_str(), "Image time %4d-%2d-%2d %2d:%2d UTC", &year, &month, &day, &hour, &minute) != 5)
    return "";
  // Seconds are taken as zero, so the age is counted from the start of the caption's minute; a
  // fresh frame gives empty, and "45 min old" becomes "Image 45 min old".
  const std::string age = ImageAgeText(UtcSecondsOf(year, month, day, hour, minute, 0), nowUtc);
  return age.empty() ? age : "Image " + age;
}
