#pragma once
// GFS MOS (MAV) guidance reader: keeps the last accepted bulletin and answers the
// next forecast high and low as display text ("Missing" when unknown).
#include <cstdint>
#include <string>
#include <string_view>

struct MosGuidance {
  int16_t MosAvailable = 0;  // True = -1
  std::string MosText;
};

void MOS_Load(MosGuidance& mos, std::string_view text);
std::string MOS_High(const MosGuidance& mos);
std::string MOS_Low(const MosGuidance& mos);
void MOS_Reset(MosGuidance& mos);
