/*
 * Stores one yes/no switch for alert notifications in a small text file beside the settings file.
 * Reading tolerates a missing file and unknown lines. Writing goes through a temporary file that
 * is renamed into place.
 */
#include "alerts/alert_options.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/file_locations.h"

std::string AlertOptionsPath(const std::string& settingsFile) {
  const std::filesystem::path folder = std::filesystem::path(settingsFile).parent_path();
  // A bare file name has no parent folder, so the options file name is then used on its own,
  // relative to the working directory.
  return (folder.empty() ? std::filesystem::path(kAlertOptionsFileName) : folder / kAlertOptionsFileName)
      .string();
}

bool ReadNotifyOnAlerts(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;
  std::string line;
  bool notify = true;
  // Only the first 100 lines are examined, and the last matching line among them wins.
  for (int n = 0; n < 100 && std::getline(in, line); ++n) {
    std::string compact;
    for (char c : line) {
      // Blanks, tabs and CRs are dropped first, so "notify = no" and "notify=no\r" both match.
      if (c != ' ' && c != '\t' && c != '\r') compact += c;
    }
    if (compact == "notify=no") notify = false;
    if (compact == "notify=yes") notify = true;
  }
  return notify;
}

std::optional<std::string> WriteNotifyOnAlerts(const std::string& path, bool notify) {
  if (auto err = MakeFolderFor(path)) return err;
  const std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << "# SkyTicker weather alerts\nnotify = " << (notify ? "yes" : "no") << "\n";
    out.flush();
    if (!out) return "cannot write " + temp;
  }
  std::error_code ec;
  // The old file is only replaced once the new one is complete; on failure the temporary file is
  // removed.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return "cannot write " + path;
  }
  return std::nullopt;
}
