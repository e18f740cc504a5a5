#include "stations/stations.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kFixture = std::string(SKY_FIXTURES) + "/stations";
const std::string kShipped = std::string(SKY_SOURCE_DIR) + "/data";

// A folder of station files written by the test.
class StationFolder {
 public:
  StationFolder() {
    static int serial = 0;
    path_ = (fs::temp_directory_path() /
             ("sky-stations-" + std::to_string(::getpid()) + "-" + std::to_string(++serial)))
                .string();
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~StationFolder() { fs::remove_all(path_); }
  StationFolder(const StationFolder&) = delete;
  StationFolder& operator=(const StationFolder&) = delete;

  void Write(const char* name, const std::string& text) const {
    std::ofstream(fs::path(path_) / name, std::ios::binary) << text;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// --- nearest-site lookups ---

// Stations of the lookup cases: hundredths of a degree, east positive.
const std::string kRepstn =
    "\"AAAA\",1000,1000,\"First record\"\n"
    "\"TEST\",4680,-10080,\"Test station\"\n"
    "\"HALF\",4000,-10012,\"Halves east\"\n"
    "\"EVEN\",4000,-10038,\"Halves west\"\n"
    "\"ZERO\",100,0,\"One degree north of 0,0\"\n";

// A guidance or radar record: west-positive degrees.
std::string Site(const std::string& id, const std::string& lat, const std::string& lonWest) {
  return "\"000000\",\"" + id + "\",\"NAME\"," + lat + "," + lonWest + "\n";
}

struct LookupCase {
  const char* what;
  const char* station;
  std::string sites;
  std::string mos;    // FindMosStation (2-degree square)
  std::string radar;  // FindRadarSite (5-degree square), same file
};

TEST(NearestSite, IdentifierSquareDistanceAndTies) {
  const LookupCase cases[] = {
      {"same identifier after a nearer site", "TEST",
       Site("NEAR", "46.80", "100.80") + Site("TEST", "10", "10"), "TEST", "TEST"},
      {"same identifier stops the scan", "TEST",
       Site("TEST", "10", "10") + Site("NEAR", "46.80", "100.80"), "TEST", "TEST"},
      {"identifiers are case-sensitive", "TEST", Site("test", "10", "10"), "++++", "++++"},
      {"1.99 north is inside", "TEST", Site("N199", "48.79", "100.80"), "N199", "N199"},
      {"2.00 north is outside the 2-degree square", "TEST", Site("N200", "48.80", "100.80"),
       "++++", "N200"},
      {"1.99 south is inside", "TEST", Site("S199", "44.81", "100.80"), "S199", "S199"},
      {"1.99 east is inside", "TEST", Site("E199", "46.80", "98.81"), "E199", "E199"},
      {"2.00 west is outside", "TEST", Site("W200", "46.80", "102.80"), "++++", "W200"},
      {"4.99 west is inside the 5-degree square", "TEST", Site("W499", "46.80", "105.79"), "++++",
       "W499"},
      {"5.00 north is outside the 5-degree square", "TEST", Site("N500", "51.80", "100.80"),
       "++++", "++++"},
      {"a square, not a circle", "TEST", Site("DIAG", "48.79", "98.81"), "DIAG", "DIAG"},
      {"tie: the earlier record stays", "TEST",
       Site("NRTH", "47.80", "100.80") + Site("SOTH", "45.80", "100.80"), "NRTH", "NRTH"},
      {"tie, other order", "TEST",
       Site("SOTH", "45.80", "100.80") + Site("NRTH", "47.80", "100.80"), "SOTH", "SOTH"},
      {"199 north (39601) beats 150/150 (45000), first", "TEST",
       Site("N199", "48.79", "100.80") + Site("DIAG", "48.30", "99.30"), "N199", "N199"},
      {"199 north (39601) beats 150/150 (45000), second", "TEST",
       Site("DIAG", "48.30", "99.30") + Site("N199", "48.79", "100.80"), "N199", "N199"},
      // West-positive degrees to east-positive hundredths, halves to even: 100.125 W is
      // -10012 (not -10013), so the second record is at distance 0 and wins.
      {"half rounds to even, down", "HALF",
       Site("AWAY", "40", "100.13") + Site("HEVN", "40", "100.125"), "HEVN", "HEVN"},
      // 100.375 W is -10038 (not -10037).
      {"half rounds to even, up", "EVEN",
       Site("NEXT", "40", "100.37") + Site("TOEV", "40", "100.375"), "TOEV", "TOEV"},
      {"the file's longitude is west positive", "TEST",
       Site("EAST", "46.80", "-100.80") + Site("WEST", "46.80", "100.79"), "WEST", "WEST"},
      // The running best starts at latitude 0, longitude 0: a site must be nearer to the
      // station than that point is.
      {"not nearer than the point 0,0", "ZERO", Site("FAR1", "2.5", "0"), "++++", "++++"},
      {"nearer than the point 0,0", "ZERO", Site("NEAR", "1.5", "0"), "NEAR", "NEAR"},
      {"station not in repstn.dat", "NONE", Site("NONE", "1", "1"), "++++", "++++"},
      {"malformed records are skipped", "TEST",
       "\"1\",\"BAD1\",\"x\",north,100.80\n\"2\",\"BAD2\",\"x\",46.80\n" +
           Site("GOOD", "46.90", "100.80"),
       "GOOD", "GOOD"},
  };
  for (const LookupCase& c : cases) {
    StationFolder folder;
    folder.Write(kReportingStationsFile, kRepstn);
    folder.Write(kMosStationsFile, c.sites);
    folder.Write(kRadarSitesFile, c.sites);
    Settings s;
    s.StationId = c.station;
    EXPECT_EQ(FindMosStation(s, folder.path()), c.mos) << c.what;
    EXPECT_EQ(FindRadarSite(s, folder.path()), c.radar) << c.what;
  }
}

TEST(NearestSite, GuidanceLookupSetsThePosition) {
  StationFolder folder;
  folder.Write(kReportingStationsFile, kRepstn);
  Settings s;
  s.StationId = "TEST";
  s.Latitude = 1;
  s.Longitude = 2;
  EXPECT_EQ(FindMosStation(s, folder.path()), "++++");  // no mos-out.stn at all
  EXPECT_EQ(s.Latitude, 46.8);
  EXPECT_EQ(s.Longitude, -100.8);
  EXPECT_EQ(FindRadarSite(s, folder.path()), "++++");

  s.StationId = "MISS";  // unknown station: the position stays
  s.Latitude = 1;
  s.Longitude = 2;
  EXPECT_EQ(FindMosStation(s, folder.path()), "++++");
  EXPECT_EQ(s.Latitude, 1);
  EXPECT_EQ(s.Longitude, 2);
}

TEST(NearestSite, MissingReportingFileAnswersNoSite) {
  StationFolder folder;
  folder.Write(kMosStationsFile, Site("TEST", "46.8", "100.8"));
  Settings s;
  s.StationId = "TEST";
  EXPECT_EQ(FindMosStation(s, folder.path()), "++++");
  EXPECT_EQ(FindRadarSite(s, folder.path()), "++++");
}

// --- map search ---

std::string Station(const std::string& id, int lat, int lon) {
  return "\"" + id + "\"," + std::to_string(lat) + "," + std::to_string(lon) + ",\"" + id + "\"\n";
}

std::vector<std::string> Entries(std::initializer_list<std::string> ids) {
  std::vector<std::string> out;
  for (const std::string& id : ids) out.push_back(id + " - " + id);
  return out;
}

std::string Fifteen(const std::string& prefix, int lat, int lon, int count = 15) {
  std::string out;
  for (int i = 0; i < count; ++i) out += Station(prefix + static_cast<char>('A' + i), lat, lon);
  return out;
}

TEST(MapSearch, PressPositionAndSquareEdges) {
  // (109, 83.5) is latitude 46.79, longitude -100.71.
  StationFolder folder;
  folder.Write(kReportingStationsFile,
               Station("IN49", 4679 + 49, -10071) + Fifteen("C00", 4679, -10071, 15) +
                   Station("OUTN", 4679 + 50, -10071) + Station("INWS", 4679, -10071 - 49) +
                   Station("OUTW", 4679, -10071 - 50) + Station("OUTS", 4679 - 50, -10071));
  const MapSearchResult r = MapSearch(109, 83.5, folder.path());
  EXPECT_EQ(r.error, std::nullopt);
  std::vector<std::string> expected = Entries({"IN49"});
  for (const std::string& e : Entries({"C00A", "C00B", "C00C", "C00D", "C00E", "C00F", "C00G",
                                       "C00H", "C00I", "C00J", "C00K", "C00L", "C00M", "C00N",
                                       "C00O", "INWS"}))
    expected.push_back(e);
  EXPECT_EQ(r.entries, expected);
}

TEST(MapSearch, SquareGrowsByHalfADegreeUntilFifteen) {
  StationFolder folder;
  // Centre (250, 149) is 0,0.  Fourteen at the centre; W = 150 is the first square
  // with fifteen, and it takes both 120 and 149 but not 150.
  folder.Write(kReportingStationsFile, Station("C150", -150, 0) + Station("B149", 0, 149) +
                                           Fifteen("M00", 0, 0, 14) + Station("A120", 120, 0) +
                                           Station("D151", 151, 151));
  const MapSearchResult r = MapSearch(250, 149, folder.path());
  ASSERT_EQ(r.entries.size(), 16u);
  EXPECT_EQ(r.entries.front(), "B149 - B149");  // file order, not distance order
  EXPECT_EQ(r.entries.back(), "A120 - A120");

  // The fifteenth exactly on a step: at W = 100 it is still outside, so W = 150.
  StationFolder onStep;
  onStep.Write(kReportingStationsFile, Fifteen("M00", 0, 0, 14) + Station("E100", 0, -100) +
                                           Station("F149", -149, -149) +
                                           Station("G150", 0, 150));
  EXPECT_EQ(MapSearch(250, 149, onStep.path()).entries.size(), 16u);
}

TEST(MapSearch, FifteenWithinHalfADegreeAreExactlyTheList) {
  StationFolder folder;
  folder.Write(kReportingStationsFile, Fifteen("Z00", 49, -49) + Station("NEXT", 50, 0));
  EXPECT_EQ(MapSearch(250, 149, folder.path()).entries.size(), 15u);
}

TEST(MapSearch, SmallFileStopsGrowingAndListsEverything) {
  const MapSearchResult r = MapSearch(109, 83.5, kFixture);
  EXPECT_EQ(r.error, std::nullopt);
  // The record split over three lines reads like any other; the one with a bad
  // latitude is left out.
  EXPECT_EQ(r.entries, (std::vector<std::string>{
                           "CYWG - Winnipeg, Man., Canada", "KMOT - Minot", "KBIS - Bismarck",
                           "KJMS - Jamestown", "KDIK - Dickinson", "KFAR - Fargo, ND",
                           "EGLL - London / Heathrow", "NZSP - South Pole"}));
  // Far off the map nothing is in reach, and the search still ends.
  EXPECT_TRUE(MapSearch(1e9, -1e9, kFixture).entries.empty());
  EXPECT_TRUE(MapSearch(std::nan(""), 0, kFixture).entries.empty());
}

TEST(MapSearch, MissingOrUnreadableFileIsAnErrorValue) {
  StationFolder folder;
  MapSearchResult r = MapSearch(109, 83.5, folder.path());
  EXPECT_TRUE(r.entries.empty());
  EXPECT_EQ(r.error, "repstn.dat not found in " + folder.path());

  fs::create_directory(fs::path(folder.path()) / kReportingStationsFile);
  r = MapSearch(109, 83.5, folder.path());
  EXPECT_TRUE(r.entries.empty());
  ASSERT_TRUE(r.error.has_value());
  EXPECT_NE(r.error->find("repstn.dat"), std::string::npos);

  StationFolder empty;
  empty.Write(kReportingStationsFile, "");
  r = MapSearch(109, 83.5, empty.path());
  EXPECT_EQ(r.error, std::nullopt);
  EXPECT_TRUE(r.entries.empty());
}

TEST(MapSearch, ShippedStationsAroundBismarck) {
  const MapSearchResult r = MapSearch(109, 83.5, kShipped);
  ASSERT_EQ(r.error, std::nullopt);
  EXPECT_GE(r.entries.size(), 15u);
  EXPECT_NE(std::find(r.entries.begin(), r.entries.end(),
                      "KBIS - Bismarck Municipal Airport, ND, United States"),
            r.entries.end());
}

// Each country is named one way in the list: no two-letter codes, no second spelling.
TEST(StationFiles, ShippedNamesEndInOneFormOfTheirCountry) {
  std::ifstream file(kShipped + "/" + kReportingStationsFile);
  ASSERT_TRUE(file);
  std::string line;
  int unitedStates = 0;
  while (std::getline(file, line)) {
    const std::size_t comma = line.rfind(", ");
    ASSERT_NE(comma, std::string::npos) << line;
    const std::string country = line.substr(comma + 2, line.size() - comma - 3);  // before the closing quote
    SCOPED_TRACE(line);
    EXPECT_FALSE(country.size() == 2 && std::all_of(country.begin(), country.end(), ::isupper));
    EXPECT_NE(country, "United States of America");
    EXPECT_NE(country, "United States Of America");
    if (country == "United States") ++unitedStates;
  }
  EXPECT_GT(unitedStates, 2000);
  // Around Chicago every American station reads the same way.
  const MapSearchResult r = MapSearch(250 - 87.7 * 1.4, 149 - 41.9 * 1.4, kShipped);
  ASSERT_EQ(r.error, std::nullopt);
  for (const std::string& entry : r.entries) {
    EXPECT_TRUE(entry.ends_with(", IL, United States") || entry.ends_with(", IN, United States") ||
                entry.ends_with(", WI, United States"))
        << entry;
  }
}

TEST(StationFiles, AnyBytesAreSafe) {
  // Damaged files of every shape: random bytes drawn from the characters that matter to
  // the reader, positions beyond the globe, huge numbers.
  std::mt19937 random(7);
  const std::string alphabet = "\"\",,,\r\n\n 0123456789.-+eEKBIS\xFF";
  for (int round = 0; round < 200; ++round) {
    StationFolder folder;
    std::string files[3];
    for (std::string& f : files) {
      const int n = static_cast<int>(random() % 400);
      for (int i = 0; i < n; ++i) f += alphabet[random() % alphabet.size()];
    }
    files[0] += "\n\"KBIS\",99999999999,-2147483648,\"x\"\n\"KBIS\",1e300,5,\"y\"\n";
    files[1] += "\n\"0\",\"KBIX\",\"\",3e38,-3e38\n";
    folder.Write(kReportingStationsFile, files[0]);
    folder.Write(kMosStationsFile, files[1]);
    folder.Write(kRadarSitesFile, files[2]);
    MapSearch(static_cast<double>(random() % 700) - 100, static_cast<double>(random() % 500) - 100,
              folder.path());
    Settings s;
    SelectStation(s, "KBIS - x", folder.path());
    EXPECT_FALSE(s.MosStationId.empty());
    EXPECT_FALSE(s.RadarSiteId.empty());
  }
}

// --- select ---

TEST(SelectStation, EntrySetsTheStationAndItsSites) {
  Settings s;
  ASSERT_TRUE(SelectStation(s, "KBIS - Bismarck", kFixture));
  EXPECT_EQ(s.StationId, "KBIS");
  EXPECT_EQ(s.StationName, "Bismarck");
  EXPECT_EQ(s.MosStationId, "KBIS");
  EXPECT_EQ(s.RadarSiteId, "kbis");
  EXPECT_EQ(s.Latitude, 46.8);
  EXPECT_EQ(s.Longitude, -100.8);

  // No guidance station of its own: the nearest inside 2 degrees.
  ASSERT_TRUE(SelectStation(s, "KJMS - Jamestown", kFixture));
  EXPECT_EQ(s.MosStationId, "KFAR");
  EXPECT_EQ(s.RadarSiteId, "kmvx");
  EXPECT_EQ(s.StationName, "Jamestown");

  ASSERT_TRUE(SelectStation(s, "EGLL - London / Heathrow", kFixture));
  EXPECT_EQ(s.MosStationId, "++++");
  EXPECT_EQ(s.RadarSiteId, "++++");
  EXPECT_EQ(s.Latitude, 51.48);
  EXPECT_EQ(s.Longitude, -0.45);
}

TEST(SelectStation, EmptyOrShortEntries) {
  Settings s;
  s.StationId = "KBIS";
  s.StationName = "Bismarck";
  EXPECT_FALSE(SelectStation(s, "", kFixture));
  EXPECT_EQ(s.StationId, "KBIS");
  EXPECT_EQ(s.StationName, "Bismarck");

  ASSERT_TRUE(SelectStation(s, "KDIK", kFixture));
  EXPECT_EQ(s.StationId, "KDIK");
  EXPECT_EQ(s.StationName, "");
  EXPECT_EQ(s.MosStationId, "KMOT");  // KBIS is 2.02 degrees east: outside the square
}

TEST(SelectStation, ShippedFilesServeTheDefaultStationAndOthers) {
  struct {
    const char* entry;
    const char* mos;
    const char* radar;
    double lat, lon;
  } cases[] = {
      {"KBIS - Bismarck Municipal Airport, ND, United States", "KBIS", "kbis", 46.78, -100.75},
      {"PHNL - x", "PHNL", "phmo", 21.33, -157.94},
      {"TJSJ - x", "TJSJ", "tjua", 18.43, -66.0},
      {"EGLL - x", "++++", "++++", 51.48, -0.45},
  };
  for (const auto& c : cases) {
    Settings s;
    ASSERT_TRUE(SelectStation(s, c.entry, kShipped));
    EXPECT_EQ(s.MosStationId, c.mos) << c.entry;
    EXPECT_EQ(s.RadarSiteId, c.radar) << c.entry;
    EXPECT_NEAR(s.Latitude, c.lat, 0.03) << c.entry;
    EXPECT_NEAR(s.Longitude, c.lon, 0.03) << c.entry;
  }
}

}  // namespace
