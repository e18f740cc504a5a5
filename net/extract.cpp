#include "net/extract.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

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

std::string FirstUrl(const std::string& value, std::string_view station) {
  const std::vector<std::string> list = Templates(value);
  return list.empty() ? std::string() : FillUrlTemplate(list.front(), station);
}

}  // namespace

std::string ObservationUrl(const Endpoints& endpoints, std::string_view station) {
  const bool fileServer = !station.empty() && station.front() == 'K';
  return FirstUrl(fileServer ? endpoints.obsFile : endpoints.obsQuery, station);
}

std::string GuidanceUrl(const Endpoints& endpoints, std::string_view station) {
  return FirstUrl(endpoints.guidance, station);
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
  const std::string_view text = DropFirstByte(replyBytes);
  std::optional<std::string> found = *kind == DeliveryKind::Observation
                                         ? ExtractObservation(text, Mid(tag, 5, 4))
                                         : ExtractGuidance(text);
  if (!found) return std::nullopt;
  return Delivery{*kind, std::move(*found)};
}

std::optional<std::string> ExtractObservation(std::string_view text, std::string_view station) {
  const bool fileKey = !station.empty() && station.front() == 'K';
  std::string key;
  if (!fileKey) key += '\n';
  key += station;
  key += ' ';
  // Offset of the capital Z that closes the six-character date-time group.
  const size_t z = fileKey ? 11 : 12;

  size_t p = text.find(key);
  while (p != std::string_view::npos) {
    if (p + z + 1 < text.size() && text[p + z] == 'Z' && text[p + z + 1] == ' ') break;
    p = text.find(key, p + 1);
  }
  if (p == std::string_view::npos) return std::nullopt;

  if (fileKey) {
    std::string report(text.substr(p));
    for (char& c : report) {
      if (c == '\n') c = ' ';
    }
    return report;
  }
  const size_t end = text.find('\n', p + 1);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(p + 1, end - p - 1));
}

std::optional<std::string> ExtractGuidance(std::string_view rawText) {
  const std::string text = UpperAscii(rawText);
  const size_t open = text.find("<PRE>");
  if (open == std::string::npos) return std::nullopt;
  const size_t start = open + 7;  // the tag and the two characters after it are dropped
  if (start > text.size()) return std::nullopt;
  const size_t close = text.find("</PRE>", start);
  if (close == std::string::npos) return std::nullopt;
  const std::string_view bulletin = std::string_view(text).substr(start, close - start);

  // Line joining in one pass.  Replacing a line feed at position q by (left part
  // without trailing spaces) + char 255 + (right part without leading spaces) and
  // then moving on by two positions skips exactly (trailing spaces removed + 1)
  // characters of the right part; those are copied unexamined, which is how a line
  // feed right after a joined one survives.  The text never grows, so the fixed
  // bound of twice the length is never the one that ends the loop.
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
