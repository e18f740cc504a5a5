/*
 * Checks FormatMask, which writes a double through a mask of '#', '0', ',' and '.' places, against
 * a table of value, mask and expected text. It then checks FormatMaskSingle for floats and
 * WholeNumberText for whole-number labels. Each table row runs as its own parameterised test.
 */
#include "display/format.h"

#include <gtest/gtest.h>

#include <ostream>

#include <limits>

namespace {

struct MaskCase {
  double value;
  const char* mask;
  const char* expected;
};

// Lets gtest print a failing row as its value and mask rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const MaskCase& c) {
  return os << c.value << " with " << c.mask;
}

class FormatMaskTable : public testing::TestWithParam<MaskCase> {};

TEST_P(FormatMaskTable, WritesTheMaskedText) {
  const MaskCase& c = GetParam();
  EXPECT_EQ(FormatMask(c.value, c.mask), c.expected) << c.value << " with " << c.mask;
}

// A '0' place is always written and a '#' place only when the number reaches it, so 50 through
// "#000" is 050 while 0 through "##0" is 0. A value of -0.04 rounds to 0.0 with no minus sign. A
// carry can grow the number and bring a separator with it: 999.5 through "##,##0" becomes 1,000.
INSTANTIATE_TEST_SUITE_P(
    Masks, FormatMaskTable,
    testing::Values(
        // Halves go away from zero, even where the binary value lies just below them.
        MaskCase{0.25, "#0.0", "0.3"}, MaskCase{0.35, "#0.0", "0.4"},
        MaskCase{0.45, "#0.0", "0.5"}, MaskCase{2.675, "00.00", "02.68"},
        MaskCase{50 * 1.15, "##0", "58"}, MaskCase{1.005, "00.00", "01.01"},
        MaskCase{0.24999, "#0.0", "0.2"}, MaskCase{0.5, "#0", "1"}, MaskCase{0.49, "#0", "0"},
        MaskCase{-0.25, "#0.0", "-0.3"}, MaskCase{-0.04, "#0.0", "0.0"},
        // Digits always written.
        MaskCase{9.5, "00.00", "09.50"}, MaskCase{50, "#000", "050"}, MaskCase{0, "#000", "000"},
        MaskCase{0, "#0.0", "0.0"}, MaskCase{0, "00.00", "00.00"}, MaskCase{0, "##0", "0"},
        MaskCase{1013.2, "#000", "1013"}, MaskCase{0.4, "#0", "0"},
        // A carry that adds a digit.
        MaskCase{9.96, "#0.0", "10.0"}, MaskCase{99.5, "##0", "100"}, MaskCase{999.5, "##,##0", "1,000"},
        // Thousands separators.
        MaskCase{2500, "##,##0", "2,500"}, MaskCase{762, "##,##0", "762"},
        MaskCase{12000 * 0.3048, "##,##0", "3,658"}, MaskCase{1234567, "##,##0", "1,234,567"},
        MaskCase{100000, "##,##0", "100,000"}, MaskCase{999, "##,##0", "999"},
        // Very small and very large values.
        MaskCase{1e-20, "#0.0", "0.0"}, MaskCase{0.05, "#0.0", "0.1"}, MaskCase{0.0499, "#0.0", "0.0"},
        MaskCase{1e20, "#0", "100000000000000000000"},
        MaskCase{std::numeric_limits<double>::infinity(), "#0", "inf"},
        MaskCase{std::numeric_limits<double>::quiet_NaN(), "#0", "nan"}));

// The float is read as its short decimal before rounding, so 30.005f rounds up to 30.01 and
// 6.249375f rounds down to 6.2.
TEST(FormatMaskSingle, ReadsTheSingleAsItsShortDecimal) {
  // 0.35f lies below 0.35; written as a single it is 0.35 and rounds up.
  EXPECT_EQ(FormatMaskSingle(0.35f, "#0.0"), "0.4");
  EXPECT_EQ(FormatMaskSingle(6.249375f, "#0.0"), "6.2");
  EXPECT_EQ(FormatMaskSingle(29.92f, "00.00"), "29.92");
  EXPECT_EQ(FormatMaskSingle(30.005f, "00.00"), "30.01");
  EXPECT_EQ(FormatMaskSingle(0.75f, "#0.0"), "0.8");
}

// Minus zero is written as 0, and infinity as inf.
TEST(WholeNumberText, NoBlankNoNegativeZero) {
  EXPECT_EQ(WholeNumberText(69), "69");
  EXPECT_EQ(WholeNumberText(-20), "-20");
  EXPECT_EQ(WholeNumberText(-0.0), "0");
  EXPECT_EQ(WholeNumberText(std::numeric_limits<double>::infinity()), "inf");
}

}  // namespace
