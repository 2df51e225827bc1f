#pragma once
// The program's number conventions as the DICOM reader needs them: the leading decimal
// number of a text value and halves-to-even rounding into 16 and 32 bits.

#include <cstdint>
#include <string>

namespace kestrave::import {

// Leading blanks skipped, optional sign, digits, optional fraction and exponent;
// anything after the number is ignored. No number gives 0.
double leadingNumber(const std::string& text);

// Nearest integer, halves to the even neighbour; out-of-range values take the nearest
// end of the range and a NaN gives 0.
int16_t roundHalfEven16(double value);
int32_t roundHalfEven32(double value);

}  // namespace kestrave::import
