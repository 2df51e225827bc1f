// libFuzzer target for the program's side of the decoding worker's answers: the worker reads
// hostile files, so the program believes nothing it sends. Any reply must unpack into a
// verdict whose every frame header is whole, or be refused; never read past its end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/catalogue.h"
#include "fuzz_support.h"
#include "import/encoded_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  kestrave::import::EncodedFileHeaders headers;
  if (kestrave::import::unpackHeaders(reply, headers)) {
    FUZZ_REQUIRE(headers.headers.size() <= static_cast<size_t>(kestrave::frame::kCatalogueCapacity));
    FUZZ_REQUIRE(!headers.accepted || !headers.headers.empty());
    // What unpacks packs back to the same bytes: nothing was invented or dropped.
    FUZZ_REQUIRE(kestrave::import::packHeaders(headers) == reply);
  }
  return 0;
}
