// Sky code from the cloud groups and the ceiling (first broken or overcast layer).
#include <gtest/gtest.h>

#include <string>

#include "decode/observation.h"
#include "tests/decode/decode_steps.h"

namespace {

using decode_test::RunThrough;

struct SkyCase {
  const char* groups;  // between "KBIS 211756Z 27015KT 10SM" and " 24/18 A2992"
  int16_t sky;
  int32_t cig;
};

std::string Report(const char* groups) {
  return std::string("KBIS 211756Z 27015KT 10SM ") + groups + " 24/18 A2992";
}

TEST(Sky, CoverOfTheLastLayerAndTheFirstCeiling) {
  const SkyCase cases[] = {
      {"FEW008 SCT015 BKN030 OVC100", 5, 3000},
      {"SCT250", 3, -1},
      {"FEW020", 2, -1},
      {"BKN/// OVC020", 5, 2000},  // no numeric height: no ceiling, but the cover counts
      {"BKN025CB", 4, 2500},
      {"OVC001", 5, 100},
      {"OVC000", 5, 0},
      {"FEW010 BKN020 BKN050", 4, 2000},
      // The code is the cover of the last layer, even when it is smaller.
      {"BKN010 FEW020", 2, 1000},
      {"FEW///", 2, -1},
      {"VV002", 6, -1},  // a vertical visibility is not a ceiling here
      {"VV///", -1, -1},
      {"CLR", 1, -1},
      {"SKC", 0, -1},
      {"NSC", -1, -1},
      {"NCD", -1, -1},
      {"", -1, -1},
      // CLR and SKC end the sky scan where they stand.
      {"CLR FEW020", 1, -1},
  };
  for (const SkyCase& c : cases) {
    SCOPED_TRACE(c.groups);
    const ObservationRecord r = MTR_Decode(Report(c.groups));
    EXPECT_EQ(r.SkyCon, c.sky);
    EXPECT_EQ(r.Cig, c.cig);
    EXPECT_EQ(r.Temp, 24);  // the temperature scan still finds its group behind
  }
}

TEST(Sky, ScanStartAfterSkyAndCeiling) {
  // "KBIS 211756Z 27015KT 10SM" is 25 characters: the first cloud group's
  // leading blank is at 26.
  struct Case {
    const char* groups;
    std::ptrdiff_t after_sky;
    std::ptrdiff_t after_cig;
  };
  const Case cases[] = {
      {"FEW008 SCT015 BKN030 OVC100", 26, 47},  // the blank after BKN030
      {"SCT250", 26, 26},
      {"CLR", 30, 30},
      {"SKC", 30, 30},
      {"VV002", 32, 32},
      {"BKN/// OVC020", 26, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.groups);
    EXPECT_EQ(RunThrough(Report(c.groups), MTR_SkyCon).ScanStart, c.after_sky);
    EXPECT_EQ(RunThrough(Report(c.groups), MTR_Cig).ScanStart, c.after_cig);
  }
}

TEST(Sky, CavokAndRemarks) {
  const ObservationRecord cavok = MTR_Decode("LZIB 221530Z 13004KT CAVOK 05/M07 Q1014 NOSIG");
  EXPECT_EQ(cavok.SkyCon, 1);
  EXPECT_EQ(cavok.Cig, -1);

  const ObservationRecord nsc = MTR_Decode("EGLL 211750Z 27015KT CAVOK NSC 12/08 Q1013");
  EXPECT_EQ(nsc.SkyCon, 1);

  // Cloud groups after " RMK" are never read.
  const ObservationRecord remarks =
      MTR_Decode("KBIS 211756Z 27015KT 10SM 24/18 A2992 RMK BKN030 OVC050");
  EXPECT_EQ(remarks.SkyCon, -1);
  EXPECT_EQ(remarks.Cig, -1);
}

}  // namespace
