#pragma once
// The shapes in which observation and guidance services answer, built around one
// report or one bulletin, for the extraction tests of the core and of the downloader.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace shapes {

// A station file: a date line, then the report line.
inline std::string StationFile(const std::string& report) {
  return "2005/08/21 12:56\n" + report + "\n";
}

// A query page: the report on a line of its own inside an HTML page.
inline std::string QueryPage(const std::string& report) {
  return "<html><head><title>METAR</title></head><body><pre>\n" + report + "\n</pre></body></html>\n";
}

// Raw reports of the aviation data service, one a line, each with its type word.
inline std::string AviationRaw(const std::vector<std::string>& typedReports) {
  std::string out;
  for (const std::string& r : typedReports) out += r + "\n";
  return out;
}

// A bulletin page: the bulletin lines in a PRE block.
inline std::string BulletinPage(const std::string& bulletin) {
  return "<html><head><title>MAV</title></head><body>\n<PRE>\n" + bulletin + "</PRE>\n</body></html>\n";
}

// A text archive's reply: start-of-text, the WMO heading and product line, the
// bulletin, end-of-text.
inline std::string BulletinText(const std::string& bulletin, const std::string& product) {
  return "\x01\n000 \nFOUS11 KWBC 211200\n" + product + "\n" + bulletin + "\n\x03\n";
}

// The bulletin as transmitted: every line ends in two carriage returns and a line feed.
inline std::string Transmitted(const std::string& bulletin) {
  std::string out;
  for (char c : bulletin) {
    if (c == '\n') out += "\r\r";
    out += c;
  }
  return out;
}

// Several stations' bulletins one after another, a blank line between them.
inline std::string MultiStationFile(const std::vector<std::string>& bulletins) {
  std::string out = "FOUS11 KWBC 211200\nMAVBIS\n";
  for (const std::string& b : bulletins) out += b + "\n";
  return out;
}

inline std::string MovedPage() {
  return "<html><head><title>301 Moved</title></head><body><h1>This service has moved</h1>"
         "<p>Guidance and observations are now at a new address.</p></body></html>\n";
}

// The bulletin of the fixture file with another station's identifier in its heading.
inline std::string FixtureBulletin(const std::string& station = "KBIS") {
  std::ifstream in(SKY_FIXTURES "/mav-kbis-12z.txt", std::ios::binary);
  std::string b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (const size_t at = b.find("KBIS"); at != std::string::npos) b.replace(at, 4, station);
  return b;
}

}  // namespace shapes
