#pragma once
// The radar products, their image URLs, read tags and the texts the radar image
// prints.  No Qt: the radar control in radar/qt/ only carries out what this decides.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/endpoints.h"
#include "net/extract.h"
#include "radar/radar_map.h"

// The product's directory of the classic image server layout is kClassicRadarDirs[index]
// (config/endpoints.h), which fills the {product} placeholder of the radar templates.
struct RadarProduct {
  const char* caption;     // option caption in the radar window
  double rangeKm;          // from the site to the edges of a composed picture
  RadarLegendKind legend;  // the colour legend of a composed picture
};

inline constexpr int kRadarProductCount = 6;

// Index 0..5: the six products in the order of the radar window's options.
const std::array<RadarProduct, kRadarProductCount>& RadarProducts();

inline constexpr std::string_view kRadarWaitText = "Please Wait...";
// Shown in place of the wait text when the configured server has no template for a product.
inline constexpr std::string_view kRadarNotServedText = "Not available from this radar server";
// Shown when the read failed or brought no picture: over the base map of a composed
// product, in place of the wait text for a finished picture.
inline constexpr std::string_view kRadarNoDataText = "No data from the radar server";
// A map-layer product needs the site's position from the radar site file.
inline constexpr std::string_view kRadarNoPositionText = "Radar site not in radar-out.stn";

// The lines shown for a station with no radar site.
const std::array<std::string_view, 2>& RadarOutOfRangeLines();

bool IsRadarProductIndex(int index);

// The picture a product of a site is composed into (its range around the site).
RadarFrame FrameFor(int index, const GeoPoint& site, int width, int height);

// A template with a {bbox} asks for a transparent map layer over that box, composed over
// our own base map; any other template names a finished picture shown as it comes.
bool IsLayerTemplate(std::string_view tmpl);

// The national mosaic region of a radar site, by its identifier: "alaska" (PA..),
// "hawaii" (PH..), "guam" (PG..), "carib" (TJ..), else "conus".
std::string_view RadarRegion(std::string_view site);

// Fills one radar template.  Besides the placeholders of FillUrlTemplate ({id}, {ID},
// {product}): {site} the site in lower case, {region} RadarRegion(site), both
// percent-encoded; {bbox}, {width} and {height} the box and size of the map (numbers
// and commas only).  nullopt when the template asks for a box and map is null.
std::optional<std::string> FillRadarTemplate(std::string_view tmpl, std::string_view site,
                                             std::string_view productDir,
                                             const SiteProjection* map);

// The product's list of templates, in order; empty for an index outside 0..5 or a
// product the configured server does not serve.
std::vector<std::string> RadarTemplates(const Endpoints& endpoints, int index);

// One template of product index filled with the site, the product directory and, for a
// map layer, the frame's box and size.  nullopt for an index outside 0..5 or a layer
// template without a frame.
std::optional<std::string> RadarTemplateUrl(std::string_view tmpl, int index, std::string_view site,
                                            const RadarFrame* frame);

// The image URL a read with no template known to work tries first: the first template
// of the product's list, filled as above.  nullopt for an index outside 0..5, a product
// the configured server does not serve (empty list), or a layer template without a frame.
std::optional<std::string> RadarImageUrl(const Endpoints& endpoints, int index,
                                         std::string_view site,
                                         const RadarFrame* frame = nullptr);

// One try of a radar read: the URL to read and, for a map layer, the picture its reply
// is composed into.
struct RadarTry {
  std::string url;
  std::optional<RadarFrame> frame;
};

// One radar read over its product's list of templates.  The tries go in the order of
// the cursor (SourceCursor: the template that delivered last first, then on round the
// list), every template filled for the same site and frame, until one delivers or each
// was tried once.  A layer template cannot be tried without a frame (the site's place
// is unknown) and is passed over as not delivering.
//
// Radar reads of a product may overlap, so each read goes through its own copy of the
// product's cursor; the copy of the read whose try delivered becomes the product's.
class RadarSourceRead {
 public:
  RadarSourceRead() = default;
  RadarSourceRead(const Endpoints& endpoints, int index, std::string_view site,
                  std::optional<RadarFrame> frame, const SourceCursor& productCursor);

  // The first try, or nullopt when no template of the list can be tried.
  std::optional<RadarTry> Begin();
  // The try last returned did not deliver: the next one, or nullopt when the list is done.
  std::optional<RadarTry> Failed();
  // The try last returned delivered: the product's cursor from now on.
  SourceCursor Delivered() const;
  // The picture the layer templates of this read are composed into; nullopt when the
  // list holds no layer template or the site's place is unknown.
  const std::optional<RadarFrame>& frame() const { return frame_; }

 private:
  std::optional<RadarTry> FirstUsable(std::optional<size_t> at);

  std::vector<std::string> templates_;
  int index_ = 0;
  std::string site_;
  std::optional<RadarFrame> frame_;
  SourceCursor cursor_;
};

// The image time of a map layer: a map service tells, in its capabilities document, the
// time of the picture a GetMap without TIME returns (the default of the layer's time
// dimension) and the times it can give.  The capabilities request goes to the GetMap
// URL's address with the URL's own query items that are no GetMap parameters (a CGI's
// map=, say), then SERVICE=WMS&VERSION=1.3.0&REQUEST=GetCapabilities; layer is the
// LAYERS value.  nullopt for a URL that is no GetMap request with one plain LAYERS name.
struct LayerTimeQuery {
  std::string url;
  std::string layer;
};
std::optional<LayerTimeQuery> LayerTimeQueryFor(std::string_view getMapUrl);

// A GetMap URL that asks for service exceptions as XML (EXCEPTIONS=XML, or the 1.1.1
// name of it), so that an error is never drawn into a picture that looks like clear
// weather; a URL that names its own EXCEPTIONS, or is no GetMap, is left as it is.
std::string WithXmlExceptions(std::string_view url);

// The GetMap URL with TIME=value (percent-encoded), replacing a TIME it had.
std::string WithTime(std::string_view url, std::string_view value);

// Seconds since 1970-01-01 00:00 UTC.
using UtcSeconds = std::int64_t;

// An ISO 8601 time as capabilities write it: YYYY-MM-DD, 'T', HH:MM with optional
// seconds and fraction, then Z, a zone offset (+00:00, -05:00, -0500) or nothing (UTC).
std::optional<UtcSeconds> ParseWmsTime(std::string_view text);
// An ISO 8601 duration in days, hours, minutes, seconds and weeks ("PT5M", "P1DT6H");
// nullopt for years or months (no fixed length), zero and malformed text.
std::optional<std::int64_t> ParseWmsPeriod(std::string_view text);
// "2026-12-13T06:58:00Z"
std::string WmsTimeText(UtcSeconds t);

// One time a layer can be asked for: the TIME value and the time it stands for.
struct LayerTime {
  std::string value;
  UtcSeconds time = 0;
};

// The time dimension of one layer of a capabilities document.
struct LayerTimes {
  // The picture a GetMap without TIME gets: the dimension's default, or, when it has
  // none or says "current", the latest time listed (the end of an interval).
  std::optional<UtcSeconds> current;
  // The latest times listed (intervals with a period counted back from their end),
  // oldest first, at most `keep` of them; empty for a continuous interval.
  std::vector<LayerTime> recent;
};

// The time dimension of the named layer (with or without a "workspace:" prefix, at any
// depth of layer groups); nullopt when the layer is not there or has no time.
std::optional<LayerTimes> LayerTimesIn(std::string_view capabilities, std::string_view layer,
                                       size_t keep = 10);

// Whether a capabilities document lists the named layer: a <Layer> whose <Name> is
// the name, with or without its workspace prefix, at any depth.
bool CapabilitiesListLayer(std::string_view capabilities, std::string_view layer);

// "Image time 2026-12-13 06:58 UTC"
std::string ImageTimeCaption(UtcSeconds t);
// A radar frame older than this is said to be old.
inline constexpr int kRadarImageStaleMinutes = 30;

// How old a picture is, when older than half an hour: "45 min old", "2 h old",
// "3 d old"; empty when newer (or from a clock ahead of ours).
std::string ImageAgeText(UtcSeconds imageTime, UtcSeconds now);

// How old the frame of an image time caption ("Image time 2026-12-13 06:58 UTC") is at
// nowUtc, in words for the radar window when it is old: "Image 42 min old" (as
// ImageAgeText words it); empty for a recent frame or a caption without a time.
std::string RadarImageAgeText(std::string_view caption, int64_t nowUtc);

// "Radar" + random * 100000 rounded to the nearest whole number, at least five digits
// with leading zeros.  random is uniform in [0, 1); values outside are clamped.
std::string MakeRadarTag(double random);

inline bool IsRadarTag(std::string_view tag) { return tag.substr(0, 5) == "Radar"; }

// What one refresh of the radar image does: the texts that replace what the area shows
// (in order, one a line from (10, 10)) and the image to request, if any.
struct RadarRefreshPlan {
  bool clear = false;                // fill the image area with white and show the lines
  std::vector<std::string> lines;    // texts shown after the clear
  std::optional<std::string> url;    // the image read to start: the first try
  std::optional<RadarFrame> frame;   // a map layer: the picture its reply is composed into
  RadarSourceRead read;              // the read's way on through the list when a try fails
};

// now = true: the visible refresh (clear, wait text); false: the quiet one, which
// leaves the current image up until the new one arrives.  sitePosition is the site's
// place from the radar site file (a map-layer template needs it); width and height the
// size of the picture area; cursor the product's (the template that delivered last).
RadarRefreshPlan PlanRadarRefresh(const Endpoints& endpoints, std::string_view site, int index,
                                  bool now, const std::optional<GeoPoint>& sitePosition = {},
                                  int width = 620, int height = 620,
                                  const SourceCursor& cursor = SourceCursor());
