#include "display/read_status.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "config/endpoints.h"
#include "display/ages.h"
#include "display/tray_tip.h"
#include "net/extract.h"
#include "net/read_findings.h"

namespace {

constexpr const char* kLoadingTip = "SkyTicker Loading...";

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

const char* KindName(SourceKind kind) {
  switch (kind) {
    case SourceKind::Observation: return "Observation";
    case SourceKind::Guidance: return "Guidance";
    case SourceKind::Time: return "Time";
    case SourceKind::Radar: return "Radar";
  }
  return "";
}

// The tray's short names of the kinds it mentions.
const char* TrayKindName(SourceKind kind) {
  switch (kind) {
    case SourceKind::Observation: return "Report";
    case SourceKind::Guidance: return "Forecast";
    case SourceKind::Time: return "Time";
    case SourceKind::Radar: return "Radar";
  }
  return "";
}

// "no answer" when no reply came, "nothing usable" when a reply held nothing to show.
const char* Missed(const ReadOutcome& o) { return o.bytes < 0 ? "no answer" : "nothing usable"; }

}  // namespace

std::string ReadFailureWords(std::string_view error) {
  const std::string e = Lower(error);
  if (e.empty()) return "the read failed";
  if (e.starts_with("host ") && Contains(e, "not found")) return "host not found";
  if (Contains(e, "connection refused")) return "connection refused";
  if (Contains(e, "network unreachable") || Contains(e, "network is unreachable"))
    return "network unreachable";
  if (Contains(e, "connection timed out") || Contains(e, "socket operation timed out"))
    return "connection timed out";
  if (Contains(e, "ssl") || Contains(e, "tls") || Contains(e, "certificate"))
    return "secure connection failed";
  if (e.starts_with("no complete reply within ")) {
    // "no complete reply within 60000 ms": whole seconds read better.
    const std::string_view rest = std::string_view(e).substr(25);
    long ms = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), ms);
    if (ec == std::errc() && std::string_view(end, rest.data() + rest.size() - end) == " ms") {
      if (ms % 1000 == 0) return "no answer within " + std::to_string(ms / 1000) + " s";
      return "no answer within " + std::to_string(ms) + " ms";
    }
  }
  if (e.starts_with("http status ")) return "HTTP status " + std::string(error.substr(12));
  // The web client words an error status as "Error transferring URL - server replied: Not Found".
  if (const size_t at = e.find("server replied: "); at != std::string::npos)
    return "the server replied: " + e.substr(at + 16);
  if (Contains(e, "remote host closed") || Contains(e, "connection closed"))
    return "the server closed the connection";
  return e;
}

std::string UrlHost(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  std::string_view rest = url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    return std::string(rest.substr(1, close == std::string_view::npos ? rest.npos : close - 1));
  }
  return std::string(rest.substr(0, rest.find(':')));
}

std::string CheckLine(const ReadOutcome& o) {
  std::string line = o.key + " " + o.url;
  if (o.ok) {
    line += " ok " + std::to_string(o.bytes) + " bytes " + std::to_string(o.ms) + " ms: " + o.found;
  } else {
    line += " failed: " + o.failure;
  }
  return line;
}

std::optional<SourceKind> SourceKindOfTag(std::string_view tag) {
  if (const std::optional<DeliveryKind> kind = ReadTagKind(tag)) {
    return *kind == DeliveryKind::Observation ? SourceKind::Observation : SourceKind::Guidance;
  }
  if (IsTimeTag(tag)) return SourceKind::Time;
  if (tag.starts_with("Radar")) return SourceKind::Radar;
  return std::nullopt;
}

ReadOutcome OutcomeOfRead(const CompletedRead& read) {
  ReadOutcome o;
  o.key = read.key;
  o.url = read.url;
  o.ms = read.ms;
  o.at = read.at;
  if (!read.readOk) {
    o.failure = ReadFailureWords(read.error);
    return o;
  }
  o.bytes = read.size;
  ReadFinding f;
  switch (read.kind) {
    case SourceKind::Radar: f = PictureFinding(read.pictureWidth, read.pictureHeight); break;
    case SourceKind::Time: f = DaytimeFinding(read.reply); break;
    default: f = TextReadFinding(read.tag, read.reply); break;
  }
  o.ok = f.ok;
  (f.ok ? o.found : o.failure) = f.words;
  return o;
}

std::string DaytimeUrl(std::string_view host, uint16_t port) {
  const bool v6 = host.find(':') != std::string_view::npos;
  std::string url = "daytime://";
  if (v6) url += '[';
  url += host;
  if (v6) url += ']';
  url += ':';
  url += std::to_string(port);
  url += '/';
  return url;
}

std::string SourceKeyFor(SourceKind kind, std::string_view url, std::string_view id,
                         const Endpoints& e) {
  auto fills = [&](const std::string& value, std::string_view product = {}) {
    for (const std::string& t : Templates(value)) {
      if (FillUrlTemplate(t, id, product) == url) return true;
    }
    return false;
  };
  switch (kind) {
    case SourceKind::Observation:
      if (fills(e.obsFile) && (!id.empty() && id.front() == 'K')) return "observation_file";
      if (fills(e.obsQuery)) return "observation_query";
      if (fills(e.obsFile)) return "observation_file";
      return "observation";
    case SourceKind::Guidance:
      return "guidance";
    case SourceKind::Time:
      for (size_t i = 0; i < e.timeServers.size(); ++i) {
        const HostPort& hp = e.timeServers[i];
        if (Lower(DaytimeUrl(hp.host, hp.port)) == Lower(url)) return "time" + std::to_string(i + 1);
      }
      return "time";
    case SourceKind::Radar:
      for (size_t i = 0; i < e.radar.size(); ++i) {
        if (fills(e.radar[i], kClassicRadarDirs[i])) return "radar" + std::to_string(i);
      }
      return "radar";
  }
  return "";
}

void ReadStatus::Record(SourceKind kind, const ReadOutcome& outcome) {
  KindState& k = kinds_[static_cast<size_t>(kind)];
  if (outcome.ok) {
    k.failingSince.clear();
  } else if (k.failingSince.empty()) {
    k.failingSince = outcome.at;
  }
  k.last = outcome;
  auto same = [&](const ReadOutcome& o) { return o.key == outcome.key && o.url == outcome.url; };
  auto it = std::find_if(sources_.begin(), sources_.end(), same);
  SourceHistory* history = nullptr;
  if (it != sources_.end()) {
    *it = outcome;
    history = &history_[static_cast<size_t>(it - sources_.begin())];
  } else {
    sources_.push_back(outcome);
    history = &history_.emplace_back();
    history->kind = kind;
  }
  (outcome.ok ? history->lastGood : history->lastFailure) = outcome;
}

std::string KindProblem(const ReadStatus::KindState& state) {
  if (!state.last || state.last->ok) return "";
  const ReadOutcome& o = *state.last;
  return std::string(Missed(o)) + " from " + UrlHost(o.url) + " since " + state.failingSince +
         " UTC: " + o.failure;
}

std::string PanelStatusTip(const ReadStatus& status) {
  std::string tip;
  for (SourceKind kind : {SourceKind::Observation, SourceKind::Guidance, SourceKind::Time,
                          SourceKind::Radar}) {
    const ReadStatus::KindState& k = status.Kind(kind);
    if (!k.last) continue;
    if (!tip.empty()) tip += '\n';
    tip += KindName(kind);
    tip += ": ";
    if (k.last->ok) {
      tip += "ok from " + UrlHost(k.last->url) + " at " + k.last->at + " UTC";
    } else {
      tip += KindProblem(k);
    }
  }
  return tip.empty() ? "No server has been asked yet" : tip;
}

TrayStatusTip TrayTipWithStatus(const std::optional<std::string>& dataTip, const ReadStatus& status) {
  TrayStatusTip tip;
  const ReadStatus::KindState* first = nullptr;
  SourceKind firstKind = SourceKind::Observation;
  for (SourceKind kind : {SourceKind::Observation, SourceKind::Guidance, SourceKind::Time}) {
    const ReadStatus::KindState& k = status.Kind(kind);
    const std::string problem = KindProblem(k);
    if (problem.empty()) continue;
    if (!first) {
      first = &k;
      firstKind = kind;
    }
    if (!tip.beside.empty()) tip.beside += '\n';
    tip.beside += std::string(KindName(kind)) + ": " + problem;
  }
  tip.field = TrayTipField(dataTip ? *dataTip : kLoadingTip);
  if (dataTip || !first) return tip;

  // No data yet: the field says so itself, in the words that fit.
  const ReadOutcome& o = *first->last;
  const std::string head = std::string("SkyTicker\r\n") + TrayKindName(firstKind) + ": " +
                           Missed(o) + " since " + first->failingSince + " UTC";
  for (const std::string& c : {head + ": " + o.failure, head}) {
    if (c.size() < kTrayTipSize) {
      tip.field = TrayTipField(c);
      break;
    }
  }
  return tip;
}

std::string ConnectionListText(const ReadStatus& status) {
  if (status.empty()) return "No server has been asked yet.";
  std::string text;
  for (const ReadOutcome& o : status.Sources()) {
    text += CheckLine(o);
    text += " (" + o.at + " UTC)\n";
  }
  return text;
}

namespace {

// "127.0.0.1:1313" of "daytime://127.0.0.1:1313/": the host, and the port when named.
std::string SourceOf(std::string_view url) {
  std::string host = UrlHost(url);
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return host;
  std::string_view rest = url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  const size_t close = rest.rfind(']');
  const size_t colon = rest.rfind(':');
  if (colon != std::string_view::npos && (close == std::string_view::npos || colon > close))
    host += std::string(rest.substr(colon));
  return host;
}

}  // namespace

std::vector<ConnectionRow> ConnectionRows(const ReadStatus& status, int64_t nowUtc) {
  std::vector<ConnectionRow> rows;
  const std::vector<ReadOutcome>& sources = status.Sources();
  for (size_t i = 0; i < sources.size(); ++i) {
    const ReadStatus::SourceHistory& h = status.History()[i];
    ConnectionRow row;
    row.kind = KindName(h.kind);
    row.source = SourceOf(sources[i].url);
    if (h.lastGood) {
      row.lastGood = h.lastGood->at + " UTC";
      if (h.lastGood->atUtc > 0) row.age = AgeWords(MinutesBetween(h.lastGood->atUtc, nowUtc));
    } else {
      row.lastGood = "never";
    }
    row.lastFailure = h.lastFailure ? h.lastFailure->at + " UTC: " + h.lastFailure->failure : "none";
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string ConnectionTableText(const std::vector<ConnectionRow>& rows) {
  if (rows.empty()) return "No server has been asked yet.";
  std::vector<std::array<std::string, 5>> cells = {
      {"Kind", "Source", "Last good read", "Age", "Last failure"}};
  for (const ConnectionRow& r : rows) cells.push_back({r.kind, r.source, r.lastGood, r.age, r.lastFailure});
  std::array<size_t, 5> width{};
  for (const auto& line : cells)
    for (size_t c = 0; c < 5; ++c) width[c] = std::max(width[c], line[c].size());
  std::string text;
  for (const auto& line : cells) {
    std::string out;
    for (size_t c = 0; c < 5; ++c) {
      out += line[c];
      if (c + 1 < 5) out += std::string(width[c] - line[c].size() + 2, ' ');
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    text += out + "\n";
  }
  return text;
}
