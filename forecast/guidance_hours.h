#pragma once
// The hourly columns of a MAV guidance bulletin (temperature, dew point, clouds, wind,
// precipitation chances, the maximum/minimum row), one entry per forecast hour, for
// the meteogram and skyticker-cli guidance --hours.  The high/low answers of the
// main panel stay with the guidance reader (mos.h), which reads the text its own way.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct GuidanceHour {
  int64_t time = 0;              // UTC, seconds since 1970
  std::optional<int> tmp;        // deg F
  std::optional<int> dpt;        // deg F
  std::optional<std::string> cld;  // CL FW SC BK OV
  std::optional<int> wdr;        // degrees (the bulletin gives tens)
  std::optional<int> wsp;        // knots
  std::optional<int> p06;        // percent, 6-hour precipitation chance
  std::optional<int> p12;        // percent, 12-hour precipitation chance
  std::optional<int> pos;        // percent, chance of snow
  std::optional<std::string> typ;  // precipitation type letter
  std::optional<int> xn;         // the maximum or minimum ending near this hour, deg F
  bool xnMax = false;            // xn is a maximum (the row alternates)
};

struct GuidanceColumns {
  std::string station;
  int64_t issued = 0;              // the run's date and hour, UTC
  bool maxFirst = true;            // the X/N row (a maximum first) or N/X
  std::vector<GuidanceHour> hours; // in time order
  // Rows the plots use that the bulletin lacks ("TMP", "DPT", ...), in row order.
  std::vector<std::string> missingRows;
};

// Reads the first bulletin of the text: raw (lines separated by line breaks) or as the
// downloader delivers it (lines joined by the 0xFF separator).  Empty when the text has
// no "GFS MOS GUIDANCE" heading with a date and run hour, or no HR row; the message
// says which.
struct GuidanceRead {
  std::optional<GuidanceColumns> columns;
  std::string error;
};
GuidanceRead ReadGuidanceHours(std::string_view text);
