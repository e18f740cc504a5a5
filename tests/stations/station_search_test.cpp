#include "stations/station_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::string kShipped = std::string(SKY_SOURCE_DIR) + "/data";

TEST(FoldForSearch, CaseAccentsAndSeparators) {
  struct Case {
    const char* text;
    const char* folded;
  };
  const Case cases[] = {
      {"KBIS", "kbis"},
      {"Z\xc3\xbcrich", "zurich"},                                   // Zürich
      {"\xc3\x9e\xc3\xb3rsh\xc3\xb6" "fn", "thorshofn"},             // Þórshöfn
      {"\xc3\x8dsafj\xc3\xb6r\xc3\xb0ur", "isafjordur"},             // Ísafjörður
      {"Stra\xc3\x9f" "e", "strasse"},                               // Straße
      {"\xc3\x86r\xc3\xb8", "aero"},                                 // Ærø
      {"\xc5\x81\xc3\xb3" "d\xc5\xba", "lodz"},                      // Łódź
      {"\xc5\x9e" "anl\xc4\xb1" "urfa", "sanliurfa"},                // Şanlıurfa
      {"Pri\xc5\xa1tina", "pristina"},                               // Priština
      {"Bra\xc8\x99ov", "brasov"},                                   // Brașov (comma below)
      {"O'Hare", "ohare"},
      {"O\xe2\x80\x99Hare", "ohare"},                                // typographic apostrophe
      {"London / Heathrow Airport", "london heathrow airport"},
      {"Trois\xe2\x80\x93Rivi\xc3\xa8res", "trois rivieres"},        // en dash
      {"  -- Zurich-Kloten,  ZH --  ", "zurich kloten zh"},
      {"25\xc2\xb0" "C", "25 c"},                                    // degree sign
      {"\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0", "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0"},  // other scripts kept
      {"a\xff" "b\xc3", "a b"},                                      // broken UTF-8 separates
      {"a\xc1\x81" "b\xed\xa0\x80" "c", "a b c"},                     // overlong A, a surrogate
      {"", ""},
      {" ,./ ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FoldForSearch(c.text), c.folded) << c.text;
}

ReportingStationRecord St(const char* id, const char* name) { return {id, 0, 0, name}; }

std::vector<std::string> Ids(const StationSearch& search, const std::string& text) {
  std::vector<std::string> ids;
  for (const std::size_t i : search.Find(text)) ids.push_back(search.stations()[i].id);
  return ids;
}

// The order of results: the identifier, then names that begin with the text, then
// the rest holding every word; file order inside each rank.
TEST(StationSearch, MatchingAndOrder) {
  const StationSearch search({
      St("ZURH", "Oberzurich Field, Switzerland"),
      St("LSZH", "Zurich-Kloten, Switzerland"),
      St("LSMD", "D\xc3\xbc" "bendorf Air Base, Zurich, ZH, Switzerland"),
      St("ZURI", "Z\xc3\xbcrich Stadt, Switzerland"),
      St("EGLC", "London City Airport, United Kingdom"),
      St("EGLL", "London / Heathrow Airport, United Kingdom"),
      St("KLHR", "Heathrow Road Field, London, KY, United States"),
      St("KORD", "Chicago O'Hare International, IL, United States"),
      St("CYYZ", "Toronto Pearson Int'L. Ont., Canada"),
  });
  struct Case {
    const char* text;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"zurich", {"LSZH", "ZURI", "ZURH", "LSMD"}},
      {"Z\xc3\x9cRICH", {"LSZH", "ZURI", "ZURH", "LSMD"}},  // typed with the accent, in capitals
      {"zuri", {"ZURI", "LSZH", "ZURH", "LSMD"}},           // an identifier beats every name
      {"egll", {"EGLL"}},
      {"EGL", {"EGLC", "EGLL"}},                             // part of an identifier: contains
      {"london heathrow", {"EGLL", "KLHR"}},                 // every word, any place
      {"heathrow london", {"EGLL", "KLHR"}},                 // no name begins so: file order
      {"london   HEATHROW", {"EGLL", "KLHR"}},
      {"london, kingdom", {"EGLC", "EGLL"}},
      {"switzerland zh", {"LSZH", "LSMD"}},                  // words of identifier, city, country
      {"ohare", {"KORD"}},
      {"o'hare", {"KORD"}},
      {"int'l", {"CYYZ"}},
      {"london paris", {}},
      {"xyzzy", {}},
      {"", {}},
      {"   ", {}},
      {"--", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Ids(search, c.text), c.ids) << '"' << c.text << '"';
}

TEST(StationSearch, AtMostTheLimitWithTheBestKeptFromLateInTheList) {
  std::vector<ReportingStationRecord> stations;
  for (int i = 0; i < 250; ++i) {
    std::string id = std::to_string(1000 + i);  // X000 .. X249
    id[0] = 'X';
    stations.push_back({id, 0, 0, "Airfield near Springfield"});
  }
  stations.push_back({"SPFD", 0, 0, "Springfield Municipal"});  // the only name beginning with it
  stations.push_back({"SPRI", 0, 0, "Another"});
  const StationSearch search(stations);

  std::vector<std::size_t> found = search.Find("springfield");
  ASSERT_EQ(found.size(), kMaxStationMatches);
  EXPECT_EQ(search.stations()[found[0]].id, "SPFD");
  EXPECT_EQ(search.stations()[found[1]].id, "X000");
  EXPECT_EQ(search.stations()[found[99]].id, "X098");
  EXPECT_EQ(Ids(search, "spri").front(), "SPRI");  // the identifier, after 251 that contain it

  found = search.Find("springfield", 3);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(search.stations()[found[0]].id, "SPFD");
  EXPECT_TRUE(search.Find("springfield", 0).empty());
}

TEST(StationSearch, EntriesAndLookUpById) {
  const StationSearch search({St("KBIS", "Bismarck"), St("KBIS", "A second record"), St("KFAR", "Fargo, ND")});
  EXPECT_EQ(search.FindEntries("bismarck"), std::vector<std::string>{"KBIS - Bismarck"});
  EXPECT_EQ(search.FindEntries("fargo nd"), std::vector<std::string>{"KFAR - Fargo, ND"});
  ASSERT_NE(search.ById("KBIS"), nullptr);
  EXPECT_EQ(search.ById("KBIS")->name, "Bismarck");  // the first record, as the lookups take it
  EXPECT_EQ(search.ById("kbis"), nullptr);
  EXPECT_TRUE(StationSearch().Find("kbis").empty());
}

// The shipped list: the examples a user would try first.
TEST(StationSearch, ShippedStationList) {
  const ReportingStationList list = LoadReportingStations(kShipped);
  ASSERT_FALSE(list.error) << *list.error;
  ASSERT_EQ(list.stations.size(), 5636u);
  const StationSearch search(list.stations);
  struct Case {
    const char* text;
    const char* first;
  };
  const Case cases[] = {
      {"EGLL", "EGLL - London / Heathrow Airport, United Kingdom"},
      {"london heathrow", "EGLL - London / Heathrow Airport, United Kingdom"},
      {"kbis", "KBIS - Bismarck Municipal Airport, ND, United States"},
      {"zurich", "LSZH - Zurich-Kloten, Switzerland"},
      {"thorshofn", "BITN - \xc3\x9e\xc3\xb3rsh\xc3\xb6" "fn Airport, \xc3\x9e\xc3\xb3rsh\xc3\xb6" "fn, 6, Iceland"},
      {"ohare", "KORD - Chicago O'Hare International, IL, United States"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> entries = search.FindEntries(c.text);
    ASSERT_FALSE(entries.empty()) << c.text;
    EXPECT_EQ(entries.front(), c.first) << c.text;
  }
  // "zurich" also finds the air base whose city is Zurich.
  const std::vector<std::string> zurich = search.FindEntries("zurich");
  EXPECT_NE(std::find(zurich.begin(), zurich.end(), "LSMD - D\xc3\xbc" "bendorf Air Base, Zurich, ZH, Switzerland"),
            zurich.end());
  EXPECT_EQ(search.FindEntries("united states").size(), kMaxStationMatches);
}

TEST(StationSearch, LoadReportsAMissingList) {
  const ReportingStationList list = LoadReportingStations(std::string(SKY_FIXTURES) + "/no-such-folder");
  ASSERT_TRUE(list.error);
  EXPECT_NE(list.error->find("repstn.dat not found"), std::string::npos);
  EXPECT_TRUE(list.stations.empty());
}

}  // namespace
