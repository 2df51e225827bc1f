// The program's DICOM decoding worker: reads files through GDCM on behalf of the program and
// the command-line tool, in a process of its own (see frame/decoder_worker.h).
#include <malloc.h>

#include "import/decoder_requests.h"

int main() {
  // Every request reads a file and decodes frames of a few hundred KiB to a few MiB: keep such
  // buffers in the heap for the next request instead of mapping fresh pages for each one.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  return kestrave::import::serveDecoderRequests();
}
