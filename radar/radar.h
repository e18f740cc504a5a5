#pragma once
// The radar products, their image URLs, read tags and the texts the radar image
// prints.  No Qt: the radar control in radar/qt/ only carries out what this decides.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/endpoints.h"

// The product's directory of the classic image server layout is kClassicRadarDirs[index]
// (config/endpoints.h), which fills the {product} placeholder of the radar templates.
struct RadarProduct {
  const char* caption;  // option caption in the radar window
};

inline constexpr int kRadarProductCount = 6;

// Index 0..5: the six products in the order of the radar window's options.
const std::array<RadarProduct, kRadarProductCount>& RadarProducts();

inline constexpr std::string_view kRadarWaitText = "Please Wait...";
// Printed below the wait text when the configured server has no template for a product.
inline constexpr std::string_view kRadarNotServedText = "Not available from this radar server";

// The three lines printed for a station with no radar site (the first one empty).
const std::array<std::string_view, 3>& RadarOutOfRangeLines();

bool IsRadarProductIndex(int index);

// The image URL of a product at a site: the product's template filled with the site
// and the product directory.  nullopt for an index outside 0..5 or a product the
// configured server does not serve (empty template).
std::optional<std::string> RadarImageUrl(const Endpoints& endpoints, int index,
                                         std::string_view site);

// "Radar" + random * 100000 rounded to the nearest whole number, at least five digits
// with leading zeros.  random is uniform in [0, 1); values outside are clamped.
std::string MakeRadarTag(double random);

inline bool IsRadarTag(std::string_view tag) { return tag.substr(0, 5) == "Radar"; }

// What one refresh of the radar image does: the texts to print (in order, each on its
// own line at the print position) and the image to request, if any.
struct RadarRefreshPlan {
  bool clear = false;                // fill the image area with white, print position to (10, 10)
  std::vector<std::string> lines;    // texts to print after the clear
  std::optional<std::string> url;    // the image read to start
};

// now = true: the visible refresh (clear, wait text); false: the quiet one, which
// leaves the current image up until the new one arrives.
RadarRefreshPlan PlanRadarRefresh(const Endpoints& endpoints, std::string_view site, int index,
                                  bool now);
