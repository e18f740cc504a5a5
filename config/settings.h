#pragma once
// The persistent settings and their file "skyticker2.ini" (fifteen quoted or bare
// values, CR LF line ends).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Settings {
  std::string StationId;
  std::string MosStationId;
  std::string StationName;
  std::string UnitSystem;
  int16_t ShowTrayNotice = 0;  // True = -1
  std::string TrayOnOpen;
  std::string RadarSiteId;
  double Latitude = 0;
  double Longitude = 0;
  std::string Reserved1, Reserved2, Reserved3, Reserved4, Reserved5, Reserved6;
};

inline constexpr const char* kSettingsFileName = "skyticker2.ini";

// What stands in for a guidance station or radar site when none is near.
inline constexpr std::string_view kNoSite = "++++";

// The settings a first start uses (Bismarck, English units, ...); the reserved values
// are empty.
Settings DefaultSettings();

// Puts the default station into settings: its identifier, name, guidance station,
// radar site and position (what a first run keeps when no station was chosen).
void ApplyDefaultStation(Settings& settings);

// True when path names an ordinary (non-hidden) file.
bool SettingsFileExists(const std::string& path = kSettingsFileName);

// Fills settings from the file; on a missing file sets the defaults and saves them.
// Returns a message for the user when the file was damaged or unreadable (the values
// that could be read are kept, the rest take their defaults); nullopt otherwise.
std::optional<std::string> LoadSettings(Settings& settings,
                                        const std::string& path = kSettingsFileName);

// Writes all fifteen values (through a temporary file renamed over the old one).
// Returns a message when the file could not be written; nullopt on success.
std::optional<std::string> SaveSettings(const Settings& settings,
                                        const std::string& path = kSettingsFileName);

// The exact bytes SaveSettings writes for these settings.
std::string SettingsFileText(const Settings& settings);
