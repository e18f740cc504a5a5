// Any byte string decodes safely: binary bytes, huge texts without blanks,
// reports longer than 16-bit positions, absurd numbers, and reports cut short
// at every position.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <random>
#include <string>

#include "decode/observation.h"

namespace {

void ExpectSane(const ObservationRecord& r) {
  for (float v : {r.Temp, r.DewPt, r.Slp, r.Altimeter, r.Vis}) EXPECT_TRUE(std::isfinite(v));
}

TEST(BadInput, EveryByteValue) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const ObservationRecord r = MTR_Decode(all);
  EXPECT_EQ(r.RawOb, all);
  EXPECT_EQ(r.DTG, -1);
  ExpectSane(r);
  for (int c = 0; c < 256; ++c) ExpectSane(MTR_Decode(std::string(40, static_cast<char>(c))));
}

TEST(BadInput, RandomBytesAndRandomReportWords) {
  std::mt19937 rng(20240521);
  const char* words[] = {"KBIS", "211756Z", "27015KT", "VRB", "G25", "MPS", "KT", "SM", "1/2",
                         "9999", "CAVOK", "-", "+", "FC", "RA", "FEW", "BKN", "OVC", "VV",
                         "///", "M05/M10", "24/18", "A2992", "Q1013", "SLP", "RMK", "T", "PK WND",
                         "28045/", "E9", "D99", "1E999", "=", "\r", "\n", "\t", "\x80", "\xff"};
  for (int round = 0; round < 3000; ++round) {
    std::string s;
    const int len = static_cast<int>(rng() % 200);
    if (round % 2 == 0) {
      for (int i = 0; i < len; ++i) s += static_cast<char>(rng() % 256);
    } else {
      while (static_cast<int>(s.size()) < len) {
        s += words[rng() % std::size(words)];
        if (rng() % 3 != 0) s += ' ';
      }
    }
    ExpectSane(MTR_Decode(s));
  }
}

TEST(BadInput, HundredKilobytesWithoutABlank) {
  for (char fill : {'A', '9', '/', 'S', '.'}) {
    const std::string text(100 * 1024, fill);
    const ObservationRecord r = MTR_Decode(text);
    EXPECT_EQ(r.RawOb.size(), text.size());
    EXPECT_EQ(r.DTG, -1);
    EXPECT_EQ(r.WindSpd, -1);
    EXPECT_EQ(r.Vis, -1);
    ExpectSane(r);
  }
  EXPECT_EQ(MTR_Decode(std::string(100 * 1024, ' ')).RawOb, "");
}

TEST(BadInput, RepeatedGroupsOverAHundredKilobytes) {
  for (const char* group : {"SM ", "1/2SM ", "-SHRA ", " PK WND ", "KT ", "24/", " T0", "+FC "}) {
    std::string text = "KBIS 211756Z ";
    while (text.size() < 100 * 1024) text += group;
    ExpectSane(MTR_Decode(text));
  }
}

TEST(BadInput, PositionsBeyondSixteenBits) {
  // The groups at the end stand far beyond position 32767 and are still read.
  std::string text = "KBIS 211756Z 27015KT 10SM -RA";
  while (text.size() < 70000) text += " RA";
  text += " OVC020 24/18 A2992 RMK SLP132 PK WND 28045/1955 T02330144";
  const ObservationRecord r = MTR_Decode(text);
  EXPECT_EQ(r.WindSpd, 15);
  EXPECT_EQ(r.Vis, 10);
  EXPECT_EQ(r.WxFlags, static_cast<int32_t>(wx::kMarker | wx::kLight | wx::kRain));
  EXPECT_EQ(r.SkyCon, 5);
  EXPECT_EQ(r.Cig, 2000);
  EXPECT_EQ(r.Altimeter, 29.92f);
  EXPECT_EQ(r.Slp, 1013.2f);
  EXPECT_EQ(r.PkWndSpd, 45);
  EXPECT_EQ(r.Temp, 23.3f);
}

struct AbsurdCase {
  const char* report;
  int16_t wind_dir;
  int32_t dtg;
};

TEST(BadInput, AbsurdNumbersSaturate) {
  // Exponent forms pass the number test; the fields saturate instead of
  // overflowing, and single fields stay finite.
  const AbsurdCase cases[] = {
      {"KBIS 1E9999Z 1E905KT 1E99SM OVC1E9 A9E99 RMK SLP9E9 T1E99E99", 32767, 2147483647},
      {"KBIS -1E999Z -9E99KT -1E99SM", -9, -2147483647 - 1},  // direction window "-9E"
  };
  for (const AbsurdCase& c : cases) {
    SCOPED_TRACE(c.report);
    const ObservationRecord r = MTR_Decode(c.report);
    EXPECT_EQ(r.WindDir, c.wind_dir);
    EXPECT_EQ(r.DTG, c.dtg);
    ExpectSane(r);
  }
  const ObservationRecord r = MTR_Decode("KBIS 211756Z 27015KT 1E99SM OVC1E9 A9E99");
  EXPECT_EQ(r.Vis, FLT_MAX);
  EXPECT_EQ(r.Altimeter, FLT_MAX);
  EXPECT_EQ(r.Cig, 2147483647);
}

TEST(BadInput, ReportsCutAtEveryPosition) {
  std::ifstream in(SKY_FIXTURES "/metar-real.txt", std::ios::binary);
  int reports = 0;
  for (std::string line; std::getline(in, line) && reports < 400; ++reports) {
    for (std::size_t n = 0; n <= line.size(); ++n) {
      const std::string cut = line.substr(0, n);
      const ObservationRecord r = MTR_Decode(cut);
      ASSERT_LE(r.RawOb.size(), n);
      ExpectSane(r);
      if (n < 12) {
        ASSERT_EQ(r.DTG, -1) << cut;
      }
      if (n < 13) {
        ASSERT_EQ(r.WxFlags, 0) << cut;
      }
    }
  }
  EXPECT_EQ(reports, 400);
}

}  // namespace
