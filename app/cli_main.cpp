// Headless companion of the program over the same core code.
//   kestrave-cli header FILE...   one JSON object per file, one per line: the transfer-syntax
//                                 kind and every value the DICOM reader takes from the file.
#include <cstdio>
#include <cstring>
#include <string>

#include "import/dicom_reader.h"
#include "import/header_json.h"

namespace {

void printUsage(FILE* stream) {
  std::fputs(
      "usage: kestrave-cli header FILE...\n"
      "  Prints, per file, one JSON object on one line: the transfer-syntax kind\n"
      "  (0 implicit VR little endian, 1 explicit VR little endian, 2 explicit VR big endian,\n"
      "  3 not recognised or rejected) and every header value the reader takes.\n",
      stream);
}

bool isReadableFile(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

int printHeaders(int count, char** paths) {
  int status = 0;
  for (int i = 0; i < count; ++i) {
    // A fresh reader per file, so a rejected file never shows the values of the one before.
    kestrave::import::DicomReader reader;
    reader.header().filePath = paths[i];
    const auto kind = reader.DCMANA();
    std::printf("%s\n", kestrave::import::headerJson(reader.header(), kind).c_str());
    if (!isReadableFile(paths[i])) {
      std::fprintf(stderr, "kestrave-cli: cannot read %s\n", paths[i]);
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    printUsage(stdout);
    return 0;
  }
  if (argc < 3 || std::strcmp(argv[1], "header") != 0) {
    printUsage(stderr);
    return 2;
  }
  return printHeaders(argc - 2, argv + 2);
}
