/*
 * Checks the demo's generated samples by feeding them to the program's own readers: the report
 * decoder, the delivery extractor, the guidance loader, the history row builder and the alerts
 * reader. Restamp moves a sample report to the latest hourly time before a given moment. The
 * observation, guidance, bulletin, history and alert producers build on it and on the same moment.
 * Each test passes an explicit UtcTime, so no result depends on the clock.
 */
#include "demo/samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "alerts/alerts.h"
#include "decode/observation.h"
#include "forecast/mos.h"
#include "net/utc_time.h"
#include "history/stored_observation.h"
#include "net/extract.h"

namespace {

// Reports are stamped at minute 56, so at 12:58:07 the current report is the 1256 one.
const demo::UtcTime kNoon{2005, 8, 21, 12, 58, 7};

// The stamp is the latest hh56 at or before now. At 12:10 that is 1156, and at 00:10 it is 2356 of
// the day before, the last day of the previous month, including 29 February 2004. At exactly 00:56
// the new day's 0056 already counts.
TEST(DemoSamples, ReportsAreRestampedToTheLatestHourlyTime) {
  struct Case {
    demo::UtcTime now;
    const char* expected;
  } cases[] = {
      {{2005, 8, 21, 12, 58, 7}, "KBIS 211256Z 12014KT"},
      {{2005, 8, 21, 12, 10, 0}, "KBIS 211156Z 12014KT"},
      {{2005, 8, 21, 0, 10, 0}, "KBIS 202356Z 12014KT"},
      // before the first report of a month the last one of the month before is current
      {{2005, 9, 1, 0, 10, 0}, "KBIS 312356Z 12014KT"},
      {{2005, 3, 1, 0, 55, 59}, "KBIS 282356Z 12014KT"},
      {{2004, 3, 1, 0, 0, 0}, "KBIS 292356Z 12014KT"},
      {{2006, 1, 1, 0, 30, 0}, "KBIS 312356Z 12014KT"},
      {{2005, 9, 1, 0, 56, 0}, "KBIS 010056Z 12014KT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(demo::Restamp("KBIS 232118Z 12014KT", c.now), c.expected);
  }
}

TEST(DemoSamples, DaytimeReplyHasTheNistLayout) {
  // 2005-08-21 is Modified Julian Date 53603.
  EXPECT_EQ(demo::DaytimeReply(kNoon), "\n53603 05-08-21 12:58:07 00 0 0   0.0 UTC(NIST) * \n");
}

// The observation page is a "YYYY/MM/DD HH:MM" line for now, followed by the restamped report. An
// unknown id gives a null sample.
TEST(DemoSamples, PagesCarryTheReportWhereTheServicesPutIt) {
  const demo::SampleStation* kbis = demo::FindSample("KBIS");
  ASSERT_NE(kbis, nullptr);
  EXPECT_EQ(demo::ObservationFilePage(*kbis, kNoon),
            "2005/08/21 12:58\nKBIS 211256Z 12014KT 10SM OVC010 00/M01 A2994 RMK AO2 T00001011\n");
  const std::string mav = demo::GuidancePage(*kbis, kNoon);
  EXPECT_NE(mav.find("<PRE>\n KBIS   GFS MOS GUIDANCE"), std::string::npos);
  EXPECT_NE(mav.find(" N/X "), std::string::npos);
  EXPECT_EQ(demo::FindSample("XXXX"), nullptr);
}

TEST(DemoSamples, GuidanceDatesRunOnAcrossTheEndOfAMonth) {
  // The run of 14:00 on 31 December dates its columns DEC 31, JAN 01 and JAN 02.
  const std::string mav = demo::GuidancePage(*demo::FindSample("KBIS"), {2005, 12, 31, 14, 0, 0});
  EXPECT_NE(mav.find(" DT /DEC  31            /JAN  01                /JAN  02          /"),
            std::string::npos)
      << mav;
}

// Runs are at 00, 06, 12 and 18 UTC, and the latest one at or before now is used: 05:58 gives
// 0000, 06:00 gives 0600, and 23:10 gives 1800. A one-digit month is padded with a blank.
TEST(DemoSamples, BulletinsCarryTheLatestRunBeforeNow) {
  const struct {
    demo::UtcTime now;
    const char* heading;
    const char* label;
  } cases[] = {
      {{2026, 12, 13, 5, 58, 0}, " KBIS   GFS MOS GUIDANCE   12/13/2026  0000 UTC\n", " X/N "},
      {{2026, 12, 13, 6, 0, 0}, " KBIS   GFS MOS GUIDANCE   12/13/2026  0600 UTC\n", " X/N "},
      {{2026, 12, 13, 17, 59, 59}, " KBIS   GFS MOS GUIDANCE   12/13/2026  1200 UTC\n", " N/X "},
      {{2005, 8, 21, 23, 10, 0}, " KBIS   GFS MOS GUIDANCE    8/21/2005  1800 UTC\n", " N/X "},
      {{2006, 1, 1, 0, 0, 0}, " KBIS   GFS MOS GUIDANCE    1/01/2006  0000 UTC\n", " X/N "},
  };
  for (const auto& c : cases) {
    const std::string b = demo::Bulletin(*demo::FindSample("KBIS"), c.now);
    EXPECT_EQ(b.substr(0, b.find('\n') + 1), c.heading);
    EXPECT_NE(b.find(c.label), std::string::npos) << b;
  }
  // The hour row begins six hours after the run and ends 72 hours after it.
  const std::string b = demo::Bulletin(*demo::FindSample("KBIS"), {2026, 12, 13, 7, 0, 0});
  EXPECT_NE(b.find("\n HR   12 15 18 21 00 03 06 09 12 15 18 21 00 03 06 09 12 15 18 00 06\n"),
            std::string::npos)
      << b;
}

TEST(DemoSamples, EveryBulletinFitsTheReportServedWithIt) {
  // Every sample, and a station the demo carries a sample over to, at every run of a
  // winter and a summer day: the program's high lies above the report's temperature,
  // its low below, and the hourly values between them.
  std::vector<demo::SampleStation> stations = demo::SampleStations();
  stations.push_back(demo::SampleFor("KXYZ"));
  stations.push_back(demo::SampleFor("LOWW"));
  for (const demo::SampleStation& station : stations) {
    for (const demo::UtcTime now : {demo::UtcTime{2026, 12, 13, 5, 58, 0}, demo::UtcTime{2026, 12, 13, 9, 1, 0},
                                    demo::UtcTime{2026, 12, 13, 14, 30, 0}, demo::UtcTime{2026, 12, 13, 23, 59, 0},
                                    demo::UtcTime{2025, 7, 1, 12, 0, 0}}) {
      SCOPED_TRACE(station.id + " at " + std::to_string(now.hour) + ":" + std::to_string(now.minute));
      const ObservationRecord obs = MTR_Decode(demo::Restamp(station.report, now));
      ASSERT_GT(obs.Temp, -100);
      // Converts Celsius to the Fahrenheit of the guidance, so 0 becomes 32.
      const double tempF = obs.Temp * 1.8 + 32;

      const std::optional<Delivery> delivered =
          ExtractDelivery("gfs-" + station.id + "1", demo::GuidancePage(station, now));
      ASSERT_TRUE(delivered);
      MosGuidance mos;
      MOS_Load(mos, delivered->text);
      ASSERT_NE(MOS_High(mos), "Missing");
      const int high = std::stoi(MOS_High(mos)), low = std::stoi(MOS_Low(mos));
      EXPECT_GT(high, tempF);
      EXPECT_LT(low, tempF);

      const demo::MavGuidance g = demo::GuidanceFor(station, now);
      // Hourly temperatures may fall one degree below the low or two above the high. Each dew
      // point may not exceed its temperature.
      for (int t : g.tmp) {
        EXPECT_GE(t, low - 1);
        EXPECT_LE(t, high + 2);
      }
      for (size_t i = 0; i < g.dpt.size(); ++i) EXPECT_LE(g.dpt[i], g.tmp[i]);
    }
  }
}

// The demo's history source: 72 hourly reports of the station, newest first, each one
// a row of the history, the newest the report the demo serves as current.
TEST(DemoSamples, HistoryPageHoldsThreeDaysOfHourlyReports) {
  const int64_t now = utc::ToSeconds({2005, 8, 21, 12, 58});
  for (const char* id : {"KBIS", "KELY", "EGLL", "KXYZ", "LFPG"}) {
    const demo::SampleStation station = demo::SampleFor(id);
    const std::vector<std::string> lines = ReportLines(demo::ObservationHistoryPage(station, kNoon));
    ASSERT_EQ(lines.size(), 72u) << id;
    EXPECT_EQ(lines.front(), "METAR " + demo::Restamp(station.report, kNoon)) << id;
    // Starts one hour past 12:56, so the first row must be the 12:56 report. Each later row must
    // be exactly 3600 seconds older, 72 rows back over three days.
    int64_t previous = utc::ToSeconds({2005, 8, 21, 12, 56}) + 3600;
    for (const std::string& line : lines) {
      const std::optional<StoredObservation> row = MakeStoredObservation(line, now);
      ASSERT_TRUE(row) << line;
      EXPECT_EQ(row->station, id);
      EXPECT_EQ(row->time, previous - 3600) << line;
      previous = row->time;
      EXPECT_TRUE(row->temp && row->pressure) << line;
    }
  }
}

}  // namespace

namespace {

// The demo's weather alert: in force whenever it is asked for, a new one every six
// hours, and only for places in the contiguous United States.
TEST(DemoAlerts, OneSevereAlertInForceForUsPlacesOnly) {
  struct Case {
    demo::UtcTime now;
    int64_t nowUtc;
    const char* id;
    const char* until;
  } cases[] = {
      {{2026, 12, 13, 9, 45, 0}, 1797155100, "urn:oid:2.49.0.1.840.0.demo.2026121306", "2026-12-13 18:00 UTC"},
      {{2026, 12, 31, 23, 59, 0}, 1798761540, "urn:oid:2.49.0.1.840.0.demo.2026123118", "2027-01-01 06:00 UTC"},
  };
  for (const Case& c : cases) {
    // The alert id ends in the start hour of the current six-hour block, and the alert ends twelve
    // hours after that block starts. At 09:45 the block is 06 and the end is 18:00. At 23:59 on 31
    // December the block is 18 and the end is 06:00 the next day.
    const AlertsReply reply = ReadAlerts(demo::AlertsReply(46.78, -100.75, c.now));
    ASSERT_FALSE(reply.error) << *reply.error;
    const std::vector<Alert> inForce = AlertsInForce(reply.alerts, c.nowUtc);
    ASSERT_EQ(inForce.size(), 1u) << c.id;
    EXPECT_EQ(inForce[0].id, c.id);
    EXPECT_EQ(inForce[0].rank, AlertSeverity::Severe);
    EXPECT_EQ(UtcDateTimeText(*AlertEnd(inForce[0])), c.until);
  }
  // A point outside the covered area gets an empty alert list without an error.
  const AlertsReply elsewhere = ReadAlerts(demo::AlertsReply(51.47, -0.45, cases[0].now));
  ASSERT_FALSE(elsewhere.error);
  EXPECT_TRUE(elsewhere.alerts.empty());
  EXPECT_FALSE(demo::DemoAlertsCover(51.47, -0.45));
}

}  // namespace
