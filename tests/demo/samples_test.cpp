#include "demo/samples.h"

#include <gtest/gtest.h>

namespace {

const demo::UtcTime kNoon{2005, 8, 21, 12, 58, 7};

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
  const std::string mav = demo::GuidancePage(*demo::FindSample("KBIS"), {2005, 12, 31, 14, 0, 0});
  EXPECT_NE(mav.find(" DT /DEC  31            /JAN  01                /JAN  02          /"),
            std::string::npos)
      << mav;
}

}  // namespace
