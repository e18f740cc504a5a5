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
