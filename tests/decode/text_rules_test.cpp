/*
 * Exercises the text helpers that the group decoders build on. Mid and CharAt take 1-based
 * positions and give empty text or NUL outside the string. IsNumericText decides whether a whole
 * window is a signed decimal with an optional E or D exponent, allowing spaces only at either end.
 * LeadingNumber reads whatever number starts the text. The rounding helpers send exact halves to
 * the even neighbour and clamp at the int16, int32 and float limits. Each test walks a table of
 * cases, or a seeded random sweep.
 */
#include "decode/text_rules.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

// One row: the text, a 1-based start p, a length n and the substring expected.
struct MidCase {
  const char* text;
  std::ptrdiff_t p;
  std::ptrdiff_t n;
  const char* expected;
};

TEST(Mid, CutsShortAtTheEndAndIsEmptyOutside) {
  // Example of the cut: "KBIS 211756Z" at 10 is '5', and only three characters remain, so a length
  // of 6 yields "56Z".
  const MidCase cases[] = {
      {"KBIS 211756Z", 1, 4, "KBIS"},
      {"KBIS 211756Z", 6, 6, "211756"},
      {"KBIS 211756Z", 10, 6, "56Z"},   // cut short
      {"KBIS 211756Z", 12, 3, "Z"},
      {"KBIS 211756Z", 13, 3, ""},      // just beyond the end
      {"KBIS 211756Z", 500, 3, ""},
      {"KBIS 211756Z", 0, 3, ""},       // below 1
      {"KBIS 211756Z", -7, 3, ""},
      {"KBIS 211756Z", 3, 0, ""},
      {"KBIS 211756Z", 3, -2, ""},
      {"", 1, 5, ""},
  };
  for (const MidCase& c : cases) {
    EXPECT_EQ(Mid(c.text, c.p, c.n), c.expected) << c.text << " @" << c.p << " n=" << c.n;
  }
  // The largest length must not overflow when added to the start; the result simply runs to the
  // end.
  EXPECT_EQ(Mid("ABC", 2, std::numeric_limits<std::ptrdiff_t>::max()), "BC");
}

TEST(CharAt, GivesNulOutsideTheText) {
  EXPECT_EQ(CharAt("ABC", 1), 'A');
  EXPECT_EQ(CharAt("ABC", 3), 'C');
  EXPECT_EQ(CharAt("ABC", 4), '\0');
  EXPECT_EQ(CharAt("ABC", 0), '\0');
  // The most negative position still gives NUL instead of wrapping round into the text.
  EXPECT_EQ(CharAt("ABC", std::numeric_limits<std::ptrdiff_t>::min()), '\0');
  EXPECT_EQ(CharAt("", 1), '\0');
}

struct NumericCase {
  const char* text;
  bool numeric;
};

TEST(IsNumericText, AcceptsSignedDecimalsWithExponent) {
  // D counts as an exponent marker like E, but lowercase e does not; tab, CR, inner blanks, commas
  // and a bare sign or point all fail.
  const NumericCase cases[] = {
      {"025", true},     {" 57", true},     {"57  ", true},    {"  3  ", true},
      {"-12", true},     {"+12", true},     {"1.5", true},     {".5", true},
      {"5.", true},      {"1E5", true},     {"1D5", true},     {"2E-3", true},
      {"2E+03", true},   {"00000", true},   {"270105", true},  {"-.5E2", true},
      {"", false},       {"   ", false},    {"-", false},      {"+", false},
      {".", false},      {"1.2.3", false},  {"1/2", false},    {"M05", false},
      {"1 2", false},    {"VRB05", false},  {"27015G", false}, {"1E", false},
      {"1E+", false},    {"E5", false},     {"///", false},    {"\t12", false},
      {"12\t", false},   {"12\r", false},   {"--1", false},    {"1-", false},
      {"1e5", false},    {"0x1A", false},   {"1,000", false},  {"$5", false},
  };
  for (const NumericCase& c : cases) {
    EXPECT_EQ(IsNumericText(c.text), c.numeric) << '"' << c.text << '"';
  }
  // An embedded NUL fails, so the check reads the view's length rather than stopping at a C string
  // end.
  EXPECT_FALSE(IsNumericText(std::string_view("1\0", 2)));
}

struct LeadingCase {
  const char* text;
  double value;
};

TEST(LeadingNumber, ReadsTheNumberAtTheStart) {
  // Reading stops at the first character that cannot continue the number ("M05" gives 0, "12\r3"
  // gives 12), while spaces, tabs and line feeds inside are skipped ("- 5" gives -5, "1\t2\n3"
  // gives 123).
  const LeadingCase cases[] = {
      {"025", 25},          {" 57", 57},          {"1/2", 1},          {"M05", 0},
      {"", 0},              {"   ", 0},           {"-", 0},            {".", 0},
      {"1 2", 12},          {"1\t2\n3", 123},     {"- 5", -5},         {"+7", 7},
      {"12.5KT", 12.5},     {"1.2.3", 1.2},       {".25", 0.25},       {"1E3", 1000},
      {"1D2", 100},         {"2E-1", 0.2},        {"1E", 1},           {"1E+", 1},
      {"3 E 2", 300},       {"12\r3", 12},        {"007SM", 7},        {"9999", 9999},
      {"0.1", 0.1},         {"123456789012345678901234567890", 123456789012345678901234567890.0},
  };
  for (const LeadingCase& c : cases) {
    EXPECT_EQ(LeadingNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(LeadingNumber, AgreesWithTheStandardReaderOnPlainDecimals) {
  // Short windows take a fast path, long or exponent forms the general one; both
  // must give the correctly rounded value.
  std::mt19937 rng(7);
  // Builds 1 to 30 digits with a point somewhere and, one time in three, an exponent from -20 to
  // 19.
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int digits = 1 + static_cast<int>(rng() % 30);
    const int point = static_cast<int>(rng() % (digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + rng() % 10);
    }
    if (rng() % 3 == 0) {
      text += 'E';
      text += std::to_string(static_cast<int>(rng() % 40) - 20);
    }
    std::string standard = text;
    // The standard reader takes only a lowercase e, so the reference copy swaps it in.
    if (standard.find('E') != std::string::npos) standard[standard.find('E')] = 'e';
    double expected = 0;
    std::from_chars(standard.data(), standard.data() + standard.size(), expected);
    ASSERT_EQ(LeadingNumber(text), expected) << text;
    const std::string negative = std::string(1, '-').append(text);
    ASSERT_EQ(LeadingNumber(negative), -expected) << text;
  }
}

TEST(LeadingNumber, ExtremeExponentsStayDefined) {
  EXPECT_EQ(LeadingNumber("1E999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(LeadingNumber("-1E999"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(LeadingNumber("1E-999"), 0.0);
  EXPECT_EQ(LeadingNumber("1E99999999999999999999999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(LeadingNumber("0E99999"), 0.0);
  // Many digits in front of a negative exponent still overflow or not as their
  // magnitude says.
  EXPECT_EQ(LeadingNumber(std::string(400, '9') + "E-300"), 1e100);
  // The 1 sits at 1e-401, and times 1E+300 that makes 1e-101.
  EXPECT_EQ(LeadingNumber("0." + std::string(400, '0') + "1E+300"), 1e-101);
}

struct RoundCase {
  double value;
  int32_t expected;
};

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  const RoundCase cases[] = {
      {2.5, 2},   {3.5, 4},   {0.5, 0},     {1.5, 2},    {-0.5, 0},   {-1.5, -2},
      {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {48.50000143, 49}, {19.4, 19}, {-0.4, 0},
  };
  for (const RoundCase& c : cases) {
    EXPECT_EQ(RoundToInt16(c.value), c.expected) << c.value;
    EXPECT_EQ(RoundToInt32(c.value), c.expected) << c.value;
  }
}

TEST(Rounding, SaturatesAtTheFieldLimits) {
  EXPECT_EQ(RoundToInt16(32767.4), 32767);
  // 32767.5 would round up to 32768, which is out of range, so it clamps to 32767; NaN gives 0.
  EXPECT_EQ(RoundToInt16(32767.5), 32767);
  EXPECT_EQ(RoundToInt16(1e9), 32767);
  EXPECT_EQ(RoundToInt16(-32768.5), -32768);
  EXPECT_EQ(RoundToInt16(-1e9), -32768);
  EXPECT_EQ(RoundToInt16(std::numeric_limits<double>::infinity()), 32767);
  EXPECT_EQ(RoundToInt16(std::nan("")), 0);
  EXPECT_EQ(RoundToInt32(2147483646.5), 2147483646);
  EXPECT_EQ(RoundToInt32(2147483647.4), 2147483647);
  EXPECT_EQ(RoundToInt32(1e30), 2147483647);
  EXPECT_EQ(RoundToInt32(-std::numeric_limits<double>::infinity()), -2147483647 - 1);
}

TEST(Rounding, SingleIsNearestAndFinite) {
  EXPECT_EQ(RoundToSingle(29.92), 29.92f);
  // 9999 metres at 1600 to the mile is 6.249375, the visibility value the decoder stores.
  EXPECT_EQ(RoundToSingle(9999.0 / 1600), 6.249375f);
  EXPECT_EQ(RoundToSingle(1e300), FLT_MAX);
  EXPECT_EQ(RoundToSingle(-std::numeric_limits<double>::infinity()), -FLT_MAX);
}

}  // namespace
