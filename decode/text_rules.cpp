#include "decode/text_rules.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Characters the leading-number reader steps over wherever they stand.
bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool IsExponentLetter(char c) { return c == 'E' || c == 'D'; }

// Exact powers of ten in double (10^22 is the largest one).
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Saturating bound for decimal exponents: far beyond any double, far inside int64.
constexpr long long kExponentCap = 1'000'000'000LL;

// value = digits x 10^exp10, digits without leading zeros; correctly rounded.
double DigitsToDouble(const std::string& digits, long long exp10) {
  if (digits.size() <= 15 && exp10 >= -22 && exp10 <= 22) {
    // Both operands are exact, so one multiplication or division rounds once.
    double m = 0;
    for (char c : digits) m = m * 10 + (c - '0');
    return exp10 >= 0 ? m * kPow10[exp10] : m / kPow10[-exp10];
  }
  std::string text = digits;
  text += 'e';
  text += std::to_string(exp10);
  double value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    // The leading digit stands at 10^(size - 1 + exp10): above 1 means overflow.
    const long long lead = static_cast<long long>(digits.size()) - 1 + exp10;
    return lead > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return value;
}

template <typename T>
T RoundSaturated(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (v <= lo) return std::numeric_limits<T>::min();
  if (v >= hi) return std::numeric_limits<T>::max();
  // Nearest, halves to the even neighbour, independent of the FPU rounding mode.
  double whole = std::floor(v);
  const double rest = v - whole;
  if (rest > 0.5 || (rest == 0.5 && std::floor(whole / 2) * 2 != whole)) whole += 1.0;
  if (whole > hi) return std::numeric_limits<T>::max();
  return static_cast<T>(whole);
}

// The general reader: any number of digits, any exponent.
double LeadingNumberGeneral(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto skip = [&] {
    while (i < n && IsSkipped(text[i])) ++i;
  };

  skip();
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  std::string digits;  // significant digits, leading zeros dropped
  long long fraction_digits = 0;
  bool any_digit = false;
  bool point = false;
  for (;;) {
    skip();
    if (i >= n) break;
    const char c = text[i];
    if (IsDigit(c)) {
      any_digit = true;
      if (!digits.empty() || c != '0') digits += c;
      if (point && fraction_digits < kExponentCap) ++fraction_digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    ++i;
  }
  if (!any_digit) return 0.0;

  long long exponent = 0;
  if (i < n && IsExponentLetter(text[i])) {
    ++i;
    skip();
    bool exp_negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      exp_negative = text[i] == '-';
      ++i;
    }
    for (;;) {
      skip();
      if (i >= n || !IsDigit(text[i])) break;
      if (exponent < kExponentCap) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (exp_negative) exponent = -exponent;
  }

  const double magnitude = digits.empty() ? 0.0 : DigitsToDouble(digits, exponent - fraction_digits);
  return negative ? -magnitude : magnitude;
}

}  // namespace

bool IsNumericText(std::string_view text) {
  std::size_t i = 0;
  std::size_t end = text.size();
  while (i < end && text[i] == ' ') ++i;
  while (end > i && text[end - 1] == ' ') --end;
  if (i == end) return false;
  if (text[i] == '+' || text[i] == '-') ++i;
  bool digit = false;
  bool point = false;
  for (; i < end; ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digit) return false;
  if (i < end && IsExponentLetter(text[i])) {
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t first = i;
    while (i < end && IsDigit(text[i])) ++i;
    if (i == first) return false;
  }
  return i == end;
}

double LeadingNumber(std::string_view text) {
  // Fast path for the short digit windows of reports: up to 15 significant
  // digits, no exponent, nothing skipped inside.  Anything else takes the
  // general reader, which gives the same value.
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && IsSkipped(text[i])) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  uint64_t mantissa = 0;
  int significant = 0;
  int fraction_digits = 0;
  bool any_digit = false;
  bool point = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      any_digit = true;
      if (mantissa != 0 || c != '0') ++significant;
      if (significant > 15) return LeadingNumberGeneral(text);
      mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
      if (point && ++fraction_digits > 22) return LeadingNumberGeneral(text);
    } else if (c == '.' && !point) {
      point = true;
    } else if (IsSkipped(c) || IsExponentLetter(c)) {
      return LeadingNumberGeneral(text);
    } else {
      break;
    }
  }
  if (!any_digit) return 0.0;
  const double m = static_cast<double>(mantissa);  // exact: at most 15 digits
  const double magnitude = fraction_digits == 0 ? m : m / kPow10[fraction_digits];
  return negative ? -magnitude : magnitude;
}

int16_t RoundToInt16(double v) { return RoundSaturated<int16_t>(v); }

int32_t RoundToInt32(double v) { return RoundSaturated<int32_t>(v); }

float RoundToSingle(double v) {
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

namespace {

char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerChar(c);
  return out;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (LowerChar(text[i]) != LowerChar(prefix[i])) return false;
  }
  return true;
}
