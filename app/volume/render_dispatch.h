#pragma once
// VRDISP and its three render procedures: the quick preview magnified from 256 x 256
// (CVR256MAG), the basic render (CVRBASIC) and the photo-real render with its light map
// (ILUMRA). Every render re-reads the parameter texts and the zoom.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frame/program_state.h"
#include "volume/lumra_calls.h"
#include "volume/projection_render.h"
#include "volume/render_arguments.h"
#include "volume/render_parameters.h"
#include "volume/volume_state.h"

namespace kestrave::volume {

// What a render reads from the window and where its picture goes.
class RenderPanel {
 public:
  virtual ~RenderPanel() = default;
  virtual ParameterTexts parameterTexts() = 0;
  virtual std::string magnificationText() = 0;  // RMAGTX
  virtual bool photoReal() = 0;                 // LUMRAHQCK
  virtual void clearClipboard() = 0;
  // Shows RenderBuffer, then lets pending events run.
  virtual void showRenderBuffer() = 0;
  virtual void copyPictureToClipboard() = 0;
  // The picture asked for: the shaded one unless a projection is chosen.
  virtual ProjectionSettings projectionSettings() { return {}; }
};

class RenderDispatcher {
 public:
  RenderDispatcher(VolumeState& volumes, const frame::ProgramState& program, LumraCalls& lumra, RenderPanel& panel);

  // 0: preview only; 1: preview, then the final picture; 2: the final picture; other
  // modes nothing. The final picture is the photo-real one when "Photo Real" is on.
  void VRDISP(int mode);

  void CVR256MAG();
  void CVRBASIC();
  void ILUMRA();

  // Projections are shown only once a window transfer is given.
  void setWindowTransfer(WindowTransfer transfer) { windowTransfer_ = std::move(transfer); }

  // Whether the picture last shown was a projection (and is still shown).
  bool showsProjection() const;
  // Shows the last projection again through the panel's current window, without rendering it anew; the
  // picture goes to the clipboard as a final one does.
  void rewindowProjection();

 private:
  // The projection chosen on the panel: a quick one at 128 x 128 (every ray of a projection crosses the whole
  // slab, so a quarter of the shaded preview's rays keeps a drag at screen rate; sections, being cheap, always
  // at the render size), or the final one, which also goes to the clipboard.
  void renderProjection(const ProjectionSettings& settings, bool quick);

  bool renderable() const;
  void stateVolumeGeneration();

  VolumeState& volumes_;
  const frame::ProgramState& program_;
  LumraCalls& lumra_;
  RenderPanel& panel_;
  std::vector<uint8_t> preview_;
  WindowTransfer windowTransfer_;
  std::vector<int16_t> projection_;
  int32_t projectionSide_ = 0;
  bool projectionShown_ = false;
};

}  // namespace kestrave::volume
