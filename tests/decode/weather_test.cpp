// Present weather mask: every letter pair between the visibility and the first
// cloud group, intensity signs, the tornado rule and the terminators.
#include <gtest/gtest.h>

#include <string>

#include "decode/observation.h"
#include "tests/decode/decode_steps.h"

namespace {

using decode_test::RunThrough;
using decode_test::WxMask;

struct WxCase {
  const char* report;
  int32_t flags;
};

TEST(Weather, EachCodeSetsItsBit) {
  struct CodeCase {
    const char* code;
    uint32_t bit;
  };
  const CodeCase cases[] = {
      {"DR", wx::kLowDrifting}, {"BL", wx::kBlowing},     {"SH", wx::kShowers},
      {"TS", wx::kThunderstorm}, {"FZ", wx::kFreezing},   {"DZ", wx::kDrizzle},
      {"RA", wx::kRain},        {"SN", wx::kSnow},        {"SG", wx::kSnowGrains},
      {"IC", wx::kIceCrystals}, {"PE", wx::kIcePellets},  {"PL", wx::kIcePellets},
      {"GR", wx::kHail},        {"GS", wx::kSmallHail},   {"BR", wx::kMist},
      {"FG", wx::kFog},         {"FU", wx::kSmoke},       {"DU", wx::kDust},
      {"SA", wx::kSand},        {"HZ", wx::kHaze},        {"PO", wx::kDustWhirls},
      {"SQ", wx::kSqualls},     {"FC", wx::kFunnelCloud}, {"DS", wx::kDuststorm},
      {"SS", wx::kDuststorm},
  };
  for (const CodeCase& c : cases) {
    const std::string report = std::string("KBIS 211756Z 27015KT 10SM ") + c.code + " FEW020";
    EXPECT_EQ(MTR_Decode(report).WxFlags, WxMask(wx::kModerate, c.bit)) << c.code;
  }
  EXPECT_EQ(wx::kFunnelCloud, 1u << 23);
  EXPECT_EQ(wx::kDuststorm, 1u << 24);
}

TEST(Weather, GroupsSignsAndLetterPairs) {
  const WxCase cases[] = {
      {"KBIS 211756Z 27015KT 10SM FEW020", WxMask(wx::kModerate)},
      {"KBIS 211756Z 27015KT 3SM -SHRA BR FEW020",
       WxMask(wx::kLight, wx::kShowers | wx::kRain | wx::kMist)},
      {"KBIS 211756Z 27015KT 3SM +TSRA BKN020",
       WxMask(wx::kHeavy, wx::kThunderstorm | wx::kRain)},
      // The second minus toggles light back to moderate.
      {"KBIS 211756Z 27015KT 3SM -RA -SN OVC020", WxMask(wx::kModerate, wx::kRain | wx::kSnow)},
      // Heavy then light: 3 XOR 3 leaves no intensity bits.
      {"KBIS 211756Z 27015KT 3SM +RA -SN OVC020", WxMask(0, wx::kRain | wx::kSnow)},
      {"KBIS 211756Z 27015KT 1/4SM FZFG VV002", WxMask(wx::kModerate, wx::kFreezing | wx::kFog)},
      {"KBIS 211756Z 27015KT 10SM VCSH FEW020", WxMask(wx::kModerate, wx::kShowers)},
      {"KBIS 211756Z 27015KT 10SM VCTS FEW020", WxMask(wx::kModerate, wx::kThunderstorm)},
      {"KBIS 211756Z 27015KT 10SM BCFG FEW020", WxMask(wx::kModerate, wx::kFog)},
      {"KBIS 211756Z 27015KT 10SM MIFG FEW020", WxMask(wx::kModerate, wx::kFog)},
      {"KBIS 211756Z 27015KT 10SM BLSN FEW020", WxMask(wx::kModerate, wx::kBlowing | wx::kSnow)},
      // Pairs that straddle two codes count too.
      {"KBIS 211756Z 27015KT 3SM TSGR BKN020",
       WxMask(wx::kModerate, wx::kThunderstorm | wx::kHail | wx::kSnowGrains)},
      {"KBIS 211756Z 27015KT 3SM TSSN BKN020",
       WxMask(wx::kModerate, wx::kThunderstorm | wx::kSnow | wx::kDuststorm)},
      // Funnel cloud, and with a plus sign a tornado instead.
      {"KBIS 211756Z 27015KT 3SM FC FEW020", WxMask(wx::kModerate, wx::kFunnelCloud)},
      {"KBIS 211756Z 27015KT 1/2SM +FC FEW020", WxMask(wx::kHeavy, wx::kTornado)},
      {"KBIS 211756Z 27015KT 1/2SM +FC TSRA FEW020",
       WxMask(wx::kHeavy, wx::kTornado | wx::kThunderstorm | wx::kRain)},
      {"KBIS 211756Z 27015KT 1/2SM +FC RMK FC", WxMask(wx::kHeavy, wx::kTornado)},
      // Without a terminator the tornado test never runs.
      {"KBIS 211756Z 27015KT 1/2SM +FC", WxMask(wx::kHeavy, wx::kFunnelCloud)},
      // Remark words are beyond the terminator.
      {"KBIS 211756Z 27015KT 10SM CLR 24/18 A2992 RMK RAB15 TSE20", WxMask(wx::kModerate)},
      // With no cloud group and no remarks the trend is scanned: TEMPO gives PO.
      {"LDZD 221530Z 06009KT 020V110 CAVOK 07/M06 Q1002 TEMPO 06015G25KT",
       WxMask(wx::kModerate, wx::kDustWhirls)},
      // Metres behind the wind: the weather scan starts behind them.
      {"EGLL 211750Z 27015KT 9999 -RA FEW020 12/08 Q1013", WxMask(wx::kLight, wx::kRain)},
      // Lower-case letters are not codes.
      {"KBIS 211756Z 27015KT 10SM ra FEW020", WxMask(wx::kModerate)},
  };
  for (const WxCase& c : cases) {
    EXPECT_EQ(MTR_Decode(c.report).WxFlags, c.flags) << c.report;
  }
}

struct TerminatorCase {
  const char* report;
  std::ptrdiff_t scan_start;  // after the weather decoder
};

TEST(Weather, TerminatorsAndScanStart) {
  // "KBIS 211756Z 27015KT 10SM" is 25 characters; the visibility leaves 26.
  const TerminatorCase cases[] = {
      {"KBIS 211756Z 27015KT 10SM FEW020", 26},
      {"KBIS 211756Z 27015KT 10SM -RA FEW020", 30},
      {"KBIS 211756Z 27015KT 10SM -RA SCT020", 30},
      {"KBIS 211756Z 27015KT 10SM -RA BKN020", 30},
      {"KBIS 211756Z 27015KT 10SM -RA OVC020", 30},
      {"KBIS 211756Z 27015KT 10SM -RA SKC", 30},
      {"KBIS 211756Z 27015KT 10SM -RA CLR", 30},
      {"KBIS 211756Z 27015KT 10SM -RA VV002", 30},
      {"KBIS 211756Z 27015KT 10SM -RA VV///", 30},
      // The remarks end the scan but leave ScanStart where it was.
      {"KBIS 211756Z 27015KT 10SM -RA RMK AO2", 26},
      {"KBIS 211756Z 27015KT 10SM RMK AO2", 26},
      // " RMK" needs its trailing blank to end the weather scan.
      {"KBIS 211756Z 27015KT 10SM -RA RMKX FEW020", 35},
      // No terminator at all.
      {"KBIS 211756Z 27015KT 10SM -RA 24/18 A2992", 26},
  };
  for (const TerminatorCase& c : cases) {
    SCOPED_TRACE(c.report);
    EXPECT_EQ(RunThrough(c.report, MTR_Wx).ScanStart, c.scan_start);
  }
}

TEST(Weather, ScanStartingBeyondTheEndLeavesZero) {
  DecoderState st;
  MakeNewWx(st);
  st.ScanStart = 26;
  MTR_Wx("KBIS 211756Z 27015KT 10SM", st);
  EXPECT_EQ(st.Wx.WxFlags, 0);
  EXPECT_EQ(st.ScanStart, 26);

  st.ScanStart = 25;  // one character left: the mask is written, nothing matches
  MTR_Wx("KBIS 211756Z 27015KT 10SM", st);
  EXPECT_EQ(st.Wx.WxFlags, WxMask(wx::kModerate));
}

TEST(Weather, HasNeedsTheMarker) {
  EXPECT_TRUE(wx::Has(WxMask(wx::kModerate, wx::kRain), wx::kRain));
  EXPECT_FALSE(wx::Has(static_cast<int32_t>(wx::kRain), wx::kRain));
  EXPECT_FALSE(wx::Has(0, wx::kRain));
}

}  // namespace
