// The program's DICOM decoding worker: reads files through GDCM on behalf of the program and
// the command-line tool, in a process of its own (see frame/decoder_worker.h).
#include "import/decoder_requests.h"

int main() {
  return kestrave::import::serveDecoderRequests();
}
