// The "Notify on Alerts" file beside the settings file.
#include "alerts/alert_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The options path takes the settings file's folder and swaps in its own file name, and the rest
// of the test checks reading, writing and bad file contents.
TEST(AlertOptions, KeptBesideTheSettingsFileAndReadBack) {
  EXPECT_EQ(AlertOptionsPath("/home/u/.config/skyticker/skyticker2.ini"),
            "/home/u/.config/skyticker/skyticker-alerts.ini");
  EXPECT_EQ(AlertOptionsPath("skyticker2.ini"), "skyticker-alerts.ini");

  // A folder named by the process id keeps parallel runs apart, and removing it first clears
  // anything left by an earlier run.
  const fs::path dir = fs::temp_directory_path() / ("skyticker-alert-options-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // The file sits one level below a folder that does not exist yet, so the first write has to
  // create it.
  const std::string path = (dir / "skyticker" / kAlertOptionsFileName).string();
  EXPECT_TRUE(ReadNotifyOnAlerts(path)) << "no file: notifications on";
  ASSERT_EQ(WriteNotifyOnAlerts(path, false), std::nullopt);  // makes the folder
  EXPECT_FALSE(ReadNotifyOnAlerts(path));
  ASSERT_EQ(WriteNotifyOnAlerts(path, true), std::nullopt);
  EXPECT_TRUE(ReadNotifyOnAlerts(path));

  struct Case {
    const char* text;
    bool notify;
  } cases[] = {
      {"notify = no\r\n", false},
      {"# comment\n\tnotify=no  \n", false},
      {"notify = no\nnotify = yes\n", true},
      {"notify = maybe\n", true},
      {"\x01\xff garbage", true},
  };
  // Each case overwrites the file. When notify appears twice the last one wins, only "no" turns
  // notices off, and any unreadable text leaves them on.
  for (const Case& c : cases) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
    EXPECT_EQ(ReadNotifyOnAlerts(path), c.notify) << c.text;
  }
  // A folder in the file's place cannot be written: a message, not a crash.
  fs::remove(path);
  fs::create_directories(path);
  EXPECT_TRUE(WriteNotifyOnAlerts(path, false).has_value());
  // Removes the whole tree so later runs start from nothing.
  fs::remove_all(dir);
}

}  // namespace
