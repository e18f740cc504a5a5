// Surface wind group (fixed unit window 19..30, five group shapes, m/s to knots)
// and the peak-wind remark.
#include <gtest/gtest.h>

#include "decode/observation.h"
#include "tests/decode/decode_steps.h"

namespace {

using decode_test::RunThrough;

struct WindCase {
  const char* report;
  int16_t dir;
  int16_t speed;
  int16_t gust;
  std::ptrdiff_t scan_start;  // after the wind decoder
};

TEST(Wind, GroupShapesAndUnits) {
  const WindCase cases[] = {
      {"KBIS 211756Z 27015KT 10SM CLR", 270, 15, -1, 21},  // unit at 19
      {"KBIS 211756Z 27015G25KT 10SM", 270, 15, 25, 24},
      {"KBIS 211756Z 27015G105KT 10SM", 270, 15, 105, 25},
      {"KBIS 211756Z 270105G120KT 10SM", 270, 105, 120, 26},
      {"KBIS 211756Z 270105KT 10SM", 270, 105, -1, 22},
      {"KBIS 211756Z VRB05KT 10SM", -2, 5, -1, 21},
      {"KBIS 211756Z VRB05G15KT 10SM", -2, 5, 15, 24},
      {"KBIS 211756Z VRB105KT 10SM", -2, 105, -1, 22},
      {"KBIS 211756Z 00000KT 10SM", 0, 0, -1, 21},  // calm
      {"KBIS 211756Z 36010KT 10SM", 360, 10, -1, 21},
      // Metres per second times the single 1.94: 19.4 -> 19, 48.500001 -> 49,
      // 29.1 -> 29.  ScanStart lands on the S of MPS.
      {"UUEE 211756Z 24010MPS 9999", 240, 19, -1, 21},
      {"UUEE 211756Z 24025MPS 9999", 240, 49, -1, 21},
      {"UUEE 211756Z 24010G15MPS 9999", 240, 19, 29, 24},
      // The closing "=" becomes the blank the unit pattern needs.
      {"KBIS 211756Z 27015KT=", 270, 15, -1, 21},
      // A variable sector behind the group does not disturb it.
      {"KBIS 211756Z 27015KT 240V300 10SM", 270, 15, -1, 21},
      // A unit that fails its shapes does not end the search.
      {"KBIS 211756Z AUTO XKT 27015KT 10SM", 270, 15, -1, 30},
      // The unit window ends at 30: found at 30, not at 31.
      {"KBIS 211756Z AUTO CCA1 270105KT 10SM", 270, 105, -1, 32},
  };
  for (const WindCase& c : cases) {
    SCOPED_TRACE(c.report);
    const ObservationRecord r = MTR_Decode(c.report);
    EXPECT_EQ(r.WindDir, c.dir);
    EXPECT_EQ(r.WindSpd, c.speed);
    EXPECT_EQ(r.WindGust, c.gust);
    EXPECT_EQ(RunThrough(c.report, MTR_Wind).ScanStart, c.scan_start);
  }
}

TEST(Wind, UnrecognisedGroupsLeaveDefaultsAndScanStart) {
  const char* reports[] = {
      "KBIS 211756Z 270105G20KT 10SM",          // three-digit speed, two-digit gust
      "KBIS 211756Z AUTO COR RTD 27015KT 10SM",  // unit at 32, beyond the window
      "KBIS 211756Z AUTO CCA12 270105KT 10SM",   // unit at 31
      "KBIS 211756Z 27015KT",                    // no blank after the unit
      "KBIS 211756Z 27015KMH 10SM",              // other units are not read
      "KBIS 211756Z /////KT 10SM",
      "KBIS 211756Z 270//KT 10SM",
      "KBIS 211756Z 270A5KT 10SM",  // the speed digits take part in the number test
      "KBIS 211756Z VRBA5KT 10SM",
      // The blank in front of "5G105" selects the first shape, which fails; the
      // gust shapes are not tried at this unit.
      "KBIS 211756Z VRB 5G105KT 10SM",
      "",
      "KBIS 211756Z",
  };
  for (const char* report : reports) {
    SCOPED_TRACE(report);
    const ObservationRecord r = MTR_Decode(report);
    EXPECT_EQ(r.WindDir, -1);
    EXPECT_EQ(r.WindSpd, -1);
    EXPECT_EQ(r.WindGust, -1);
    EXPECT_EQ(RunThrough(report, MTR_Wind).ScanStart, 13);
  }
}

TEST(Wind, WindowIsFixedWhateverScanStartHolds) {
  DecoderState st;
  MakeNewWx(st);
  st.ScanStart = 500;
  MTR_Wind("KBIS 211756Z 27015KT 10SM", st);
  EXPECT_EQ(st.Wx.WindSpd, 15);
  EXPECT_EQ(st.ScanStart, 21);
}

struct PeakCase {
  const char* remarks;
  int16_t dir;
  int16_t speed;
};

TEST(PeakWind, ReadsDirectionAndSpeedBeforeTheSlash) {
  const PeakCase cases[] = {
      {"RMK AO2 PK WND 28045/1955 SLP132", 280, 45},
      {"RMK AO2 PK WND 280110/1955 SLP132", 280, 110},
      {"RMK AO2 PK WND 28045/55", 280, 45},
      {"RMK AO2 PK WND 28045/", 280, 45},
      {"RMK AO2 PK WND 28045 1955 SLP132", -1, -1},  // slash missing
      {"RMK AO2 PK WND 2804/55", -1, -1},
      {"RMK AO2 PK WND 280110 1955", -1, -1},
      {"RMK AO2 PKWND 28045/1955", -1, -1},
      {"RMK AO2 PK WND", -1, -1},
      {"RMK AO2 PK WND ///// SLP132", -1, -1},
      // A malformed peak wind is skipped and a later one is still found.
      {"RMK PK WND 28045 1955 PK WND 29050/2001", 290, 50},
  };
  for (const PeakCase& c : cases) {
    SCOPED_TRACE(c.remarks);
    const ObservationRecord r =
        MTR_Decode(std::string("KBIS 211756Z 27015KT 10SM CLR 24/18 A2992 ") + c.remarks);
    EXPECT_EQ(r.PkWndDir, c.dir);
    EXPECT_EQ(r.PkWndSpd, c.speed);
    EXPECT_EQ(r.WindSpd, 15);  // the body wind is separate
  }
}

TEST(PeakWind, IsTakenAsReportedWithoutUnitConversion) {
  const ObservationRecord r =
      MTR_Decode("UUEE 211756Z 24010MPS 9999 SCT020 12/08 Q1013 RMK PK WND 24030/1730");
  EXPECT_EQ(r.WindSpd, 19);
  EXPECT_EQ(r.PkWndSpd, 30);
}

}  // namespace
