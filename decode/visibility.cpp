// Prevailing visibility in statute miles: SM groups with whole numbers and
// fractions, four-digit metres right behind the wind group, or CAVOK.
#include "decode/decoder_state.h"
#include "decode/text_rules.h"

using decode_detail::At;
using decode_detail::Length;

namespace {

// The metric conversion uses 1600 m to the mile, so 9999 reads 6.249375 and
// 0800 exactly half a mile.
constexpr double kMetresPerMile = 1600;

struct Fraction {
  std::string_view text;
  float miles;
};

// The only fractions understood; anything else in front of SM (M1/4, P6, 2 3/4)
// is passed over.
constexpr Fraction kFractions[] = {
    {"1/32", 0.03125f}, {"1/16", 0.0625f}, {"1/8", 0.125f},   {"3/16", 0.1875f},
    {"1/4", 0.25f},     {"5/16", 0.3125f}, {"3/8", 0.375f},   {"1/2", 0.5f},
    {"5/8", 0.625f},    {"3/4", 0.75f},    {"7/8", 0.875f},   {"1 1/8", 1.125f},
    {"1 1/4", 1.25f},   {"1 3/8", 1.375f}, {"1 1/2", 1.5f},   {"1 5/8", 1.625f},
    {"1 3/4", 1.75f},   {"1 7/8", 1.875f}, {"2 1/4", 2.25f},  {"2 1/2", 2.5f},
};

}  // namespace

// Always scans from position 13, whatever ScanStart holds, and stops at the
// remarks.  Only a metric value directly behind the wind unit is recognised.
void MTR_Vis(std::string_view ob, DecoderState& st) {
  const std::ptrdiff_t len = Length(ob);
  ObservationRecord& r = st.Wx;
  // The text found in front of the last SM group; "x" until one is found.
  std::string_view v = "x";

  for (std::ptrdiff_t p = 13; p <= len; ++p) {
    const char c = CharAt(ob, p);
    if (c != ' ' && c != 'K' && c != 'M' && c != 'S') continue;  // no pattern starts otherwise
    if (At(ob, p, " RMK ")) return;

    if (At(ob, p, "KT ") && CharAt(ob, p + 7) == ' ' && IsNumericText(Mid(ob, p + 3, 4))) {
      r.Vis = RoundToSingle(LeadingNumber(Mid(ob, p + 3, 4)) / kMetresPerMile);
      st.ScanStart = p + 7;
      return;
    }
    if (At(ob, p, "MPS ") && CharAt(ob, p + 8) == ' ' && IsNumericText(Mid(ob, p + 4, 4))) {
      r.Vis = RoundToSingle(LeadingNumber(Mid(ob, p + 4, 4)) / kMetresPerMile);
      st.ScanStart = p + 8;
      return;
    }
    if (At(ob, p, " CAVOK ")) {
      r.Vis = 6.25f;
      r.SkyCon = 1;
      return;
    }
    if (!At(ob, p, "SM ")) continue;

    // Walk back over at most two blanks: the last token, and in front of it the
    // whole number of a mixed fraction when that token has one or two characters.
    std::ptrdiff_t h = 0;
    for (std::ptrdiff_t q = p - 1; q >= 5; --q) {
      if (CharAt(ob, q) != ' ') continue;
      if (h == 0) {
        h = q;
        continue;
      }
      v = (h - q <= 3) ? Mid(ob, q + 1, p - q - 1) : Mid(ob, h + 1, p - h - 1);
      break;
    }
    if (v == "x" || v.empty()) return;

    st.ScanStart = p + 2;
    const std::string_view value = TrimBlanks(v);
    if (IsNumericText(value)) {
      r.Vis = RoundToSingle(LeadingNumber(value));
      return;
    }
    for (const Fraction& f : kFractions) {
      if (value == f.text) {
        r.Vis = f.miles;
        return;
      }
    }
  }
}
