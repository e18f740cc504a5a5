#pragma once
// The JSON form of an ObservationRecord that skyticker-cli prints.
#include <string>

#include "decode/observation.h"

namespace cli {

// Appends one JSON object (no line end) with the fields in record order:
// RawOb, WxFlags, Temp, DewPt, WindSpd, WindGust, WindDir, PkWndSpd, PkWndDir,
// SkyCon, Cig, Slp, Altimeter, Vis, DTG.  Integers are signed decimals (WxFlags
// is negative when bit 31 is set); single-precision fields use the shortest
// decimal that reads back to the same float.
void AppendObservationJson(std::string& out, const ObservationRecord& r);

}  // namespace cli
