#include "frame/number_conventions.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kestrave::frame {

double leadingNumber(const std::string& text) {
  size_t position = 0;
  while (position < text.size() && (text[position] == ' ' || text[position] == '\t')) ++position;
  // Collect only the characters that form a decimal number so that hexadecimal, "inf"
  // or "nan" forms accepted by strtod never count as numbers here.
  std::string number;
  size_t cursor = position;
  if (cursor < text.size() && (text[cursor] == '+' || text[cursor] == '-')) number += text[cursor++];
  size_t digits = 0;
  while (cursor < text.size() && std::isdigit(static_cast<unsigned char>(text[cursor]))) {
    number += text[cursor++];
    ++digits;
  }
  if (cursor < text.size() && text[cursor] == '.') {
    number += text[cursor++];
    while (cursor < text.size() && std::isdigit(static_cast<unsigned char>(text[cursor]))) {
      number += text[cursor++];
      ++digits;
    }
  }
  if (digits == 0) return 0.0;
  if (cursor < text.size() && (text[cursor] == 'e' || text[cursor] == 'E')) {
    size_t exponentStart = cursor + 1;
    if (exponentStart < text.size() && (text[exponentStart] == '+' || text[exponentStart] == '-')) ++exponentStart;
    size_t exponentEnd = exponentStart;
    while (exponentEnd < text.size() && std::isdigit(static_cast<unsigned char>(text[exponentEnd]))) ++exponentEnd;
    if (exponentEnd > exponentStart) number.append(text, cursor, exponentEnd - cursor);
  }
  // An exponent too large gives an infinity, which the 16-bit clamp takes to an end of the range.
  return std::strtod(number.c_str(), nullptr);
}

int16_t roundHalfEven16(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 32767.0) return 32767;
  if (value <= -32768.0) return -32768;
  double floorValue = std::floor(value);
  double fraction = value - floorValue;
  double rounded = floorValue;
  if (fraction > 0.5) {
    rounded = floorValue + 1.0;
  } else if (fraction == 0.5) {
    rounded = std::fmod(floorValue, 2.0) == 0.0 ? floorValue : floorValue + 1.0;
  }
  return static_cast<int16_t>(rounded);
}

int16_t textTo16(const std::string& text) {
  return roundHalfEven16(leadingNumber(text));
}

std::string writePlain(long value) {
  return std::to_string(value);
}

std::string writeSignedBlank(long value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

std::string writeSignedBlankSingle(float value) {
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : " Inf";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
  std::string text = buffer;
  // Split off the exponent, trim trailing zeros of the mantissa.
  std::string exponent;
  size_t exponentAt = text.find('E');
  if (exponentAt != std::string::npos) {
    exponent = text.substr(exponentAt);
    text.erase(exponentAt);
  }
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (!exponent.empty()) {
    // "E+07" style: sign and at least two digits.
    char sign = exponent[1];
    std::string digits = exponent.substr(2);
    while (digits.size() > 2 && digits[0] == '0') digits.erase(0, 1);
    exponent = std::string("E") + sign + digits;
  }
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  if (text.size() > 1 && text[0] == '0' && text[1] == '.') text.erase(0, 1);
  if (text == "0" || text.empty()) negative = false;  // -0 prints as zero
  return (negative ? "-" : " ") + text + exponent;
}

std::string formatFixed(double value, int decimals, bool leadingBlank) {
  const std::string blank = leadingBlank ? " " : "";
  if (!std::isfinite(value)) return blank + (std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf"));
  double scale = 1.0;
  for (int i = 0; i < decimals; ++i) scale *= 10.0;
  double scaled = value * scale;
  if (std::fabs(scaled) >= 9.0e15) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return blank + buffer;
  }
  // For single-precision inputs and up to two decimals the product is exact, so a true
  // half is seen as one and goes away from zero.
  double rounded = std::round(scaled);
  bool negative = rounded < 0.0;
  unsigned long long magnitude = static_cast<unsigned long long>(std::fabs(rounded));
  unsigned long long unit = static_cast<unsigned long long>(scale);
  std::string text = std::to_string(magnitude / unit);
  if (decimals > 0) {
    std::string fraction = std::to_string(magnitude % unit);
    text += "." + std::string(static_cast<size_t>(decimals) - fraction.size(), '0') + fraction;
  }
  return blank + (negative ? "-" : "") + text;
}

}  // namespace kestrave::frame
