#pragma once
// One render without a window: the options of "kestrave-cli render", checked, and the
// render itself through the same loader, cut and render procedures as the program.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frame/library_exports.h"
#include "frame/program_state.h"
#include "volume/lumra_calls.h"
#include "volume/projection_render.h"
#include "volume/render_parameters.h"
#include "volume/volume_state.h"

namespace kestrave::volume {

struct RenderJob {
  std::string volumePath;
  std::string picturePath;
  ViewAngles angles;
  std::optional<int> parameterSet;  // a set of PARAM.DAT
  // Values typed one by one, in box order; they win over the set.
  std::array<std::optional<float>, kRenderParameterCount> values{};
  float zoom = 1.0f;
  std::array<float, 2> pan{};
  bool photoReal = false;
  std::optional<int> cutDepth;
  int size = 512;
  // The projection modes and their slab and window; shaded ignores them.
  ProjectionSettings projection;
  int turntableFrames = 0;  // 0: one picture; N: N pictures of a full spin, numbered
};

// The option names of the ten values, in box order.
extern const std::array<const char*, kRenderParameterCount> kParameterOptions;

// Reads the options after "render". False with a message naming the bad option.
bool parseRenderJob(const std::vector<std::string>& arguments, RenderJob& job, std::string* error);

// The texts the ten boxes would hold: the boxes' first values, a set of PARAM.DAT over
// them, the typed values over both. False with a message when the set cannot be read.
bool jobParameterTexts(const RenderJob& job, const std::string& parameterFile, ParameterTexts& texts,
                       std::string* error);

// Loads the volume, cuts it if asked and renders the final picture into the volume
// state's RenderBuffer, then calls frameDone(0). For a turntable, frame k of N is turned by
// 360 * k / N degrees of spin beyond the job's, and frameDone(k) follows each. A frameDone
// that returns false ends the job (its message in error). False with a message for a
// rejected file or missing memory.
bool runRenderJob(const RenderJob& job, const ParameterTexts& texts, VolumeState& volumes, frame::ProgramState& program,
                  frame::TessikLibrary& tessik, LumraCalls& lumra, std::string* error,
                  const std::function<bool(int frame, std::string* error)>& frameDone = {});

// The picture path of turntable frame k of N: "_" and k with at least three digits (as many as N - 1 has)
// before the extension of the given path.
std::string turntableFramePath(const std::string& picturePath, int frame, int frames);

}  // namespace kestrave::volume
