#include "stations/station_search.h"

#include <cstdint>

namespace {

// Base letters of U+00C0..U+00FF.  Upper-case markers stand for two letters (A: ae,
// T: th, S: ss); a space for the two signs of the block (multiplication, division).
constexpr std::string_view kLatin1 =
    "aaaaaaAceeeeiiiidnooooo ouuuuyTS"
    "aaaaaaAceeeeiiiidnooooo ouuuuyTy";
// Base letters of U+0100..U+017F (Latin Extended-A); I: ij, O: oe.
constexpr std::string_view kLatinExtendedA =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiIIjjkkk"
    "llllllllllnnnnnnnnnooooooOOrrrrrrsssssssstttttt"
    "uuuuuuuuuuuuwwyyyzzzzzzs";
static_assert(kLatin1.size() == 64);
static_assert(kLatinExtendedA.size() == 128);

void AppendBase(std::string& out, char base) {
  switch (base) {
    case 'A': out += "ae"; break;
    case 'T': out += "th"; break;
    case 'S': out += "ss"; break;
    case 'I': out += "ij"; break;
    case 'O': out += "oe"; break;
    default: out += base;
  }
}

// One UTF-8 sequence at s[i]: its code point and length; a malformed byte is taken
// alone with code point -1.
std::int32_t Decode(std::string_view s, std::size_t i, std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  length = 1;
  if (b < 0x80) return b;
  std::size_t n = 0;
  std::int32_t cp = 0;
  if ((b & 0xE0) == 0xC0) n = 2, cp = b & 0x1F;
  else if ((b & 0xF0) == 0xE0) n = 3, cp = b & 0x0F;
  else if ((b & 0xF8) == 0xF0) n = 4, cp = b & 0x07;
  else return -1;
  if (i + n > s.size()) return -1;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  constexpr std::int32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  length = n;
  return cp;
}

bool IsAsciiWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsSeparatorSymbol(std::int32_t cp) {
  return (cp >= 0xA0 && cp <= 0xBF) ||     // no-break space, degree sign, guillemets ...
         (cp >= 0x2000 && cp <= 0x206F) ||  // general punctuation: dashes, quotes
         cp == 0xD7 || cp == 0xF7;
}

}  // namespace

std::string FoldForSearch(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool pendingSpace = false;
  const auto word = [&](auto&& append) {
    if (pendingSpace && !out.empty()) out += ' ';
    pendingSpace = false;
    append();
  };
  for (std::size_t i = 0; i < s.size();) {
    std::size_t length = 1;
    const std::int32_t cp = Decode(s, i, length);
    const std::string_view raw = s.substr(i, length);
    i += length;
    if (cp == '\'' || cp == 0x2019) continue;  // "O'Hare" is typed "ohare" as often
    if (cp >= 0 && cp < 0x80) {
      const char c = static_cast<char>(cp);
      if (IsAsciiWordChar(c)) {
        word([&] { out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
      } else {
        pendingSpace = true;
      }
    } else if (cp >= 0xC0 && cp <= 0xFF && kLatin1[cp - 0xC0] != ' ') {
      word([&] { AppendBase(out, kLatin1[cp - 0xC0]); });
    } else if (cp >= 0x100 && cp <= 0x17F) {
      word([&] { AppendBase(out, kLatinExtendedA[cp - 0x100]); });
    } else if (cp >= 0x218 && cp <= 0x21B) {  // Romanian s and t with comma below
      word([&] { out += cp <= 0x219 ? 's' : 't'; });
    } else if (cp < 0 || IsSeparatorSymbol(cp)) {
      pendingSpace = true;
    } else {
      word([&] { out += raw; });
    }
  }
  return out;
}

std::string StationEntry(const ReportingStationRecord& station) {
  std::string entry;
  entry.reserve(station.id.size() + 3 + station.name.size());
  entry.append(station.id).append(" - ").append(station.name);
  return entry;
}

StationSearch::StationSearch(std::vector<ReportingStationRecord> stations) : stations_(std::move(stations)) {
  id_.reserve(stations_.size());
  name_.reserve(stations_.size());
  all_.reserve(stations_.size());
  for (const ReportingStationRecord& st : stations_) {
    id_.push_back(FoldForSearch(st.id));
    name_.push_back(FoldForSearch(st.name));
    all_.push_back(id_.back() + ' ' + name_.back());
  }
}

std::vector<std::size_t> StationSearch::Find(std::string_view text, std::size_t limit) const {
  const std::string query = FoldForSearch(text);
  if (query.empty() || limit == 0) return {};
  std::vector<std::string_view> words;
  for (std::size_t start = 0; start <= query.size();) {
    std::size_t end = query.find(' ', start);
    if (end == std::string::npos) end = query.size();
    words.push_back(std::string_view(query).substr(start, end - start));
    start = end + 1;
  }

  // Three ranks, each in file order.  Every rank is filled from the whole list (a
  // better match may come late in the file), but no rank keeps more than `limit`.
  std::vector<std::size_t> ranked[3];
  for (std::size_t i = 0; i < stations_.size(); ++i) {
    bool all = true;
    for (const std::string_view w : words) {
      if (all_[i].find(w) == std::string::npos) {
        all = false;
        break;
      }
    }
    if (!all) continue;
    const int rank = id_[i] == query ? 0 : name_[i].starts_with(query) ? 1 : 2;
    if (ranked[rank].size() < limit) ranked[rank].push_back(i);
  }
  std::vector<std::size_t> out;
  for (const std::vector<std::size_t>& r : ranked) {
    for (const std::size_t i : r) {
      if (out.size() == limit) return out;
      out.push_back(i);
    }
  }
  return out;
}

std::vector<std::string> StationSearch::FindEntries(std::string_view text, std::size_t limit) const {
  std::vector<std::string> entries;
  for (const std::size_t i : Find(text, limit)) entries.push_back(StationEntry(stations_[i]));
  return entries;
}

const ReportingStationRecord* StationSearch::ById(std::string_view id) const {
  for (const ReportingStationRecord& st : stations_) {
    if (st.id == id) return &st;
  }
  return nullptr;
}
