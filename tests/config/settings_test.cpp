#include "config/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "config/settings_save_hook.h"

namespace fs = std::filesystem;

namespace {

// The file the defaults make: 99 bytes.
const std::string kDefaultFile =
    "\"KBIS\"\r\n\"KBIS\"\r\n\"Bismarck\"\r\n\"English\"\r\n#TRUE#\r\n\"no\"\r\n\"kbis\"\r\n"
    "46.8\r\n-100.8\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("sky-settings-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / kSettingsFileName).string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  std::string Read() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path dir_;
  std::string path_;
};

Settings Sample() {
  Settings s;
  s.StationId = "EGLL";
  s.MosStationId = "++++";
  s.StationName = "London / Heathrow Airport, United Kingdom";
  s.UnitSystem = "Metric";
  s.ShowTrayNotice = 0;
  s.TrayOnOpen = "yes";
  s.RadarSiteId = "++++";
  s.Latitude = 51.48;
  s.Longitude = -0.45;
  s.Reserved1 = "one";
  s.Reserved2 = "two, with a comma";
  s.Reserved3 = "";
  s.Reserved4 = "  leading and trailing blanks  ";
  s.Reserved5 = "Gj\xC3\xB6gur";  // bytes pass through unchanged
  s.Reserved6 = "6";
  return s;
}

void ExpectSame(const Settings& a, const Settings& b) {
  EXPECT_EQ(a.StationId, b.StationId);
  EXPECT_EQ(a.MosStationId, b.MosStationId);
  EXPECT_EQ(a.StationName, b.StationName);
  EXPECT_EQ(a.UnitSystem, b.UnitSystem);
  EXPECT_EQ(a.ShowTrayNotice, b.ShowTrayNotice);
  EXPECT_EQ(a.TrayOnOpen, b.TrayOnOpen);
  EXPECT_EQ(a.RadarSiteId, b.RadarSiteId);
  EXPECT_EQ(a.Latitude, b.Latitude);
  EXPECT_EQ(a.Longitude, b.Longitude);
  EXPECT_EQ(a.Reserved1, b.Reserved1);
  EXPECT_EQ(a.Reserved2, b.Reserved2);
  EXPECT_EQ(a.Reserved3, b.Reserved3);
  EXPECT_EQ(a.Reserved4, b.Reserved4);
  EXPECT_EQ(a.Reserved5, b.Reserved5);
  EXPECT_EQ(a.Reserved6, b.Reserved6);
}

TEST_F(SettingsFile, MissingFileGivesDefaultsAndWritesTheDefault99Bytes) {
  Settings s;
  EXPECT_EQ(LoadSettings(s, path_), std::nullopt);
  EXPECT_EQ(Read(), kDefaultFile);
  EXPECT_EQ(kDefaultFile.size(), 99u);
  EXPECT_EQ(s.StationId, "KBIS");
  EXPECT_EQ(s.MosStationId, "KBIS");
  EXPECT_EQ(s.StationName, "Bismarck");
  EXPECT_EQ(s.UnitSystem, "English");
  EXPECT_EQ(s.ShowTrayNotice, -1);
  EXPECT_EQ(s.TrayOnOpen, "no");
  EXPECT_EQ(s.RadarSiteId, "kbis");
  EXPECT_EQ(s.Latitude, 46.8);
  EXPECT_EQ(s.Longitude, -100.8);
  EXPECT_FALSE(fs::exists(path_ + ".tmp"));
}

TEST_F(SettingsFile, EveryFieldSurvivesSaveAndLoad) {
  const Settings original = Sample();
  ASSERT_EQ(SaveSettings(original, path_), std::nullopt);
  const std::string bytes = Read();
  Settings loaded;
  ASSERT_EQ(LoadSettings(loaded, path_), std::nullopt);
  ExpectSame(loaded, original);
  ASSERT_EQ(SaveSettings(loaded, path_), std::nullopt);
  EXPECT_EQ(Read(), bytes);
  EXPECT_NE(bytes.find("\r\n#FALSE#\r\n\"yes\"\r\n\"++++\"\r\n51.48\r\n-0.45\r\n"),
            std::string::npos);
}

TEST_F(SettingsFile, HandWrittenReservedLinesSurviveUnchanged) {
  std::string file = kDefaultFile.substr(0, kDefaultFile.size() - 6 * 4);
  file += "\"x\"\r\n\"a, b\"\r\n\"\"\r\n\"note: keep\"\r\n\"7\"\r\n\"  \"\r\n";
  Write(file);
  for (int round = 0; round < 3; ++round) {
    Settings s;
    ASSERT_EQ(LoadSettings(s, path_), std::nullopt);
    ASSERT_EQ(SaveSettings(s, path_), std::nullopt);
    EXPECT_EQ(Read(), file) << round;
  }
}

TEST_F(SettingsFile, DoubleQuoteInATextIsSavedAsASingleQuote) {
  Settings s = Sample();
  s.StationName = "Cap D\"Espoir, \"Que\"";
  ASSERT_EQ(SaveSettings(s, path_), std::nullopt);
  Settings loaded;
  ASSERT_EQ(LoadSettings(loaded, path_), std::nullopt);
  EXPECT_EQ(loaded.StationName, "Cap D'Espoir, 'Que'");
  EXPECT_EQ(loaded.Reserved6, "6");  // nothing after the name shifted
}

TEST(SettingsText, NumbersArePlainDecimalWithAPeriod) {
  // A comma-decimal locale must not change the file (the C library's own formatting
  // would follow it).
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // may not be installed; the C locale then stays
  struct {
    double value;
    const char* text;
  } cases[] = {
      {46.8, "46.8"},
      {-100.8, "-100.8"},
      {0, "0"},
      {-0.0, "0"},
      {0.5, "0.5"},
      {-0.05, "-0.05"},
      {100, "100"},
      {46.78, "46.78"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345678.0, "123456789012346000"},
      {1e-7, "0.0000001"},
      {1e21, "1000000000000000000000"},
      {99.99999999999999, "100"},
  };
  for (const auto& c : cases) {
    Settings s;
    s.Latitude = c.value;
    const std::string text = SettingsFileText(s);
    // Line 8 of the file.
    std::size_t start = 0;
    for (int line = 1; line < 8; ++line) start = text.find("\r\n", start) + 2;
    EXPECT_EQ(text.substr(start, text.find("\r\n", start) - start), c.text) << c.value;
  }
  std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(SettingsFile, ReaderAcceptsTheOtherForms) {
  struct {
    const char* what;
    std::string line5, line8, line9;
    int16_t tray;
    double lat, lon;
  } cases[] = {
      {"no digit before the point", "#FALSE#", ".5", "-.25", 0, 0.5, -0.25},
      {"exponent and plus sign", "#TRUE#", "4.68E+01", "+1e2", -1, 46.8, 100},
      {"boolean as a number", "0", "1", "2", 0, 1, 2},
      {"boolean as a non-zero number", "-1", "0.0", "-0", -1, 0, 0},
      {"boolean as a positive number", "1", "7.", "8", -1, 7, 8},
      {"blanks around bare values", "  #TRUE#  ", " 46.8 ", "\t-100.8\t", -1, 46.8, -100.8},
  };
  for (const auto& c : cases) {
    Write("\"KBIS\"\r\n\"KBIS\"\r\n\"Bismarck\"\r\n\"English\"\r\n" + c.line5 +
          "\r\n\"no\"\r\n\"kbis\"\r\n" + c.line8 + "\r\n" + c.line9 +
          "\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n");
    Settings s;
    EXPECT_EQ(LoadSettings(s, path_), std::nullopt) << c.what;
    EXPECT_EQ(s.ShowTrayNotice, c.tray) << c.what;
    EXPECT_EQ(s.Latitude, c.lat) << c.what;
    EXPECT_EQ(s.Longitude, c.lon) << c.what;
  }
}

TEST_F(SettingsFile, ValuesSplitByCommasOrLineEnds) {
  // Comma separated on fewer lines, LF only, a quoted value followed by junk up to the
  // comma, a text without quotes.
  Write("\"KJFK\",\"KJFK\",\"New York, NY\" junk ,English\n#FALSE#,\"yes\",\"kokx\"\n"
        "40.64,-73.78\n\"\",\"\",\"\",\"\",\"\",\"r6\"");
  Settings s;
  ASSERT_EQ(LoadSettings(s, path_), std::nullopt);
  EXPECT_EQ(s.StationId, "KJFK");
  EXPECT_EQ(s.StationName, "New York, NY");
  EXPECT_EQ(s.UnitSystem, "English");
  EXPECT_EQ(s.ShowTrayNotice, 0);
  EXPECT_EQ(s.TrayOnOpen, "yes");
  EXPECT_EQ(s.RadarSiteId, "kokx");
  EXPECT_EQ(s.Latitude, 40.64);
  EXPECT_EQ(s.Longitude, -73.78);
  EXPECT_EQ(s.Reserved6, "r6");
}

TEST_F(SettingsFile, DamagedFilesKeepWhatWasReadAndDefaultTheRest) {
  const std::string good =
      "\"EGLL\"\r\n\"++++\"\r\n\"Heathrow\"\r\n\"Metric\"\r\n#FALSE#\r\n\"yes\"\r\n"
      "\"++++\"\r\n51.48\r\n-0.45\r\n";
  struct {
    const char* what;
    std::string bytes;
    int valuesKept;  // fields 1..valuesKept come from the file
  } cases[] = {
      {"empty file", "", 0},
      {"only blank lines", "\r\n\r\n  \r\n", 0},
      {"five values", good.substr(0, good.find("\"yes\"")), 5},
      {"nine values, no reserved lines", good, 9},
      {"latitude is not a number", good.substr(0, good.find("51.48")) + "north\r\n-0.45\r\n", 7},
      {"longitude with a letter", good.substr(0, good.find("-0.45")) + "-0.45W\r\n", 8},
      {"boolean is neither", good.substr(0, good.find("#FALSE#")) + "#MAYBE#\r\n", 4},
      {"quote never closed", "\"EGLL\"\r\n\"++++\r\n", 1},
      {"binary garbage", std::string("\"\0\xFF\x01", 4) + std::string(3000, '\xFE'), 0},
  };
  for (const auto& c : cases) {
    Write(c.bytes);
    Settings s;
    s.Reserved1 = "untouched";
    const auto message = LoadSettings(s, path_);
    ASSERT_TRUE(message.has_value()) << c.what;
    EXPECT_NE(message->find(path_), std::string::npos) << *message;
    const int n = c.valuesKept;
    EXPECT_EQ(s.StationId, n >= 1 ? "EGLL" : "KBIS") << c.what;
    EXPECT_EQ(s.MosStationId, n >= 2 ? "++++" : "KBIS") << c.what;
    EXPECT_EQ(s.StationName, n >= 3 ? "Heathrow" : "Bismarck") << c.what;
    EXPECT_EQ(s.UnitSystem, n >= 4 ? "Metric" : "English") << c.what;
    EXPECT_EQ(s.ShowTrayNotice, n >= 5 ? 0 : -1) << c.what;
    EXPECT_EQ(s.TrayOnOpen, n >= 6 ? "yes" : "no") << c.what;
    EXPECT_EQ(s.RadarSiteId, n >= 7 ? "++++" : "kbis") << c.what;
    EXPECT_EQ(s.Latitude, n >= 8 ? 51.48 : 46.8) << c.what;
    EXPECT_EQ(s.Longitude, n >= 9 ? -0.45 : -100.8) << c.what;
    EXPECT_EQ(s.Reserved1, "untouched") << c.what;
    EXPECT_EQ(Read(), c.bytes) << "a damaged file is not rewritten by loading: " << c.what;
  }
}

TEST_F(SettingsFile, OnlyAnOrdinaryVisibleFileCounts) {
  EXPECT_FALSE(SettingsFileExists(path_));
  fs::create_directory(path_);
  EXPECT_FALSE(SettingsFileExists(path_));
  // Loading then takes the defaults; the save cannot replace a folder and says so.
  Settings s;
  const auto message = LoadSettings(s, path_);
  EXPECT_TRUE(message.has_value());
  EXPECT_EQ(s.StationId, "KBIS");
  EXPECT_TRUE(fs::is_directory(path_));
  fs::remove(path_);

  Write(kDefaultFile);
  EXPECT_TRUE(SettingsFileExists(path_));
  const std::string hidden = (dir_ / ".skyticker2.ini").string();
  std::ofstream(hidden) << kDefaultFile;
  EXPECT_FALSE(SettingsFileExists(hidden));
}

TEST_F(SettingsFile, SaveIntoAMissingFolderReportsAndReturns) {
  const std::string nowhere = (dir_ / "no-such-folder" / kSettingsFileName).string();
  const auto message = SaveSettings(Sample(), nowhere);
  ASSERT_TRUE(message.has_value());
  EXPECT_NE(message->find(nowhere), std::string::npos);
  EXPECT_FALSE(fs::exists(nowhere));
}

TEST_F(SettingsFile, AWriterKilledBeforeTheRenameLeavesTheOldFileIntact) {
  ASSERT_EQ(SaveSettings(Settings{}, path_), std::nullopt);  // an old file
  Settings old;
  ASSERT_EQ(LoadSettings(old, path_), std::nullopt);
  ASSERT_EQ(SaveSettings(Sample(), path_), std::nullopt);
  const std::string before = Read();

  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    SetSettingsBeforeRenameHook([](const std::string&) { ::raise(SIGKILL); });
    Settings changed = Sample();
    changed.StationName = "never stored";
    SaveSettings(changed, path_);
    ::_exit(0);  // not reached: the hook killed the process
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);

  EXPECT_EQ(Read(), before);
  Settings after;
  EXPECT_EQ(LoadSettings(after, path_), std::nullopt);
  ExpectSame(after, Sample());
  // The next save goes through despite the temporary file left behind.
  ASSERT_TRUE(fs::exists(path_ + ".tmp"));
  after.StationName = "stored";
  ASSERT_EQ(SaveSettings(after, path_), std::nullopt);
  EXPECT_FALSE(fs::exists(path_ + ".tmp"));
  Settings again;
  ASSERT_EQ(LoadSettings(again, path_), std::nullopt);
  EXPECT_EQ(again.StationName, "stored");
}

}  // namespace
