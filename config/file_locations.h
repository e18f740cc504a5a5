#pragma once
// Where the program's files are: the shipped data (station files, pictures, map,
// artwork, help page, demo pictures), the settings file, the endpoint files and the
// start-at-login entry.  Pure decisions over an explicit environment, so every case
// can be tried without touching the real one; FileEnvironmentFromProcess fills it
// from the running process.
#include <optional>
#include <string>
#include <vector>

// The application id: desktop entry, icons, metadata and the autostart entry.
inline constexpr const char* kApplicationId = "org.skyticker.SkyTicker";

// The folder below XDG configuration folders that holds the program's files.
inline constexpr const char* kConfigFolderName = "skyticker";

struct FileEnvironment {
  std::string executablePath;  // absolute path of the running program; empty if unknown
  std::string sourceDataDir;   // the source tree's data/ of a build; empty if none
  std::optional<std::string> dataDirOverride;  // SKYTICKER_DATA_DIR
  std::optional<std::string> home;             // HOME
  std::optional<std::string> xdgConfigHome;    // XDG_CONFIG_HOME
  std::optional<std::string> xdgConfigDirs;    // XDG_CONFIG_DIRS
  std::optional<std::string> xdgCacheHome;     // XDG_CACHE_HOME
  std::string workingDir = ".";                // where a settings file of old is looked for
};

// The environment of this process: the variables above, the build's source data
// folder (compiled in) and the given executable path.
FileEnvironment FileEnvironmentFromProcess(const std::string& executablePath);

// The path of the running executable (from /proc/self/exe), else argv0 made absolute.
std::string RunningExecutablePath(const char* argv0);

// The data folder: SKYTICKER_DATA_DIR when set and not empty; else <bin>/../share/skyticker
// when that folder exists; else the source tree's data/ when it exists; else the
// installed place (so that messages name where the files were expected).
std::string DataFolder(const FileEnvironment& env);

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config; empty when neither is known.
std::string ConfigHome(const FileEnvironment& env);

// <$XDG_CACHE_HOME (absolute) or $HOME/.cache>/skyticker; empty when neither is known.
std::string CacheFolder(const FileEnvironment& env);

struct SettingsLocation {
  std::string path;           // the settings file to read and write
  bool inWorkingDir = false;  // a file of old in the working folder
};

// A skyticker2.ini already in the working folder stays in use there; otherwise the
// file lives in <config home>/skyticker/ (the working folder when no home is known).
SettingsLocation SettingsFileLocation(const FileEnvironment& env);

// The endpoint files in the order they apply (a later one overrides an earlier one):
// every folder of $XDG_CONFIG_DIRS from the least to the most important (default
// /etc/xdg), then the user's configuration folder, each with skyticker/ and the file
// name; last the file in the working folder.  Missing files are left to the reader.
std::vector<std::string> EndpointFiles(const FileEnvironment& env);

// <config home>/autostart/<application id>.desktop; empty when no home is known.
std::string AutostartFilePath(const FileEnvironment& env);

// The Exec value that runs the program at programPath, quoted as desktop entries want.
std::string DesktopExecValue(const std::string& programPath);

// The whole start-at-login entry for the program at programPath.
std::string AutostartEntryText(const std::string& programPath);

// Writes the entry (creating its folder) or removes it.  A message when that failed.
std::optional<std::string> WriteAutostartEntry(const std::string& entryPath,
                                               const std::string& programPath);
std::optional<std::string> RemoveAutostartEntry(const std::string& entryPath);
bool AutostartEntryExists(const std::string& entryPath);

// Creates the folder that will hold filePath when it is missing (mode 0700 for the
// folders made, as for any folder of the user's configuration).  A message on failure.
std::optional<std::string> MakeFolderFor(const std::string& filePath);

// The project version, "1.21".
const char* ProgramVersion();
