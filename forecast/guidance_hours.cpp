/*
 * Reads the first GFS MOS bulletin of a text into hourly columns. SplitLines cuts at line feeds or
 * the 0xFF separator and drops leading blanks, so every row starts at its label. ReadGuidanceHours
 * finds the heading, ReadHeading takes the station, date and run hour from it, and the rows up to
 * the next heading are kept by label. Each HR cell then gives one GuidanceHour whose time steps
 * forward from the issue time, and Cell and Number take the same column from every other row.
 */
#include "forecast/guidance_hours.h"

#include <cctype>

#include "net/utc_time.h"

namespace {

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // The i == text.size() case closes the last line even when no separator ends it, so an empty
    // text gives one empty line.
    if (i == text.size() || text[i] == '\n' || text[i] == '\xFF') {
      std::string_view line = text.substr(start, i - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // Columns count from the row label, so the blanks in front do not matter.
      const std::size_t first = line.find_first_not_of(' ');
      lines.push_back(first == std::string_view::npos ? std::string_view{} : line.substr(first));
      start = i + 1;
    }
  }
  return lines;
}

std::string_view Trim(std::string_view s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  const std::size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// Column k of a row: the 3 characters starting 4 + 3k after the label's first character.
std::string_view Cell(std::string_view line, std::size_t k) {
  // For "HR   06 09", column 0 is " 06" at index 4 and column 1 is " 09" at index 7; a column past
  // the end of a short row comes back empty, so it reads as missing.
  const std::size_t at = 4 + 3 * k;
  if (at >= line.size()) return {};
  return Trim(line.substr(at, 3));
}

std::optional<int> Number(std::string_view cell) {
  if (cell.empty()) return std::nullopt;
  bool negative = false;
  if (cell.front() == '-') {
    negative = true;
    cell.remove_prefix(1);
  }
  // At most three digits after an optional minus: "-12" gives -12, while "1000" or "12a" gives
  // nullopt, which also keeps the value far from int overflow.
  if (cell.empty() || cell.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : cell) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

std::optional<std::string> Text(std::string_view cell) {
  if (cell.empty()) return std::nullopt;
  return std::string(cell);
}

// "8/21/2005" and "1200" after the heading's title.
bool ReadHeading(std::string_view line, GuidanceColumns& out) {
  // The station is whatever stands before the title, and the 16 characters of the title are
  // skipped before the date.
  const std::size_t title = line.find("GFS MOS GUIDANCE");
  if (title == std::string_view::npos) return false;
  out.station = std::string(Trim(line.substr(0, title)));
  std::string_view rest = line.substr(title + 16);
  int month = 0, day = 0, year = 0, hhmm = -1;
  int* fields[3] = {&month, &day, &year};
  std::size_t i = 0;
  while (i < rest.size() && rest[i] == ' ') ++i;
  for (int f = 0; f < 3; ++f) {
    std::size_t digits = 0;
    // Each date field takes at most 4 digits, and month and day must each be followed by '/'.
    while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])) && digits < 4) {
      *fields[f] = *fields[f] * 10 + (rest[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0) return false;
    if (f < 2) {
      if (i >= rest.size() || rest[i] != '/') return false;
      ++i;
    }
  }
  while (i < rest.size() && rest[i] == ' ') ++i;
  if (i + 4 > rest.size()) return false;
  // The four characters after the date are read as HHMM: "1200" gives run 12 and minutes 00, so
  // hhmm is 1200.
  const std::optional<int> run = Number(rest.substr(i, 4).substr(0, 2));
  const std::optional<int> minutes = Number(rest.substr(i + 2, 2));
  if (!run || !minutes) return false;
  hhmm = *run * 100 + *minutes;
  // Impossible dates such as 2/30/2005 or a run of 2460 are refused here, so issued is always a
  // real moment.
  if (month < 1 || month > 12 || year < 1900 || day < 1 || day > utc::DaysInMonth(year, month) ||
      hhmm / 100 > 23 || hhmm % 100 > 59)
    return false;
  out.issued = utc::ToSeconds({year, month, day, hhmm / 100, hhmm % 100});
  return true;
}

}  // namespace

GuidanceRead ReadGuidanceHours(std::string_view text) {
  GuidanceRead result;
  const std::vector<std::string_view> lines = SplitLines(text);
  GuidanceColumns cols;
  std::size_t i = 0;
  for (; i < lines.size(); ++i)
    if (lines[i].find("GFS MOS GUIDANCE") != std::string_view::npos) break;
  if (i == lines.size()) {
    result.error = "no GFS MOS GUIDANCE heading";
    return result;
  }
  if (!ReadHeading(lines[i], cols)) {
    result.error = "the heading has no date and run hour";
    return result;
  }

  // The rows of this bulletin: up to the next heading.
  std::string_view hr, xn, tmp, dpt, cld, wdr, wsp, p06, p12, pos, typ;
  for (++i; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.find("GFS MOS GUIDANCE") != std::string_view::npos) break;
    // The label is the text up to the first blank; when a label appears twice, the later row wins.
    const std::string_view label = line.substr(0, line.find(' '));
    if (label == "HR") hr = line;
    else if (label == "X/N" || label == "N/X") {
      xn = line;
      // X/N means the row's first value is a maximum, N/X that it is a minimum.
      cols.maxFirst = label == "X/N";
    } else if (label == "TMP") tmp = line;
    else if (label == "DPT") dpt = line;
    else if (label == "CLD") cld = line;
    else if (label == "WDR") wdr = line;
    else if (label == "WSP") wsp = line;
    else if (label == "P06") p06 = line;
    else if (label == "P12") p12 = line;
    else if (label == "POS") pos = line;
    else if (label == "TYP") typ = line;
  }
  if (hr.empty()) {
    result.error = "no HR row";
    return result;
  }
  // Absent rows are only listed for display; only a missing HR row ends the read.
  const std::pair<const char*, std::string_view> plotted[] = {
      {"X/N", xn}, {"TMP", tmp}, {"DPT", dpt}, {"CLD", cld}, {"WDR", wdr},
      {"WSP", wsp}, {"P06", p06}, {"P12", p12}, {"POS", pos}, {"TYP", typ}};
  for (const auto& [name, row] : plotted)
    if (row.empty()) cols.missingRows.emplace_back(name);

  int64_t previous = cols.issued;
  bool nextIsMax = cols.maxFirst;
  // At most 21 columns; the first HR cell that is empty or not an hour from 0 to 23 ends the list.
  for (std::size_t k = 0; k < 21; ++k) {
    const std::optional<int> hour = Number(Cell(hr, k));
    if (!hour || *hour < 0 || *hour > 23) break;
    // The next time after the previous column with this hour of day: the columns
    // run forward, across days, months and years.
    const int previousHour = utc::FromSeconds(previous).hour;
    // Issued at 12:00, a first hour of 18 gives a step of 6 and 18:00 the same day; a following 00
    // gives another 6, which is midnight of the next day; the same hour again gives 24, a full day
    // on.
    int step = (*hour - previousHour + 24) % 24;
    if (step == 0) step = 24;
    // Truncating to the whole hour drops any minutes of the issue time, so column times fall on
    // the hour.
    const int64_t previousWhole = previous - previous % 3600;
    GuidanceHour h;
    h.time = previousWhole + int64_t{step} * 3600;
    previous = h.time;
    h.tmp = Number(Cell(tmp, k));
    h.dpt = Number(Cell(dpt, k));
    h.cld = Text(Cell(cld, k));
    // The bulletin gives the direction in tens, so "27" becomes 270.
    if (const std::optional<int> tens = Number(Cell(wdr, k))) h.wdr = *tens * 10;
    h.wsp = Number(Cell(wsp, k));
    h.p06 = Number(Cell(p06, k));
    h.p12 = Number(Cell(p12, k));
    h.pos = Number(Cell(pos, k));
    h.typ = Text(Cell(typ, k));
    h.xn = Number(Cell(xn, k));
    // Blank X/N cells do not flip the order, so the alternation follows only the values present.
    if (h.xn) {
      h.xnMax = nextIsMax;
      nextIsMax = !nextIsMax;
    }
    cols.hours.push_back(std::move(h));
  }
  // An HR row was found, but its first cell is not an hour.
  if (cols.hours.empty()) {
    result.error = "the HR row has no hours";
    return result;
  }
  result.columns = std::move(cols);
  return result;
}
