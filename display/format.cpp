#include "display/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

struct MaskShape {
  int minIntegerDigits = 0;  // '0' places before the point
  bool thousands = false;    // ',' in the integer part
  int decimals = 0;          // digit places after the point
  int requiredDecimals = 0;  // up to the last '0' after the point
};

MaskShape ReadMask(std::string_view mask) {
  MaskShape shape;
  const size_t point = mask.find('.');
  const std::string_view integer = mask.substr(0, point);
  for (char c : integer) {
    if (c == '0') ++shape.minIntegerDigits;
    if (c == ',') shape.thousands = true;
  }
  if (point != std::string_view::npos) {
    int place = 0;
    for (char c : mask.substr(point + 1)) {
      if (c == '0' || c == '#') ++place;
      if (c == '0') shape.requiredDecimals = place;
    }
    shape.decimals = place;
  }
  return shape;
}

// |value| x 10^decimals rounded to a whole number, halves away from zero, as a
// decimal digit string (may carry leading zeros).  The value is first written with
// `significant` digits, and the rounding works on those decimal digits.
std::string ScaledDigits(double magnitude, int significant, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", significant - 1, magnitude);
  // buf: d.ddd...e[+-]xx
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  }
  const int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
  // The value is 0.<digits> x 10^(exponent + 1); keep the digits down to 10^-decimals.
  const long keep = static_cast<long>(exponent) + 1 + decimals;
  if (keep < 0) return "0";
  if (keep == 0) return digits[0] >= '5' ? "1" : "0";
  std::string kept;
  if (keep >= static_cast<long>(digits.size())) {
    kept = digits;
    kept.append(static_cast<size_t>(keep) - digits.size(), '0');
    return kept;
  }
  kept = digits.substr(0, static_cast<size_t>(keep));
  if (digits[static_cast<size_t>(keep)] >= '5') {
    size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[i - 1];
    }
  }
  return kept;
}

std::string Compose(bool negative, const std::string& scaled, const MaskShape& shape) {
  const size_t first = scaled.find_first_not_of('0');
  const bool zero = first == std::string::npos;
  std::string units = zero ? std::string() : scaled.substr(first);  // no leading zeros
  const size_t decimals = static_cast<size_t>(shape.decimals);
  if (units.size() < decimals + 1) units.insert(0, decimals + 1 - units.size(), '0');
  std::string integer = units.substr(0, units.size() - decimals);
  std::string fraction = units.substr(units.size() - decimals);

  // The integer part: without leading zeros, then widened to the '0' places.
  const size_t lead = integer.find_first_not_of('0');
  integer = lead == std::string::npos ? std::string() : integer.substr(lead);
  const size_t minDigits = static_cast<size_t>(shape.minIntegerDigits);
  if (integer.size() < minDigits) integer.insert(0, minDigits - integer.size(), '0');
  if (shape.thousands && integer.size() > 3) {
    std::string grouped;
    const size_t n = integer.size();
    for (size_t i = 0; i < n; ++i) {
      if (i > 0 && (n - i) % 3 == 0) grouped.push_back(',');
      grouped.push_back(integer[i]);
    }
    integer = std::move(grouped);
  }

  // Optional decimal places drop their trailing zeros.
  while (fraction.size() > static_cast<size_t>(shape.requiredDecimals) && fraction.back() == '0') {
    fraction.pop_back();
  }

  std::string out;
  if (negative && !zero) out.push_back('-');
  out += integer;
  if (!fraction.empty()) {
    out.push_back('.');
    out += fraction;
  }
  return out;
}

std::string Format(double value, int significant, std::string_view mask) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const MaskShape shape = ReadMask(mask);
  return Compose(std::signbit(value), ScaledDigits(std::fabs(value), significant, shape.decimals),
                 shape);
}

}  // namespace

std::string FormatMask(double value, std::string_view mask) { return Format(value, 15, mask); }

std::string FormatMaskSingle(float value, std::string_view mask) {
  return Format(static_cast<double>(value), 7, mask);
}

std::string WholeNumberText(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", std::floor(v) + 0.0);
  std::string text = buf;
  if (text == "-0") text = "0";
  return text;
}
