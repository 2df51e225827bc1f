#pragma once
// How the program reads numbers typed by the operator or read from its text files,
// and how it writes numbers for the operator.

#include <cstdint>
#include <string>

namespace kestrave::frame {

// The leading decimal number of a text: leading blanks skipped, optional sign, digits,
// optional fraction and exponent; anything after it is ignored. No number gives 0.
double leadingNumber(const std::string& text);

// Nearest integer with halves to the even neighbour, clamped into the 16-bit range
// (values outside -32768..32767 take the nearest end; a NaN gives 0).
int16_t roundHalfEven16(double value);

// leadingNumber followed by roundHalfEven16: the 16-bit value of an operator's text.
int16_t textTo16(const std::string& text);

// Plain style: the integer without a leading blank ("500", "-30").
std::string writePlain(long value);

// Signed-blank style: one leading blank for zero and positive values, "-" for negative.
std::string writeSignedBlank(long value);

// Signed-blank style of a single-precision value: up to 7 significant digits, no trailing
// zeros, no zero before the decimal point (" .85", "-120.5", " 1E+07").
std::string writeSignedBlankSingle(float value);

// Fixed formats: "0.0" is formatFixed(v, 1, false), " 0.00" is formatFixed(v, 2, true).
// At least one digit before the point and exactly `decimals` after it, halves rounded
// away from zero; leadingBlank puts one blank before the number.
std::string formatFixed(double value, int decimals, bool leadingBlank);

}  // namespace kestrave::frame
