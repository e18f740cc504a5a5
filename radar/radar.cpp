#include "radar/radar.h"

#include <cmath>
#include <cstdio>

#include "config/settings.h"

static_assert(kClassicRadarDirs.size() == kRadarProductCount, "one directory per radar product");

const std::array<RadarProduct, kRadarProductCount>& RadarProducts() {
  static const std::array<RadarProduct, kRadarProductCount> products = {{
      {"Base Reflectivity - Short Range"},
      {"Base Reflectivity - Long Range"},
      {"Composite Reflectivity - Short Range"},
      {"Composite Reflectivity - Long Range"},
      {"One-Hour Storm Precipitation"},
      {"Storm Total Precipitation"},
  }};
  return products;
}

const std::array<std::string_view, 3>& RadarOutOfRangeLines() {
  static const std::array<std::string_view, 3> lines = {"", "Not within adequate range",
                                                        " of an U.S. Radar"};
  return lines;
}

bool IsRadarProductIndex(int index) { return index >= 0 && index < kRadarProductCount; }

std::optional<std::string> RadarImageUrl(const Endpoints& endpoints, int index,
                                         std::string_view site) {
  if (!IsRadarProductIndex(index)) return std::nullopt;
  // The radar shows its first source only.
  const std::vector<std::string> list = Templates(endpoints.radar[static_cast<size_t>(index)]);
  if (list.empty()) return std::nullopt;
  return FillUrlTemplate(list.front(), site, kClassicRadarDirs[static_cast<size_t>(index)]);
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
                                  bool now) {
  RadarRefreshPlan plan;
  if (now) {
    plan.clear = true;
    plan.lines.emplace_back(kRadarWaitText);
  }
  if (site == kNoSite) {  // no radar site near the station
    for (std::string_view line : RadarOutOfRangeLines()) plan.lines.emplace_back(line);
    return plan;
  }
  if (!IsRadarProductIndex(index)) return plan;
  plan.url = RadarImageUrl(endpoints, index, site);
  // Say why nothing will arrive; the quiet refresh stays silent so the note is not
  // repeated every few minutes.
  if (!plan.url && now) plan.lines.emplace_back(kRadarNotServedText);
  return plan;
}
