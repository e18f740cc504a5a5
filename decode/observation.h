#pragma once
// The decoded METAR observation and the decoder's entry points.
#include <cstdint>
#include <string>
#include <string_view>

struct ObservationRecord {
  std::string RawOb;      // the report after normalising
  int32_t WxFlags = 0;    // present-weather bit mask; 0 = scan did not run
  float Temp = 0;         // deg C; -999 missing
  float DewPt = 0;        // deg C; -999 missing
  int16_t WindSpd = 0;    // knots; -1 missing
  int16_t WindGust = 0;   // knots; -1 missing
  int16_t WindDir = 0;    // degrees; -2 variable; -1 missing
  int16_t PkWndSpd = 0;   // knots; -1 missing
  int16_t PkWndDir = 0;   // degrees; -1 missing
  int16_t SkyCon = 0;     // 0 SKC .. 6 VV; -1 missing
  int32_t Cig = 0;        // feet; -1 missing
  float Slp = 0;          // hPa; -1 missing
  float Altimeter = 0;    // inHg; -1 missing
  float Vis = 0;          // statute miles; -1 missing
  int32_t DTG = 0;        // ddhhmm; -1 missing
  // A default-constructed record is all zeros: what the main window holds before
  // the first observation arrives.
};

// Decodes one report.  Never fails: unrecognised groups keep their defaults.
ObservationRecord MTR_Decode(std::string_view report);

// Weather flag bits (bit 31 is set together with every flag).
namespace wx {
constexpr uint32_t kMarker = 0x80000000u;
constexpr uint32_t kTornado = 0x40000000u;
}  // namespace wx
