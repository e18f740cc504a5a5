// The tray record's 64-character tip field.
#include "display/tray_tip.h"

#include <gtest/gtest.h>

namespace {

TEST(TrayTipField, TextThenNulThenBlanksToSixtyFour) {
  const std::string field = TrayTipField("SkyTicker Loading...");
  ASSERT_EQ(field.size(), 64u);
  EXPECT_EQ(field.substr(0, 20), "SkyTicker Loading...");
  EXPECT_EQ(field[20], '\0');
  EXPECT_EQ(field.substr(21), std::string(43, ' '));
}

TEST(TrayTipField, LengthsAroundTheFieldSizeKeepTheNul) {
  for (size_t length : {0u, 1u, 62u, 63u, 64u, 65u, 200u}) {
    const std::string text(length, 'x');
    const std::string field = TrayTipField(text);
    ASSERT_EQ(field.size(), 64u) << length;
    const size_t kept = std::min<size_t>(length, 63);
    EXPECT_EQ(field.substr(0, kept), std::string(kept, 'x')) << length;
    EXPECT_EQ(field[kept], '\0') << length;
    EXPECT_EQ(field.find('\0'), kept) << length;
  }
}

TEST(TrayTipToolTip, CutsAtNulAndUsesNewlines) {
  const std::string field =
      TrayTipField("Valid: 1756Z\r\nOvercast Sky\r\nTemp: 45\r\nDP: 30");
  EXPECT_EQ(TrayTipToolTip(field), "Valid: 1756Z\nOvercast Sky\nTemp: 45\nDP: 30");
}

TEST(TrayTipToolTip, OddFields) {
  const struct {
    std::string field;
    std::string shown;
  } cases[] = {
      {std::string(64, ' '), std::string(64, ' ')},  // no NUL: the whole field
      {std::string("\0abc", 4), ""},
      {"a\rb\nc\r", "a\nb\nc\n"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TrayTipToolTip(c.field), c.shown);
}

}  // namespace

TEST(TrayTipWithAlert, TheEventIsTheFirstLineAndTheFieldKeepsItsForm) {
  const std::string tip = TrayTipField("Obs 1256Z\r\nSky: Clear\r\nT: 45F\r\nDP: 30F");
  struct Case {
    std::string event;
    std::string text;
  } cases[] = {
      {"", "Obs 1256Z\r\nSky: Clear\r\nT: 45F\r\nDP: 30F"},
      {"Tornado Warning", "Tornado Warning\r\nObs 1256Z\r\nSky: Clear\r\nT: 45F\r\nDP: 30F"},
      // Too long for the field together: the tip below is cut, the NUL stays.
      {"Winter Storm Warning", std::string("Winter Storm Warning\r\nObs 1256Z\r\nSky: Clear\r\nT: 45F\r\nDP: 30F")
                                   .substr(0, kTrayTipSize - 1)},
      {std::string(80, 'E'), std::string(kTrayTipSize - 1, 'E')},
  };
  for (const Case& c : cases) {
    const std::string field = TrayTipWithAlert(tip, c.event);
    ASSERT_EQ(field.size(), kTrayTipSize) << c.event;
    EXPECT_EQ(TrayTipText(field), c.text) << c.event;
  }
  EXPECT_EQ(TrayTipText(TrayTipWithAlert(TrayTipField(""), "Flood Warning")), "Flood Warning");
}
