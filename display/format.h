#pragma once
// Number texts of the panel: the format masks ("#0.0", "#0", "00.00", "#000",
// "##,##0", "##0", "##0.0") and whole-number captions.
//
// Mask rules: a '0' is a digit always written, a '#' an optional one, '.' the
// decimal point and a ',' in the integer part asks for thousands separators.
// Separators are those of the C locale whatever the user's locale: ',' between
// thousands and '.' before the decimals.  The value is rounded to the mask's number
// of decimals with halves away from zero, after first being taken to the decimal
// digits a number formatter would print for it (15 significant digits for a double,
// 7 for a single), so binary representation error never turns a decimal half into
// something below it: 50 x 1.15 gives "58" with "##0", 0.35 gives "0.4" with "#0.0".
// A minus sign is written only when the rounded value is not zero.  Infinite and
// NaN values give "inf", "-inf" and "nan".
#include <string>
#include <string_view>

std::string FormatMask(double value, std::string_view mask);

// For single-precision values formatted as they stand.
std::string FormatMaskSingle(float value, std::string_view mask);

// The decimal integer text of v, which the caller has already made whole
// (floor(...)); no leading blank, '-' for negative values, never "-0".
std::string WholeNumberText(double v);
