// How old a report, a bulletin and a radar frame are, and the words that say so.
#include "display/ages.h"

#include <gtest/gtest.h>

#include "display/panel.h"
#include "display/tray_layout.h"
#include "display/tray_tip.h"
#include <tuple>
#include "net/nist_clock.h"

namespace {

// Seconds for a whole UTC minute, so each case can give its clock as a date and time without
// seconds.
int64_t Utc(int y, int mo, int d, int h, int mi) { return UtcSecondsOf(y, mo, d, h, mi, 0); }

// The group packs day, hour and minute as DDHHMM, so 210856 is the 21st at 08:56, and against
// 09:43 on the 21st that is 47 minutes. A day later than the clock's own day falls in the month
// before: a 30th seen on 1 March 2005 cannot be February, which has 28 days, so it is 30 January,
// exactly 30 days back. A report a few minutes ahead of the clock reads 0, never a negative age.
TEST(ObservationAge, FromTheDayHourMinuteGroupAgainstTheClock) {
  struct Case {
    const char* name;
    int32_t dtg;
    int64_t now;
    // Empty where no age can be given: a group of -1 or 0, an hour of 25 or a day of 32.
    std::optional<int> minutes;
  };
  const Case cases[] = {
      {"SameHour", 210856, Utc(2005, 8, 21, 9, 43), 47},
      {"ExactlyNow", 210943, Utc(2005, 8, 21, 9, 43), 0},
      {"AFewMinutesAheadOfASlowClock", 210950, Utc(2005, 8, 21, 9, 43), 0},
      {"Hours", 210456, Utc(2005, 8, 21, 9, 56), 300},
      {"YesterdayAcrossMidnight", 202350, Utc(2005, 8, 21, 0, 10), 20},
      {"Days", 180956, Utc(2005, 8, 21, 9, 56), 3 * 24 * 60},
      {"LastMonthsEnd", 312350, Utc(2005, 9, 1, 0, 20), 30},
      {"FebruaryEndFromMarch", 282300, Utc(2005, 3, 1, 1, 0), 120},
      {"ThirtiethOnMarchFirstIsJanuarys", 301200, Utc(2005, 3, 1, 12, 0), 30 * 24 * 60},
      {"YearEnd", 312330, Utc(2006, 1, 1, 0, 30), 60},
      {"Missing", -1, Utc(2005, 8, 21, 9, 43), std::nullopt},
      {"NoReportYet", 0, Utc(2005, 8, 21, 9, 43), std::nullopt},
      {"HourOutOfRange", 212500, Utc(2005, 8, 21, 9, 43), std::nullopt},
      {"Day32", 320000, Utc(2005, 8, 21, 9, 43), std::nullopt},
  };
  // The case name is streamed so a failure names its row.
  for (const Case& c : cases) EXPECT_EQ(ObservationAgeMinutes(c.dtg, c.now), c.minutes) << c.name;
}

// Below 120 minutes the age is given in minutes. From there it is whole hours, cut down rather
// than rounded, so 47 h 59 min reads 47 h. From 48 hours on it is given in days.
TEST(AgeTexts, WordsValidLineAndSuffix) {
  struct Case {
    int minutes;
    const char* words;
  };
  const Case words[] = {{0, "just now"},    {1, "1 min ago"},   {47, "47 min ago"},
                        {119, "119 min ago"}, {120, "2 h ago"}, {47 * 60 + 59, "47 h ago"},
                        {48 * 60, "2 days ago"}, {10 * 24 * 60, "10 days ago"}};
  for (const Case& c : words) EXPECT_EQ(AgeWords(c.minutes), c.words) << c.minutes;

  // ValidLine calls a report old only past 120 minutes, and drops the age part when no age is
  // known.
  EXPECT_EQ(ValidLine("0856", 47), "Valid: 0856Z (47 min ago)");
  EXPECT_EQ(ValidLine("0856", 120), "Valid: 0856Z (2 h ago)");  // two hours is not yet old
  EXPECT_EQ(ValidLine("0856", 121), "old: no report since 0856Z");
  EXPECT_EQ(ValidLine("0856", std::nullopt), "Valid: 0856Z");

  // The radar limit lies between 29 and 31 minutes; an unknown age adds nothing.
  EXPECT_EQ(AgeSuffix(29, kRadarStaleMinutes), " (29 min ago)");
  EXPECT_EQ(AgeSuffix(31, kRadarStaleMinutes), " (old: 31 min ago)");
  EXPECT_EQ(AgeSuffix(std::nullopt, kRadarStaleMinutes), "");
}

// The issue time is read from the M/D/YYYY HHMM UTC heading, with a one- or two-digit month and a
// leading space allowed; an impossible date or hour, or no heading at all, gives no time.
TEST(GuidanceAge, IssueTimeFromTheHeading) {
  EXPECT_EQ(GuidanceIssued("KBIS   GFS MOS GUIDANCE    8/21/2005  1200 UTC\n DT /AUG  21"),
            Utc(2005, 8, 21, 12, 0));
  EXPECT_EQ(GuidanceIssued(" KBIS   GFS MOS GUIDANCE   12/31/2005  1800 UTC"), Utc(2005, 12, 31, 18, 0));
  EXPECT_EQ(GuidanceIssued("KBIS   GFS MOS GUIDANCE    2/30/2005  1200 UTC"), std::nullopt);
  EXPECT_EQ(GuidanceIssued("KBIS   GFS MOS GUIDANCE    8/21/2005  2500 UTC"), std::nullopt);
  EXPECT_EQ(GuidanceIssued("no bulletin here"), std::nullopt);
}

// The panel carries the ages to the tray tip, the tile and the tooltips.
PanelInputs Inputs(int64_t now) {
  PanelInputs in;
  // The report is 08:56 on the 21st and the guidance 00:00 that day, so both ages follow from the
  // clock alone.
  in.obs = MTR_Decode("KBIS 210856Z 32012KT 10SM CLR 21/15 A2992");
  in.unitSystem = "English";
  in.nowUtc = now;
  in.guidanceIssued = Utc(2005, 8, 21, 0, 0);
  return in;
}

TEST(PanelAges, FreshAndStaleReportsAndGuidance) {
  // At 09:43 the report is 47 minutes old and the guidance 9 h 43 min, which the words cut to 9 h.
  PanelModel fresh = BuildPanel(Inputs(Utc(2005, 8, 21, 9, 43)));
  EXPECT_EQ(fresh.observationAgeMinutes, 47);
  EXPECT_FALSE(fresh.observationStale);
  // 27 characters is the first tip line with its CRLF.
  EXPECT_EQ(TrayTipText(fresh.trayTip).substr(0, 27), "Valid: 0856Z (47 min ago)\r\n");
  EXPECT_EQ(fresh.observationAgeTip, "Report of 0856Z: 47 min ago");
  EXPECT_EQ(fresh.guidanceAgeMinutes, 9 * 60 + 43);
  EXPECT_FALSE(fresh.guidanceStale);
  EXPECT_EQ(fresh.guidanceAgeTip, "Guidance of 0000Z: 9 h ago");

  // At 13:01 the report is 4 h 5 min old, past the 120-minute limit, and the guidance 13 h 1 min,
  // which counts as old too.
  PanelModel old = BuildPanel(Inputs(Utc(2005, 8, 21, 13, 1)));
  EXPECT_TRUE(old.observationStale);
  EXPECT_EQ(TrayTipText(old.trayTip).substr(0, 28), "old: no report since 0856Z\r\n");
  EXPECT_EQ(old.observationAgeTip, "Report of 0856Z: old, 4 h ago");
  EXPECT_TRUE(old.guidanceStale);
  EXPECT_EQ(old.guidanceAgeTip, "Guidance of 0000Z: old, 13 h ago");
  // The tile keeps its number and layout; only the colour says it is old.
  EXPECT_EQ(old.trayText, fresh.trayText);
  // The test only shows that the two colours differ; it does not check what they are.
  const TrayRgb grey = TrayTextColour(true), live = TrayTextColour(false);
  EXPECT_NE(std::tie(grey.red, grey.green, grey.blue), std::tie(live.red, live.green, live.blue));

  // No clock at all: ages unknown, nothing called old, the tip as it always was.
  PanelInputs none = Inputs(0);
  // Clearing the optional clock is what makes the ages unknown; the 0 passed above only builds the
  // inputs.
  none.nowUtc.reset();
  const PanelModel unknown = BuildPanel(none);
  // An empty optional tests false.
  EXPECT_FALSE(unknown.observationAgeMinutes);
  EXPECT_FALSE(unknown.observationStale);
  EXPECT_EQ(TrayTipText(unknown.trayTip).substr(0, 14), "Valid: 0856Z\r\n");
}

}  // namespace
