#include "geo/places.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct FixturePlace {
  std::string name;
  std::int32_t lon, lat;
  std::uint32_t population;
};

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A places file written the way tools/make_places.js writes one.
std::string PlacesFile(const std::vector<FixturePlace>& places) {
  std::string out = "SKYPLC01";
  PutU32(out, static_cast<std::uint32_t>(places.size()));
  for (const FixturePlace& p : places) {
    PutU32(out, static_cast<std::uint32_t>(p.lon));
    PutU32(out, static_cast<std::uint32_t>(p.lat));
    PutU32(out, p.population);
    out.push_back(static_cast<char>(p.name.size()));
    out += p.name;
  }
  return out;
}

const std::vector<FixturePlace> kThree = {
    {"Bismarck", -10078300, 4680800, 71167},
    {"Mandan", -10088960, 4682670, 21382},
    {"Zürich", 854500, 4737800, 341730},  // UTF-8 name, east of Greenwich
};

TEST(PlaceListTest, ReadsAGoodFileLargestFirst) {
  std::string error = "old";
  const std::optional<PlaceList> list = PlaceList::Parse(PlacesFile(kThree), &error);
  ASSERT_TRUE(list) << error;
  EXPECT_EQ(error, "");
  ASSERT_EQ(list->places().size(), 3u);
  EXPECT_EQ(list->places()[0].name, "Zürich");
  EXPECT_EQ(list->places()[0].at, (MapPoint{854500, 4737800}));
  EXPECT_EQ(list->places()[1].name, "Bismarck");
  EXPECT_EQ(list->places()[1].population, 71167u);
  EXPECT_EQ(list->places()[2].at, (MapPoint{-10088960, 4682670}));

  // An empty list is a good file too.
  ASSERT_TRUE(PlaceList::Parse(PlacesFile({})));
  EXPECT_TRUE(PlaceList::Parse(PlacesFile({}))->places().empty());
}

TEST(PlaceListTest, InGivesThePlacesOfTheBoxLargestFirstUpToTheLimit) {
  const std::optional<PlaceList> list = PlaceList::Parse(PlacesFile(kThree));
  ASSERT_TRUE(list);
  const GeoBox dakota{-102, 46, -100, 47.5};
  const std::vector<const Place*> both = list->In(dakota, 10);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0]->name, "Bismarck");
  EXPECT_EQ(both[1]->name, "Mandan");
  const std::vector<const Place*> one = list->In(dakota, 1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0]->name, "Bismarck");
  EXPECT_TRUE(list->In({-100.7, 46, -100, 47.5}, 10).empty());  // between the two towns and east
}

// A damaged file gives no places at all, never a crash or a part of the list.
TEST(PlaceListTest, DamagedFilesGiveNothing) {
  const std::string good = PlacesFile(kThree);
  std::string wrongMagic = good;
  wrongMagic[3] = 'X';
  std::string countPastTheEnd = good;
  countPastTheEnd[8] = 4;  // four places announced, three there
  std::string hugeCount = good;
  for (int i = 8; i < 12; ++i) hugeCount[i] = '\xff';
  std::string nameRunsPastTheEnd = PlacesFile({{"Mandan", -10088960, 4682670, 21382}});
  nameRunsPastTheEnd[8 + 4 + 12] = 60;
  std::string emptyName = PlacesFile({{"", 0, 0, 1}});
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"magic only", "SKYPLC01"},
      {"wrong magic", wrongMagic},
      {"cut inside the last place's name", good.substr(0, good.size() - 2)},
      {"cut inside a place's numbers", good.substr(0, 12 + 6)},
      {"count past the end", countPastTheEnd},
      {"count of four thousand million", hugeCount},
      {"name length past the end", nameRunsPastTheEnd},
      {"empty name", emptyName},
      {"latitude off the globe", PlacesFile({{"Nowhere", 0, 9000001, 1}})},
      {"longitude off the globe", PlacesFile({{"Nowhere", -18000001, 0, 1}})},
      {"bytes after the last place", good + "x"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(PlaceList::Parse(c.bytes, &error)) << c.what;
    EXPECT_NE(error, "") << c.what;
  }
}

TEST(PlaceListTest, TheShippedFileReadsAndNamesKnownTowns) {
  std::string error;
  const std::optional<PlaceList> list = PlaceList::Load(SKY_SOURCE_DIR "/data/places.dat", &error);
  ASSERT_TRUE(list) << error;
  EXPECT_GT(list->places().size(), 10000u);
  std::vector<std::string> names;
  for (const Place* p : list->In({-101.5, 46.5, -100, 48.5}, 100)) names.push_back(p->name);
  for (const char* town : {"Bismarck", "Mandan", "Minot"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), town), names.end()) << town;
  }
  EXPECT_EQ(SharedPlaces(SKY_SOURCE_DIR "/data"), SharedPlaces(SKY_SOURCE_DIR "/data"));
  EXPECT_EQ(SharedPlaces("/nonexistent", &error), nullptr);
  EXPECT_NE(error, "");
}

}  // namespace
