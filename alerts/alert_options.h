#pragma once
// The alerts' own setting, kept in a small file beside the program's settings file
// (the settings file itself keeps its fifteen values, byte for byte).
#include <optional>
#include <string>

inline constexpr const char* kAlertOptionsFileName = "skyticker-alerts.ini";

// The options file in the folder of the given settings file.
std::string AlertOptionsPath(const std::string& settingsFile);

// "notify = yes|no"; a missing or unreadable file, or a line it does not know, keeps
// notifications on.
bool ReadNotifyOnAlerts(const std::string& path);

// Writes the file (through a temporary file renamed over it, creating its folder);
// a message when that failed.
std::optional<std::string> WriteNotifyOnAlerts(const std::string& path, bool notify);
