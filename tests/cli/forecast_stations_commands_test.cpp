// `skyticker-cli guidance`, `sun` and `stations` run from outside, as a script would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"

namespace fs = std::filesystem;

namespace {

// Runs the program in folder `cwd`; standard input from the file `input` when given.
cli_test::CliResult Cli(const std::string& cwd, const std::vector<std::string>& args,
                        const std::string& input = "/dev/null") {
  std::ifstream in(input, std::ios::binary);
  return cli_test::RunCli(args, std::string{std::istreambuf_iterator<char>(in), {}}, cwd);
}

class CoreCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_ = fs::temp_directory_path() / ("sky-cli-core-" + std::to_string(::getpid()));
    fs::create_directories(tmp_);
  }
  void TearDown() override { fs::remove_all(tmp_); }

  // The 12 UTC fixture bulletin joined as the downloader delivers it.
  std::string JoinedBulletinFile() {
    std::ifstream in(std::string(SKY_FIXTURES) + "/mav-kbis-12z.txt", std::ios::binary);
    std::string block{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string joined;
    std::size_t start = 0;
    while (start < block.size()) {
      std::size_t lf = block.find('\n', start);
      if (lf == std::string::npos) lf = block.size();
      std::string line = block.substr(start, lf - start);
      line.erase(0, line.find_first_not_of(' '));
      line.erase(line.find_last_not_of(' ') + 1);
      for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (!joined.empty()) joined += '\xFF';
      joined += line;
      start = lf + 1;
    }
    const std::string path = (tmp_ / "bulletin.txt").string();
    std::ofstream(path, std::ios::binary) << joined;
    return path;
  }

  fs::path tmp_;
};

TEST_F(CoreCommands, GuidanceFromAFileOrStandardInput) {
  const std::string bulletin = JoinedBulletinFile();
  cli_test::CliResult r = Cli(tmp_, {"guidance", bulletin});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "{\"available\":true,\"high\":\"85\",\"low\":\"57\"}\n");
  r = Cli(tmp_, {"guidance", "-"}, bulletin);
  EXPECT_EQ(r.out, "{\"available\":true,\"high\":\"85\",\"low\":\"57\"}\n");

  const std::string page = (tmp_ / "page.txt").string();
  std::ofstream(page) << "<HTML>NO GUIDANCE</HTML>";
  for (const std::string& input : {page, std::string("/dev/null")}) {
    r = Cli(tmp_, {"guidance", input});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "{\"available\":false,\"high\":\"Missing\",\"low\":\"Missing\"}\n");
  }
  EXPECT_EQ(Cli(tmp_, {"guidance", (tmp_ / "absent").string()}).exit_code, 1);
  EXPECT_EQ(Cli(tmp_, {"guidance"}).exit_code, 2);
}

TEST_F(CoreCommands, SunAnswersTrueOrFalse) {
  EXPECT_EQ(Cli(tmp_, {"sun", "8", "21", "17", "56", "46.8", "-100.8"}).out, "true\n");
  EXPECT_EQ(Cli(tmp_, {"sun", "8", "21", "3", "0", "46.8", "-100.8"}).out, "false\n");
  EXPECT_EQ(Cli(tmp_, {"sun", "12", "21", "12", "0", "-90", "0"}).out, "true\n");
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"sun", "8", "21", "17", "56", "46,8", "-100.8"},
        std::vector<std::string>{"sun", "8", "21", "17", "x", "46.8", "-100.8"},
        std::vector<std::string>{"sun", "8", "21", "17", "56", "46.8"},
        std::vector<std::string>{"sun", "99999", "21", "17", "56", "46.8", "-100.8"}}) {
    const cli_test::CliResult r = Cli(tmp_, bad);
    EXPECT_EQ(r.exit_code, 2) << bad[5];
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(CoreCommands, StationsSelectAndNear) {
  // The station files come from the data folder, whatever the working folder holds.
  const auto Stations = [this](const std::string& data, const std::vector<std::string>& args) {
    return cli_test::RunCli(args, "", tmp_.string(), {"SKYTICKER_DATA_DIR=" + data});
  };
  const std::string shipped = std::string(SKY_SOURCE_DIR) + "/data";
  cli_test::CliResult r = Stations(shipped, {"stations", "select", "KBIS"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out,
            "{\"StationId\":\"KBIS\",\"MosStationId\":\"KBIS\",\"RadarSiteId\":\"kbis\","
            "\"Latitude\":46.78,\"Longitude\":-100.75}\n");
  r = Stations(shipped, {"stations", "select", "EGLL"});
  EXPECT_EQ(r.out,
            "{\"StationId\":\"EGLL\",\"MosStationId\":\"++++\",\"RadarSiteId\":\"++++\","
            "\"Latitude\":51.48,\"Longitude\":-0.45}\n");
  EXPECT_EQ(Stations(shipped, {"stations", "select", "kbis"}).exit_code, 1);  // not in the file

  const std::string fixture = std::string(SKY_FIXTURES) + "/stations";
  r = Stations(fixture, {"stations", "near", "109", "83.5"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out,
            "CYWG - Winnipeg, Man., Canada\nKMOT - Minot\nKBIS - Bismarck\nKJMS - Jamestown\n"
            "KDIK - Dickinson\nKFAR - Fargo, ND\nEGLL - London / Heathrow\nNZSP - South Pole\n");

  // No station files in the folder.
  EXPECT_EQ(Stations(tmp_.string(), {"stations", "near", "109", "83.5"}).exit_code, 1);
  EXPECT_EQ(Stations(tmp_.string(), {"stations", "select", "KBIS"}).exit_code, 1);
  EXPECT_EQ(Stations(tmp_.string(), {"stations", "near", "109"}).exit_code, 2);
}

TEST_F(CoreCommands, StationsFind) {
  const auto Stations = [this](const std::string& data, const std::vector<std::string>& args) {
    return cli_test::RunCli(args, "", tmp_.string(), {"SKYTICKER_DATA_DIR=" + data});
  };
  const std::string shipped = std::string(SKY_SOURCE_DIR) + "/data";
  const auto Lines = [](const std::string& out) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < out.size();) {
      const std::size_t lf = out.find('\n', start);
      lines.push_back(out.substr(start, lf - start));
      start = lf == std::string::npos ? out.size() : lf + 1;
    }
    return lines;
  };
  struct Case {
    std::vector<std::string> args;
    const char* first;
  };
  const Case cases[] = {
      {{"stations", "find", "EGLL"}, "EGLL - London / Heathrow Airport, United Kingdom"},
      {{"stations", "find", "london heathrow"}, "EGLL - London / Heathrow Airport, United Kingdom"},
      {{"stations", "find", "london", "heathrow"}, "EGLL - London / Heathrow Airport, United Kingdom"},
      {{"stations", "find", "kbis"}, "KBIS - Bismarck Municipal Airport, ND, United States"},
      {{"stations", "find", "Z\xc3\xbcrich"}, "LSZH - Zurich-Kloten, Switzerland"},
  };
  for (const Case& c : cases) {
    const cli_test::CliResult r = Stations(shipped, c.args);
    EXPECT_EQ(r.exit_code, 0) << c.args[2];
    ASSERT_FALSE(r.out.empty()) << c.args[2];
    EXPECT_EQ(Lines(r.out).front(), c.first);
    EXPECT_EQ(r.out.back(), '\n');
  }
  // At most 100; nothing matching is no line and success.
  cli_test::CliResult r = Stations(shipped, {"stations", "find", "united states"});
  EXPECT_EQ(Lines(r.out).size(), 100u);
  r = Stations(shipped, {"stations", "find", "xyzzy"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  // The same entries as `near` prints.
  const std::string fixture = std::string(SKY_FIXTURES) + "/stations";
  EXPECT_EQ(Stations(fixture, {"stations", "find", "fargo"}).out, "KFAR - Fargo, ND\n");

  EXPECT_EQ(Stations(tmp_.string(), {"stations", "find", "kbis"}).exit_code, 1);  // no station files
  EXPECT_EQ(Stations(shipped, {"stations", "find"}).exit_code, 2);
}

}  // namespace
