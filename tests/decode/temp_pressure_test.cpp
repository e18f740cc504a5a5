// Temperature and dew point (body group and remark T group), altimeter, the
// sea-level pressure remark with its 40.0 threshold, and QNH.
#include <gtest/gtest.h>

#include <string>

#include "decode/observation.h"
#include "tests/decode/decode_steps.h"

namespace {

using decode_test::RunThrough;

struct TempCase {
  const char* tail;  // follows "KBIS 211756Z 27015KT 10SM CLR "
  float temp;
  float dew;
};

std::string Report(const char* tail) {
  return std::string("KBIS 211756Z 27015KT 10SM CLR ") + tail;
}

TEST(Temperature, BodyGroupForms) {
  const TempCase cases[] = {
      {"24/18 A2992", 24, 18},
      {"05/M02 A2992", 5, -2},
      {"M05/M10 A2992", -5, -10},
      {"00/M00 A2992", 0, 0},
      {"M05/02 A2992", -999, -999},   // negative temperature, positive dew point
      {"24/ A2992", -999, -999},      // missing dew point
      {"24/// A2992", -999, -999},
      {"M24/ A2992", -999, -999},
      {"M5/M10 A2992", -999, -999},   // one digit
      {"245/18 A2992", -999, -999},
      {"24/18", -999, -999},          // no blank behind the group
      {"24/18=", 24, 18},             // the "=" becomes that blank
      {"A2992 RMK 24/18 ", -999, -999},  // remarks are not read
      {"A2992", -999, -999},              // nothing to end on: scans to the end
      // A malformed group is passed over and a later one is still taken.
      {"M05/02 24/18 A2992", 24, 18},
  };
  for (const TempCase& c : cases) {
    SCOPED_TRACE(c.tail);
    const ObservationRecord r = MTR_Decode(Report(c.tail));
    EXPECT_EQ(r.Temp, c.temp);
    EXPECT_EQ(r.DewPt, c.dew);
  }
}

TEST(Temperature, ScanStartMovesToTheBlankAfterTheGroup) {
  // "KBIS 211756Z 27015KT 10SM CLR " is 30 characters.
  EXPECT_EQ(RunThrough(Report("24/18 A2992"), MTR_Temp).ScanStart, 36);
  EXPECT_EQ(RunThrough(Report("05/M02 A2992"), MTR_Temp).ScanStart, 37);
  EXPECT_EQ(RunThrough(Report("M05/M10 A2992"), MTR_Temp).ScanStart, 38);
  // Not found: ScanStart stays where the sky decoder left it (behind CLR).
  EXPECT_EQ(RunThrough(Report("M05/02 A2992"), MTR_Temp).ScanStart, 30);
}

TEST(Temperature, SlashesOfOtherGroupsMatchNoForm) {
  // Scanning from 13 over a fraction and a runway group to the temperature.
  DecoderState st;
  MakeNewWx(st);
  const std::string ob = "KBIS 211756Z 11/16SM R28L/2400FT 1 1/2SM 10/09 A2992";
  MTR_Temp(ob, st);
  EXPECT_EQ(st.Wx.Temp, 10);
  EXPECT_EQ(st.Wx.DewPt, 9);
  EXPECT_EQ(st.ScanStart, static_cast<std::ptrdiff_t>(ob.find("10/09")) + 6);

  // With no cloud group the scan after the visibility crosses the runway group.
  const ObservationRecord r = MTR_Decode("KBIS 211756Z 27015KT 1/2SM R28L/2400FT FG 10/09 A2992");
  EXPECT_EQ(r.Temp, 10);
  EXPECT_EQ(r.DewPt, 9);
}

struct RemarkTempCase {
  const char* remarks;
  float temp;
  float dew;
};

TEST(Temperature, RemarkGroupInTenthsReplacesTheBodyValues) {
  const RemarkTempCase cases[] = {
      {"RMK AO2 T02330144", 23.3f, 14.4f},
      {"RMK AO2 T10561072", -5.6f, -7.2f},
      {"RMK AO2 T00001000", 0, 0},
      {"RMK AO2 T02331144 10250", 23.3f, -14.4f},
      {"RMK AO2 T0233 PK WND 28045/1955", 24, 18},  // no dew part: skipped
      {"RMK AO2 T0208//// ", 24, 18},
      {"RMK TSB12 T01560072", 15.6f, 7.2f},         // TS is passed over
      {"RMK AO2 TEMPO T01560072", 15.6f, 7.2f},
      {"RMK AO2", 24, 18},
      // Cut short at the end of the report the window is only "0233": numeric,
      // so the temperature is read and the missing dew part reads as 0.
      {"RMK AO2 T0233", 23.3f, 0},
      // Any sign digit other than 1 means plus.
      {"RMK AO2 T21562072", 15.6f, 7.2f},
  };
  for (const RemarkTempCase& c : cases) {
    SCOPED_TRACE(c.remarks);
    const ObservationRecord r =
        MTR_Decode(std::string("KBIS 211756Z 27015KT 10SM CLR 24/18 A2992 ") + c.remarks);
    EXPECT_EQ(r.Temp, c.temp);
    EXPECT_EQ(r.DewPt, c.dew);
  }
}

struct PressureCase {
  const char* tail;  // follows "KBIS 211756Z 27015KT 10SM CLR 24/18 "
  float altimeter;
  float slp;
};

TEST(Pressure, AltimeterSeaLevelPressureAndQnh) {
  const PressureCase cases[] = {
      {"A2992", 29.92f, -1},
      {"A3069", 30.69f, -1},
      {"A299", 2.99f, -1},          // any number that fits the window
      {"ANNNN", -1, -1},
      {"Q1013", 29.911419f, 1013},  // 1013 x 0.02952756
      {"Q0999", 29.498032f, 999},
      {"Q////", -1, -1},
      // Tenths of a hectopascal: above 40.0 on 900, up to 40.0 on 1000.
      {"A2992 RMK SLP999", 29.92f, 999.9f},
      {"A2992 RMK SLP000", 29.92f, 1000.0f},
      {"A2992 RMK SLP013", 29.92f, 1001.3f},
      {"A2992 RMK SLP987", 29.92f, 998.7f},
      {"A2992 RMK SLP400", 29.92f, 1040.0f},
      {"A2992 RMK SLP401", 29.92f, 940.1f},
      {"A3069 RMK SLP425", 30.69f, 942.5f},
      {"A2992 RMK SLPNO", 29.92f, -1},
      {"A2992 RMK SLPNO SLP132", 29.92f, 1013.2f},
      {"A2992 RMK SLP13", 29.92f, 1001.3f},  // the window is cut short at the end
  };
  for (const PressureCase& c : cases) {
    SCOPED_TRACE(c.tail);
    const ObservationRecord r =
        MTR_Decode(std::string("KBIS 211756Z 27015KT 10SM CLR 24/18 ") + c.tail);
    EXPECT_EQ(r.Altimeter, c.altimeter);
    EXPECT_EQ(r.Slp, c.slp);
  }
}

}  // namespace
