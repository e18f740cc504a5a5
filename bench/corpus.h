#pragma once
// The real METAR reports shared by the benchmarks, read once per program.
#include <cstddef>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

// The first maxLines reports of the corpus file (empty when it cannot be read).
inline std::vector<std::string> ReadCorpus(size_t maxLines) {
  std::vector<std::string> lines;
  std::ifstream in(SKY_FIXTURES "/metar-real.txt", std::ios::binary);
  for (std::string line; lines.size() < maxLines && std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline const std::vector<std::string>& Corpus() {
  static const std::vector<std::string> reports = ReadCorpus(std::numeric_limits<size_t>::max());
  return reports;
}
