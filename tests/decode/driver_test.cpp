// The decode driver: normalising, the reset of every field, the date-time group
// and the way decoders that run later replace what earlier ones wrote.
#include <gtest/gtest.h>

#include <string>

#include "decode/observation.h"
#include "tests/decode/decode_steps.h"

namespace {

using decode_test::WxMask;

void ExpectAllDefaults(const ObservationRecord& r, int32_t wx_flags = 0, int32_t dtg = -1) {
  EXPECT_EQ(r.WxFlags, wx_flags);
  EXPECT_EQ(r.Temp, -999);
  EXPECT_EQ(r.DewPt, -999);
  EXPECT_EQ(r.WindSpd, -1);
  EXPECT_EQ(r.WindGust, -1);
  EXPECT_EQ(r.WindDir, -1);
  EXPECT_EQ(r.PkWndSpd, -1);
  EXPECT_EQ(r.PkWndDir, -1);
  EXPECT_EQ(r.SkyCon, -1);
  EXPECT_EQ(r.Cig, -1);
  EXPECT_EQ(r.Slp, -1);
  EXPECT_EQ(r.Altimeter, -1);
  EXPECT_EQ(r.Vis, -1);
  EXPECT_EQ(r.DTG, dtg);
}

TEST(Decode, ExampleReportFillsEveryField) {
  const ObservationRecord r = MTR_Decode("KBIS 211756Z 27015KT 10SM CLR 24/18 A2992=");
  EXPECT_EQ(r.RawOb, "KBIS 211756Z 27015KT 10SM CLR 24/18 A2992 ");
  EXPECT_EQ(r.WxFlags, WxMask(wx::kModerate));
  EXPECT_EQ(r.WxFlags, -2147483646);
  EXPECT_EQ(r.Temp, 24);
  EXPECT_EQ(r.DewPt, 18);
  EXPECT_EQ(r.WindSpd, 15);
  EXPECT_EQ(r.WindGust, -1);
  EXPECT_EQ(r.WindDir, 270);
  EXPECT_EQ(r.PkWndSpd, -1);
  EXPECT_EQ(r.PkWndDir, -1);
  EXPECT_EQ(r.SkyCon, 1);
  EXPECT_EQ(r.Cig, -1);
  EXPECT_EQ(r.Slp, -1);
  EXPECT_EQ(r.Altimeter, 29.92f);
  EXPECT_EQ(r.Vis, 10);
  EXPECT_EQ(r.DTG, 211756);
}

TEST(Decode, NothingRecognisedGivesDefaults) {
  for (const char* text : {"", " ", "      ", "KBIS", "hello world, this is no report"}) {
    SCOPED_TRACE(text);
    ExpectAllDefaults(MTR_Decode(text), std::string(text).size() > 12 ? WxMask(2) : 0);
  }
  EXPECT_EQ(MTR_Decode("").RawOb, "");
  EXPECT_EQ(MTR_Decode("      ").RawOb, "");
}

struct NormaliseCase {
  const char* report;
  const char* raw_ob;
};

TEST(Decode, NormalisesOnlyBlanksAndAClosingEquals) {
  const NormaliseCase cases[] = {
      {"  KBIS 211756Z 27015KT  ", "KBIS 211756Z 27015KT"},
      {"KBIS 211756Z 27015KT=", "KBIS 211756Z 27015KT "},
      {"KBIS 211756Z 27015KT= ", "KBIS 211756Z 27015KT "},  // blanks go first
      {"KBIS 211756Z 27015KT =", "KBIS 211756Z 27015KT  "},
      {"KBIS 211756Z 27015KT==", "KBIS 211756Z 27015KT= "},
      {"KBIS 211756Z 27015KT=\n", "KBIS 211756Z 27015KT=\n"},  // line end stays
      {"KBIS 211756Z 27015KT\r", "KBIS 211756Z 27015KT\r"},
      {"\tKBIS 211756Z\t", "\tKBIS 211756Z\t"},
      {"=", " "},
      {"  =  ", " "},
  };
  for (const NormaliseCase& c : cases) {
    EXPECT_EQ(MTR_Decode(c.report).RawOb, c.raw_ob) << '"' << c.report << '"';
  }
}

TEST(Decode, ClosingEqualsLetsTheLastGroupMatch) {
  // With "=" replaced by a blank the unit pattern "KT " matches; behind a line
  // end the "=" stays and the wind group is not found.
  EXPECT_EQ(MTR_Decode("KBIS 211756Z 27015KT=").WindSpd, 15);
  EXPECT_EQ(MTR_Decode("KBIS 211756Z 27015KT=\n").WindSpd, -1);
  EXPECT_EQ(MTR_Decode("KBIS 211756Z 27015KT").WindSpd, -1);
}

struct DtgCase {
  const char* report;
  int32_t dtg;
};

TEST(Decode, DateTimeGroupNeedsBlankAtFiveAndZAtTwelve) {
  const DtgCase cases[] = {
      {"KBIS 211756Z 27015KT", 211756},
      {"KBIS 010000Z", 10000},
      {"KBIS 211756Z", 211756},
      {"XYZ 211756Z 27015KT", -1},   // three-letter station
      {"KBIS 211756 27015KT", -1},   // no Z
      {"KBIS 21175Z 27015KT", -1},   // Z one place early
      {"KBIS  211756Z", -1},
      {"KBIS 2117 6Z", 21176},       // blanks are skipped when reading the number
      {"KBIS 21A756Z", 21},          // the number ends at the first non-digit
      {"KBIS ABCDEFZ", 0},
  };
  for (const DtgCase& c : cases) EXPECT_EQ(MTR_Decode(c.report).DTG, c.dtg) << c.report;
}

TEST(Decode, ThreeLetterStationStillRunsTheOtherDecodersFromThirteen) {
  // Everything sits one place early: the wind unit lands at 18, outside the
  // fixed window, while the scans from 13 still find their groups.
  const ObservationRecord r = MTR_Decode("XYZ 211756Z 27015KT 10SM CLR 24/18 A2992");
  EXPECT_EQ(r.DTG, -1);
  EXPECT_EQ(r.WindDir, -1);
  EXPECT_EQ(r.WindSpd, -1);
  EXPECT_EQ(r.Vis, 10);
  EXPECT_EQ(r.SkyCon, 1);
  EXPECT_EQ(r.Temp, 24);
  EXPECT_EQ(r.DewPt, 18);
  EXPECT_EQ(r.Altimeter, 29.92f);
}

TEST(Decode, NothingLeaksIntoTheNextReport) {
  const ObservationRecord full = MTR_Decode(
      "KORD 211751Z 27015G25KT 1/2SM -SHRA BKN008 OVC020 12/08 A2992 RMK AO2 PK WND 28032/1720 "
      "SLP132 T01220083");
  EXPECT_EQ(full.PkWndSpd, 32);
  EXPECT_EQ(full.Cig, 800);
  EXPECT_EQ(full.Temp, 12.2f);
  EXPECT_EQ(full.Slp, 1013.2f);

  const ObservationRecord bare = MTR_Decode("KORD 211851Z");
  EXPECT_EQ(bare.RawOb, "KORD 211851Z");
  ExpectAllDefaults(bare, 0, 211851);
  EXPECT_EQ(full.Cig, 800);  // the first copy is the caller's own
}

struct LaterWinsCase {
  const char* report;
  float slp;
  float altimeter;
  float temp;
  float dew;
};

TEST(Decode, LaterDecodersReplaceEarlierValues) {
  const LaterWinsCase cases[] = {
      // A QNH group replaces the altimeter of an A group, before or after it.
      {"EGLL 211750Z 27015KT 9999 FEW020 12/08 A2992 Q1013", 1013, 29.911419f, 12, 8},
      {"EGLL 211750Z 27015KT 9999 FEW020 12/08 Q1013 A2992", 1013, 29.911419f, 12, 8},
      // An SLP remark comes first and ends the pressure scan: the A group stays.
      {"KBIS 211756Z 27015KT 10SM CLR 12/08 A2992 RMK SLP132 Q1013", 1013.2f, 29.92f, 12, 8},
      // The remark T group replaces the whole degrees of the body group.
      {"KBIS 211756Z 27015KT 10SM CLR 24/18 A2992 RMK T02330144", -1, 29.92f, 23.3f, 14.4f},
  };
  for (const LaterWinsCase& c : cases) {
    SCOPED_TRACE(c.report);
    const ObservationRecord r = MTR_Decode(c.report);
    EXPECT_EQ(r.Slp, c.slp);
    EXPECT_EQ(r.Altimeter, c.altimeter);
    EXPECT_EQ(r.Temp, c.temp);
    EXPECT_EQ(r.DewPt, c.dew);
  }
}

TEST(Decode, RecordsCopyTheirText) {
  ObservationRecord a = MTR_Decode("KBIS 211756Z 27015KT");
  ObservationRecord b = a;
  b.RawOb[0] = 'X';
  EXPECT_EQ(a.RawOb, "KBIS 211756Z 27015KT");
}

}  // namespace
