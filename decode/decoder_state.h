#pragma once
// The decoder's working state and its group decoders.  MTR_Decode owns one
// DecoderState per call; the group decoders are exposed here so that tests can
// drive each one from a chosen scan position.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "decode/observation.h"

struct DecoderState {
  ObservationRecord Wx;  // the working record the group decoders fill
  // 1-based position where the next group decoder starts.  Wider than 16 bits so
  // that a report of any length is safe.
  std::ptrdiff_t ScanStart = 13;
};

// Sets every numeric field of the working record to its "missing" value; RawOb
// is left alone.
void MakeNewWx(DecoderState& st);

// The working state MTR_Decode starts from: every numeric field missing, RawOb the
// normalised report (blanks trimmed, a closing "=" made a blank), ScanStart at 13.
DecoderState StartDecode(std::string_view report);

// Group decoders, called by MTR_Decode in the order of kGroupDecoders.  Each reads
// the normalised report and writes only its own fields (and, for some, ScanStart).
void MTR_DTG(std::string_view ob, DecoderState& st);
void MTR_Wind(std::string_view ob, DecoderState& st);
void MTR_Vis(std::string_view ob, DecoderState& st);
void MTR_Wx(std::string_view ob, DecoderState& st);
void MTR_SkyCon(std::string_view ob, DecoderState& st);
void MTR_Cig(std::string_view ob, DecoderState& st);
void MTR_Temp(std::string_view ob, DecoderState& st);
void MTR_StnPres(std::string_view ob, DecoderState& st);
void MTR_Slp(std::string_view ob, DecoderState& st);
void MTR_PkWnd(std::string_view ob, DecoderState& st);
void MTR_AcTemp(std::string_view ob, DecoderState& st);

using GroupDecoder = void (*)(std::string_view ob, DecoderState& st);

inline constexpr GroupDecoder kGroupDecoders[] = {
    MTR_DTG,  MTR_Wind,    MTR_Vis, MTR_Wx,    MTR_SkyCon, MTR_Cig,
    MTR_Temp, MTR_StnPres, MTR_Slp, MTR_PkWnd, MTR_AcTemp,
};

namespace decode_detail {

// True when the pattern stands at 1-based position p.  Same answer as comparing
// the cut-short window Mid(ob, p, pattern.size()) with the pattern, without
// building the window.
inline bool At(std::string_view ob, std::ptrdiff_t p, std::string_view pattern) {
  if (p < 1) return false;
  const auto start = static_cast<std::size_t>(p - 1);
  if (start > ob.size() || ob.size() - start < pattern.size()) return false;
  return std::memcmp(ob.data() + start, pattern.data(), pattern.size()) == 0;
}

inline std::ptrdiff_t Length(std::string_view ob) {
  return static_cast<std::ptrdiff_t>(ob.size());
}

}  // namespace decode_detail
