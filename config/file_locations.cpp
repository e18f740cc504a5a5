/*
 * Turns an explicit FileEnvironment into the paths of the data, configuration, cache, settings and
 * endpoint files, and writes or removes the start-at-login desktop entry.
 * FileEnvironmentFromProcess reads the process environment once. The path functions only test
 * whether folders or files exist, while MakeFolderFor, WriteAutostartEntry and
 * RemoveAutostartEntry change the disk. ConfigHome feeds the settings, endpoint and autostart
 * paths, so when it is empty each of them falls back to the working folder or gives up.
 */
#include "config/file_locations.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "config/endpoints.h"
#include "config/settings.h"

#ifndef SKYTICKER_VERSION
#error "SKYTICKER_VERSION comes from the project version in CMakeLists.txt"
#endif
#ifndef SKYTICKER_SOURCE_DATA
// An empty source data folder never passes IsFolder, so DataFolder skips this step on such builds.
#define SKYTICKER_SOURCE_DATA ""
#endif

namespace fs = std::filesystem;

namespace {

// Keeps unset (nullopt) apart from set but empty (empty string), because callers treat the two
// differently: an empty XDG_CONFIG_DIRS falls back to /etc/xdg, and an empty SKYTICKER_DATA_DIR is
// ignored.
std::optional<std::string> Env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The error_code overload reports a missing or unreadable path as false instead of throwing.
bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

// A file in the working folder: the bare name when that folder is the current one,
// as the program has always opened it.
std::string InWorkingDir(const FileEnvironment& env, const char* name) {
  // With workingDir "" or ".", the result is just the file name, resolved against the process's
  // current directory when opened.
  if (env.workingDir.empty() || env.workingDir == ".") return name;
  return (fs::path(env.workingDir) / name).string();
}

std::string Join(const std::string& folder, const char* a, const char* b) {
  return (fs::path(folder) / a / b).string();
}

}  // namespace

FileEnvironment FileEnvironmentFromProcess(const std::string& executablePath) {
  FileEnvironment env;
  env.executablePath = executablePath;
  env.sourceDataDir = SKYTICKER_SOURCE_DATA;
  env.dataDirOverride = Env("SKYTICKER_DATA_DIR");
  env.home = Env("HOME");
  env.xdgConfigHome = Env("XDG_CONFIG_HOME");
  env.xdgConfigDirs = Env("XDG_CONFIG_DIRS");
  env.xdgCacheHome = Env("XDG_CACHE_HOME");
  return env;
}

std::string RunningExecutablePath(const char* argv0) {
  std::error_code ec;
  // Where /proc/self/exe cannot be read, ec is set and argv0 is used. For example, "./bin/x" run
  // from /home/u becomes /home/u/./bin/x, then /home/u/bin/x after lexically_normal; if absolute()
  // fails, argv0 comes back as given.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && self.is_absolute()) return self.string();
  if (argv0 == nullptr || *argv0 == '\0') return {};
  fs::path given = fs::absolute(argv0, ec);
  return ec ? std::string(argv0) : given.lexically_normal().string();
}

std::string DataFolder(const FileEnvironment& env) {
  if (env.dataDirOverride && !env.dataDirOverride->empty()) return *env.dataDirOverride;
  std::string installed;
  if (!env.executablePath.empty()) {
    // /usr/bin/skyticker gives /usr/bin/../share/skyticker, normalised to /usr/share/skyticker;
    // symbolic links are not followed.
    installed = (fs::path(env.executablePath).parent_path() / ".." / "share" / kConfigFolderName)
                    .lexically_normal()
                    .string();
    if (IsFolder(installed)) return installed;
  }
  if (IsFolder(env.sourceDataDir)) return env.sourceDataDir;
  // Only when the executable path is unknown and no source folder exists is "." returned.
  return installed.empty() ? std::string(".") : installed;
}

std::string ConfigHome(const FileEnvironment& env) {
  // Relative values are invalid for these variables and are ignored.
  if (env.xdgConfigHome && fs::path(*env.xdgConfigHome).is_absolute()) return *env.xdgConfigHome;
  // An empty XDG_CONFIG_HOME is not absolute, so it also falls through to HOME.
  if (env.home && !env.home->empty()) return (fs::path(*env.home) / ".config").string();
  return {};
}

std::string CacheFolder(const FileEnvironment& env) {
  if (env.xdgCacheHome && fs::path(*env.xdgCacheHome).is_absolute())
    return (fs::path(*env.xdgCacheHome) / kConfigFolderName).string();
  if (env.home && !env.home->empty()) return (fs::path(*env.home) / ".cache" / kConfigFolderName).string();
  return {};
}

SettingsLocation SettingsFileLocation(const FileEnvironment& env) {
  const std::string old = InWorkingDir(env, kSettingsFileName);
  const std::string config = ConfigHome(env);
  // Both the existing old file and the case with no config home give inWorkingDir true, so
  // settings stay in the working folder.
  if (SettingsFileExists(old) || config.empty()) return {old, true};
  return {Join(config, kConfigFolderName, kSettingsFileName), false};
}

std::vector<std::string> EndpointFiles(const FileEnvironment& env) {
  std::vector<std::string> system;
  const std::string dirs =
      env.xdgConfigDirs && !env.xdgConfigDirs->empty() ? *env.xdgConfigDirs : "/etc/xdg";
  // The <= bound also handles the last segment. Empty segments (from "::" or a trailing colon) and
  // relative ones fail is_absolute and are dropped. For example, "/a:/b" yields /b/… then /a/…,
  // then the user's file, then the working folder's file.
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    if (fs::path(dir).is_absolute()) system.push_back(Join(dir, kConfigFolderName, kEndpointsFileName));
    start = end + 1;
  }
  // The first folder of the list is the most important one, so it applies last.
  std::vector<std::string> files(system.rbegin(), system.rend());
  const std::string config = ConfigHome(env);
  if (!config.empty()) files.push_back(Join(config, kConfigFolderName, kEndpointsFileName));
  files.push_back(InWorkingDir(env, kEndpointsFileName));
  return files;
}

std::string AutostartFilePath(const FileEnvironment& env) {
  const std::string config = ConfigHome(env);
  if (config.empty()) return {};
  return (fs::path(config) / "autostart" / (std::string(kApplicationId) + ".desktop")).string();
}

std::string DesktopExecValue(const std::string& programPath) {
  // Quoting of an Exec argument, then the escapes of a string value over it.
  std::string quoted = "\"";
  // Backslash-escapes ", `, $ and \, and doubles %. For example, a"b%c becomes "a\"b%%c".
  for (char c : programPath) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
    if (c == '%') quoted += '%';
  }
  quoted += '"';
  std::string value;
  // The second pass doubles each backslash, so "a\"b%%c" is stored in the file as "a\\"b%%c".
  for (char c : quoted) {
    switch (c) {
      case '\\': value += "\\\\"; break;
      case '\n': value += "\\n"; break;
      case '\t': value += "\\t"; break;
      case '\r': value += "\\r"; break;
      default: value += c;
    }
  }
  return value;
}

std::string AutostartEntryText(const std::string& programPath) {
  return std::string("[Desktop Entry]\n"
                     "Type=Application\n"
                     "Name=SkyTicker\n"
                     "Comment=Current weather of one station in the notification area\n"
                     "Icon=") +
         kApplicationId + "\nExec=" + DesktopExecValue(programPath) +
         "\nTerminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

std::optional<std::string> MakeFolderFor(const std::string& filePath) {
  const fs::path folder = fs::path(filePath).parent_path();
  // A bare file name has no parent, so nothing needs creating.
  if (folder.empty()) return std::nullopt;
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return std::nullopt;
  // Made one level at a time, so each new folder gets its mode and an existing one keeps its own.
  fs::path made;
  // For an absolute path the first part is "/", which already exists. Only folders created here
  // reach the permissions call.
  for (const fs::path& part : folder) {
    made /= part;
    if (fs::is_directory(made, ec)) continue;
    if (!fs::create_directory(made, ec) && !fs::is_directory(made)) {
      return "cannot create the folder " + made.string() + ": " + ec.message();
    }
    fs::permissions(made, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  return std::nullopt;
}

std::optional<std::string> WriteAutostartEntry(const std::string& entryPath,
                                               const std::string& programPath) {
  if (entryPath.empty()) return "no home folder is known for the start-at-login entry";
  if (auto error = MakeFolderFor(entryPath)) return error;
  const std::string text = AutostartEntryText(programPath);
  // Truncation replaces an earlier entry completely; binary mode writes the text byte for byte.
  std::ofstream out(entryPath, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  // Checked after close so that a failed open and a failed flush are both reported.
  if (!out) return "cannot write " + entryPath;
  return std::nullopt;
}

std::optional<std::string> RemoveAutostartEntry(const std::string& entryPath) {
  std::error_code ec;
  // Removing an entry that does not exist sets no error, so disabling twice is not a failure.
  fs::remove(entryPath, ec);
  if (ec) return "cannot remove " + entryPath + ": " + ec.message();
  return std::nullopt;
}

bool AutostartEntryExists(const std::string& entryPath) {
  std::error_code ec;
  return !entryPath.empty() && fs::is_regular_file(entryPath, ec);
}

// The #error above guarantees this macro is defined at build time.
const char* ProgramVersion() { return SKYTICKER_VERSION; }
