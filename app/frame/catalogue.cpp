#include "frame/catalogue.h"

namespace kestrave::frame {

bool ImageCatalogue::append(const CatalogueEntry& entry) {
  if (count < 0 || count >= kCatalogueCapacity) return false;
  entries[static_cast<size_t>(count)] = entry;
  ++count;
  return true;
}

int32_t STONUM(const std::string& text) {
  // Keeping the value modulo 10^9 is the same as keeping the last nine digits.
  int32_t value = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') value = static_cast<int32_t>((static_cast<int64_t>(value) * 10 + (c - '0')) % 1000000000);
  }
  return value;
}

}  // namespace kestrave::frame
