/*
 * Records what a render dispatcher asks of its two collaborators, so that tests can compare the
 * traffic entry by entry. The library double and the panel double append to one log that they hold
 * by reference, so the position of an entry gives the order of renders, shows and clipboard events
 * across both. Pointers are kept for identity checks, while the view array and the start of the
 * material array are copied during the call. The setup struct owns the log, both states and both
 * doubles, and wires the dispatcher over them.
 */
#pragma once
// A stand-in for the rendering library that renders nothing and records every call with
// its arguments, in one log shared with the render panel's own events.

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "volume/lumra_calls.h"
#include "volume/render_arguments.h"
#include "volume/render_dispatch.h"

namespace kestrave::testing {

// One log entry, either a library call or a panel event. A panel event fills in the name alone, so
// its vectors stay empty and its renderBusy stays 0 whatever the state says at that moment.
// Numbers are grouped by type and addressed by their rank in that group: in vr3dz1ms, low is
// floats[0] although eight parameters come before it.
struct RecordedCall {
  std::string name;
  std::vector<const void*> pointers;  // in argument order
  std::vector<int32_t> integers;      // in argument order
  std::vector<float> floats;          // in argument order
  // Held by value because the caller may reuse or drop its array after the call; a saved pointer
  // could not show what was passed.
  volume::ViewParams view{};          // the view array at the call, where one is passed
  std::array<float, 3> material{};    // its first three entries, where one is passed
  int16_t renderBusy = 0;             // RenderBusy while the call ran
};

// A volume generation stated to the library, apart from the log of calls: made before log entry `beforeCall`.
struct StatedGeneration {
  // The log size at the time of the statement, panel events included. A value of 2 means that
  // log[0] and log[1] already existed and that the next entry becomes log[2].
  size_t beforeCall;
  const void* volume;
  std::array<int32_t, 3> sizes;
  uint64_t generation;
};

class RecordingLumraCalls : public volume::LumraCalls {
 public:
  // Kept out of the log so that these statements do not shift fixed indices or show up in
  // comparisons of the whole list of names.
  std::vector<StatedGeneration> generations;

  // Both arguments are kept by reference and must outlive this object.
  RecordingLumraCalls(std::vector<RecordedCall>& log, const volume::VolumeState& volumes)
      : log_(log), volumes_(volumes) {}

  void vr3dz1ms(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny, int32_t nz,
                int32_t width, int32_t height, float low, float high, float a1, float a2, float a3, const float* view,
                float ambient, const float* material, int32_t workers) override {
    RecordedCall& call = add("vr3dz1ms", {picture, volume, colours, view, material});
    call.integers = {nx, ny, nz, width, height, workers};
    call.floats = {low, high, a1, a2, a3, ambient};
    keep(call, view, material);
  }
  void ucharcubicmag(uint8_t* dst, const uint8_t* src, int32_t dstWidth, int32_t dstHeight, int32_t srcWidth,
                     int32_t srcHeight) override {
    add("ucharcubicmag", {dst, src}).integers = {dstWidth, dstHeight, srcWidth, srcHeight};
  }
  void vr3dsdms(uint8_t* picture, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t width,
                int32_t height, int32_t mapSide, float low, float high, float a1, float a2, float a3, const float* view,
                int32_t workers) override {
    // With neither colours nor material here, view is pointers[2] instead of pointers[3] as in
    // vr3dz1ms and vr3dzxms, and floats ends at index 4.
    RecordedCall& call = add("vr3dsdms", {picture, volume, view});
    call.integers = {nx, ny, nz, width, height, mapSide, workers};
    call.floats = {low, high, a1, a2, a3};
    keep(call, view, nullptr);
  }
  void vr3dzxms(uint8_t* picture, const int16_t* volume, const float* colours, int32_t nx, int32_t ny, int32_t nz,
                int32_t width, int32_t height, int32_t mapSide, float low, float high, float a1, float a2, float a3,
                const float* view, float ambient, const float* material, int32_t workers) override {
    RecordedCall& call = add("vr3dzxms", {picture, volume, colours, view, material});
    // mapSide comes before workers, which puts workers at integers[6], against integers[5] in
    // vr3dz1ms.
    call.integers = {nx, ny, nz, width, height, mapSide, workers};
    call.floats = {low, high, a1, a2, a3, ambient};
    keep(call, view, material);
  }
  void cutroi(int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float a1, float a2, float a3, float uMin, float vMin,
              float uMax, float vMax) override {
    RecordedCall& call = add("cutroi", {volume});
    call.integers = {nx, ny, nz};
    // a1 to a3 open this list, while the render calls have them at floats[2] to floats[4]; a check
    // that reads them by index cannot serve both.
    call.floats = {a1, a2, a3, uMin, vMin, uMax, vMax};
  }
  void cut3dexecfrom(int16_t* dst, const int16_t* src, int32_t nx, int32_t ny, int32_t nz, float a1, float a2, float a3,
                     int32_t depth) override {
    RecordedCall& call = add("cut3dexecfrom", {dst, src});
    call.integers = {nx, ny, nz, depth};
    call.floats = {a1, a2, a3};
  }
  void cut3drestore(int16_t* dst, const int16_t* src, int32_t nx, int32_t ny, int32_t nz) override {
    add("cut3drestore", {dst, src}).integers = {nx, ny, nz};
  }
  void vr3dprojms(int16_t* picture, const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, int32_t width,
                  int32_t height, int32_t mode, float centre, float thickness, float a1, float a2, float a3,
                  const float* view, int32_t workers) override {
    RecordedCall& call = add("vr3dprojms", {picture, volume, view});
    call.integers = {nx, ny, nz, width, height, mode, workers};
    call.floats = {centre, thickness, a1, a2, a3};
    keep(call, view, nullptr);
  }
  void vr3dgeneration(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, uint64_t generation) override {
    generations.push_back({log_.size(), volume, {nx, ny, nz}, generation});
  }

 private:
  // Stores the entry first and returns a reference to it, so the caller fills it in place. The
  // reference holds until the next entry is appended, since growth of the vector can move its
  // elements.
  RecordedCall& add(const char* name, std::vector<const void*> pointers) {
    RecordedCall call;
    call.name = name;
    call.pointers = std::move(pointers);
    // Read during the call because the flag is back at 0 after a finished render; a later read
    // could not show that it had been set.
    call.renderBusy = volumes_.renderBusy;
    log_.push_back(std::move(call));
    return log_.back();
  }
  // view must point to at least as many floats as ViewParams holds and is read without a null
  // check. A null material leaves the three zeros; any other must have three readable entries.
  static void keep(RecordedCall& call, const float* view, const float* material) {
    for (size_t i = 0; i < call.view.size(); ++i) call.view[i] = view[i];
    if (material != nullptr) call.material = {material[0], material[1], material[2]};
  }

  std::vector<RecordedCall>& log_;
  const volume::VolumeState& volumes_;
};

// The window's side of a render: fixed texts, and its events written into the same log.
class RecordingRenderPanel : public volume::RenderPanel {
 public:
  explicit RecordingRenderPanel(std::vector<RecordedCall>& log) : log_(log) {}

  volume::ParameterTexts texts{"5", "-10", "30", "30", "0.7", "60", "0.9", "0.3", "-950", "400"};
  std::string magnification = "1.0";
  bool photoRealOn = false;
  std::function<void()> onShow;  // runs inside the show, as pending events would

  volume::ParameterTexts parameterTexts() override { return texts; }
  std::string magnificationText() override { return magnification; }
  bool photoReal() override { return photoRealOn; }
  void clearClipboard() override { note("clear clipboard"); }
  void showRenderBuffer() override {
    // Logged before the callback runs, so whatever onShow adds to the log comes after "show".
    note("show");
    if (onShow) onShow();
  }
  void copyPictureToClipboard() override { note("copy to clipboard"); }

 private:
  void note(const char* event) {
    RecordedCall call;
    call.name = event;
    log_.push_back(call);
  }
  std::vector<RecordedCall>& log_;
};

inline std::vector<std::string> callNames(const std::vector<RecordedCall>& log) {
  std::vector<std::string> names;
  for (const RecordedCall& call : log) names.push_back(call.name);
  return names;
}

// A loaded volume (zero pages, never touched) with its 512 x 512 render picture, the stand-in library and
// panel sharing one log, and the dispatcher over them.
struct LoadedVolumeSetup {
  LoadedVolumeSetup() : lumra(log, volumes), panel(log), dispatcher(volumes, program, lumra, panel) {
    program.pi = static_cast<float>(4.0 * std::atan(1.0));
    volumes.workingVolume = volume::VolumeBuffer::create();
    volumes.backupVolume = volume::VolumeBuffer::create();
    volumes.renderWidth = 512;
    volumes.renderHeight = 512;
    // Four bytes for each of the 512 x 512 pixels, 1,048,576 in all; the two sizes above and this
    // length must change together.
    volumes.renderBuffer.assign(4 * 512 * 512, 0);
    volumes.volumeLoaded = 1;
  }

  // Members are built in this order, whatever the initialiser list says. The log and the states
  // must come before the doubles that bind references to them, and the dispatcher comes last
  // because it is handed all of them.
  std::vector<RecordedCall> log;
  kestrave::frame::ProgramState program;
  volume::VolumeState volumes;
  RecordingLumraCalls lumra;
  RecordingRenderPanel panel;
  volume::RenderDispatcher dispatcher;
};

}  // namespace kestrave::testing
