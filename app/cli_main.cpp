// Headless companion of the program over the same core code.
//   kestrave-cli header FILE...   one JSON object per file, one per line: the transfer-syntax
//                                 kind and every value the DICOM reader takes from the file.
//   kestrave-cli render VOLUME.dat -o PICTURE.png [options]
//                                 renders a volume file as the program's "VR" does.
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/library_exports.h"
#include "frame/program_state.h"
#include "frame/startup.h"
#include "import/dicom_reader.h"
#include "import/header_json.h"
#include "volume/gui/render_picture.h"
#include "volume/lumra_calls.h"
#include "volume/render_job.h"

namespace {

void printUsage(FILE* stream) {
  std::fputs(
      "usage: kestrave-cli header FILE...\n"
      "  Prints, per file, one JSON object on one line: the transfer-syntax kind\n"
      "  (0 implicit VR little endian, 1 explicit VR little endian, 2 explicit VR big endian,\n"
      "  3 not recognised or rejected) and every header value the reader takes.\n"
      "usage: kestrave-cli render VOLUME.dat -o PICTURE.png [options]\n"
      "  Renders a 512^3 volume file into a PNG picture, as the program's \"VR\" does.\n"
      "  --spin D --tilt D --rot D   view angles in degrees (default 0)\n"
      "  --set N                     parameter set N (1..10) of PARAM.DAT beside this program\n"
      "  --angx --angy --angxw --angyw --rs --spec0 --spec1 --spec2 --ct1 --ct2 V\n"
      "                              the ten rendering parameters one by one (over the set)\n"
      "  --zoom Z                    1..3 (default 1)\n"
      "  --pan X,Y                   pan in volume samples\n"
      "  --photoreal                 five lights with cast shadows\n"
      "  --cut-depth D               removes everything in front of depth D (-256..255) along the view\n"
      "  --size 256|512              picture side (default 512)\n",
      stream);
}

std::string programFolder() {
  std::error_code failed;
  std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", failed);
  return failed ? std::string("./") : self.parent_path().string() + "/";
}

int renderVolume(int count, char** arguments) {
  namespace volume = kestrave::volume;
  volume::RenderJob job;
  std::string error;
  if (!volume::parseRenderJob(std::vector<std::string>(arguments, arguments + count), job, &error)) {
    std::fprintf(stderr, "kestrave-cli render: %s\n", error.c_str());
    return 1;
  }
  const std::string folder = programFolder();
  volume::ParameterTexts texts;
  if (!volume::jobParameterTexts(job, folder + "PARAM.DAT", texts, &error)) {
    std::fprintf(stderr, "kestrave-cli render: %s\n", error.c_str());
    return 1;
  }
  auto program = std::make_unique<kestrave::frame::ProgramState>();
  kestrave::frame::initialiseProgramState(*program, folder);
  kestrave::frame::TessikLibrary tessik(folder);
  kestrave::frame::LumraLibrary lumra(folder);
  auto onMissing = [](const std::string& message) {
    std::fprintf(stderr, "kestrave-cli render: %s\n", message.c_str());
    std::exit(1);
  };
  tessik.library().setFailureHandler(onMissing);
  lumra.library().setFailureHandler(onMissing);
  volume::BoundLumraCalls calls(lumra);
  volume::VolumeState volumes;
  if (!volume::runRenderJob(job, texts, volumes, *program, tessik, calls, &error)) {
    std::fprintf(stderr, "kestrave-cli render: %s\n", error.c_str());
    return 1;
  }
  if (!volume::renderBufferImage(volumes).save(QString::fromLocal8Bit(job.picturePath.c_str()), "PNG")) {
    std::fprintf(stderr, "kestrave-cli render: cannot write %s\n", job.picturePath.c_str());
    return 1;
  }
  return 0;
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
  if (argc >= 2 && std::strcmp(argv[1], "render") == 0) return renderVolume(argc - 2, argv + 2);
  if (argc < 3 || std::strcmp(argv[1], "header") != 0) {
    printUsage(stderr);
    return 2;
  }
  return printHeaders(argc - 2, argv + 2);
}
