#include "forecast/mos.h"

#include <cstddef>

#include "decode/text_rules.h"

namespace {

constexpr int16_t kNoValue = -9999;

// The first two values of the maximum/minimum row, in the order they stand.  Only the
// label is searched for; the bulletin is never parsed into a table.
bool FirstTwoValues(std::string_view text, int16_t& prev, int16_t& cur) {
  prev = kNoValue;
  cur = kNoValue;
  const auto length = static_cast<std::ptrdiff_t>(text.size());
  for (std::ptrdiff_t i = 1; i <= length; ++i) {
    const std::string_view label = Mid(text, i, 4);
    if (label != "N/X " && label != "X/N ") continue;
    // 21 right-aligned columns of 3 characters.  A short row runs on into whatever
    // follows it in the joined text; any three characters there that are not all
    // blanks count as a value, and values found so far carry over to the next label.
    for (std::ptrdiff_t c = i + 4; c <= i + 64; c += 3) {
      const std::string_view column = Mid(text, c, 3);
      if (column == "   ") continue;
      prev = cur;
      cur = RoundToInt16(LeadingNumber(column));
      if (prev > kNoValue) return true;
    }
  }
  return false;
}

std::string Answer(const MosGuidance& mos, bool high) {
  if (mos.MosAvailable == 0) return "Missing";
  int16_t prev = kNoValue, cur = kNoValue;
  if (!FirstTwoValues(mos.MosText, prev, cur)) return "Missing";
  if (high) return std::to_string(prev >= cur ? prev : cur);
  return std::to_string(prev < cur ? prev : cur);
}

}  // namespace

void MOS_Load(MosGuidance& mos, std::string_view text) {
  if (Mid(text, 8, 7) == "GFS MOS") {
    mos.MosAvailable = -1;
    mos.MosText = std::string(text);
  } else {
    MOS_Reset(mos);
  }
}

std::string MOS_High(const MosGuidance& mos) { return Answer(mos, true); }

std::string MOS_Low(const MosGuidance& mos) { return Answer(mos, false); }

void MOS_Reset(MosGuidance& mos) {
  mos.MosAvailable = 0;
  mos.MosText.clear();
}
