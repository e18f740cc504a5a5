#pragma once
// Test helpers: run the group decoders in decode order on a normalised report and
// look at the working state (ScanStart in particular) after a chosen decoder.
#include <string>
#include <string_view>

#include "decode/decoder_state.h"
#include "decode/observation.h"

namespace decode_test {

using GroupDecoder = void (*)(std::string_view, DecoderState&);

inline constexpr GroupDecoder kDecodeOrder[] = {
    MTR_DTG, MTR_Wind, MTR_Vis, MTR_Wx, MTR_SkyCon, MTR_Cig,
    MTR_Temp, MTR_StnPres, MTR_Slp, MTR_PkWnd, MTR_AcTemp,
};

// Normalises the report as MTR_Decode does, then runs the decoders up to and
// including `last`.  The returned state's record holds the normalised text.
inline DecoderState RunThrough(std::string_view report, GroupDecoder last) {
  DecoderState st;
  MakeNewWx(st);
  st.Wx.RawOb = MTR_Decode(report).RawOb;
  st.ScanStart = 13;
  for (GroupDecoder d : kDecodeOrder) {
    d(st.Wx.RawOb, st);
    if (d == last) break;
  }
  return st;
}

// The weather mask as stored: marker, intensity and phenomenon bits.
constexpr int32_t WxMask(uint32_t intensity, uint32_t bits = 0) {
  return static_cast<int32_t>(wx::kMarker | intensity | bits);
}

}  // namespace decode_test
