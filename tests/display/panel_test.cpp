/*
 * Tests BuildPanel, which turns one PanelInputs into a PanelModel of label texts, captions, tray
 * text, tray tip and picture choices. The inputs hold an observation record, the unit setting,
 * station name and position, forecast high and low text, clocks and the previous sky tip. Most
 * tests start from one full report, change a field or two, and build the panel in both English and
 * Metric so each row checks both unit paths. The last test checks that PanelInputsFor fills only
 * the record, guidance and settings parts, leaving the clocks and previous sky tip at their
 * defaults.
 */
#include "display/panel.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "config/settings.h"
#include "decode/observation.h"
#include "forecast/mos.h"

namespace {

// A full report's worth of values, changed per case.
ObservationRecord Report() {
  // A Temp of 20 C and a DewPt of 10 C are the 68 and 50 that later tests expect in English.
  ObservationRecord r;
  r.RawOb = "KBIS 211756Z 32012KT 10SM OVC025 20/10 A2992";
  r.WxFlags = 0;
  r.Temp = 20;
  r.DewPt = 10;
  r.WindSpd = 12;
  r.WindGust = -1;
  r.WindDir = 320;
  r.PkWndSpd = -1;
  r.PkWndDir = -1;
  r.SkyCon = 5;
  r.Cig = 2500;
  r.Slp = -1;
  r.Altimeter = 29.92f;
  r.Vis = 10;
  r.DTG = 211756;
  return r;
}

// No clocks and no forecast text are set, so each test adds only what it checks.
PanelInputs Inputs(const ObservationRecord& obs, const std::string& units = "English") {
  PanelInputs in;
  in.obs = obs;
  in.unitSystem = units;
  in.stationName = "Bismarck";
  in.latitude = 46.8;
  in.longitude = -100.8;
  return in;
}

// The empty record a window holds before its station's first report is no report:
// its zeros would read as 32 F, calm and clear.
TEST(PanelReportHeld, OnlyARecordWithReportTextIsAReport) {
  // A report with nothing after its time still counts, since it has report text; the default
  // record has none.
  EXPECT_TRUE(BuildPanel(Inputs(Report())).reportHeld);
  EXPECT_FALSE(BuildPanel(Inputs(ObservationRecord{})).reportHeld);
  EXPECT_TRUE(BuildPanel(Inputs(MTR_Decode("KBIS 211756Z AUTO"))).reportHeld);
}

struct TemperatureCase {
  float celsius;
  const char* english;
  const char* metric;
};

std::ostream& operator<<(std::ostream& os, const TemperatureCase& c) { return os << c.celsius; }

class TemperatureTable : public testing::TestWithParam<TemperatureCase> {};

// One value goes to both temperature and dew point, so each row checks both labels.
TEST_P(TemperatureTable, BothLabelsInBothUnits) {
  const TemperatureCase& c = GetParam();
  ObservationRecord r = Report();
  r.Temp = c.celsius;
  r.DewPt = c.celsius;
  const PanelModel e = BuildPanel(Inputs(r, "English"));
  const PanelModel m = BuildPanel(Inputs(r, "Metric"));
  EXPECT_EQ(e.lblTempOut, c.english);
  EXPECT_EQ(e.lblDPOut, c.english);
  EXPECT_EQ(m.lblTempOut, c.metric);
  EXPECT_EQ(m.lblDPOut, c.metric);
}

// Halves round upward: 20.5 C gives 21, -1.5 gives -1 and -2.5 gives -2, while -1.6 gives -2. In
// Fahrenheit, -2.5 C is 27.5 F, written 28, and -17.8 C is -0.04 F, written 0 with no sign. -100
// is still a reading (-148 F) but -100.5 is Missing, so the cut lies between them.
INSTANTIATE_TEST_SUITE_P(
    Temperatures, TemperatureTable,
    testing::Values(TemperatureCase{20.5f, "69", "21"}, TemperatureCase{-1.5f, "29", "-1"},
                    TemperatureCase{-1.6f, "29", "-2"}, TemperatureCase{-17.8f, "0", "-18"},
                    TemperatureCase{2.5f, "37", "3"}, TemperatureCase{-2.5f, "28", "-2"},
                    TemperatureCase{19.4f, "67", "19"}, TemperatureCase{0, "32", "0"},
                    TemperatureCase{-100, "-148", "-100"},
                    TemperatureCase{-100.5f, "Missing", "Missing"},
                    TemperatureCase{-999, "Missing", "Missing"}));

// A missing dew point does not spill into the temperature, which stays 68.
TEST(Panel, MissingDewPointLeavesTemperature) {
  ObservationRecord r = Report();
  r.DewPt = -999;
  const PanelModel p = BuildPanel(Inputs(r));
  EXPECT_EQ(p.lblTempOut, "68");
  EXPECT_EQ(p.lblDPOut, "Missing");
}

struct ValueCase {
  const char* what;
  float vis;
  float altimeter;
  int32_t cig;
  const char* visEnglish;
  const char* visMetric;
  const char* pressEnglish;
  const char* pressMetric;
  const char* cigEnglish;
  const char* cigMetric;
};

std::ostream& operator<<(std::ostream& os, const ValueCase& c) { return os << c.what; }

class ValueTable : public testing::TestWithParam<ValueCase> {};

// English visibility, pressure and ceiling go through the same masks as the formatting tests;
// Metric converts the value first.
TEST_P(ValueTable, VisibilityPressureCeiling) {
  const ValueCase& c = GetParam();
  ObservationRecord r = Report();
  r.Vis = c.vis;
  r.Altimeter = c.altimeter;
  r.Cig = c.cig;
  const PanelModel e = BuildPanel(Inputs(r, "English"));
  const PanelModel m = BuildPanel(Inputs(r, "Metric"));
  EXPECT_EQ(e.lblVisOut, c.visEnglish) << c.what;
  EXPECT_EQ(m.lblVisOut, c.visMetric) << c.what;
  EXPECT_EQ(e.lblPressOut, c.pressEnglish) << c.what;
  EXPECT_EQ(m.lblPressOut, c.pressMetric) << c.what;
  EXPECT_EQ(e.lblCigOut, c.cigEnglish) << c.what;
  EXPECT_EQ(m.lblCigOut, c.cigMetric) << c.what;
}

// Metric values traced: 10 mi is 16.09 km, written 16; 29.92 in Hg is about 1013.2 mb, written
// 1013; 12,000 ft is 3,657.6 m, written 3,658; 0.35 mi is 0.56 km, written 1. A ceiling of -1
// shows Fair Sky, not Missing. A zero pressure keeps the mask's zeros, 00.00 and 000.
INSTANTIATE_TEST_SUITE_P(
    Values, ValueTable,
    testing::Values(
        ValueCase{"typical", 10, 29.92f, 2500, "10.0", "16", "29.92", "1013", "2,500", "762"},
        ValueCase{"high ceiling", 6.249375f, 30.12f, 12000, "6.2", "10", "30.12", "1020", "12,000",
                  "3,658"},
        ValueCase{"missing", -1, -1, -1, "Missing", "Missing", "Missing", "Missing", "Fair Sky",
                  "Fair Sky"},
        ValueCase{"zeros", 0, 0, 0, "0.0", "0", "00.00", "000", "0", "0"},
        ValueCase{"fractions", 0.25f, 9.5f, 100, "0.3", "0", "09.50", "322", "100", "30"},
        ValueCase{"metres", 0.35f, 28.5f, 800, "0.4", "1", "28.50", "965", "800", "244"}));

// Only the exact text English picks English units; other cases of that word, the empty string and
// any other name all fall to Metric.
TEST(Panel, UnitRuleIsExactEnglishElseMetric) {
  for (const char* setting : {"English", "english", "ENGLISH", "", "Metric", "Imperial"}) {
    const PanelModel p = BuildPanel(Inputs(Report(), setting));
    const bool english = std::string(setting) == "English";
    EXPECT_EQ(p.english, english) << setting;
    EXPECT_EQ(p.units.unitSystem, english ? "English" : "Metric") << setting;
    EXPECT_EQ(p.units.lblTemp, english ? "Temp. (F)" : "Temp. (C)") << setting;
  }
}

TEST(Panel, UnitCaptionSets) {
  const UnitCaptions e = EnglishLabels();
  EXPECT_EQ(e.lblDP, "Dew Point (F)");
  EXPECT_EQ(e.lblVis, "Visibility (mi)");
  EXPECT_EQ(e.lblVisOutTip, "Current visibility (miles)");
  EXPECT_EQ(e.lblPress, "Press. (in Hg)");
  EXPECT_EQ(e.lblPressOutTip, "Current pressure (inches of Mercury)");
  EXPECT_EQ(e.lblCig, "Ceiling (ft)");
  const UnitCaptions m = MetricLabels();
  EXPECT_EQ(m.lblDP, "Dew Point (C)");
  EXPECT_EQ(m.lblVis, "Visibility (km)");
  EXPECT_EQ(m.lblVisOutTip, "Current visibility (kilometers)");
  EXPECT_EQ(m.lblPress, "Press. (mb)");
  EXPECT_EQ(m.lblPressOutTip, "Current pressure (millibars)");
  EXPECT_EQ(m.lblCig, "Ceiling (m)");
}

struct ForecastCase {
  const char* high;
  const char* low;
  const char* metricHigh;
  const char* metricLow;
};

std::ostream& operator<<(std::ostream& os, const ForecastCase& c) {
  return os << c.high << "/" << c.low;
}

class ForecastTable : public testing::TestWithParam<ForecastCase> {};

// Forecast text is in Fahrenheit. English shows it as given, while Metric converts each side on
// its own: 45 F gives 7 (from 7.2) and -4 F gives exactly -20. A Missing side stays Missing while
// the other side still converts.
TEST_P(ForecastTable, EnglishAsGivenMetricConverted) {
  const ForecastCase& c = GetParam();
  PanelInputs in = Inputs(Report(), "English");
  in.mosHigh = c.high;
  in.mosLow = c.low;
  const PanelModel e = BuildPanel(in);
  EXPECT_EQ(e.lblFcstHighOut, c.high);
  EXPECT_EQ(e.lblFcstLowOut, c.low);
  in.unitSystem = "Metric";
  const PanelModel m = BuildPanel(in);
  EXPECT_EQ(m.lblFcstHighOut, c.metricHigh);
  EXPECT_EQ(m.lblFcstLowOut, c.metricLow);
}

INSTANTIATE_TEST_SUITE_P(Forecasts, ForecastTable,
                         testing::Values(ForecastCase{"45", "-4", "7", "-20"},
                                         ForecastCase{"45", "Missing", "45", "Missing"},
                                         ForecastCase{"Missing", "-4", "Missing", "-4"},
                                         ForecastCase{"Missing", "Missing", "Missing", "Missing"},
                                         ForecastCase{"32", "212", "0", "100"},
                                         ForecastCase{"99", "0", "37", "-18"}));

// The menu time is up to four characters taken from the eighth character of the report text
// onward. So "KBIS 211756Z" gives 1756 and "KBIS 2117" gives 17, while text of seven characters or
// fewer gives an empty time.
TEST(Panel, MenuCaptionsFromTheReport) {
  ObservationRecord r = Report();
  PanelModel p = BuildPanel(Inputs(r));
  EXPECT_EQ(p.mnuValid, "Valid: 1756UTC");
  EXPECT_EQ(p.mnuValidOb, r.RawOb);

  for (const char* shortText : {"", "KBIS", "KBIS 2"}) {
    r.RawOb = shortText;
    EXPECT_EQ(BuildPanel(Inputs(r)).mnuValid, "Valid: UTC") << shortText;
  }
  r.RawOb = "KBIS 2117";
  EXPECT_EQ(BuildPanel(Inputs(r)).mnuValid, "Valid: 17UTC");
}

TEST(Panel, WindowCaptionAndTrayText) {
  const PanelModel p = BuildPanel(Inputs(Report()));
  // The window caption is the station name followed by a fixed suffix; the tray text is the
  // temperature as shown in English.
  EXPECT_EQ(p.caption, "Bismarck - Sky Ticker Lite");
  EXPECT_EQ(p.trayText, "68");
}

// An all-zero record reads as 0 C (32 F), calm wind, sky code 0 and no weather flags, so at noon
// local time the clear day picture is chosen. The empty report text leaves the tray tip's time
// blank, giving "Valid: Z".
TEST(Panel, ZeroRecordBeforeTheFirstObservation) {
  PanelInputs in = Inputs(ObservationRecord{}, "English");
  in.localTime = "12:00:00";
  PanelModel e = BuildPanel(in);
  EXPECT_EQ(e.lblTempOut, "32");
  EXPECT_EQ(e.lblDPOut, "32");
  EXPECT_EQ(e.lblVisOut, "0.0");
  EXPECT_EQ(e.lblPressOut, "00.00");
  EXPECT_EQ(e.lblCigOut, "0");
  EXPECT_EQ(e.mnuValid, "Valid: UTC");
  EXPECT_EQ(e.mnuValidOb, "");
  EXPECT_TRUE(e.wind.arrow);
  EXPECT_EQ(e.wind.text, "Calm Winds");
  EXPECT_FALSE(e.wind.gustText);
  EXPECT_EQ(e.skyStep, SkyStep::Picture);
  EXPECT_EQ(e.skyKey, "CLD");
  EXPECT_EQ(e.skyTip, "Clear");
  EXPECT_EQ(e.wxKey, "NOWX");
  EXPECT_EQ(e.wxTip, "No significant weather");
  EXPECT_EQ(TrayTipText(e.trayTip), "Valid: Z\r\nClear\r\nTemp: 32\r\nDP: 32");

  in.unitSystem = "Metric";
  const PanelModel m = BuildPanel(in);
  EXPECT_EQ(m.lblTempOut, "0");
  EXPECT_EQ(m.lblVisOut, "0");
  EXPECT_EQ(m.lblPressOut, "000");
  EXPECT_EQ(m.lblCigOut, "0");
}

// A sky code above 6 keeps the previous picture, and that picture's tip carries into the second
// line of the tray tip.
TEST(Panel, SkyCodeAboveSixKeepsThePreviousTipInTheTray) {
  ObservationRecord r = Report();
  r.SkyCon = 7;
  PanelInputs in = Inputs(r);
  in.previousSkyTip = "Partly Cloudy";
  const PanelModel p = BuildPanel(in);
  EXPECT_EQ(p.skyStep, SkyStep::Keep);
  EXPECT_EQ(p.skyTip, "Partly Cloudy");
  EXPECT_EQ(TrayTipText(p.trayTip), "Valid: 1756Z\r\nPartly Cloudy\r\nTemp: 68\r\nDP: 50");
}

// A negative sky code gives no key and the tip Missing; a temperature of -999 makes the tray text
// Missing as well.
TEST(Panel, MissingSkyShowsMissingInTheTray) {
  ObservationRecord r = Report();
  r.SkyCon = -1;
  r.Temp = -999;
  const PanelModel p = BuildPanel(Inputs(r));
  EXPECT_EQ(p.skyStep, SkyStep::Missing);
  EXPECT_EQ(p.skyKey, "");
  EXPECT_EQ(p.skyTip, "Missing");
  EXPECT_EQ(p.trayText, "Missing");
  EXPECT_EQ(TrayTipText(p.trayTip), "Valid: 1756Z\r\nMissing\r\nTemp: Missing\r\nDP: 50");
}

TEST(Panel, InputsForTakeRecordGuidanceAndSettingsOnly) {
  MosGuidance mos;
  MOS_Load(mos, "KBIS   GFS MOS GUIDANCE    8/21/2005  1200 UTC\xFFN/X  -5  7");
  ASSERT_NE(MOS_High(mos), MOS_Low(mos));  // a swap must show
  Settings settings;
  settings.UnitSystem = "Metric";
  settings.StationName = "Bismarck";
  settings.Latitude = 46.8;
  settings.Longitude = -100.8;

  // The expected values come from the same MOS_High and MOS_Low calls, so the test checks that
  // they are copied into the right fields, not how they are parsed.
  const PanelInputs in = PanelInputsFor(Report(), mos, settings);
  EXPECT_EQ(in.obs.RawOb, Report().RawOb);
  EXPECT_EQ(in.obs.Temp, Report().Temp);
  EXPECT_EQ(in.mosHigh, MOS_High(mos));
  EXPECT_EQ(in.mosLow, MOS_Low(mos));
  EXPECT_EQ(in.unitSystem, "Metric");
  EXPECT_EQ(in.stationName, "Bismarck");
  EXPECT_EQ(in.latitude, 46.8);
  EXPECT_EQ(in.longitude, -100.8);
  // The clocks and the previous sky tip are the caller's to fill.
  const PanelInputs defaults;
  EXPECT_EQ(in.nistMonth, defaults.nistMonth);
  EXPECT_EQ(in.nistDay, defaults.nistDay);
  EXPECT_EQ(in.nistTime, defaults.nistTime);
  EXPECT_EQ(in.localTime, defaults.localTime);
  // The previous sky tip starts as kSkyDesignTip rather than empty.
  EXPECT_EQ(in.previousSkyTip, kSkyDesignTip);
}

}  // namespace
