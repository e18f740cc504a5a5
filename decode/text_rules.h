#pragma once
// Text-to-number rules and 1-based text windows shared by the decoder and the
// guidance reader.  Texts are byte strings (one byte = one Latin-1 character).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The n characters at 1-based position p, cut short at the end of the text and
// empty when p lies beyond it.  Positions are wider than 16 bits on purpose: any
// text length is safe.  p < 1 yields an empty window.
// (Defined inline: the decoder asks for windows at every position.)
inline std::string_view Mid(std::string_view text, std::ptrdiff_t p, std::ptrdiff_t n) {
  const auto len = static_cast<std::ptrdiff_t>(text.size());
  if (p < 1 || n <= 0 || p > len) return {};
  const std::ptrdiff_t available = len - p + 1;
  return text.substr(static_cast<std::size_t>(p - 1),
                     static_cast<std::size_t>(n < available ? n : available));
}

// The character at 1-based position p, or '\0' when p lies outside the text.
inline char CharAt(std::string_view text, std::ptrdiff_t p) {
  if (p < 1 || p > static_cast<std::ptrdiff_t>(text.size())) return '\0';
  return text[static_cast<std::size_t>(p - 1)];
}

// True when the text, ignoring leading and trailing blanks, is a decimal number:
// optional sign, digits with at most one point (at least one digit), optional
// exponent (E or D, optional sign, digits).
bool IsNumericText(std::string_view text);

// Skips blanks, tabs and line feeds anywhere; reads the number at the start (sign,
// digits, one point, exponent) up to the first character that cannot continue it.
// 0 when no digit is read.
double LeadingNumber(std::string_view text);

// Nearest integer, halves to the even neighbour, saturated to the target type.
int16_t RoundToInt16(double v);
int32_t RoundToInt32(double v);

// Nearest single-precision value; beyond the single range, the largest finite one
// of the same sign (so an absurd exponent in a report never yields infinity).
float RoundToSingle(double v);

// The text with a-z turned to A-Z; every other byte (Latin-1 letters too) is kept.
std::string UpperAscii(std::string_view text);

// The text with A-Z turned to a-z; every other byte is kept.
std::string LowerAscii(std::string_view text);

// The text without leading and trailing plain blanks (' ').  Tabs and line ends are
// kept on purpose: in reports and replies they are part of the text.
std::string_view TrimBlanks(std::string_view text);

// True when text begins with prefix, comparing A-Z and a-z alike (ASCII only, so the
// answer never depends on the locale).
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
