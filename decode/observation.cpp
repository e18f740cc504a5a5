#include "decode/observation.h"

#include <utility>

#include "decode/decoder_state.h"
#include "decode/text_rules.h"

void MakeNewWx(DecoderState& st) {
  ObservationRecord& r = st.Wx;
  r.WxFlags = 0;
  r.Temp = -999;
  r.DewPt = -999;
  r.WindSpd = -1;
  r.WindGust = -1;
  r.WindDir = -1;
  r.PkWndSpd = -1;
  r.PkWndDir = -1;
  r.SkyCon = -1;
  r.Cig = -1;
  r.Slp = -1;
  r.Altimeter = -1;
  r.Vis = -1;
  r.DTG = -1;
}

// Day, hour and minute stand at 6..11 behind a four-letter station and a blank.
void MTR_DTG(std::string_view ob, DecoderState& st) {
  if (CharAt(ob, 5) == ' ' && CharAt(ob, 12) == 'Z') {
    st.Wx.DTG = RoundToInt32(LeadingNumber(Mid(ob, 6, 6)));
  }
}

DecoderState StartDecode(std::string_view report) {
  DecoderState st;  // ScanStart starts at 13, behind the station and the time
  MakeNewWx(st);
  // Only the plain blank is trimmed: tabs and line ends stay part of the report.
  st.Wx.RawOb = TrimBlanks(report);
  // A closing "=" becomes a blank, so the patterns that end in a blank match the
  // last group too.
  if (!st.Wx.RawOb.empty() && st.Wx.RawOb.back() == '=') st.Wx.RawOb.back() = ' ';
  return st;
}

ObservationRecord MTR_Decode(std::string_view report) {
  DecoderState st = StartDecode(report);
  const std::string_view ob = st.Wx.RawOb;
  for (GroupDecoder decode : kGroupDecoders) decode(ob, st);
  return std::move(st.Wx);
}
