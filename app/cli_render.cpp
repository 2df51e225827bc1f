/*
 * Turns the command's arguments into a render job, runs it and saves the resulting picture or
 * pictures as PNG. Control goes one way: parse the options, read the parameter texts, prepare the
 * program state and the two libraries, then hand everything to the job runner. The runner gets a
 * save callback that takes the picture out of the shared volume state. The first step that fails
 * prints its reason to stderr and ends the command with status 1.
 */
#include "cli_render.h"

#include <QImage>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/file_places.h"
#include "frame/library_exports.h"
#include "frame/program_state.h"
#include "frame/startup.h"
#include "volume/gui/render_picture.h"
#include "volume/lumra_calls.h"
#include "volume/render_job.h"

void printRenderUsage(FILE* stream) {
  std::fputs(
      "usage: kestrave-cli render VOLUME.dat -o PICTURE.png [options]\n"
      "  Renders a 512^3 volume file into a PNG picture, as the program's \"VR\" does.\n"
      "  --spin D --tilt D --rot D   view angles in degrees (default 0)\n"
      "  --set N                     parameter set N (1..10) of PARAM.DAT beside this program\n"
      "                              (installed: in $XDG_CONFIG_HOME/kestrave, ~/.config/kestrave)\n"
      "  --angx --angy --angxw --angyw --rs --spec0 --spec1 --spec2 --ct1 --ct2 V\n"
      "                              the ten rendering parameters one by one (over the set)\n"
      "  --zoom Z                    1..3 (default 1)\n"
      "  --pan X,Y                   pan in volume samples\n"
      "  --photoreal                 five lights with cast shadows\n"
      "  --cut-depth D               removes everything in front of depth D (-256..255) along the view\n"
      "  --size 256|512              picture side (default 512)\n"
      "  --mode M                    shaded (default), mip, minip, average or section\n"
      "  --slab-centre D             depth of the slab's centre or of the section (-512..512, default 0)\n"
      "  --slab-thickness T          depth range of mip, minip and average (0..1024, default 1024: all)\n"
      "  --window W,C                window width and centre of the grey levels (default 400,40)\n"
      "  --turntable N               N pictures of a full spin: PICTURE_000.png, PICTURE_001.png, ...\n",
      stream);
}

namespace {

// The result ends in a slash, so file names can be appended directly: a tool at
// /opt/x/kestrave-cli gives "/opt/x/". If the link cannot be resolved, the working directory
// stands in.
std::string programFolder() {
  std::error_code failed;
  std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", failed);
  return failed ? std::string("./") : self.parent_path().string() + "/";
}

// "PARAM.DAT" where the program keeps it: beside this tool, or in the user's folder once installed.
std::string parameterFilePath(const std::string& folder) {
  using namespace kestrave::frame;
  return chooseFilePlaces(folder, FilePlaceEnvironment::system()).configFolder + "PARAM.DAT";
}

}  // namespace

int renderCommand(int count, char** arguments) {
  namespace volume = kestrave::volume;
  volume::RenderJob job;
  std::string error;
  if (!volume::parseRenderJob(std::vector<std::string>(arguments, arguments + count), job, &error)) {
    std::fprintf(stderr, "kestrave-cli render: %s\n", error.c_str());
    return 1;
  }
  const std::string folder = programFolder();
  volume::ParameterTexts texts;
  // Comes after parsing because the job is an input here, and before the libraries are set up, so
  // that bad options or parameters end the command early.
  if (!volume::jobParameterTexts(job, parameterFilePath(folder), texts, &error)) {
    std::fprintf(stderr, "kestrave-cli render: %s\n", error.c_str());
    return 1;
  }
  auto program = std::make_unique<kestrave::frame::ProgramState>();
  kestrave::frame::initialiseProgramState(*program, folder);
  kestrave::frame::TessikLibrary tessik(kestrave::frame::libraryFolderFor(folder));
  kestrave::frame::LumraLibrary lumra(kestrave::frame::libraryFolderFor(folder));
  // Ends the process from inside the library call that failed, so no code after that call runs
  // with a missing function. The handler has to be installed on both libraries before the job uses
  // them.
  auto onMissing = [](const std::string& message) {
    std::fprintf(stderr, "kestrave-cli render: %s\n", message.c_str());
    std::exit(1);
  };
  tessik.library().setFailureHandler(onMissing);
  lumra.library().setFailureHandler(onMissing);
  volume::BoundLumraCalls calls(lumra);
  volume::VolumeState volumes;
  // Holds references, not copies: it saves whatever the render buffer contains at the moment of
  // the call, so it has to run before the next frame is rendered. With turntableFrames at 0 the
  // frame number is ignored and the picture path is used unchanged.
  const auto save = [&](int frame, std::string* failure) {
    const std::string path = job.turntableFrames > 0
                                 ? volume::turntableFramePath(job.picturePath, frame, job.turntableFrames)
                                 : job.picturePath;
    // The format is given by name, so the file is a PNG whatever extension the path has.
    if (volume::renderBufferImage(volumes).save(QString::fromLocal8Bit(path.c_str()), "PNG")) return true;
    *failure = "cannot write " + path;
    return false;
  };
  if (!volume::runRenderJob(job, texts, volumes, *program, tessik, calls, &error, save)) {
    std::fprintf(stderr, "kestrave-cli render: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
