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
// Intensity in bits 0 and 1.
constexpr uint32_t kIntensityMask = 0x3u;
constexpr uint32_t kLight = 1u;
constexpr uint32_t kModerate = 2u;
constexpr uint32_t kHeavy = 3u;
// Phenomenon bits (without the marker).
constexpr uint32_t kLowDrifting = 1u << 2;   // DR
constexpr uint32_t kBlowing = 1u << 3;       // BL
constexpr uint32_t kShowers = 1u << 4;       // SH
constexpr uint32_t kThunderstorm = 1u << 5;  // TS
constexpr uint32_t kFreezing = 1u << 6;      // FZ
constexpr uint32_t kDrizzle = 1u << 7;       // DZ
constexpr uint32_t kRain = 1u << 8;          // RA
constexpr uint32_t kSnow = 1u << 9;          // SN
constexpr uint32_t kSnowGrains = 1u << 10;   // SG
constexpr uint32_t kIceCrystals = 1u << 11;  // IC
constexpr uint32_t kIcePellets = 1u << 12;   // PE, PL
constexpr uint32_t kHail = 1u << 13;         // GR
constexpr uint32_t kSmallHail = 1u << 14;    // GS
constexpr uint32_t kMist = 1u << 15;         // BR
constexpr uint32_t kFog = 1u << 16;          // FG
constexpr uint32_t kSmoke = 1u << 17;        // FU
constexpr uint32_t kDust = 1u << 18;         // DU
constexpr uint32_t kSand = 1u << 19;         // SA
constexpr uint32_t kHaze = 1u << 20;         // HZ
constexpr uint32_t kDustWhirls = 1u << 21;   // PO
constexpr uint32_t kSqualls = 1u << 22;      // SQ
constexpr uint32_t kFunnelCloud = 1u << 23;  // FC
constexpr uint32_t kDuststorm = 1u << 24;    // DS, SS

// A phenomenon counts only together with the marker: (flags AND value) = value,
// where value is the marker plus the phenomenon bit.
constexpr bool Has(int32_t flags, uint32_t bit) {
  const uint32_t value = kMarker | bit;
  return (static_cast<uint32_t>(flags) & value) == value;
}
}  // namespace wx
