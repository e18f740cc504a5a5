// Temperature and dew point (body and remark T group), altimeter, sea-level
// pressure and QNH.
#include "decode/decoder_state.h"
#include "decode/text_rules.h"

using decode_detail::At;
using decode_detail::Length;

namespace {

constexpr double kHpaToInHg = 0.02952756;

double Number(std::string_view ob, std::ptrdiff_t p, std::ptrdiff_t n) {
  return LeadingNumber(Mid(ob, p, n));
}

bool NumericAt(std::string_view ob, std::ptrdiff_t p, std::ptrdiff_t n) {
  return IsNumericText(Mid(ob, p, n));
}

}  // namespace

// TT/DD, TT/MDD or MTT/MDD, two digits on each side of the slash.  A missing dew
// point and a negative temperature with a positive dew point match no form.
void MTR_Temp(std::string_view ob, DecoderState& st) {
  const std::ptrdiff_t len = Length(ob);
  ObservationRecord& r = st.Wx;
  for (std::ptrdiff_t p = st.ScanStart; p <= len; ++p) {
    if (At(ob, p, "RMK ")) return;
    if (CharAt(ob, p) != '/') continue;

    const bool temp_digits = NumericAt(ob, p - 2, 2);
    if (CharAt(ob, p - 3) == ' ' && CharAt(ob, p + 3) == ' ' && temp_digits &&
        NumericAt(ob, p + 1, 2)) {
      r.Temp = RoundToSingle(Number(ob, p - 2, 2));
      r.DewPt = RoundToSingle(Number(ob, p + 1, 2));
      st.ScanStart = p + 3;
      return;
    }
    const bool minus_dew = CharAt(ob, p + 4) == ' ' && temp_digits && NumericAt(ob, p + 2, 2) &&
                           CharAt(ob, p + 1) == 'M';
    if (minus_dew && CharAt(ob, p - 3) == ' ') {
      r.Temp = RoundToSingle(Number(ob, p - 2, 2));
      r.DewPt = RoundToSingle(-Number(ob, p + 2, 2));
      st.ScanStart = p + 4;
      return;
    }
    if (minus_dew && At(ob, p - 4, " M")) {
      r.Temp = RoundToSingle(-Number(ob, p - 2, 2));
      r.DewPt = RoundToSingle(-Number(ob, p + 2, 2));
      st.ScanStart = p + 4;
      return;
    }
  }
}

// Altimeter group Annnn, hundredths of an inch of mercury.
void MTR_StnPres(std::string_view ob, DecoderState& st) {
  const std::ptrdiff_t len = Length(ob);
  for (std::ptrdiff_t p = st.ScanStart; p <= len; ++p) {
    if (CharAt(ob, p) != ' ') continue;  // the pattern starts with a blank
    if (At(ob, p, " A") && NumericAt(ob, p + 2, 4)) {
      st.Wx.Altimeter = RoundToSingle(Number(ob, p + 2, 4) / 100);
      return;
    }
  }
}

// Remark SLPnnn (tenths of a hectopascal without the leading 9 or 10) or the QNH
// group Qnnnn, whichever comes first.  A QNH also sets the altimeter.
void MTR_Slp(std::string_view ob, DecoderState& st) {
  const std::ptrdiff_t len = Length(ob);
  ObservationRecord& r = st.Wx;
  for (std::ptrdiff_t p = st.ScanStart; p <= len; ++p) {
    if (CharAt(ob, p) != ' ') continue;  // both patterns start with a blank
    if (At(ob, p, " SLP") && NumericAt(ob, p + 4, 3)) {
      float slp = RoundToSingle(Number(ob, p + 4, 3) / 10);
      // The bases split at 40.0 hPa: 400 reads 1040.0, 401 reads 940.1.
      slp = RoundToSingle(static_cast<double>(slp) + (slp > 40.0f ? 900.0 : 1000.0));
      r.Slp = slp;
      return;
    }
    if (At(ob, p, " Q") && NumericAt(ob, p + 2, 4)) {
      r.Slp = RoundToSingle(Number(ob, p + 2, 4));
      r.Altimeter = RoundToSingle(static_cast<double>(r.Slp) * kHpaToInHg);
      return;
    }
  }
}

// Remark group Tsttt sddd: sign digit (1 = minus) and tenths of a degree.  It
// runs last and replaces the whole degrees of the body group.
void MTR_AcTemp(std::string_view ob, DecoderState& st) {
  const std::ptrdiff_t len = Length(ob);
  ObservationRecord& r = st.Wx;
  for (std::ptrdiff_t p = st.ScanStart; p <= len; ++p) {
    if (CharAt(ob, p) != ' ' || !At(ob, p, " T")) continue;
    const std::string_view t = Mid(ob, p + 2, 8);
    if (!IsNumericText(t)) continue;
    r.Temp = RoundToSingle(LeadingNumber(Mid(t, 2, 3)) / 10);
    r.DewPt = RoundToSingle(LeadingNumber(Mid(t, 6, 3)) / 10);
    if (CharAt(t, 1) == '1') r.Temp = -r.Temp;
    if (CharAt(t, 5) == '1') r.DewPt = -r.DewPt;
    return;
  }
}
