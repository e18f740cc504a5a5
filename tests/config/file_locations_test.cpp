#include "config/file_locations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"

namespace fs = std::filesystem;

namespace {

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A scratch tree: an installed program (prefix/bin, prefix/share/skyticker), a build of
// it (build/app/skyticker) beside its source data folder, and a working folder.
class FileLocations : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("sky-locations-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "prefix/bin");
    fs::create_directories(root_ / "prefix/share/skyticker");
    fs::create_directories(root_ / "build/app");
    fs::create_directories(root_ / "src/data");
    fs::create_directories(root_ / "work");
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string P(const std::string& relative) const { return (root_ / relative).string(); }

  fs::path root_;
};

TEST_F(FileLocations, DataSettingsAndEndpointFilesFollowTheEnvironment) {
  struct Case {
    const char* what;
    const char* program;                 // relative to the scratch root
    bool sourceData;                     // the build's source data folder is known
    std::optional<std::string> dataDir;  // SKYTICKER_DATA_DIR
    std::optional<std::string> xdgConfigHome;
    std::optional<std::string> home;
    bool settingsInWorkingDir;           // a skyticker2.ini of old in the working folder
    const char* data;                    // expected, relative to the root ("" = absolute as given)
    const char* settings;                // expected, relative to the root
    bool inWorkingDir;
  };
  const std::string home = P("home");
  const std::string xdg = P("xdg-config");
  const Case cases[] = {
      {"installed, XDG unset", "prefix/bin/skyticker", true, std::nullopt, std::nullopt, home, false,
       "prefix/share/skyticker", "home/.config/skyticker/skyticker2.ini", false},
      {"installed, XDG set", "prefix/bin/skyticker", true, std::nullopt, xdg, home, false,
       "prefix/share/skyticker", "xdg-config/skyticker/skyticker2.ini", false},
      {"XDG set but relative: ignored", "prefix/bin/skyticker", false, std::nullopt,
       std::string("rel/config"), home, false, "prefix/share/skyticker",
       "home/.config/skyticker/skyticker2.ini", false},
      {"XDG set but empty: ignored", "prefix/bin/skyticker", false, std::nullopt, std::string(),
       home, false, "prefix/share/skyticker", "home/.config/skyticker/skyticker2.ini", false},
      {"settings of old in the working folder win over XDG", "prefix/bin/skyticker", true,
       std::nullopt, xdg, home, true, "prefix/share/skyticker", "work/skyticker2.ini", true},
      {"settings of old, XDG unset", "prefix/bin/skyticker", true, std::nullopt, std::nullopt, home,
       true, "prefix/share/skyticker", "work/skyticker2.ini", true},
      {"no home known at all: the working folder", "prefix/bin/skyticker", true, std::nullopt,
       std::nullopt, std::nullopt, false, "prefix/share/skyticker", "work/skyticker2.ini", true},
      {"build folder: the source data", "build/app/skyticker", true, std::nullopt, xdg, home, false,
       "src/data", "xdg-config/skyticker/skyticker2.ini", false},
      {"build folder without source data: where an install would be", "build/app/skyticker",
       false, std::nullopt, xdg, home, false, "build/share/skyticker",
       "xdg-config/skyticker/skyticker2.ini", false},
      {"SKYTICKER_DATA_DIR over the installed data", "prefix/bin/skyticker", true,
       P("elsewhere"), xdg, home, false, "elsewhere", "xdg-config/skyticker/skyticker2.ini", false},
      {"SKYTICKER_DATA_DIR over the source data", "build/app/skyticker", true, P("elsewhere"),
       std::nullopt, home, true, "elsewhere", "work/skyticker2.ini", true},
      {"SKYTICKER_DATA_DIR empty: as if unset", "build/app/skyticker", true, std::string(), xdg,
       home, false, "src/data", "xdg-config/skyticker/skyticker2.ini", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path old = root_ / "work" / kSettingsFileName;
    fs::remove(old);
    if (c.settingsInWorkingDir) std::ofstream(old) << "\"KBIS\"\r\n";

    FileEnvironment env;
    env.executablePath = P(c.program);
    env.sourceDataDir = c.sourceData ? P("src/data") : std::string();
    env.dataDirOverride = c.dataDir;
    env.xdgConfigHome = c.xdgConfigHome;
    env.home = c.home;
    env.workingDir = P("work");

    EXPECT_EQ(DataFolder(env), P(c.data));
    const SettingsLocation where = SettingsFileLocation(env);
    EXPECT_EQ(where.path, P(c.settings));
    EXPECT_EQ(where.inWorkingDir, c.inWorkingDir);
  }
}

TEST_F(FileLocations, TheCurrentFolderIsNamedAsThePlainFileName) {
  // As the program has always opened its files: by the bare name.
  FileEnvironment env;
  env.home = P("home");
  ASSERT_EQ(::chdir(P("work").c_str()), 0);
  std::ofstream(kSettingsFileName) << "\"KBIS\"\r\n";
  EXPECT_EQ(SettingsFileLocation(env).path, "skyticker2.ini");
  EXPECT_EQ(EndpointFiles(env).back(), "skyticker-endpoints.ini");
  ASSERT_EQ(::chdir(root_.parent_path().c_str()), 0);
}

TEST_F(FileLocations, EndpointFilesApplySystemThenUserThenWorkingFolder) {
  struct Case {
    const char* what;
    std::optional<std::string> dirs;
    std::optional<std::string> configHome;
    std::vector<std::string> expected;
  };
  const std::string user = "/home/u/.config/skyticker/skyticker-endpoints.ini";
  const std::string work = "/w/skyticker-endpoints.ini";
  const Case cases[] = {
      {"unset: /etc/xdg", std::nullopt, std::nullopt,
       {"/etc/xdg/skyticker/skyticker-endpoints.ini", user, work}},
      {"empty: /etc/xdg", std::string(), std::nullopt,
       {"/etc/xdg/skyticker/skyticker-endpoints.ini", user, work}},
      {"the first folder is the most important, so it applies last", std::string("/a:/b/c"),
       std::string("/x"),
       {"/b/c/skyticker/skyticker-endpoints.ini", "/a/skyticker/skyticker-endpoints.ini",
        "/x/skyticker/skyticker-endpoints.ini", work}},
      {"relative and empty entries are skipped", std::string("rel::/a:"), std::nullopt,
       {"/a/skyticker/skyticker-endpoints.ini", user, work}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileEnvironment env;
    env.home = "/home/u";
    env.xdgConfigDirs = c.dirs;
    env.xdgConfigHome = c.configHome;
    env.workingDir = "/w";
    EXPECT_EQ(EndpointFiles(env), c.expected);
  }
  FileEnvironment homeless;
  homeless.workingDir = "/w";
  homeless.xdgConfigDirs = "/a";
  EXPECT_EQ(EndpointFiles(homeless),
            (std::vector<std::string>{"/a/skyticker/skyticker-endpoints.ini", work}));
}

TEST(DesktopExec, ThePathIsQuotedAndEscapedAsTheDesktopEntryFormatWants) {
  const struct {
    const char* path;
    const char* value;
  } cases[] = {
      {"/usr/bin/skyticker", "\"/usr/bin/skyticker\""},
      {"/home/me/My Apps/skyticker", "\"/home/me/My Apps/skyticker\""},
      // Inside the quotes " ` $ \ take a backslash; then every backslash is doubled
      // as a string value.
      {"/opt/a\"b/skyticker", "\"/opt/a\\\\\"b/skyticker\""},
      {"/opt/$HOME`x`/s", "\"/opt/\\\\$HOME\\\\`x\\\\`/s\""},
      {"/opt/back\\slash/s", "\"/opt/back\\\\\\\\slash/s\""},
      {"/opt/100%/s", "\"/opt/100%%/s\""},
      {"/opt/new\nline/s", "\"/opt/new\\nline/s\""},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopExecValue(c.path), c.value) << c.path;
}

TEST_F(FileLocations, AutostartEntryIsWrittenWithItsFoldersAndRemoved) {
  FileEnvironment env;
  env.home = P("home");
  const std::string entry = AutostartFilePath(env);
  EXPECT_EQ(entry, P("home/.config/autostart/org.skyticker.SkyTicker.desktop"));
  env.xdgConfigHome = P("cfg");
  EXPECT_EQ(AutostartFilePath(env), P("cfg/autostart/org.skyticker.SkyTicker.desktop"));
  EXPECT_EQ(AutostartFilePath(FileEnvironment{}), "");

  EXPECT_FALSE(AutostartEntryExists(entry));
  ASSERT_EQ(WriteAutostartEntry(entry, "/opt/sky ticker/bin/skyticker"), std::nullopt);
  EXPECT_TRUE(AutostartEntryExists(entry));
  const std::string text = ReadWhole(entry);
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
  EXPECT_NE(text.find("\nExec=\"/opt/sky ticker/bin/skyticker\"\n"), std::string::npos);
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
  // The folders it made are the user's alone; one that existed keeps its mode.
  struct stat made {};
  ASSERT_EQ(::stat(P("home/.config/autostart").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0700u);

  ASSERT_EQ(WriteAutostartEntry(entry, "/usr/bin/skyticker"), std::nullopt);  // rewritten
  EXPECT_NE(ReadWhole(entry).find("\nExec=\"/usr/bin/skyticker\"\n"), std::string::npos);
  EXPECT_EQ(RemoveAutostartEntry(entry), std::nullopt);
  EXPECT_FALSE(AutostartEntryExists(entry));
  EXPECT_EQ(RemoveAutostartEntry(entry), std::nullopt);  // already gone: nothing to do

  // A file where the folder should be.
  std::ofstream(P("blocked")) << "x";
  EXPECT_NE(WriteAutostartEntry(P("blocked/autostart/x.desktop"), "/usr/bin/skyticker"),
            std::nullopt);
  EXPECT_NE(WriteAutostartEntry("", "/usr/bin/skyticker"), std::nullopt);
}

TEST_F(FileLocations, MakeFolderForLeavesExistingFoldersAlone) {
  fs::permissions(root_ / "work", fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec);
  EXPECT_EQ(MakeFolderFor(P("work/a/b/skyticker2.ini")), std::nullopt);
  EXPECT_TRUE(fs::is_directory(root_ / "work/a/b"));
  EXPECT_EQ(fs::status(root_ / "work/a/b").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(root_ / "work").permissions() & fs::perms::all,
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  EXPECT_EQ(MakeFolderFor("skyticker2.ini"), std::nullopt);  // the current folder
}

TEST(ProgramVersion, IsTheProjectVersion) {
  const std::string version = ProgramVersion();
  ASSERT_FALSE(version.empty());
  EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
}

}  // namespace
