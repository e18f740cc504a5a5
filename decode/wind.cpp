// Surface wind group of the body and the peak-wind remark.
#include "decode/decoder_state.h"
#include "decode/text_rules.h"

using decode_detail::At;
using decode_detail::Length;

namespace {

// Knots per metre per second, as the single nearest to 1.94; the product is
// formed in double, so 25 m/s gives 48.5000014 and rounds to 49.
constexpr float kKnotsPerMps = 1.94f;

// One wind group form, positions relative to the unit.
struct WindShape {
  int blank;            // the blank in front of the group
  int gust_letter;      // position of "G", 0 when the form has no gust
  int numeric_len;      // length of the direction-and-speed window tested as a number
  int direction;        // start of the three direction characters
  int speed;            // start of the speed window
  int speed_len;
  int gust;             // start of the gust window (when gust_letter != 0)
  int gust_len;
};

// Tried in this order; the first whose shape test holds is the only one tried.
constexpr WindShape kShapes[] = {
    {-6, 0, 5, -5, -2, 2, 0, 0},      // dddff
    {-9, -3, 5, -8, -5, 2, -2, 2},    // dddffGgg
    {-10, -4, 5, -9, -6, 2, -3, 3},   // dddffGggg
    {-11, -4, 6, -10, -7, 3, -3, 3},  // dddfffGggg
    {-7, 0, 6, -6, -3, 3, 0, 0},      // dddfff
};

bool ShapeHolds(std::string_view ob, std::ptrdiff_t u, const WindShape& s) {
  if (CharAt(ob, u + s.blank) != ' ') return false;
  if (s.gust_letter == 0) return true;
  return CharAt(ob, u + s.gust_letter) == 'G' && IsNumericText(Mid(ob, u + s.gust, s.gust_len));
}

}  // namespace

// The unit is searched in the fixed window 19..30 only, whatever ScanStart holds:
// the group normally follows the station and the date-time group directly.
void MTR_Wind(std::string_view ob, DecoderState& st) {
  for (std::ptrdiff_t u = 19; u <= 30; ++u) {
    const bool mps = At(ob, u, "MPS ");
    if (!mps && !At(ob, u, "KT ")) continue;
    const double factor = mps ? static_cast<double>(kKnotsPerMps) : 1.0;

    const WindShape* shape = nullptr;
    for (const WindShape& s : kShapes) {
      if (ShapeHolds(ob, u, s)) {
        shape = &s;
        break;
      }
    }
    if (shape == nullptr) continue;

    int16_t direction;
    if (IsNumericText(Mid(ob, u + shape->direction, shape->numeric_len))) {
      direction = RoundToInt16(LeadingNumber(Mid(ob, u + shape->direction, 3)));
    } else if (At(ob, u + shape->direction, "VRB") &&
               IsNumericText(Mid(ob, u + shape->speed, shape->speed_len))) {
      direction = -2;
    } else {
      continue;
    }

    ObservationRecord& r = st.Wx;
    r.WindDir = direction;
    r.WindSpd = RoundToInt16(LeadingNumber(Mid(ob, u + shape->speed, shape->speed_len)) * factor);
    if (shape->gust_letter != 0) {
      r.WindGust = RoundToInt16(LeadingNumber(Mid(ob, u + shape->gust, shape->gust_len)) * factor);
    }
    st.ScanStart = u + 2;
    return;
  }
}

// "PK WND dddff/tttt" or "PK WND dddfff/tttt" anywhere from ScanStart on, remarks
// included.  The speed is taken as reported; the time is not kept.
void MTR_PkWnd(std::string_view ob, DecoderState& st) {
  const std::ptrdiff_t len = Length(ob);
  for (std::ptrdiff_t p = st.ScanStart; p <= len; ++p) {
    if (CharAt(ob, p) != ' ' || !At(ob, p, " PK WND ")) continue;
    int speed_len;
    if (IsNumericText(Mid(ob, p + 8, 5)) && CharAt(ob, p + 13) == '/') {
      speed_len = 2;
    } else if (IsNumericText(Mid(ob, p + 8, 6)) && CharAt(ob, p + 14) == '/') {
      speed_len = 3;
    } else {
      continue;
    }
    st.Wx.PkWndDir = RoundToInt16(LeadingNumber(Mid(ob, p + 8, 3)));
    st.Wx.PkWndSpd = RoundToInt16(LeadingNumber(Mid(ob, p + 11, speed_len)));
    return;
  }
}
