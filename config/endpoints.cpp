#include "config/endpoints.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/program_options.h"
#include "decode/text_rules.h"

namespace {

// NIST servers that answer the daytime protocol: the round-robin name first, then
// servers of two sites (Gaithersburg, Fort Collins), so that a site without a time
// reference, as Boulder was in December 2025, leaves most of the list working.
constexpr std::array<const char*, 7> kNistHosts = {
    "time.nist.gov",       "time-a-g.nist.gov",   "time-b-g.nist.gov",  "time-c-g.nist.gov",
    "time-a-wwv.nist.gov", "time-b-wwv.nist.gov", "time-c-wwv.nist.gov"};

// Unlike TrimBlanks, a setting also loses tabs, and a CR left by a CR LF file.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Quoted(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '\'';
  out += s;
  out += '\'';
  return out;
}

bool IsRadarPlaceholder(std::string_view name) {
  for (const char* known : {"{product}", "{site}", "{region}", "{bbox}", "{width}", "{height}"}) {
    if (name == known) return true;
  }
  return false;
}

// An absolute http(s) URL with a host, no blanks or control characters, and only
// the placeholders this endpoint knows.
std::optional<std::string> CheckUrl(std::string_view value, bool allowId, bool allowProduct,
                                    bool allowPosition = false) {
  std::string_view rest;
  if (StartsWithNoCase(value, "http://")) {
    rest = value.substr(7);
  } else if (StartsWithNoCase(value, "https://")) {
    rest = value.substr(8);
  } else {
    return "expected a URL beginning with http:// or https://, got " + Quoted(value);
  }
  if (rest.empty() || rest.front() == '/' || rest.front() == ':' || rest.front() == '?' ||
      rest.front() == '#') {
    return "the URL " + Quoted(value) + " names no host";
  }
  for (unsigned char c : value) {
    if (c <= 32 || c == 127) return "the URL " + Quoted(value) + " contains a blank or control character";
  }
  for (size_t open = value.find('{'); open != std::string_view::npos;
       open = value.find('{', open + 1)) {
    const size_t close = value.find('}', open);
    if (close == std::string_view::npos) return "unclosed '{' in " + Quoted(value);
    const std::string_view name = value.substr(open, close - open + 1);
    const bool known = ((name == "{id}" || name == "{ID}" || name == "{ID3}") && allowId) ||
                       (IsRadarPlaceholder(name) && allowProduct) ||
                       ((name == "{lat}" || name == "{lon}") && allowPosition);
    if (!known) return "unknown placeholder " + std::string(name) + " in " + Quoted(value);
  }
  // A host part cannot hold a placeholder: the identifier must never choose the server.
  const size_t hostEnd = rest.find_first_of("/?#");
  if (rest.substr(0, hostEnd).find('{') != std::string_view::npos) {
    return "a placeholder may not stand in the host of " + Quoted(value);
  }
  return std::nullopt;
}

std::string WithoutTrailingSlashes(std::string_view s) {
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return std::string(s);
}

std::optional<std::string> ParseHostPort(std::string_view value, HostPort& out) {
  HostPort hp;
  std::string_view host = value;
  std::string_view port;
  if (!value.empty() && value.front() == '[') {  // [IPv6]:port
    const size_t close = value.find(']');
    if (close == std::string_view::npos) return "unclosed '[' in " + Quoted(value);
    host = value.substr(1, close - 1);
    std::string_view after = value.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return "unexpected text after ']' in " + Quoted(value);
      port = after.substr(1);
      if (port.empty()) return "missing port number after ':' in " + Quoted(value);
    }
    for (char c : host) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') {
        return "not an IPv6 address: " + Quoted(host);
      }
    }
  } else {
    const size_t colon = value.rfind(':');
    if (colon != std::string_view::npos) {
      host = value.substr(0, colon);
      port = value.substr(colon + 1);
      if (port.empty()) return "missing port number after ':' in " + Quoted(value);
    }
    for (char c : host) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') {
        return "not a host name: " + Quoted(host) + " (expected host or host:port)";
      }
    }
  }
  if (host.empty()) return "missing host name in " + Quoted(value);
  if (!port.empty()) {
    unsigned int n = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
    if (ec != std::errc() || end != port.data() + port.size() || n < 1 || n > 65535) {
      return "not a port number (1 to 65535): " + Quoted(port);
    }
    hp.port = static_cast<uint16_t>(n);
  }
  hp.host = std::string(host);
  out = hp;
  return std::nullopt;
}

// A list of templates, each checked; the field keeps them separated by single spaces.
std::optional<std::string> SetUrls(std::string& field, std::string_view value, bool allowProduct,
                                   bool allowEmpty) {
  const std::vector<std::string> list = Templates(value);
  if (list.empty() && allowEmpty) {
    field.clear();
    return std::nullopt;
  }
  if (list.empty()) return CheckUrl(value, true, allowProduct);  // says what a URL looks like
  std::string joined;
  for (const std::string& url : list) {
    if (auto err = CheckUrl(url, true, allowProduct)) return err;
    if (!joined.empty()) joined += ' ';
    joined += url;
  }
  field = std::move(joined);
  return std::nullopt;
}

void PercentEncode(std::string& out, std::string_view text) {
  static const char* kHex = "0123456789ABCDEF";
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

}  // namespace

Endpoints DefaultEndpoints() {
  Endpoints e;
  // The station files carry a date line and then the report line: the layout both
  // observation extraction rules expect, so one list serves K and non-K stations.  The
  // aviation data service answers every station with raw reports after their type word.
  e.obsFile =
      "https://tgftp.nws.noaa.gov/data/observations/metar/stations/{ID}.TXT "
      "https://aviationweather.gov/api/data/metar?ids={ID}&format=raw";
  e.obsQuery = e.obsFile;
  // The bulletin page first, then the station's latest MAV bulletin as plain text from a
  // text product archive (product MAV + the last three letters; matches= keeps KATL
  // from PATL).
  e.guidance =
      "https://www.nws.noaa.gov/cgi-bin/mos/getmav.pl?sta={ID} "
      "https://mesonet.agron.iastate.edu/cgi-bin/afos/retrieve.py?pil=MAV{ID3}&matches={ID}"
      "&fmt=text&limit=1";
  e.obsHistory = "https://aviationweather.gov/api/data/metar?ids={ID}&format=raw&hours=72";
  e.radar = MapLayerRadarTemplates(kPublicRadarLayers);
  e.maker = "https://www.chartnook.com";
  e.alerts = "https://api.weather.gov/alerts/active?point={lat},{lon}";
  e.alertsContact = kDefaultAlertsContact;
  for (const char* host : kNistHosts) e.timeServers.push_back({host, 13});
  return e;
}

Endpoints ClassicEndpoints(std::string_view baseUrl) {
  const std::string base = WithoutTrailingSlashes(baseUrl);
  Endpoints e = DefaultEndpoints();
  e.obsFile = base + "/data/METAR/{id}.1.txt";
  e.obsQuery = base + "/cgi-bin/mgetmetar.pl?cccc={id}";
  e.guidance = base + "/cgi-bin/mos/getmav.pl?sta={id}";
  e.obsHistory = base + "/api/data/metar?ids={ID}&format=raw&hours=72";
  for (size_t i = 0; i < e.radar.size(); ++i) {
    e.radar[i] = base + "/radar/images/" + kClassicRadarDirs[i] + "/SI.{id}/latest.gif";
  }
  // The alerts service's own path on the same server.
  e.alerts = base + "/alerts/active?point={lat},{lon}";
  return e;
}

std::array<std::string, 6> MapLayerRadarTemplates(std::string_view baseUrl) {
  // A base with a query of its own (a CGI's map=...) keeps it after the path parts.
  const size_t q = baseUrl.find('?');
  const std::string base = WithoutTrailingSlashes(baseUrl.substr(0, q));
  std::string own = q == std::string_view::npos ? std::string() : std::string(baseUrl.substr(q + 1));
  if (!own.empty() && own.back() != '&') own += '&';
  // One transparent PNG for exactly the picture's box and size, in Web Mercator.
  const std::string query =
      "?" + own + "SERVICE=WMS&VERSION=1.3.0&REQUEST=GetMap&STYLES=&CRS=EPSG:3857&BBOX={bbox}"
      "&WIDTH={width}&HEIGHT={height}&FORMAT=image/png&TRANSPARENT=TRUE&LAYERS=";
  const std::string site = base + "/{site}/ows" + query + "{site}_";
  const std::string mosaic = base + "/{region}/{region}_cref_qcd/ows" + query + "{region}_cref_qcd";
  // Each product's candidate layers in order of preference: the first one the service's
  // capabilities list is asked for.
  auto sites = [&](std::initializer_list<const char*> layers) {
    std::string list;
    for (const char* layer : layers) list += (list.empty() ? "" : " ") + site + layer;
    return list;
  };
  const std::string reflectivity = sites({"sr_bref", "bref_raw", "bref"});
  const std::string composite = sites({"cref"}) + " " + mosaic;
  return {reflectivity, reflectivity, composite, composite, sites({"boha", "bohp"}), sites({"bdsa", "bstp"})};
}

std::optional<std::string> ApplyEndpointSetting(Endpoints& e, std::string_view rawKey,
                                                std::string_view rawValue) {
  const std::string key = Lower(Trim(rawKey));
  const std::string_view value = Trim(rawValue);
  auto prefixed = [&](std::optional<std::string> err) -> std::optional<std::string> {
    if (err) return key + ": " + *err;
    return std::nullopt;
  };

  if (key == "observation_file") return prefixed(SetUrls(e.obsFile, value, false, false));
  if (key == "observation_query") return prefixed(SetUrls(e.obsQuery, value, false, false));
  if (key == "guidance") return prefixed(SetUrls(e.guidance, value, false, false));
  if (key == "observation_history") return prefixed(SetUrls(e.obsHistory, value, false, false));
  if (key.size() == 6 && key.starts_with("radar") && key[5] >= '0' && key[5] <= '5') {
    return prefixed(SetUrls(e.radar[static_cast<size_t>(key[5] - '0')], value, true, true));
  }
  if (key == "classic") {
    if (auto err = CheckUrl(value, false, false)) return prefixed(err);
    const Endpoints c = ClassicEndpoints(value);
    e.obsFile = c.obsFile;
    e.obsQuery = c.obsQuery;
    e.guidance = c.guidance;
    e.obsHistory = c.obsHistory;
    e.radar = c.radar;
    e.alerts = c.alerts;
    return std::nullopt;
  }
  if (key == "radar_layers") {
    if (auto err = CheckUrl(value, false, false)) return prefixed(err);
    e.radar = MapLayerRadarTemplates(value);
    return std::nullopt;
  }
  if (key == "alerts") {
    // Empty: no alerts are read.
    const std::vector<std::string> list = Templates(value);
    std::string joined;
    for (const std::string& url : list) {
      if (auto err = CheckUrl(url, false, false, true)) return prefixed(err);
      if (!joined.empty()) joined += ' ';
      joined += url;
    }
    e.alerts = std::move(joined);
    return std::nullopt;
  }
  if (key == "alerts_contact") {
    // It travels in a request header: printable text only.
    for (unsigned char c : value) {
      if (c < 32 || c == 127 || c > 126) return prefixed("the contact must be printable ASCII");
    }
    if (value.size() > 200) return prefixed("the contact is longer than 200 characters");
    e.alertsContact = std::string(value);
    return std::nullopt;
  }
  if (key == "maker") {
    if (auto err = CheckUrl(value, false, false)) return prefixed(err);
    e.maker = WithoutTrailingSlashes(value);
    return std::nullopt;
  }
  if (key == "time") {
    HostPort hp;
    if (auto err = ParseHostPort(value, hp)) return prefixed(err);
    e.timeServers.assign(7, hp);
    return std::nullopt;
  }
  if (key.size() == 5 && key.starts_with("time") && key[4] >= '1' && key[4] <= '7') {
    HostPort hp;
    if (auto err = ParseHostPort(value, hp)) return prefixed(err);
    if (e.timeServers.size() < 7) e.timeServers.resize(7, hp);
    e.timeServers[static_cast<size_t>(key[4] - '1')] = hp;
    return std::nullopt;
  }
  return "unknown endpoint key " + Quoted(key) +
         " (known: observation_file, observation_query, guidance, observation_history, radar0 to radar5, "
         "radar_layers, classic, maker, time, time1 to time7, alerts, alerts_contact)";
}

std::optional<std::string> ApplyEndpointFile(Endpoints& e, const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  if (std::filesystem::is_directory(path, ec)) return path + ": is a folder, not a file";
  std::ifstream in(path, std::ios::binary);
  if (!in) return path + ": cannot be read";
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string_view text = Trim(line);
    if (number == 1 && text.starts_with("\xEF\xBB\xBF")) text = Trim(text.substr(3));
    if (text.empty() || text.front() == '#') continue;
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
      return path + " line " + std::to_string(number) + ": expected key = value";
    }
    if (auto err = ApplyEndpointSetting(e, text.substr(0, eq), text.substr(eq + 1))) {
      return path + " line " + std::to_string(number) + ": " + *err;
    }
  }
  if (in.bad()) return path + ": read error";
  return std::nullopt;
}

std::optional<std::string> ApplyEndpointOptions(Endpoints& e, std::vector<std::string>& args) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    bool missing = false;
    std::string_view name = "--endpoints";
    std::optional<std::string> option = OptionValue(args, i, name, missing);
    if (!option && !missing) {
      name = "--endpoint";
      option = OptionValue(args, i, name, missing);
    }
    if (missing) return std::string(name) + " needs a value";
    if (!option) {
      rest.push_back(args[i]);
      continue;
    }
    const std::string& value = *option;
    if (name == "--endpoints") {
      std::error_code ec;
      if (!std::filesystem::exists(value, ec)) return "--endpoints: no such file: " + value;
      if (auto err = ApplyEndpointFile(e, value)) return *err;
    } else {
      const size_t eq = value.find('=');
      if (eq == std::string::npos) return "--endpoint expects KEY=VALUE, got " + Quoted(value);
      if (auto err = ApplyEndpointSetting(e, std::string_view(value).substr(0, eq),
                                          std::string_view(value).substr(eq + 1))) {
        return "--endpoint " + *err;
      }
    }
  }
  args = std::move(rest);
  return std::nullopt;
}

std::optional<std::string> ConfigureEndpoints(Endpoints& e, std::vector<std::string>& args,
                                              const std::vector<std::string>& files) {
  e = DefaultEndpoints();
  for (const std::string& file : files) {
    if (auto err = ApplyEndpointFile(e, file)) return err;
  }
  return ApplyEndpointOptions(e, args);
}

std::vector<std::string> Templates(std::string_view value) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < value.size()) {
    if (value[i] == ' ' || value[i] == '\t') {
      ++i;
      continue;
    }
    size_t end = value.find_first_of(" \t", i);
    if (end == std::string_view::npos) end = value.size();
    out.emplace_back(value.substr(i, end - i));
    i = end;
  }
  return out;
}

std::optional<std::string> ConfigureEndpoints(Endpoints& e, std::vector<std::string>& args,
                                              const std::string& filePath) {
  return ConfigureEndpoints(e, args, std::vector<std::string>{filePath});
}

std::string FillUrlTemplate(std::string_view tmpl, std::string_view id, std::string_view product) {
  std::string out;
  out.reserve(tmpl.size() + 3 * id.size());
  size_t i = 0;
  while (i < tmpl.size()) {
    if (tmpl[i] == '{') {
      const std::string_view rest = tmpl.substr(i);
      if (rest.starts_with("{id}")) {
        PercentEncode(out, id);
        i += 4;
        continue;
      }
      if (rest.starts_with("{ID}")) {
        PercentEncode(out, UpperAscii(id));
        i += 4;
        continue;
      }
      if (rest.starts_with("{ID3}")) {
        PercentEncode(out, UpperAscii(id.substr(id.size() < 3 ? 0 : id.size() - 3)));
        i += 5;
        continue;
      }
      if (rest.starts_with("{product}")) {
        PercentEncode(out, product);
        i += 9;
        continue;
      }
    }
    out += tmpl[i++];
  }
  return out;
}

std::optional<std::string> FillAlertsTemplate(std::string_view tmpl, double lat, double lon) {
  if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90 || std::fabs(lon) > 180)
    return std::nullopt;
  auto degrees = [](double v) {
    char buf[32];
    const double rounded = std::round(v * 10000) / 10000;
    std::snprintf(buf, sizeof buf, "%.4f", rounded == 0 ? 0.0 : rounded);  // never "-0.0000"
    return std::string(buf);
  };
  std::string out;
  size_t i = 0;
  while (i < tmpl.size()) {
    const std::string_view rest = tmpl.substr(i);
    if (rest.starts_with("{lat}")) {
      out += degrees(lat);
      i += 5;
    } else if (rest.starts_with("{lon}")) {
      out += degrees(lon);
      i += 5;
    } else {
      out += tmpl[i++];
    }
  }
  return out;
}
