#include "history/stored_observation.h"

#include <gtest/gtest.h>

#include <string>

#include "net/utc_time.h"

namespace {

int64_t At(int y, int mo, int d, int h, int mi) { return utc::ToSeconds({y, mo, d, h, mi}); }

TEST(ReportTime, LatestDateNotInTheFutureThatFitsTheGroup) {
  const struct {
    const char* what;
    int64_t now;
    int day, hour, minute;
    std::optional<std::string> expected;
  } cases[] = {
      {"this morning", At(2026, 3, 1, 0, 30), 1, 0, 20, "2026-03-01T00:20Z"},
      {"yesterday, last month", At(2026, 3, 1, 0, 30), 28, 23, 50, "2026-02-28T23:50Z"},
      {"the 31st skips February", At(2026, 3, 1, 0, 30), 31, 12, 0, "2026-01-31T12:00Z"},
      {"later today is last month", At(2026, 3, 1, 0, 30), 1, 0, 40, "2026-02-01T00:40Z"},
      {"a few minutes ahead of the clock", At(2026, 3, 1, 0, 30), 1, 0, 34, "2026-03-01T00:34Z"},
      {"across the year", At(2027, 1, 1, 0, 10), 31, 23, 55, "2026-12-31T23:55Z"},
      {"leap day", At(2028, 3, 1, 6, 0), 29, 12, 0, "2028-02-29T12:00Z"},
      {"no leap day", At(2027, 3, 1, 6, 0), 29, 12, 0, "2027-01-29T12:00Z"},
      {"day 32", At(2026, 3, 1, 0, 30), 32, 0, 0, std::nullopt},
      {"hour 24", At(2026, 3, 1, 0, 30), 1, 24, 0, std::nullopt},
      {"day 0", At(2026, 3, 1, 0, 30), 0, 0, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<int64_t> t = ResolveReportTime(c.day, c.hour, c.minute, c.now);
    ASSERT_EQ(t.has_value(), c.expected.has_value()) << c.what;
    if (t) {
      EXPECT_EQ(utc::IsoMinute(*t), *c.expected) << c.what;
    }
  }
}

TEST(StoredRow, ReportsBecomeRows) {
  const int64_t now = At(2026, 12, 13, 11, 0);
  struct Case {
    const char* text;
    const char* station;
    const char* time;
    const char* report;
  } cases[] = {
      {"METAR KBIS 131052Z 31008G20KT 10SM CLR 05/M03 A3012 RMK AO2 SLP215 51012", "KBIS",
       "2026-12-13T10:52Z", "KBIS 131052Z 31008G20KT 10SM CLR 05/M03 A3012 RMK AO2 SLP215 51012"},
      {"SPECI  KFAR 131015Z   VRB03KT 1/2SM FG OVC002 M01/M01 A2990=", "KFAR", "2026-12-13T10:15Z",
       "KFAR 131015Z VRB03KT 1/2SM FG OVC002 M01/M01 A2990"},
      {"LZIB 121530Z 13004KT 090V170 CAVOK 05/M07 Q1014 NOSIG\r", "LZIB", "2026-12-12T15:30Z",
       "LZIB 121530Z 13004KT 090V170 CAVOK 05/M07 Q1014 NOSIG"},
  };
  for (const Case& c : cases) {
    const std::optional<StoredObservation> row = MakeStoredObservation(c.text, now);
    ASSERT_TRUE(row) << c.text;
    EXPECT_EQ(row->station, c.station);
    EXPECT_EQ(utc::IsoMinute(row->time), c.time);
    EXPECT_EQ(row->report, c.report);
  }
  const StoredObservation kbis = *MakeStoredObservation(cases[0].text, now);
  EXPECT_DOUBLE_EQ(*kbis.temp, 5);
  EXPECT_DOUBLE_EQ(*kbis.dewPoint, -3);
  EXPECT_NEAR(*kbis.pressure, 1019.98, 0.05);  // from the altimeter setting
  EXPECT_EQ(kbis.windDir, 310);
  EXPECT_EQ(kbis.windSpeed, 8);
  EXPECT_EQ(kbis.windGust, 20);
  const StoredObservation kfar = *MakeStoredObservation(cases[1].text, now);
  EXPECT_EQ(kfar.windDir, -2);  // variable
  EXPECT_EQ(kfar.windGust, std::nullopt);
  EXPECT_NEAR(*MakeStoredObservation(cases[2].text, now)->pressure, 1014, 0.5);

  const std::optional<StoredObservation> noTemp =
      MakeStoredObservation("KBIS 131052Z 31008KT 10SM CLR A3012", now);
  ASSERT_TRUE(noTemp);
  EXPECT_EQ(noTemp->temp, std::nullopt);
  EXPECT_EQ(noTemp->dewPoint, std::nullopt);
}

TEST(StoredRow, TextsThatAreNoReport) {
  const int64_t now = At(2026, 12, 13, 11, 0);
  for (const char* text : {"", "METAR", "KBIS", "KBIS 1310Z 31008KT", "KBIS 131052 31008KT",
                           "KB'S 131052Z 31008KT", "No report available", "KBIS 321052Z 31008KT"})
    EXPECT_FALSE(MakeStoredObservation(text, now)) << text;
}

TEST(StoredRow, OneReportALine) {
  EXPECT_EQ(ReportLines("METAR KBIS 131052Z A3012\r\n\n   \nKBIS  131152Z  A3010  \n"),
            (std::vector<std::string>{"METAR KBIS 131052Z A3012", "KBIS 131152Z A3010"}));
}

TEST(StoredRow, DedupAndCorrection) {
  const std::string plain = "KBIS 131052Z 31008KT 10SM CLR 05/M03 A3012";
  const std::string other = "KBIS 131052Z 31009KT 10SM CLR 05/M03 A3012";
  const std::string cor = "KBIS 131052Z COR 31008KT 10SM CLR 05/M04 A3012";
  const std::string corInRemarks = "KBIS 131052Z 31009KT 10SM CLR A3012 RMK COR";
  const struct {
    std::optional<std::string> stored;
    std::string incoming;
    RowAction expected;
  } cases[] = {
      {std::nullopt, plain, RowAction::Insert},
      {plain, plain, RowAction::Keep},
      {plain, cor, RowAction::Replace},
      {cor, plain, RowAction::Keep},
      {cor, cor, RowAction::Keep},
      {plain, other, RowAction::Replace},
      {cor, corInRemarks, RowAction::Keep},  // only a COR before the remarks marks a correction
  };
  for (const auto& c : cases)
    EXPECT_EQ(DecideRow(c.stored, c.incoming), c.expected) << c.stored.value_or("(none)") << " / " << c.incoming;
}

TEST(StoredRow, PrunedAfterFourHundredDays) {
  const int64_t now = At(2026, 12, 13, 11, 0);
  EXPECT_EQ(utc::IsoMinute(PruneBefore(now)), "2025-11-08T11:00Z");
}

TEST(Tendency, FromTheReportsOwnGroup) {
  const struct {
    const char* report;
    std::optional<double> change;
  } cases[] = {
      {"KBIS 131052Z 31008KT A3012 RMK AO2 SLP215 51012", 1.2},
      {"KBIS 131052Z 31008KT A3012 RMK AO2 58033 T00501028", -3.3},
      {"KBIS 131052Z 31008KT A3012 RMK AO2 54000", 0.0},
      {"KBIS 131052Z 31008KT A3012 RMK AO2 50000", 0.0},
      {"KBIS 131052Z 31008KT A3012 RMK AO2 59012", std::nullopt},  // no such characteristic
      {"KBIS 131052Z 31008KT A3012 51012", std::nullopt},          // outside the remarks
      {"KBIS 131052Z 31008KT A3012 RMK AO2 5101", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<double> t = RemarkTendency(c.report);
    ASSERT_EQ(t.has_value(), c.change.has_value()) << c.report;
    if (t) {
      EXPECT_NEAR(*t, *c.change, 1e-9) << c.report;
    }
  }
}

TEST(Tendency, FromStoredRowsAndWhichWins) {
  const int64_t t = At(2026, 12, 13, 11, 0);
  const std::vector<PressurePoint> hourly = {
      {t - 4 * 3600, 1010.0}, {t - 3 * 3600 - 600, 1011.0}, {t - 3 * 3600 + 1200, 1012.0},
      {t - 2 * 3600, 1013.0}, {t - 3600, 1014.0}};
  EXPECT_NEAR(*StoredTendency(hourly, {t, 1013.5}), 2.5, 1e-9);  // nearest to 3 h: 10 min early
  const std::vector<PressurePoint> gap = {{t - 4 * 3600, 1010.0}, {t - 2 * 3600, 1013.0}};
  EXPECT_FALSE(StoredTendency(gap, {t, 1013.5}));
  EXPECT_FALSE(StoredTendency({}, {t, 1013.5}));

  const std::optional<PressureTendency> own =
      TendencyFor("KBIS 131052Z A3012 RMK 56010", hourly, PressurePoint{t, 1013.5});
  ASSERT_TRUE(own);
  EXPECT_TRUE(own->fromReport);
  EXPECT_NEAR(own->changeHpa, -1.0, 1e-9);
  const std::optional<PressureTendency> rows = TendencyFor("KBIS 131052Z A3012", hourly, PressurePoint{t, 1013.5});
  ASSERT_TRUE(rows);
  EXPECT_FALSE(rows->fromReport);
  EXPECT_FALSE(TendencyFor("KBIS 131052Z A3012", hourly, std::nullopt));
}

TEST(Tendency, ArrowAndTooltipInBothUnitSystems) {
  const struct {
    double change;
    const char* units;
    TendencyKind kind;
    const char* tooltip;
  } cases[] = {
      {1.2, "Metric", TendencyKind::Rising, "rising 1.2 hPa in 3 h"},
      {-0.96, "Metric", TendencyKind::Falling, "falling 1.0 hPa in 3 h"},  // judged as shown
      {0.94, "Metric", TendencyKind::Steady, "steady, +0.9 hPa in 3 h"},
      {0.0, "Metric", TendencyKind::Steady, "steady, 0.0 hPa in 3 h"},
      {1.2, "English", TendencyKind::Rising, "rising 0.04 inHg in 3 h"},
      {0.9, "English", TendencyKind::Rising, "rising 0.03 inHg in 3 h"},
      {-0.8, "English", TendencyKind::Steady, "steady, -0.02 inHg in 3 h"},
      {-3.3, "English", TendencyKind::Falling, "falling 0.10 inHg in 3 h"},
  };
  for (const auto& c : cases) {
    const TendencyView v = ViewTendency({c.change, false}, c.units);
    EXPECT_EQ(v.kind, c.kind) << c.change << " " << c.units;
    EXPECT_EQ(v.tooltip, c.tooltip) << c.change << " " << c.units;
    EXPECT_FALSE(v.arrow.empty());
  }
}

TEST(Backfill, WhenItIsDue) {
  const int64_t now = At(2026, 12, 13, 11, 0);
  const struct {
    const char* what;
    bool changed, owed;
    std::optional<int64_t> newest, lastAttempt;
    bool due;
  } cases[] = {
      {"station just chosen", true, false, now - 600, now - 60, true},
      {"first start, nothing stored", false, false, std::nullopt, std::nullopt, true},
      {"recent row", false, false, now - 3600, std::nullopt, false},
      {"gap after a wake-up", false, false, now - 5 * 3600, std::nullopt, true},
      {"failed 20 minutes ago", false, true, now - 5 * 3600, now - 1200, false},
      {"failed an hour ago", false, true, now - 5 * 3600, now - 3600, true},
      // The report that arrived since closed the gap, but the failed read is still owed.
      {"failed an hour ago, recent row", false, true, now - 600, now - 3600, true},
      {"failed 20 minutes ago, recent row", false, true, now - 600, now - 1200, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BackfillDue(c.changed, c.owed, c.newest, c.lastAttempt, now), c.due) << c.what;
}

TEST(HistoryFile, InTheUsersDataFolder) {
  EXPECT_EQ(HistoryFilePath("/x/data", "/home/u"), "/x/data/skyticker/history.sqlite3");
  EXPECT_EQ(HistoryFilePath("relative", "/home/u"), "/home/u/.local/share/skyticker/history.sqlite3");
  EXPECT_EQ(HistoryFilePath(std::nullopt, "/home/u"), "/home/u/.local/share/skyticker/history.sqlite3");
  EXPECT_EQ(HistoryFilePath(std::nullopt, std::nullopt), "");
}

}  // namespace
