// Present weather: every two-letter window of the body between the visibility
// and the first cloud group is compared with the weather codes, so codes inside
// compound groups count (-SHRA, FZFG, VCTS) and so do letter pairs straddling
// two codes (TSGR also gives SG).
#include <array>
#include <cstdint>

#include "decode/decoder_state.h"
#include "decode/text_rules.h"

using decode_detail::At;
using decode_detail::Length;

namespace {

struct Code {
  char first;
  char second;
  uint32_t bit;
};

constexpr Code kCodes[] = {
    {'D', 'R', wx::kLowDrifting}, {'B', 'L', wx::kBlowing},     {'S', 'H', wx::kShowers},
    {'T', 'S', wx::kThunderstorm}, {'F', 'Z', wx::kFreezing},   {'D', 'Z', wx::kDrizzle},
    {'R', 'A', wx::kRain},        {'S', 'N', wx::kSnow},        {'S', 'G', wx::kSnowGrains},
    {'I', 'C', wx::kIceCrystals}, {'P', 'E', wx::kIcePellets},  {'P', 'L', wx::kIcePellets},
    {'G', 'R', wx::kHail},        {'G', 'S', wx::kSmallHail},   {'B', 'R', wx::kMist},
    {'F', 'G', wx::kFog},         {'F', 'U', wx::kSmoke},       {'D', 'U', wx::kDust},
    {'S', 'A', wx::kSand},        {'H', 'Z', wx::kHaze},        {'P', 'O', wx::kDustWhirls},
    {'S', 'Q', wx::kSqualls},     {'F', 'C', wx::kFunnelCloud}, {'D', 'S', wx::kDuststorm},
    {'S', 'S', wx::kDuststorm},
};

// Bits by letter pair, indexed (first - 'A') * 26 + (second - 'A').
constexpr std::array<uint32_t, 26 * 26> MakePairTable() {
  std::array<uint32_t, 26 * 26> table{};
  for (const Code& c : kCodes) table[(c.first - 'A') * 26 + (c.second - 'A')] |= c.bit;
  return table;
}
constexpr std::array<uint32_t, 26 * 26> kPairBits = MakePairTable();

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

uint32_t PairBits(char a, char b) {
  if (!IsUpper(a) || !IsUpper(b)) return 0;
  return kPairBits[static_cast<std::size_t>((a - 'A') * 26 + (b - 'A'))];
}

// The first cloud or vertical-visibility group, or the remarks, ends the weather.
bool IsTerminator(std::string_view ob, std::ptrdiff_t p) {
  return At(ob, p, " OVC") || At(ob, p, " BKN") || At(ob, p, " SCT") || At(ob, p, " FEW") ||
         At(ob, p, " SKC") || At(ob, p, " CLR") || At(ob, p, " RMK ") || At(ob, p, " VV");
}

}  // namespace

void MTR_Wx(std::string_view ob, DecoderState& st) {
  const std::ptrdiff_t len = Length(ob);
  uint32_t m = wx::kMarker | wx::kModerate;
  for (std::ptrdiff_t p = st.ScanStart; p <= len; ++p) {
    const char a = CharAt(ob, p);
    const char b = CharAt(ob, p + 1);
    if (a == ' ' && IsTerminator(ob, p)) {
      if (wx::Has(static_cast<int32_t>(m), wx::kFunnelCloud)) {
        // A funnel cloud with a plus sign is a tornado or waterspout.
        for (std::ptrdiff_t q = st.ScanStart; q <= p; ++q) {
          if (At(ob, q, "+FC")) {
            m = (m | wx::kTornado) & ~wx::kFunnelCloud;
            break;
          }
        }
      }
      if (!At(ob, p, " RMK ")) st.ScanStart = p;
      st.Wx.WxFlags = static_cast<int32_t>(m);
      return;
    }
    if (a == ' ' && b == '-') {
      m ^= wx::kIntensityMask;  // moderate becomes light; a second sign toggles back
    } else if (a == ' ' && b == '+') {
      m |= wx::kHeavy;
    } else {
      m |= PairBits(a, b);
    }
  }
  // Stored once the scan has run; a scan starting beyond the end leaves the flags alone.
  if (st.ScanStart <= len) st.Wx.WxFlags = static_cast<int32_t>(m);
}
