#pragma once
// Test helpers: run the group decoders in decode order on a normalised report and
// look at the working state (ScanStart in particular) after a chosen decoder.
#include <string>
#include <string_view>

#include "decode/decoder_state.h"
#include "decode/observation.h"

namespace decode_test {

// Starts as MTR_Decode does, then runs the decoders up to and including `last`.
// The returned state's record holds the normalised text.
inline DecoderState RunThrough(std::string_view report, GroupDecoder last) {
  DecoderState st = StartDecode(report);
  for (GroupDecoder d : kGroupDecoders) {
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
