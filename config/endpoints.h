#pragma once
// Where the program fetches from.  Built-in defaults point at today's public
// services; optional read-only files (system-wide, the user's, the current
// directory's; see EndpointFiles in config/file_locations.h) and command-line
// options override them.  The program never writes the files.
//
// A web endpoint is a list of URL templates separated by blanks (a URL never holds
// a raw blank), tried in order until one delivers.  Placeholders:
//   {id}      the identifier as given, percent-encoded
//   {ID}      the identifier upper-cased, percent-encoded
//   {ID3}     its last three characters upper-cased, percent-encoded (BIS for KBIS:
//             the station part of a text product name)
//   {product} the radar product directory (radar templates only)
//   {site} {region} {bbox} {width} {height}   the map-layer request of a composed radar
//             picture (radar templates only; filled by FillRadarTemplate in radar/)
//   {lat} {lon}  the station's position in decimal degrees, four decimals, north and
//             east positive (alerts templates only; filled by FillAlertsTemplate)
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct HostPort {
  std::string host;
  uint16_t port = 13;
};

// Each web endpoint holds its list of templates as one text, the templates separated
// by single spaces; Templates() takes it apart.
struct Endpoints {
  std::string obsFile;   // observations of identifiers beginning with K
  std::string obsQuery;  // observations of every other identifier
  std::string guidance;  // MAV bulletins
  std::string obsHistory;  // the last 72 hours of reports, one a line, newest first
  std::array<std::string, 6> radar;  // per product index; empty = not served
  std::string maker;     // the maker's web server root, no trailing slash
  std::vector<HostPort> timeServers;  // seven daytime-protocol servers
  std::string alerts;         // weather alerts for a point ({lat}, {lon})
  std::string alertsContact;  // the contact the alerts service asks to see in the User-Agent
};

// The project's address, the alerts service's contact unless the file names another.
inline constexpr const char* kDefaultAlertsContact = "https://www.chartnook.com";

inline constexpr const char* kEndpointsFileName = "skyticker-endpoints.ini";

// The radar product folders of the original service layout, by product index.
inline constexpr std::array<const char*, 6> kClassicRadarDirs = {
    "DS.p19r0", "DS.p20-r", "DS.p37cr", "DS.p38cr", "DS.78ohp", "DS.80stp"};

// The public map-layer (WMS) service the default radar templates ask.
inline constexpr const char* kPublicRadarLayers = "https://opengeo.ncep.noaa.gov/geoserver";

// The six radar template lists of a GeoServer-style map-layer service at baseUrl (its
// own query, if any, kept): each product's candidate layers in order, per-site layers at
// baseUrl/<site>/ows, the regional mosaic at baseUrl/<region>/<region>_cref_qcd/ows:
//   0, 1  <site>_sr_bref <site>_bref_raw <site>_bref
//   2, 3  <site>_cref <region>_cref_qcd
//   4     <site>_boha <site>_bohp
//   5     <site>_bdsa <site>_bstp
std::array<std::string, 6> MapLayerRadarTemplates(std::string_view baseUrl);

Endpoints DefaultEndpoints();

// The paths of the original service layout, on the given base URL (for example
// "http://127.0.0.1:8080"): what tests and the offline demo serve.
Endpoints ClassicEndpoints(std::string_view baseUrl);

// Applies one "key = value" setting.  Returns an error message for an unknown key
// or a malformed value.
std::optional<std::string> ApplyEndpointSetting(Endpoints& endpoints, std::string_view key,
                                                std::string_view value);

// Applies every setting of a file; a missing file is not an error.  Returns an
// error message naming the line that could not be applied.
std::optional<std::string> ApplyEndpointFile(Endpoints& endpoints, const std::string& path);

// Consumes the endpoint options of a command line and leaves every other argument
// in place, in order:
//   --endpoints FILE  or --endpoints=FILE       apply a file (it must exist)
//   --endpoint KEY=VALUE  or --endpoint=KEY=VALUE   apply one setting
// Options apply in the order given, after whatever the caller applied before.
std::optional<std::string> ApplyEndpointOptions(Endpoints& endpoints,
                                                std::vector<std::string>& args);

// The usual order in one call: the defaults, then each file that is present (in the
// order given, a later one overriding an earlier one), then the command-line options.
std::optional<std::string> ConfigureEndpoints(Endpoints& endpoints, std::vector<std::string>& args,
                                              const std::vector<std::string>& files);
std::optional<std::string> ConfigureEndpoints(Endpoints& endpoints, std::vector<std::string>& args,
                                              const std::string& filePath = kEndpointsFileName);

// The URL templates of an endpoint value, in order: the words between blanks (spaces,
// tabs).  An empty or blank value has none.
std::vector<std::string> Templates(std::string_view value);

// Fills one URL template.  The identifier and the product are percent-encoded (every
// byte except the unreserved letters, digits, '-', '.', '_' and '~'), so they can
// never change the host, the path or the query of the URL.
std::string FillUrlTemplate(std::string_view tmpl, std::string_view id,
                            std::string_view product = {});

// Fills an alerts template with a position; none when the position is not a place on
// Earth (latitude beyond 90, longitude beyond 180, not a number).
std::optional<std::string> FillAlertsTemplate(std::string_view tmpl, double lat, double lon);
