// Every real report of the corpus decodes to plausible values.  Runs in the
// sanitizer build too, where it doubles as a memory-safety sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "decode/observation.h"

namespace {

std::vector<std::string> ReadCorpus() {
  std::vector<std::string> lines;
  std::ifstream in(SKY_FIXTURES "/metar-real.txt", std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Normalised(const std::string& line) {
  const auto first = line.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  std::string s = line.substr(first, line.find_last_not_of(' ') - first + 1);
  if (s.back() == '=') s.back() = ' ';
  return s;
}

std::vector<std::string> Tokens(const std::string& s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

bool Digits(const std::string& s, std::size_t at, std::size_t n) {
  if (at + n > s.size()) return false;
  for (std::size_t k = at; k < at + n; ++k) {
    if (s[k] < '0' || s[k] > '9') return false;
  }
  return true;
}

// TT/DD, TT/MDD or MTT/MDD: the forms the body scan reads.
bool IsBodyTemperatureGroup(const std::string& t) {
  const std::size_t slash = t.find('/');
  if (slash == std::string::npos) return false;
  const std::string a = t.substr(0, slash);
  const std::string b = t.substr(slash + 1);
  const bool a_minus = a.size() == 3 && a[0] == 'M' && Digits(a, 1, 2);
  const bool a_plain = a.size() == 2 && Digits(a, 0, 2);
  const bool b_minus = b.size() == 3 && b[0] == 'M' && Digits(b, 1, 2);
  const bool b_plain = b.size() == 2 && Digits(b, 0, 2);
  return (a_plain && (b_plain || b_minus)) || (a_minus && b_minus);
}

// Tsttt sddd with sign digits 0 or 1, as a whole token.
bool IsRemarkTemperatureGroup(const std::string& t) {
  return t.size() == 9 && t[0] == 'T' && Digits(t, 1, 8) && (t[1] == '0' || t[1] == '1') &&
         (t[5] == '0' || t[5] == '1');
}

// Reports whose own temperature group lies outside -90..60 degrees.
bool IsKnownOutlier(const std::string& report) {
  return report.rfind("VTCP 240700Z", 0) == 0;  // "65/16", a typing error in the source
}

TEST(Corpus, EveryReportDecodesToPlausibleValues) {
  const std::vector<std::string> corpus = ReadCorpus();
  ASSERT_EQ(corpus.size(), 29091u) << "corpus not found or changed: " SKY_FIXTURES;

  int with_dtg = 0, with_wind = 0, with_body_group = 0, body_group_read = 0;
  int with_remark_group = 0, with_altimeter = 0;
  for (const std::string& line : corpus) {
    SCOPED_TRACE(line);
    const ObservationRecord r = MTR_Decode(line);
    ASSERT_EQ(r.RawOb, Normalised(line));

    // The weather scan runs whenever the report reaches position 13.
    ASSERT_EQ(r.WxFlags != 0, r.RawOb.size() >= 13);
    ASSERT_TRUE(r.WxFlags == 0 || wx::Has(r.WxFlags, 0));
    ASSERT_GE(r.SkyCon, -1);
    ASSERT_LE(r.SkyCon, 6);
    ASSERT_TRUE(r.WindDir == -1 || r.WindDir == -2 || (r.WindDir >= 0 && r.WindDir <= 360));
    ASSERT_TRUE(r.WindSpd >= -1 && r.WindSpd <= 300);
    ASSERT_TRUE(r.WindGust == -1 || (r.WindGust >= r.WindSpd && r.WindGust <= 300));
    ASSERT_TRUE(r.PkWndDir == -1 || (r.PkWndDir >= 0 && r.PkWndDir <= 360));
    ASSERT_TRUE(r.PkWndSpd >= -1 && r.PkWndSpd <= 300);
    ASSERT_TRUE(r.Cig == -1 || (r.Cig >= 0 && r.Cig <= 99900 && r.Cig % 100 == 0));
    ASSERT_TRUE(r.Vis == -1 || (r.Vis >= 0 && r.Vis <= 9999));
    ASSERT_TRUE(r.Altimeter == -1 || (r.Altimeter > 0 && r.Altimeter < 40));
    ASSERT_TRUE(r.Slp == -1 || (r.Slp > 0 && r.Slp <= 1100));
    if (r.DTG != -1) {
      ++with_dtg;
      const int day = r.DTG / 10000, hour = r.DTG / 100 % 100, minute = r.DTG % 100;
      ASSERT_TRUE(day >= 1 && day <= 31 && hour <= 23 && minute <= 59) << r.DTG;
    }
    if (r.WindSpd != -1) ++with_wind;
    if (r.Altimeter != -1) ++with_altimeter;

    const bool outlier = IsKnownOutlier(line);
    ASSERT_TRUE(r.Temp == -999 || outlier || (r.Temp >= -90 && r.Temp <= 60)) << r.Temp;
    ASSERT_TRUE(r.DewPt == -999 || outlier || (r.DewPt >= -90 && r.DewPt <= 60)) << r.DewPt;
    ASSERT_EQ(r.Temp == -999, r.DewPt == -999);

    bool body_group = false;
    const std::string* remark_group = nullptr;
    bool in_remarks = false;
    const std::vector<std::string> tokens = Tokens(r.RawOb);
    for (const std::string& t : tokens) {
      if (t == "RMK") in_remarks = true;
      if (!in_remarks && IsBodyTemperatureGroup(t)) body_group = true;
      if (in_remarks && !remark_group && IsRemarkTemperatureGroup(t)) remark_group = &t;
    }
    if (body_group) {
      ++with_body_group;
      if (r.Temp != -999) ++body_group_read;
    }
    if (remark_group) {
      // The tenths group is always within reach and replaces the body value.
      ++with_remark_group;
      const std::string& t = *remark_group;
      const float temp = std::stoi(t.substr(2, 3)) / 10.0f * (t[1] == '1' ? -1 : 1);
      const float dew = std::stoi(t.substr(6, 3)) / 10.0f * (t[5] == '1' ? -1 : 1);
      ASSERT_NEAR(r.Temp, temp, 1e-4);
      ASSERT_NEAR(r.DewPt, dew, 1e-4);
    }
  }
  const double n = static_cast<double>(corpus.size());
  EXPECT_GT(with_dtg / n, 0.99);
  EXPECT_GT(with_wind / n, 0.97);
  EXPECT_GT(with_altimeter / n, 0.9);
  EXPECT_GT(with_remark_group, 10000);
  // A few reports hide their group behind a trend's cloud group (the weather
  // scan stops there when the body has none), so not quite all.
  EXPECT_GT(body_group_read / static_cast<double>(with_body_group), 0.98);
}

}  // namespace
