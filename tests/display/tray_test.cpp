#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/panel.h"
#include "display/steps.h"
#include "display/tray_layout.h"

namespace {

using namespace std::string_literals;

TEST(TrayTip, FourLinesThenNulThenBlanksToSixtyFour) {
  const std::string field =
      MakeTrayTip("KBIS 211756Z 32012KT 10SM OVC025", "Overcast Sky", "45", "30");
  const std::string text = "Valid: 1756Z\r\nOvercast Sky\r\nTemp: 45\r\nDP: 30"s;
  ASSERT_EQ(field.size(), 64u);
  EXPECT_EQ(field.substr(0, text.size()), text);
  EXPECT_EQ(field[text.size()], '\0');
  EXPECT_EQ(field.substr(text.size() + 1), std::string(64 - text.size() - 1, ' '));
  EXPECT_EQ(TrayTipText(field), text);
}

TEST(TrayTip, ShortReportGivesValidZ) {
  for (const char* raw : {"", "KBIS", "KBIS 21"}) {
    EXPECT_EQ(TrayTipText(MakeTrayTip(raw, "Clear", "32", "32")),
              "Valid: Z\r\nClear\r\nTemp: 32\r\nDP: 32")
        << raw;
  }
  EXPECT_EQ(TrayTipText(MakeTrayTip("KBIS 2117", "Clear", "32", "32")),
            "Valid: 17Z\r\nClear\r\nTemp: 32\r\nDP: 32");
}

TEST(TrayTip, LongestTipOfTheKnownTextsStillHoldsItsNul) {
  // "Partly Cloudy" and "Mostly Cloudy" are the longest sky phrases, "Missing" the
  // longest caption: 55 characters and the NUL.
  const std::string field = MakeTrayTip("KBIS 211756Z", "Mostly Cloudy", "Missing", "Missing");
  ASSERT_EQ(field.size(), 64u);
  EXPECT_EQ(field.find('\0'), 55u);
  EXPECT_EQ(field.substr(56), std::string(8, ' '));
}

TEST(TrayTip, LongerTextIsCutSoThatTheNulStaysInTheField) {
  // A kept start-up sky tooltip is longer than any phrase.
  const std::string field = MakeTrayTip("KBIS 211756Z", "Current sky condition, amount of cloudiness",
                                         "45", "30");
  ASSERT_EQ(field.size(), 64u);
  EXPECT_EQ(field.back(), '\0');
  const std::string full =
      "Valid: 1756Z\r\nCurrent sky condition, amount of cloudiness\r\nTemp: 45\r\nDP: 30";
  EXPECT_EQ(TrayTipText(field), full.substr(0, 63));
}

TEST(TrayTip, ExactlySixtyFourWithTheNul) {
  // 63 characters of text: the NUL is the last one and no blank follows.
  const std::string sky(63 - std::string("Valid: 1756Z\r\n\r\nTemp: 1\r\nDP: 2").size(), 'x');
  const std::string field = MakeTrayTip("KBIS 211756Z", sky, "1", "2");
  ASSERT_EQ(field.size(), 64u);
  EXPECT_EQ(field.back(), '\0');
}

}  // namespace

namespace {

TEST(TrayTileLayout, TheClassicTileAndItsScaledSizes) {
  const struct {
    int size, edge;
    float centreX, centreY;
    double firstPoints, drawPoints;
  } cases[] = {
      {16, 1, 7, 8, 8.25, 8},       {22, 1, 9.625f, 11, 11.34375, 11},
      {24, 1, 10.5f, 12, 12.375, 12}, {32, 2, 14, 16, 16.5, 16},
      {48, 3, 21, 24, 24.75, 24},   {64, 4, 28, 32, 33, 32},
  };
  std::vector<int> sizes;
  for (const auto& c : cases) {
    const TrayTileLayout l = TrayTileLayoutFor(c.size);
    EXPECT_EQ(l.size, c.size);
    EXPECT_EQ(l.edge, c.edge) << c.size;
    EXPECT_FLOAT_EQ(l.centreX, c.centreX) << c.size;
    EXPECT_FLOAT_EQ(l.centreY, c.centreY) << c.size;
    EXPECT_DOUBLE_EQ(l.firstPointSize, c.firstPoints) << c.size;
    EXPECT_DOUBLE_EQ(l.drawPointSize, c.drawPoints) << c.size;
    sizes.push_back(c.size);
  }
  EXPECT_EQ(sizes, std::vector<int>(kTrayTileSizes.begin(), kTrayTileSizes.end()));
  EXPECT_EQ(TrayTileLayoutFor(0).size, 16) << "no tile of no size";
}

TEST(TrayTileLayout, TextIsCentredInSinglePrecision) {
  const TrayTileLayout classic = TrayTileLayoutFor(16);
  // "45" measured 12 x 13 on the classic tile: top-left at (1, 1.5).
  const TrayTextPoint p = TrayTextPosition(classic, 12, 13);
  EXPECT_FLOAT_EQ(p.x, 1.0f);
  EXPECT_FLOAT_EQ(p.y, 1.5f);
  // Wider than the tile: starts left of it and is cut there.
  EXPECT_LT(TrayTextPosition(classic, 40, 13).x, 0.0f);
  const TrayTextPoint big = TrayTextPosition(TrayTileLayoutFor(64), 48, 52);
  EXPECT_FLOAT_EQ(big.x, 4.0f);
  EXPECT_FLOAT_EQ(big.y, 6.0f);
}

}  // namespace
