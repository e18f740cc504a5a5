#include "forecast/guidance_hours.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "net/utc_time.h"

namespace {

std::string Fixture(const char* name) {
  std::ifstream in(std::string(SKY_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bulletin as the downloader hands it on: lines trimmed and joined by 0xFF.
std::string Joined(const std::string& raw) {
  std::string out;
  std::size_t start = 0;
  while (start < raw.size()) {
    std::size_t lf = raw.find('\n', start);
    if (lf == std::string::npos) lf = raw.size();
    std::string line = raw.substr(start, lf - start);
    const std::size_t a = line.find_first_not_of(' ');
    const std::size_t b = line.find_last_not_of(' ');
    line = a == std::string::npos ? "" : line.substr(a, b - a + 1);
    if (!out.empty()) out += '\xFF';
    out += line;
    start = lf + 1;
  }
  return out;
}

// The 12 UTC fixture with another heading and HR row.
std::string Rewritten(const std::string& heading, const std::string& hr) {
  std::string text = Fixture("mav-kbis-12z.txt");
  const std::size_t headEnd = text.find('\n');
  text = heading + text.substr(headEnd);
  const std::size_t at = text.find(" HR ");
  const std::size_t end = text.find('\n', at);
  return text.substr(0, at) + hr + text.substr(end);
}

std::string Times(const GuidanceColumns& c) {
  std::string out;
  for (const GuidanceHour& h : c.hours) out += utc::IsoMinute(h.time) + " ";
  return out;
}

TEST(GuidanceHours, ColumnsOfTheTwelveUtcBulletin) {
  for (const std::string& text : {Fixture("mav-kbis-12z.txt"), Joined(Fixture("mav-kbis-12z.txt"))}) {
    const GuidanceRead r = ReadGuidanceHours(text);
    ASSERT_TRUE(r.columns) << r.error;
    const GuidanceColumns& c = *r.columns;
    EXPECT_EQ(c.station, "KBIS");
    EXPECT_EQ(utc::IsoMinute(c.issued), "2005-08-21T12:00Z");
    EXPECT_TRUE(c.missingRows.empty());
    ASSERT_EQ(c.hours.size(), 21u);
    // Three-hourly for 60 hours, then six-hourly, across two day boundaries.
    EXPECT_EQ(utc::IsoMinute(c.hours[0].time), "2005-08-21T18:00Z");
    EXPECT_EQ(utc::IsoMinute(c.hours[2].time), "2005-08-22T00:00Z");
    EXPECT_EQ(utc::IsoMinute(c.hours[18].time), "2005-08-24T00:00Z");
    EXPECT_EQ(utc::IsoMinute(c.hours[20].time), "2005-08-24T12:00Z");

    const GuidanceHour& first = c.hours[0];
    EXPECT_EQ(first.tmp, 80);
    EXPECT_EQ(first.dpt, 52);
    EXPECT_EQ(first.cld, "CL");
    EXPECT_EQ(first.wdr, 320);  // tens of degrees
    EXPECT_EQ(first.wsp, 7);
    EXPECT_EQ(first.p06, std::nullopt);  // blank cell
    EXPECT_EQ(first.p12, std::nullopt);
    EXPECT_EQ(first.pos, 0);
    EXPECT_EQ(first.typ, "R");
    EXPECT_EQ(c.hours[2].p06, 0);
    EXPECT_EQ(c.hours[20].p06, 5);
    EXPECT_EQ(c.hours[20].p12, 12);
    EXPECT_EQ(c.hours[19].p06, 8);  // the six-hourly columns stand closer together

    // N/X: a minimum first, then alternating, each under its own hour.
    std::string marks;
    for (const GuidanceHour& h : c.hours)
      if (h.xn) marks += utc::IsoMinute(h.time) + (h.xnMax ? " X" : " N") + std::to_string(*h.xn) + ";";
    EXPECT_EQ(marks,
              "2005-08-22T12:00Z N57;2005-08-23T00:00Z X85;2005-08-23T12:00Z N59;"
              "2005-08-24T00:00Z X86;2005-08-24T12:00Z N60;");
  }
}

TEST(GuidanceHours, PartialBulletinHasNullsAndNamesTheMissingRows) {
  const GuidanceRead r = ReadGuidanceHours(Fixture("mav-kbis-00z.txt"));
  ASSERT_TRUE(r.columns) << r.error;
  const GuidanceColumns& c = *r.columns;
  EXPECT_EQ(utc::IsoMinute(c.hours.front().time), "2005-08-22T06:00Z");
  EXPECT_EQ(utc::IsoMinute(c.hours.back().time), "2005-08-25T00:00Z");
  EXPECT_EQ(c.hours.front().tmp, 62);
  EXPECT_EQ(c.hours.front().cld, std::nullopt);
  EXPECT_EQ(c.hours.front().wdr, std::nullopt);
  EXPECT_EQ(c.missingRows,
            (std::vector<std::string>{"CLD", "WDR", "WSP", "P06", "P12", "POS", "TYP"}));
  EXPECT_TRUE(c.maxFirst);
  EXPECT_EQ(c.hours[6].xn, 85);
  EXPECT_TRUE(c.hours[6].xnMax);
}

TEST(GuidanceHours, TimesRollOverDaysMonthsAndYears) {
  const std::string hr18 = " HR   00 03 06 09 12 15 18 21 00 03 06 09 12 15 18 21 00 03 06 12 18";
  struct Case {
    const char* heading;
    const char* hr;
    const char* first;
    const char* last;
  } cases[] = {
      {" KBIS   GFS MOS GUIDANCE   12/31/2026  1800 UTC", hr18.c_str(), "2027-01-01T00:00Z",
       "2027-01-03T18:00Z"},
      {" KBIS   GFS MOS GUIDANCE    2/28/2028  1800 UTC", hr18.c_str(), "2028-02-29T00:00Z",
       "2028-03-02T18:00Z"},
      {" KBIS   GFS MOS GUIDANCE    2/28/2027  1800 UTC", hr18.c_str(), "2027-03-01T00:00Z",
       "2027-03-03T18:00Z"},
      {" KBIS   GFS MOS GUIDANCE    4/30/2026  0600 UTC",
       " HR   12 15 18 21 00 03 06 09 12 15 18 21 00 03 06 09 12 15 18 00 06", "2026-04-30T12:00Z",
       "2026-05-03T06:00Z"},
  };
  for (const Case& k : cases) {
    const GuidanceRead r = ReadGuidanceHours(Rewritten(k.heading, k.hr));
    ASSERT_TRUE(r.columns) << k.heading << ": " << r.error;
    EXPECT_EQ(utc::IsoMinute(r.columns->hours.front().time), k.first) << k.heading;
    EXPECT_EQ(utc::IsoMinute(r.columns->hours.back().time), k.last) << k.heading;
  }
}

TEST(GuidanceHours, BlankCellsNegativeValuesAndShortRows) {
  const std::string text =
      "KFAR   GFS MOS GUIDANCE    1/15/2026  0000 UTC\n"
      "HR   06 09 12 15\n"
      "TMP  -5 -8    -2\n"
      "DPT -12-15-16\n"
      "CLD  OV    BK\n";
  const GuidanceRead r = ReadGuidanceHours(text);
  ASSERT_TRUE(r.columns) << r.error;
  const auto& h = r.columns->hours;
  ASSERT_EQ(h.size(), 4u);
  EXPECT_EQ(h[0].tmp, -5);
  EXPECT_EQ(h[2].tmp, std::nullopt);
  EXPECT_EQ(h[3].tmp, -2);
  EXPECT_EQ(h[0].dpt, -12);
  EXPECT_EQ(h[1].dpt, -15);
  EXPECT_EQ(h[3].dpt, std::nullopt);  // past the end of a trimmed row
  EXPECT_EQ(h[1].cld, std::nullopt);
  EXPECT_EQ(h[2].cld, "BK");
  EXPECT_EQ(Times(*r.columns), "2026-01-15T06:00Z 2026-01-15T09:00Z 2026-01-15T12:00Z 2026-01-15T15:00Z ");
}

TEST(GuidanceHours, TextsWithoutABulletin) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"error page", "<html>No data for station</html>"},
      {"heading without a date", "KBIS   GFS MOS GUIDANCE\nHR   06 09"},
      {"impossible date", "KBIS   GFS MOS GUIDANCE    2/30/2026  0000 UTC\nHR   06 09"},
      {"no HR row", "KBIS   GFS MOS GUIDANCE    8/21/2005  1200 UTC\nTMP  80 82"},
      {"HR row without hours", "KBIS   GFS MOS GUIDANCE    8/21/2005  1200 UTC\nHR   xx"},
  };
  for (const auto& c : cases) {
    const GuidanceRead r = ReadGuidanceHours(c.text);
    EXPECT_FALSE(r.columns) << c.what;
    EXPECT_FALSE(r.error.empty()) << c.what;
  }
}

}  // namespace
