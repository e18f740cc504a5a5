// One display update, step by step: units, value captions, menu captions, wind,
// sky, weather, forecast, tray and window caption.
#include <cmath>
#include <cstdio>

#include "config/settings.h"
#include "decode/text_rules.h"
#include "display/ages.h"
#include "display/format.h"
#include "display/panel.h"
#include "display/steps.h"
#include "forecast/mos.h"
#include "net/nist_clock.h"

namespace {

constexpr float kLowestTemperature = -100;  // below it a temperature counts as missing
constexpr const char* kMissing = "Missing";

// Temperatures are single precision; the arithmetic is done in double, which holds
// every single value exactly.
std::string TemperatureText(float celsius, bool english) {
  const double v = celsius;
  return WholeNumberText(english ? std::floor(v * 1.8 + 32 + 0.5) : std::floor(v + 0.5));
}

std::string ForecastCelsius(const std::string& fahrenheitText) {
  const double n = LeadingNumber(fahrenheitText);
  return WholeNumberText(std::floor((n - 32) / 1.8 + 0.5));
}

}  // namespace

PanelInputs PanelInputsFor(const ObservationRecord& obs, const MosGuidance& mos,
                           const Settings& settings) {
  PanelInputs in;
  in.obs = obs;
  in.mosHigh = MOS_High(mos);
  in.mosLow = MOS_Low(mos);
  in.unitSystem = settings.UnitSystem;
  in.stationName = settings.StationName;
  in.latitude = settings.Latitude;
  in.longitude = settings.Longitude;
  if (mos.MosAvailable != 0) in.guidanceIssued = GuidanceIssued(mos.MosText);
  return in;
}

UnitCaptions EnglishLabels() {
  UnitCaptions u;
  u.lblTemp = "Temp. (F)";
  u.lblDP = "Dew Point (F)";
  u.lblVis = "Visibility (mi)";
  u.lblVisOutTip = "Current visibility (miles)";
  u.lblPress = "Press. (in Hg)";
  u.lblPressOutTip = "Current pressure (inches of Mercury)";
  u.lblCig = "Ceiling (ft)";
  u.unitSystem = "English";
  return u;
}

UnitCaptions MetricLabels() {
  UnitCaptions u;
  u.lblTemp = "Temp. (C)";
  u.lblDP = "Dew Point (C)";
  u.lblVis = "Visibility (km)";
  u.lblVisOutTip = "Current visibility (kilometers)";
  u.lblPress = "Press. (mb)";
  u.lblPressOutTip = "Current pressure (millibars)";
  u.lblCig = "Ceiling (m)";
  u.unitSystem = "Metric";
  return u;
}

PanelModel BuildPanel(const PanelInputs& in) {
  PanelModel m;
  const ObservationRecord& obs = in.obs;
  m.reportHeld = !obs.RawOb.empty();

  // Units: only the exact text "English" keeps English; anything else is Metric.
  m.english = in.unitSystem == "English";
  m.units = m.english ? EnglishLabels() : MetricLabels();
  const bool english = m.english;

  m.lblTempOut = TemperatureText(obs.Temp, english);
  m.lblDPOut = TemperatureText(obs.DewPt, english);

  m.mnuValid = "Valid: ";
  m.mnuValid += Mid(obs.RawOb, 8, 4);
  m.mnuValid += "UTC";
  m.mnuValidOb = obs.RawOb;

  if (obs.Temp < kLowestTemperature) m.lblTempOut = kMissing;
  if (obs.DewPt < kLowestTemperature) m.lblDPOut = kMissing;

  if (obs.Vis < 0) {
    m.lblVisOut = kMissing;
  } else {
    m.lblVisOut = english ? FormatMaskSingle(obs.Vis, "#0.0") : FormatMask(obs.Vis * 1.61, "#0");
  }

  if (obs.Altimeter < 0) {
    m.lblPressOut = kMissing;
  } else {
    m.lblPressOut = english ? FormatMaskSingle(obs.Altimeter, "00.00")
                            : FormatMask(obs.Altimeter * 33.8667, "#000");
  }

  if (obs.Cig < 0) {
    m.lblCigOut = "Fair Sky";
  } else {
    m.lblCigOut = english ? FormatMask(obs.Cig, "##,##0") : FormatMask(obs.Cig * 0.3048, "##,##0");
  }

  m.wind = DrawWind(obs, english);

  SkyResult sky = ChooseSkyPicture(in);
  m.skyStep = sky.step;
  m.skyKey = std::move(sky.key);
  m.skyTip = std::move(sky.tip);

  WeatherResult wx = ChooseWeatherPicture(obs.WxFlags);
  m.wxKey = std::move(wx.key);
  m.wxTip = std::move(wx.tip);

  if (english || in.mosHigh == kMissing || in.mosLow == kMissing) {
    m.lblFcstHighOut = in.mosHigh;
    m.lblFcstLowOut = in.mosLow;
  } else {
    m.lblFcstHighOut = ForecastCelsius(in.mosHigh);
    m.lblFcstLowOut = ForecastCelsius(in.mosLow);
  }

  if (in.nowUtc) {
    m.observationAgeMinutes = ObservationAgeMinutes(obs.DTG, *in.nowUtc);
    if (in.guidanceIssued) m.guidanceAgeMinutes = MinutesBetween(*in.guidanceIssued, *in.nowUtc);
  }
  m.observationStale = IsStale(m.observationAgeMinutes, kObservationStaleMinutes);
  m.guidanceStale = IsStale(m.guidanceAgeMinutes, kGuidanceStaleMinutes);
  if (m.observationAgeMinutes) {
    m.observationAgeTip = "Report of " + std::string(Mid(obs.RawOb, 8, 4)) + "Z: " +
                          (m.observationStale ? "old, " : "") + AgeWords(*m.observationAgeMinutes);
  }
  if (m.guidanceAgeMinutes) {
    const UtcFields issued = UtcFieldsOf(*in.guidanceIssued);
    char hhmm[16];
    std::snprintf(hhmm, sizeof hhmm, "%02d%02d", issued.hour, issued.minute);
    m.guidanceAgeTip = std::string("Guidance of ") + hhmm + "Z: " + (m.guidanceStale ? "old, " : "") +
                       AgeWords(*m.guidanceAgeMinutes);
  }

  m.trayText = m.lblTempOut;
  m.trayTip = MakeTrayTip(obs.RawOb, m.skyTip, m.lblTempOut, m.lblDPOut, m.observationAgeMinutes);
  m.caption = in.stationName + " - Sky Ticker Lite";
  return m;
}
