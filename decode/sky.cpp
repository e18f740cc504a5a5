// Sky condition code and ceiling from the cloud groups of the body.
#include "decode/decoder_state.h"
#include "decode/text_rules.h"

using decode_detail::At;
using decode_detail::Length;

// Keeps the cover of the last layer before the remarks (layers are listed upwards
// with non-decreasing cover); SKC, CLR and VV end the scan.  Layer groups do not
// move ScanStart, so the ceiling scan sees the same layers.
void MTR_SkyCon(std::string_view ob, DecoderState& st) {
  const std::ptrdiff_t len = Length(ob);
  ObservationRecord& r = st.Wx;
  for (std::ptrdiff_t p = st.ScanStart; p <= len; ++p) {
    if (CharAt(ob, p) != ' ') continue;  // every pattern starts with a blank
    if (At(ob, p, " RMK")) return;
    if (At(ob, p, " SKC")) {
      r.SkyCon = 0;
      st.ScanStart = p + 4;
      return;
    }
    if (At(ob, p, " CLR")) {
      r.SkyCon = 1;
      st.ScanStart = p + 4;
      return;
    }
    if (At(ob, p, " FEW")) {
      r.SkyCon = 2;
    } else if (At(ob, p, " SCT")) {
      r.SkyCon = 3;
    } else if (At(ob, p, " BKN")) {
      r.SkyCon = 4;
    } else if (At(ob, p, " OVC")) {
      r.SkyCon = 5;
    } else if (At(ob, p, " VV") && IsNumericText(Mid(ob, p + 3, 3))) {
      r.SkyCon = 6;
      st.ScanStart = p + 6;
      return;
    }
  }
}

// The ceiling is the first broken or overcast layer with a numeric height, in
// feet; a vertical visibility does not count.
void MTR_Cig(std::string_view ob, DecoderState& st) {
  const std::ptrdiff_t len = Length(ob);
  for (std::ptrdiff_t p = st.ScanStart; p <= len; ++p) {
    if (CharAt(ob, p) != ' ') continue;  // every pattern starts with a blank
    if (At(ob, p, " RMK")) return;
    if ((At(ob, p, " BKN") || At(ob, p, " OVC")) && IsNumericText(Mid(ob, p + 4, 3))) {
      st.Wx.Cig = RoundToInt32(LeadingNumber(Mid(ob, p + 4, 3)) * 100);
      st.ScanStart = p + 7;
      return;
    }
  }
}
