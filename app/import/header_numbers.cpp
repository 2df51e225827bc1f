/*
 * Reads the number at the start of a text and rounds values into 16 or 32 bits. leadingNumber
 * marks out the number itself and passes only that piece to strtod_l, so forms the library would
 * also take are kept out: "inf" gives 0 and "0x10" stops after its first 0.
 */
#include "import/header_numbers.h"

#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kestrave::import {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The number text must be read with '.' as decimal point whatever locale the program runs in.
locale_t classicLocale() {
  // Created on the first call and kept for the rest of the run, so later calls share it.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

double roundHalfEven(double value) {
  const double lower = std::floor(value);
  const double fraction = value - lower;
  if (fraction > 0.5) return lower + 1.0;
  if (fraction < 0.5) return lower;
  // Exactly one half: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3, which is odd, so the
  // result is -2.
  return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

template <typename Integer>
Integer roundClamped(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = roundHalfEven(value);
  // The range is tested before the cast, because casting a double that does not fit is undefined.
  // In 16 bits 40000 gives 32767.
  if (rounded <= static_cast<double>(std::numeric_limits<Integer>::min())) return std::numeric_limits<Integer>::min();
  if (rounded >= static_cast<double>(std::numeric_limits<Integer>::max())) return std::numeric_limits<Integer>::max();
  return static_cast<Integer>(rounded);
}

}  // namespace

double leadingNumber(const std::string& text) {
  size_t index = 0;
  const size_t size = text.size();
  while (index < size && isBlank(text[index])) ++index;
  const size_t begin = index;
  if (index < size && (text[index] == '+' || text[index] == '-')) ++index;
  size_t digits = 0;
  while (index < size && isDigit(text[index])) ++index, ++digits;
  if (index < size && text[index] == '.') {
    ++index;
    while (index < size && isDigit(text[index])) ++index, ++digits;
  }
  // Digits on both sides of the point count together, so ".5" and "5." are numbers while "-" and
  // "." give 0.
  if (digits == 0) return 0.0;
  // An exponent counts only when at least one digit follows its letter and sign.
  if (index < size && (text[index] == 'e' || text[index] == 'E')) {
    size_t exponent = index + 1;
    if (exponent < size && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (exponent < size && isDigit(text[exponent])) {
      while (exponent < size && isDigit(text[exponent])) ++exponent;
      // Moved only after a digit was found, so "12e+" is read as 12.
      index = exponent;
    }
  }
  const std::string number = text.substr(begin, index - begin);
  return strtod_l(number.c_str(), nullptr, classicLocale());
}

int16_t roundHalfEven16(double value) {
  return roundClamped<int16_t>(value);
}
int32_t roundHalfEven32(double value) {
  return roundClamped<int32_t>(value);
}

}  // namespace kestrave::import
