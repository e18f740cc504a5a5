#include "radar/radar.h"

#include <cmath>
#include <cstdio>

#include "config/settings.h"

static_assert(kClassicRadarDirs.size() == kRadarProductCount, "one directory per radar product");

namespace {

// Map-layer services name their per-site workspaces and layers in lower case.
std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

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

std::optional<std::string> RadarImageUrl(const Endpoints& endpoints, int index,
                                         std::string_view site, const RadarFrame* frame) {
  if (!IsRadarProductIndex(index)) return std::nullopt;
  const std::string& tmpl = endpoints.radar[static_cast<size_t>(index)];
  if (tmpl.empty()) return std::nullopt;
  if (!frame) return FillRadarTemplate(tmpl, site, kClassicRadarDirs[static_cast<size_t>(index)], nullptr);
  const SiteProjection map(*frame);
  return FillRadarTemplate(tmpl, site, kClassicRadarDirs[static_cast<size_t>(index)], &map);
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
                                  int width, int height) {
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
  const std::string& tmpl = endpoints.radar[static_cast<size_t>(index)];
  // Say why nothing will arrive; the quiet refresh leaves the note as it is.
  if (tmpl.empty()) {
    if (now) show(kRadarNotServedText);
    return plan;
  }
  if (IsLayerTemplate(tmpl)) {
    if (!sitePosition) {
      if (now) show(kRadarNoPositionText);
      return plan;
    }
    plan.frame = FrameFor(index, *sitePosition, width, height);
  }
  plan.url = RadarImageUrl(endpoints, index, site, plan.frame ? &*plan.frame : nullptr);
  return plan;
}
