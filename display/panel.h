#pragma once
// The text side of one display update: every caption, tooltip, picture key, the
// wind drawing and the tray tip, computed from the held observation, the guidance
// answers, the settings and the clocks.  The window only paints what this returns.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "display/tray_tip.h"  // TrayTipText, for the panel's trayTip
#include "decode/observation.h"

struct MosGuidance;
struct Settings;

// The sky picture's tooltip until an update replaces it.
inline constexpr const char* kSkyDesignTip = "Current sky condition, amount of cloudiness";

struct PanelInputs {
  ObservationRecord obs;
  std::string mosHigh = "Missing";  // MOS_High()
  std::string mosLow = "Missing";   // MOS_Low()
  std::string unitSystem;           // setting UnitSystem
  std::string stationName;          // setting StationName
  double latitude = 0, longitude = 0;
  // Time-server clock: GetNistMonth() (0 = not set), GetNistDay(), GetNistTime().
  int16_t nistMonth = 0, nistDay = 0;
  std::string nistTime;
  std::string localTime = "12:00:00";  // computer's local time of day, hh:mm:ss
  // UTC now (seconds since 1970): the time-server clock, else the computer's clock;
  // nullopt leaves every age unknown.
  std::optional<int64_t> nowUtc;
  // The issue time of the stored guidance bulletin (GuidanceIssued), when known.
  std::optional<int64_t> guidanceIssued;
  // What the previous update left in the sky tooltip (read when the sky step keeps it).
  std::string previousSkyTip = kSkyDesignTip;
};

// The inputs that come from the held record, the guidance and the settings; the
// clocks and the previous sky tip keep their defaults for the caller to fill.
PanelInputs PanelInputsFor(const ObservationRecord& obs, const MosGuidance& mos,
                           const Settings& settings);

struct UnitCaptions {
  std::string lblTemp, lblDP, lblVis, lblVisOutTip, lblPress, lblPressOutTip, lblCig;
  std::string unitSystem;  // the value the setting takes
};

UnitCaptions EnglishLabels();
UnitCaptions MetricLabels();

struct LineF {
  float x1, y1, x2, y2;
};

struct WindDrawing {
  // true: erase, write text ("Wind Data Unavailable") at (0, 0), nothing else.
  bool unavailable = false;
  bool arrow = false;          // draw the four lines below
  std::array<LineF, 4> lines{};  // C-D, C-A, A-B, B-C
  std::string text;            // top line, centred on x = 66, top at y = 0
  std::optional<std::string> gustText;  // bottom line, centred on x = 66, ending on y = 132
};

enum class SkyStep { Missing, Keep, Picture };

struct PanelModel {
  bool english = true;
  UnitCaptions units;
  std::string lblTempOut, lblDPOut, lblVisOut, lblPressOut, lblCigOut;
  std::string lblFcstHighOut, lblFcstLowOut;
  std::string mnuValid, mnuValidOb;
  WindDrawing wind;
  SkyStep skyStep = SkyStep::Picture;
  std::string skyKey;  // when skyStep == Picture
  std::string skyTip;  // the sky tooltip after the step ("Missing", kept, or the phrase)
  std::string wxKey;
  std::string wxTip;
  std::string trayText;  // text drawn on the tray tile (the lblTempOut caption)
  std::string trayTip;   // the 64-character tip field: text, NUL, blank padding
  std::string caption;   // window caption
  // Ages in whole minutes (nullopt: unknown) and whether they are past their limits.
  std::optional<int> observationAgeMinutes;
  bool observationStale = false;
  std::optional<int> guidanceAgeMinutes;
  bool guidanceStale = false;
  std::string observationAgeTip;  // "Report of 0856Z: 47 min ago"; empty without a report time
  std::string guidanceAgeTip;     // "Guidance of 1200Z: 3 h ago"; empty without a bulletin time
  // False while no report of the station is held (a guidance bulletin came first): the
  // observation's values are then the empty record's zeros, which must not be shown.
  bool reportHeld = true;
};

PanelModel BuildPanel(const PanelInputs& in);
