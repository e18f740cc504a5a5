// The cache of the last known observation and guidance: what is believed, what is not,
// and how the files are written.
#include "config/last_known.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "config/file_locations.h"

namespace fs = std::filesystem;

namespace {

const std::string kReport = "KBIS 210856Z 32012KT 10SM CLR 21/15 A2992";

std::string Damaged(std::string file, size_t at, char to) {
  file[at] = to;
  return file;
}

TEST(LastKnownFile, OnlyAnIntactFileOfTheSameKindAndStationIsBelieved) {
  const std::string good = LastKnownFileText(LastKnownKind::Observation, "KBIS", kReport);
  EXPECT_EQ(LastKnownFromFile(good, LastKnownKind::Observation, "KBIS"), kReport);

  const size_t text = good.size() - kReport.size();
  struct Case {
    const char* name;
    std::string contents;
  };
  const Case cases[] = {
      {"Empty", ""},
      {"OtherStation", LastKnownFileText(LastKnownKind::Observation, "KFAR", kReport)},
      {"OtherKind", LastKnownFileText(LastKnownKind::Guidance, "KBIS", kReport)},
      {"OtherHeading", Damaged(good, 0, 's')},
      {"ATextByteChanged", Damaged(good, text + 5, 'X')},
      {"ChecksumChanged", Damaged(good, text - 2, good[text - 2] == '0' ? '1' : '0')},
      {"CutShort", good.substr(0, good.size() - 3)},
      {"SomethingAdded", good + "\n"},
      {"HeadingOnly", good.substr(0, text)},
      {"NoText", LastKnownFileText(LastKnownKind::Observation, "KBIS", "")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LastKnownFromFile(c.contents, LastKnownKind::Observation, "KBIS"), std::nullopt) << c.name;
}

class LastKnownStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("skyticker-last-known-" + std::to_string(std::random_device{}()));
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(LastKnownStoreTest, SavedFilesAreTheUsersAloneAndReadBack) {
  const LastKnownStore store((dir / "skyticker").string());
  ASSERT_TRUE(store.Save(LastKnownKind::Observation, "KBIS", kReport));
  const std::string path = store.PathFor(LastKnownKind::Observation, "KBIS");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(store.Load(LastKnownKind::Observation, "KBIS"), kReport);
  EXPECT_EQ(store.Load(LastKnownKind::Guidance, "KBIS"), std::nullopt);
  EXPECT_EQ(store.Load(LastKnownKind::Observation, "KFAR"), std::nullopt);
  EXPECT_FALSE(fs::exists(path + ".tmp"));

  // A damaged file is not believed, and the next good read replaces it.
  { std::ofstream(path, std::ios::trunc) << "garbage"; }
  EXPECT_EQ(store.Load(LastKnownKind::Observation, "KBIS"), std::nullopt);
  ASSERT_TRUE(store.Save(LastKnownKind::Observation, "KBIS", kReport + " RMK"));
  EXPECT_EQ(store.Load(LastKnownKind::Observation, "KBIS"), kReport + " RMK");
}

TEST_F(LastKnownStoreTest, AStationThatCannotNameAFileKeepsNothing) {
  const LastKnownStore store(dir.string());
  for (const char* station : {"../../etc/passwd", "KB/S", "K", "", "KBIS\n", "KBISKBISK"}) {
    EXPECT_EQ(store.PathFor(LastKnownKind::Observation, station), "") << station;
    EXPECT_FALSE(store.Save(LastKnownKind::Observation, station, kReport)) << station;
  }
  EXPECT_FALSE(fs::exists(dir));
  const LastKnownStore none("");
  EXPECT_FALSE(none.Save(LastKnownKind::Observation, "KBIS", kReport));
  EXPECT_EQ(none.Load(LastKnownKind::Observation, "KBIS"), std::nullopt);
}

TEST(CacheFolder, XdgCacheHomeElseHomeDotCache) {
  FileEnvironment env;
  EXPECT_EQ(CacheFolder(env), "");
  env.home = "/home/u";
  EXPECT_EQ(CacheFolder(env), "/home/u/.cache/skyticker");
  env.xdgCacheHome = "relative/is/ignored";
  EXPECT_EQ(CacheFolder(env), "/home/u/.cache/skyticker");
  env.xdgCacheHome = "/var/cache/u";
  EXPECT_EQ(CacheFolder(env), "/var/cache/u/skyticker");
}

}  // namespace
