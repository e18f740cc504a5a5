#pragma once
// The real METAR reports shared by the benchmarks, read once per program.
#include <fstream>
#include <string>
#include <vector>

inline const std::vector<std::string>& Corpus() {
  static const std::vector<std::string> reports = [] {
    std::vector<std::string> lines;
    std::ifstream in(SKY_FIXTURES "/metar-real.txt", std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }();
  return reports;
}
