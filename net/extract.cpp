#include "net/extract.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <cstdint>

#include "decode/text_rules.h"

namespace {

std::mt19937_64& Generator() {
  static std::mt19937_64 generator(0);
  return generator;
}

}  // namespace

void RandomizeShared(float secondsSinceMidnight) {
  uint32_t bits = 0;
  std::memcpy(&bits, &secondsSinceMidnight, sizeof bits);
  Generator().seed(bits);
}

double SharedRandom() {
  // 53 random bits scaled into [0, 1): never 1.0, unlike some distribution adaptors.
  return static_cast<double>(Generator()() >> 11) * (1.0 / 9007199254740992.0);
}

size_t SharedRandomIndex(size_t count) {
  // The minimum guards against a product that rounds up to count.
  return std::min(count - 1, static_cast<size_t>(std::floor(SharedRandom() * static_cast<double>(count))));
}

std::string MakeReadTag(std::string_view prefix, std::string_view station) {
  const size_t n = SharedRandomIndex(10000);
  std::string tag(prefix);
  tag += station;
  tag += std::to_string(n);
  return tag;
}

namespace {

std::vector<std::string> Urls(const std::string& value, std::string_view station) {
  std::vector<std::string> urls = Templates(value);
  for (std::string& url : urls) url = FillUrlTemplate(url, station);
  return urls;
}

}  // namespace

const std::string& ObservationTemplates(const Endpoints& endpoints, std::string_view station) {
  const bool fileServer = !station.empty() && station.front() == 'K';
  return fileServer ? endpoints.obsFile : endpoints.obsQuery;
}

std::vector<std::string> ObservationUrls(const Endpoints& endpoints, std::string_view station) {
  return Urls(ObservationTemplates(endpoints, station), station);
}

std::vector<std::string> GuidanceUrls(const Endpoints& endpoints, std::string_view station) {
  return Urls(endpoints.guidance, station);
}

std::string ObservationUrl(const Endpoints& endpoints, std::string_view station) {
  const std::vector<std::string> urls = ObservationUrls(endpoints, station);
  return urls.empty() ? std::string() : urls.front();
}

std::string GuidanceUrl(const Endpoints& endpoints, std::string_view station) {
  const std::vector<std::string> urls = GuidanceUrls(endpoints, station);
  return urls.empty() ? std::string() : urls.front();
}

std::optional<size_t> SourceCursor::Begin(size_t count) {
  count_ = count;
  tried_ = 0;
  if (count == 0) return std::nullopt;
  if (preferred_ >= count) preferred_ = 0;  // the list became shorter
  current_ = preferred_;
  tried_ = 1;
  return current_;
}

std::optional<size_t> SourceCursor::Failed() {
  if (tried_ == 0 || tried_ >= count_) return std::nullopt;
  current_ = (current_ + 1) % count_;
  ++tried_;
  return current_;
}

void SourceCursor::Delivered() { preferred_ = current_; }

bool IsUsableStation(std::string_view station) {
  return station.find_first_of("\r\n") == std::string_view::npos;
}

std::optional<DeliveryKind> ReadTagKind(std::string_view tag) {
  const std::string_view kind = Mid(tag, 1, 3);
  if (kind == "obs") return DeliveryKind::Observation;
  if (kind == "gfs") return DeliveryKind::Guidance;
  return std::nullopt;
}

std::optional<Delivery> ExtractDelivery(std::string_view tag, std::string_view replyBytes) {
  const std::optional<DeliveryKind> kind = ReadTagKind(tag);
  if (!kind) return std::nullopt;
  const std::string_view station = Mid(tag, 5, 4);
  std::optional<std::string> found = *kind == DeliveryKind::Observation
                                         ? ExtractObservation(replyBytes, station)
                                         : ExtractGuidance(replyBytes, station);
  if (!found) return std::nullopt;
  return Delivery{*kind, std::move(*found)};
}

namespace {

// The length of the type word that begins the text at q ("METAR " or "SPECI "), or 0.
size_t TypeWordAt(std::string_view text, size_t q) {
  const std::string_view rest = text.substr(q);
  return rest.starts_with("METAR ") || rest.starts_with("SPECI ") ? 6 : 0;
}

// True when text at q holds a report head: four characters without a blank, a blank,
// a six-character date-time group, "Z" and a blank.
bool ReportHeadAt(std::string_view text, size_t q) {
  if (q + 12 >= text.size()) return false;
  for (size_t i = q; i < q + 4; ++i) {
    if (text[i] == ' ' || text[i] == '\n') return false;
  }
  return text[q + 4] == ' ' && text[q + 11] == 'Z' && text[q + 12] == ' ';
}

// True when the line that starts at q begins a report other than the one being read.
bool BeginsAnotherReport(std::string_view text, size_t q) {
  return TypeWordAt(text, q) > 0 || text.substr(q).starts_with("TAF ") || ReportHeadAt(text, q);
}

// The station's report head at s: the station, a blank, and "Z " closing the
// six-character date-time group.  The Z sits eleven characters after the station's
// start whatever its length, as the tag's four characters make it.
bool StationHeadAt(std::string_view text, size_t s, std::string_view station) {
  return text.substr(s).starts_with(station) && s + station.size() < text.size() &&
         text[s + station.size()] == ' ' && s + 12 < text.size() && text[s + 11] == 'Z' &&
         text[s + 12] == ' ';
}

}  // namespace

std::optional<std::string> ExtractObservation(std::string_view reply, std::string_view station) {
  if (!IsUsableStation(station) || reply.empty()) return std::nullopt;
  const bool fileKey = !station.empty() && station.front() == 'K';
  if (StationHeadAt(reply, 0, station)) return std::nullopt;

  std::string key(station);
  key += ' ';
  // Candidates are the positions of "station " after the dropped first byte.
  for (size_t s = reply.find(key, 1); s != std::string_view::npos; s = reply.find(key, s + 1)) {
    if (!StationHeadAt(reply, s, station)) continue;
    const bool typed = s >= 6 && TypeWordAt(reply, s - 6) > 0 && (s == 6 || reply[s - 7] == '\n');
    if (fileKey) {
      // Continuation lines belong to the report; the next report ends it.
      size_t end = reply.size();
      for (size_t lf = reply.find('\n', s); lf != std::string_view::npos;
           lf = reply.find('\n', lf + 1)) {
        if (BeginsAnotherReport(reply, lf + 1)) {
          end = lf + 1;
          break;
        }
      }
      std::string report(reply.substr(s, end - s));
      // memchr jumps from line feed to line feed: a byte loop was most of the time spent.
      char* at = report.data();
      char* const stop = at + report.size();
      while ((at = static_cast<char*>(std::memchr(at, '\n', static_cast<size_t>(stop - at))))) {
        *at++ = ' ';
      }
      return report;
    }
    const bool afterLineFeed = s >= 2 && reply[s - 1] == '\n';
    if (!afterLineFeed && !typed) continue;
    const size_t lf = reply.find('\n', s);
    if (lf == std::string_view::npos && !typed) continue;  // a later typed line may still end
    return std::string(reply.substr(s, (lf == std::string_view::npos ? reply.size() : lf) - s));
  }
  return std::nullopt;
}

namespace {

// Line joining in one pass.  Replacing a line feed at position q by (left part
// without trailing spaces) + char 255 + (right part without leading spaces) and
// then moving on by two positions skips exactly (trailing spaces removed + 1)
// characters of the right part; those are copied unexamined, which is how a line
// feed right after a joined one survives.  The text never grows, so the fixed
// bound of twice the length is never the one that ends the loop.
std::string JoinLines(std::string_view bulletin) {
  std::string out;
  out.reserve(bulletin.size());
  size_t i = 0;
  size_t unexamined = 0;
  while (i < bulletin.size()) {
    if (unexamined > 0) {
      out += bulletin[i++];
      --unexamined;
      continue;
    }
    if (bulletin[i] != '\n') {
      // Copy the rest of the line in one go: nothing in it changes.
      size_t end = bulletin.find('\n', i);
      if (end == std::string_view::npos) end = bulletin.size();
      out.append(bulletin, i, end - i);
      i = end;
      continue;
    }
    ++i;
    size_t trimmed = 0;
    while (!out.empty() && out.back() == ' ') {
      out.pop_back();
      ++trimmed;
    }
    out += static_cast<char>(255);
    while (i < bulletin.size() && bulletin[i] == ' ') ++i;
    unexamined = trimmed + 1;
  }
  return std::string(TrimBlanks(out));
}

constexpr std::string_view kHeading = "GFS MOS GUIDANCE";

// The reply upper-cased (ASCII letters only), eight bytes at a time: the byte loop was
// most of the time spent on a large reply.
std::string UpperReply(std::string_view reply) {
  std::string out(reply);
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  size_t i = 0;
  for (; i + 8 <= out.size(); i += 8) {
    uint64_t x = 0;
    std::memcpy(&x, out.data() + i, 8);
    const uint64_t low7 = x & ~kHigh;
    const uint64_t atLeastA = low7 + (0x80 - 'a') * kOnes;     // high bit: byte >= 'a'
    const uint64_t aboveZ = low7 + (0x80 - 'z' - 1) * kOnes;   // high bit: byte > 'z'
    const uint64_t lower = atLeastA & ~aboveZ & ~x & kHigh;    // and below 128
    x ^= lower >> 2;                                           // 0x80 >> 2 = the case bit
    std::memcpy(out.data() + i, &x, 8);
  }
  for (; i < out.size(); ++i) {
    if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
  }
  return out;
}

// The line [begin, end) around pos, without its line feed.
struct Line {
  size_t begin;
  size_t end;
};

Line LineAround(std::string_view text, size_t pos) {
  const size_t lf = pos == 0 ? std::string_view::npos : text.rfind('\n', pos - 1);
  const size_t begin = lf == std::string_view::npos ? 0 : lf + 1;
  size_t end = text.find('\n', pos);
  if (end == std::string_view::npos) end = text.size();
  return {begin, end};
}

// The start of the line whose text before pos is blanks, the station and blanks (at
// least one between the station and pos), or npos.
size_t StationHeadingLine(std::string_view text, size_t pos, std::string_view station) {
  size_t i = pos;
  if (i == 0 || text[i - 1] != ' ') return std::string_view::npos;
  while (i > 0 && text[i - 1] == ' ') --i;
  if (i < station.size() || text.substr(i - station.size(), station.size()) != station) {
    return std::string_view::npos;
  }
  i -= station.size();
  while (i > 0 && text[i - 1] == ' ') --i;
  return i == 0 || text[i - 1] == '\n' ? i : std::string_view::npos;
}

// True when the line [begin, end) ends a station's block of a bulletin.
bool EndsBlock(std::string_view text, Line line) {
  const std::string_view s = text.substr(line.begin, line.end - line.begin);
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return true;  // blank line
  const unsigned char c = static_cast<unsigned char>(s[first]);
  if (c < 32 || c == 127) return true;               // record separators, end of text
  if (s.substr(first).starts_with("$$")) return true;
  return s.find("MOS GUIDANCE") != std::string_view::npos;  // the next station
}

std::optional<std::string> PlainBulletin(std::string_view text, std::string_view station) {
  if (station.empty() || !IsUsableStation(station)) return std::nullopt;
  for (size_t pos = text.find(kHeading); pos != std::string_view::npos;
       pos = text.find(kHeading, pos + 1)) {
    const size_t begin = StationHeadingLine(text, pos, station);
    if (begin == std::string_view::npos) continue;
    size_t end = text.size();
    for (size_t lf = text.find('\n', pos); lf != std::string_view::npos;
         lf = text.find('\n', lf + 1)) {
      if (lf + 1 >= text.size() || EndsBlock(text, LineAround(text, lf + 1))) {
        end = lf + 1;
        break;
      }
    }
    // Line ends of a transmitted bulletin may carry carriage returns; its PRE page does not.
    const std::string_view part = text.substr(begin, end - begin);
    std::string block;
    block.reserve(part.size());
    for (size_t i = 0; i < part.size();) {
      if (part[i] != '\r') {
        block += part[i++];
        continue;
      }
      size_t j = i;
      while (j < part.size() && part[j] == '\r') ++j;
      if (j < part.size() && part[j] != '\n') block.append(part, i, j - i);
      i = j;
    }
    return JoinLines(block);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ExtractGuidance(std::string_view reply, std::string_view station) {
  const std::string text = UpperReply(reply);
  const size_t open = text.find("<PRE>", 1);  // the first byte is not used
  if (open == std::string::npos) return PlainBulletin(text, UpperAscii(station));
  const size_t start = open + 7;  // the tag and the two characters after it are dropped
  if (start > text.size()) return std::nullopt;
  const size_t close = text.find("</PRE>", start);
  if (close == std::string::npos) return std::nullopt;
  const std::string_view block = std::string_view(text).substr(start, close - start);
  // A page of several stations' bulletins gives the chosen station's block only.
  const size_t first = block.find(kHeading);
  if (first != std::string_view::npos && block.find(kHeading, first + 1) != std::string_view::npos) {
    return PlainBulletin(block, UpperAscii(station));
  }
  return JoinLines(block);
}
