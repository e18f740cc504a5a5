// Prevailing visibility: statute miles and fractions, metres behind the wind
// group (1600 m to the mile), CAVOK.
#include <gtest/gtest.h>

#include "decode/observation.h"
#include "tests/decode/decode_steps.h"

namespace {

using decode_test::RunThrough;

struct VisCase {
  const char* report;
  float vis;
  std::ptrdiff_t scan_start;  // after the visibility decoder
};

TEST(Visibility, StatuteMilesAndFractions) {
  // "KBIS 211756Z 27015KT " is 21 characters; the wind leaves ScanStart at 21.
  const VisCase cases[] = {
      {"KBIS 211756Z 27015KT 10SM CLR", 10, 26},
      {"KBIS 211756Z 27015KT 3SM CLR", 3, 25},
      {"KBIS 211756Z 27015KT 1/2SM CLR", 0.5f, 27},
      {"KBIS 211756Z 27015KT 1 1/2SM CLR", 1.5f, 29},
      {"KBIS 211756Z 27015KT 2 1/2SM CLR", 2.5f, 29},
      {"KBIS 211756Z 27015KT 1/32SM FG", 0.03125f, 28},
      {"KBIS 211756Z 27015KT 1/16SM FG", 0.0625f, 28},
      {"KBIS 211756Z 27015KT 5/16SM FG", 0.3125f, 28},
      {"KBIS 211756Z 27015KT 7/8SM BR", 0.875f, 27},
      {"KBIS 211756Z 27015KT 1 7/8SM BR", 1.875f, 29},
      {"KBIS 211756Z 27015KT 2 1/4SM BR", 2.25f, 29},
      {"KBIS 211756Z 10SM CLR", 10, 18},       // no wind group
      {"KBIS 211756Z 27015KT 1.5SM CLR", 1.5f, 27},
      // Not in the table: no value, but ScanStart still moves behind the group.
      {"KBIS 211756Z 27015KT 2 3/4SM CLR", -1, 29},
      {"KBIS 211756Z 27015KT M1/4SM FG", -1, 28},
      {"KBIS 211756Z 27015KT P6SM CLR", -1, 26},
      {"KBIS 211756Z 27015KT 10 1/2SM CLR", -1, 30},  // two-character whole number
      // An unknown group is passed over and a later SM group is taken.
      {"KBIS 211756Z 27015KT 2 3/4SM 1/2SM CLR", 0.5f, 35},
      // Remarks are never read.
      {"KBIS 211756Z 27015KT CLR 24/18 A2992 RMK VIS 1/2SM", -1, 21},
      // The unit pattern needs a blank behind SM; a closing "=" becomes one.
      {"KBIS 211756Z 27015KT 10SM", -1, 21},
      {"KBIS 211756Z 27015KT 10SM=", 10, 26},
  };
  for (const VisCase& c : cases) {
    SCOPED_TRACE(c.report);
    EXPECT_EQ(MTR_Decode(c.report).Vis, c.vis);
    EXPECT_EQ(RunThrough(c.report, MTR_Vis).ScanStart, c.scan_start);
  }
}

TEST(Visibility, MetresBehindTheWindGroupAndCavok) {
  const VisCase cases[] = {
      {"KBIS 211756Z 27015KT 9999 FEW020", 6.249375f, 26},
      {"KBIS 211756Z 27015KT 4800 FEW020", 3, 26},  // 1600 m to the mile
      {"KBIS 211756Z 27015KT 0800 FG", 0.5f, 26},
      {"KBIS 211756Z 27015KT 0000 FG", 0, 26},
      {"UUEE 211756Z 24005MPS 0800 FG", 0.5f, 27},
      {"UUEE 211756Z 24005MPS 9999 FEW020", 6.249375f, 27},
      {"KBIS 211756Z 27015G25KT 9999 FEW020", 6.249375f, 29},
      // A variable sector between wind and metres hides the metres.
      {"KBIS 211756Z 27015KT 240V300 9999 FEW020", -1, 21},
      {"KBIS 211756Z 27015KT 999 FEW020", -1, 21},
      {"KBIS 211756Z 27015KT 9999NDV FEW020", -1, 21},
      {"KBIS 211756Z 27015KT 9999", -1, 21},  // nothing behind the metres
      // CAVOK: 10 km, sky code of CLR, ScanStart unchanged.
      {"LZIB 221530Z 13004KT CAVOK 05/M07 Q1014", 6.25f, 21},
      {"LZIB 221530Z 13004KT 090V170 CAVOK 05/M07", 6.25f, 21},
      {"LZIB 221530Z 13004KT CAVOK", -1, 21},  // the pattern needs the blank behind
      // No visibility group at all.
      {"KBIS 211756Z 27015KT CLR 24/18 A2992", -1, 21},
  };
  for (const VisCase& c : cases) {
    SCOPED_TRACE(c.report);
    EXPECT_EQ(MTR_Decode(c.report).Vis, c.vis);
    EXPECT_EQ(RunThrough(c.report, MTR_Vis).ScanStart, c.scan_start);
  }
  EXPECT_EQ(MTR_Decode("LZIB 221530Z 13004KT CAVOK 05/M07 Q1014").SkyCon, 1);
}

TEST(Visibility, AlwaysScansFromThirteen) {
  DecoderState st;
  MakeNewWx(st);
  st.ScanStart = 300;
  MTR_Vis("KBIS 211756Z 27015KT 3SM CLR", st);
  EXPECT_EQ(st.Wx.Vis, 3);
  EXPECT_EQ(st.ScanStart, 25);
}

}  // namespace
