#pragma once
// The steps of one panel build, callable on their own (BuildPanel runs them in
// order).  Keys, phrases and texts are the ones the main window shows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "display/panel.h"

// Wind: the picture's lines and texts for the held record.
WindDrawing DrawWind(const ObservationRecord& obs, bool english);
// The compass name of a direction in degrees, "" for one between the named ranges.
std::string WindDirectionName(int32_t degrees);
// "14MPH" / "7.7 m/s" for a speed in knots.
std::string WindSpeedText(int32_t knots, bool english);

// Day or night at the station: the time-server clock when it has a date, else the
// computer's local clock.
bool IsDaytime(const PanelInputs& in);

// Whether a build with these inputs reads the time-server time text (the sky step
// decides day or night for every sky code of 0 or more, and only a set clock is
// asked for its time).  Lets the shell fetch GetNistTime() exactly when the update
// would.
bool PanelReadsNistTime(const PanelInputs& in);

struct SkyResult {
  SkyStep step = SkyStep::Picture;
  std::string key;  // when step == Picture
  std::string tip;  // the sky tooltip after the step
};
SkyResult ChooseSkyPicture(const PanelInputs& in);

// Appends a phrase to the weather tooltip; "new" starts it afresh.
void AddWeatherPhrase(std::string& tip, std::string_view phrase);

struct WeatherResult {
  std::string key;
  std::string tip;
};
WeatherResult ChooseWeatherPicture(int32_t wxFlags);

// The tray tooltip field: 64 characters, text (cut at 63) then NUL then blanks.  The
// first line says the report's time and, when known, its age (see ValidLine).
std::string MakeTrayTip(std::string_view rawOb, std::string_view skyTip,
                         std::string_view tempCaption, std::string_view dewPointCaption,
                         std::optional<int> ageMinutes = std::nullopt);
