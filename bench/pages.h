#pragma once
// Pages shared by the downloader benchmarks of the core and of the Qt shell.
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

constexpr size_t kPageBytes = 100 * 1024;

// A guidance page whose PRE block holds about 100 kB of MAV bulletin lines.
inline std::string GuidancePage() {
  std::ifstream in(SKY_FIXTURES "/mav-kbis-12z.txt", std::ios::binary);
  const std::string bulletin{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string page = "<html><body>\n<pre>\n";
  while (page.size() + bulletin.size() < kPageBytes) page += bulletin;
  page += "</pre>\n</body></html>\n";
  return page;
}

// The MAV bulletin of the fixture file under another station's identifier.
inline std::string FixtureBulletin(const std::string& station) {
  std::ifstream in(SKY_FIXTURES "/mav-kbis-12z.txt", std::ios::binary);
  std::string b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  b.replace(b.find("KBIS"), 4, station);
  return b;
}

// About 100 kB of a multi-station bulletin file, blank lines between the stations, with
// the wanted station's block last so the whole file is searched.
inline std::string MultiStationBulletinFile(const std::string& station) {
  std::string file = "FOUS11 KWBC 211200\n";
  const std::string other = FixtureBulletin("KXYZ") + "\n";
  const std::string wanted = FixtureBulletin(station);
  while (file.size() + other.size() + wanted.size() < kPageBytes) file += other;
  return file + wanted;
}

// About 100 kB of raw reports of the aviation data service, each after its type word:
// other stations' reports first and the wanted station's newest report last.
inline std::string ManyRawReports(const std::string& report) {
  std::string reply;
  const std::string other = "METAR KXYZ 211253Z 03005KT 7SM BKN014 OVC034 02/00 A3034 RMK AO2\n";
  while (reply.size() + other.size() + report.size() < kPageBytes) reply += other;
  return reply + "SPECI " + report + "\nMETAR " + report + "\n";
}

// About 100 kB of one report's continuation lines: the whole reply belongs to it.
inline std::string LongContinuedReport(const std::string& report) {
  std::string reply = "2005/08/21 12:56\n" + report + "\n";
  const std::string more = "     RMK AO2 SLP123 T01230045 continued remarks\n";
  while (reply.size() + more.size() < kPageBytes) reply += more;
  return reply;
}

// About 100 kB of an HTML page that says the service has moved, with no report or
// bulletin in it.
inline std::string MovedPage() {
  std::string page = "<html><head><title>301 Moved</title></head><body>\n";
  const std::string line =
      "<p>This service has moved. KBIS GFS MOS GUIDANCE and METAR KBIS reports are elsewhere.</p>\n";
  while (page.size() + line.size() < kPageBytes) page += line;
  return page + "</body></html>\n";
}

// About 100 kB of one station's bulletin in a PRE block: the heading once, then data
// lines, so the whole block is joined.
inline std::string LongBulletinPage() {
  const std::string bulletin = FixtureBulletin("KBIS");
  const std::string rows = bulletin.substr(bulletin.find('\n') + 1);
  std::string page = "<html><body>\n<pre>\n" + bulletin;
  while (page.size() + rows.size() < kPageBytes) page += rows;
  return page + "</pre>\n</body></html>\n";
}
