// Replays every kept input (seeds and inputs that once made a fuzz target fail)
// through the matching target body, so they run in every test build, the sanitizer
// build included.  A body stops the process on a finding, which fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fuzz/targets.h"

namespace fs = std::filesystem;

namespace {

fs::path KeptInputs() { return fs::path(SKY_FIXTURES) / "fuzz"; }

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> FilesOf(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());  // a stable order makes a failure easy to repeat
  return files;
}

class KeptInput : public testing::TestWithParam<fuzz::Target> {};

TEST_P(KeptInput, RunsCleanThroughItsTarget) {
  const fuzz::Target& target = GetParam();
  const std::vector<fs::path> files = FilesOf(KeptInputs() / target.name);
  // Every target keeps at least its seeds here; an empty folder means a lost corpus.
  ASSERT_FALSE(files.empty()) << "no kept inputs in " << (KeptInputs() / target.name);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const std::string bytes = ReadBytes(file);
    EXPECT_EQ(target.body(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
  }
  // The empty input is every parser's first edge case.
  EXPECT_EQ(target.body(nullptr, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, KeptInput, testing::ValuesIn(fuzz::Targets()),
                         [](const testing::TestParamInfo<fuzz::Target>& info) {
                           return std::string(info.param.name);
                         });

// A folder whose name matches no target would never be replayed.
TEST(KeptInputFolders, EachBelongsToATarget) {
  std::set<std::string> names;
  for (const fuzz::Target& t : fuzz::Targets()) names.insert(t.name);
  for (const auto& entry : fs::directory_iterator(KeptInputs())) {
    if (entry.is_directory()) {
      EXPECT_TRUE(names.count(entry.path().filename().string()))
          << entry.path() << " matches no fuzz target";
    }
  }
}

}  // namespace
