#pragma once
// Texts of the formats (every field read from or written to XML, every message,
// verdict and comment) are Windows-1251 bytes; system paths never are.

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

using Text = std::string;

// The decimal value of a text: leading white space skipped, an optional sign,
// then decimal digits up to the first other character; no digits give 0.
// Runs too long for 32 bits saturate instead of overflowing.
int32_t DecimalValue(std::string_view text);

// a * b, saturated to the 32-bit range.
int32_t SaturatingMultiply(int32_t a, int32_t b);

// One or more decimal digits and nothing else.
bool IsDecimalDigits(std::string_view text);

// Equality ignoring ASCII letter case only.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// k in decimal with a leading "0" when it has one digit (01 .. 09, 10, 11, ...).
Text TwoDigitNumber(int k);

}  // namespace korvane
