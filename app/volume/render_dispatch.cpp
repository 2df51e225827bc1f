/*
 * Turns a request for a picture into renderer calls, for a projection or for one of the shaded
 * pictures. Each path checks that a volume and a large enough render buffer exist, reads the
 * panel, states the volume's generation to the library, renders and has the panel show the result;
 * final pictures also go to the clipboard. The last projection is kept in projection_, so a new
 * window needs no new render, until a shaded render clears projectionShown_.
 */
#include "volume/render_dispatch.h"

#include <algorithm>

namespace kestrave::volume {

RenderDispatcher::RenderDispatcher(VolumeState& volumes, const frame::ProgramState& program, LumraCalls& lumra,
                                   RenderPanel& panel)
    : volumes_(volumes), program_(program), lumra_(lumra), panel_(panel) {}

void RenderDispatcher::VRDISP(int mode) {
  // One copy serves both the preview and the final projection: showing the preview lets pending
  // events run, which could change the panel's choice in between.
  const ProjectionSettings projection = panel_.projectionSettings();
  if (projection.mode != PictureMode::kShaded) {
    if (mode == 0 || mode == 1) renderProjection(projection, true);
    if (mode == 1 || mode == 2) renderProjection(projection, false);
    return;
  }
  switch (mode) {
    case 0:
      CVR256MAG();
      return;
    case 1:
      CVR256MAG();
      [[fallthrough]];
    case 2:
      // Read after the preview, so a change made while the preview was being shown already counts
      // here.
      if (panel_.photoReal()) {
        ILUMRA();
      } else {
        CVRBASIC();
      }
      return;
    default:
      return;
  }
}

// A loaded volume with its render picture in place.
bool RenderDispatcher::renderable() const {
  if (volumes_.volumeLoaded == 0 || !volumes_.workingVolume) return false;
  if (volumes_.renderWidth < 2 || volumes_.renderHeight < 2) return false;
  // Four bytes per pixel: 512 x 512 needs 1048576 bytes.
  return volumes_.renderBuffer.size() >= size_t{4} * volumes_.renderWidth * volumes_.renderHeight;
}

void RenderDispatcher::renderProjection(const ProjectionSettings& settings, bool quick) {
  if (!renderable() || !windowTransfer_) return;
  const int32_t side = quick && settings.mode != PictureMode::kSection
                           ? kProjectionPreviewSide
                           : std::max(volumes_.renderWidth, volumes_.renderHeight);
  if (!quick) panel_.clearClipboard();
  stateVolumeGeneration();
  projectVolume(volumes_, settings, panel_.magnificationText(), program_.pi, lumra_, side, projection_);
  // Kept with the projection, because the last one may have been a quick one and rewindowing must
  // use the side it was made with.
  projectionSide_ = side;
  showProjection(volumes_, projection_, side, settings, windowTransfer_);
  projectionShown_ = true;
  panel_.showRenderBuffer();
  if (!quick) panel_.copyPictureToClipboard();
}

bool RenderDispatcher::showsProjection() const {
  return projectionShown_ && program_.displayMode == 1;
}

void RenderDispatcher::rewindowProjection() {
  if (!showsProjection() || !renderable() || !windowTransfer_) return;
  panel_.clearClipboard();
  // The settings are read anew but the stored projection is not: a changed slab needs a render
  // through VRDISP.
  showProjection(volumes_, projection_, projectionSide_, panel_.projectionSettings(), windowTransfer_);
  panel_.showRenderBuffer();
  panel_.copyPictureToClipboard();
}

// The library keeps what it builds from the volume until the volume's generation changes (every write renews it).
void RenderDispatcher::stateVolumeGeneration() {
  lumra_.vr3dgeneration(volumes_.workingVolume->data(), kVolumeSide, kVolumeSide, kVolumeSide,
                        volumes_.workingVolume->generation());
}

void RenderDispatcher::CVR256MAG() {
  if (!renderable()) return;
  // From here on the render buffer is to hold a shaded picture; if this stayed true,
  // rewindowProjection would put the old projection over it.
  projectionShown_ = false;
  RenderArguments arguments = prepareRender(volumes_, panel_.parameterTexts(), program_.pi);
  setZoomAndPan(arguments.view, panel_.magnificationText(), volumes_.renderPan);
  preview_.assign(size_t{4} * kPreviewSide * kPreviewSide, 0);
  const ClampedParameters& p = arguments.parameters;
  stateVolumeGeneration();
  // prepareRender has to come first: it puts the material values into the volume state, from which
  // they are passed here. The 256 x 256 preview is then enlarged to the render size, 512 x 512
  // after VR.
  lumra_.vr3dz1ms(preview_.data(), volumes_.workingVolume->data(), volumes_.colourTable.data(), kVolumeSide,
                  kVolumeSide, kVolumeSide, kPreviewSide, kPreviewSide, p.ct1, p.ct2, arguments.a1, arguments.a2,
                  arguments.a3, arguments.view.data(), p.rs / 2.0f, volumes_.materialParams.data(), kRenderWorkers);
  lumra_.ucharcubicmag(volumes_.renderBuffer.data(), preview_.data(), volumes_.renderWidth, volumes_.renderHeight,
                       kPreviewSide, kPreviewSide);
  panel_.showRenderBuffer();
}

void RenderDispatcher::CVRBASIC() {
  if (!renderable()) return;
  projectionShown_ = false;
  panel_.clearClipboard();
  RenderArguments arguments = prepareRender(volumes_, panel_.parameterTexts(), program_.pi);
  setZoomAndPan(arguments.view, panel_.magnificationText(), volumes_.renderPan);
  const ClampedParameters& p = arguments.parameters;
  stateVolumeGeneration();
  lumra_.vr3dz1ms(volumes_.renderBuffer.data(), volumes_.workingVolume->data(), volumes_.colourTable.data(),
                  kVolumeSide, kVolumeSide, kVolumeSide, volumes_.renderWidth, volumes_.renderHeight, p.ct1, p.ct2,
                  arguments.a1, arguments.a2, arguments.a3, arguments.view.data(), p.rs / 2.0f,
                  volumes_.materialParams.data(), kRenderWorkers);
  panel_.showRenderBuffer();
  panel_.copyPictureToClipboard();
}

void RenderDispatcher::ILUMRA() {
  volumes_.renderBusy = 1;
  if (!renderable()) {
    volumes_.renderBusy = 0;
    return;
  }
  projectionShown_ = false;
  RenderArguments arguments = prepareRender(volumes_, panel_.parameterTexts(), program_.pi);
  panel_.clearClipboard();
  const ClampedParameters& p = arguments.parameters;
  setExtraLights(arguments.view, p, program_.pi);
  setZoomAndPan(arguments.view, panel_.magnificationText(), volumes_.renderPan);
  // The light map lives in the library from the first call to the second: nothing in
  // between, not even pending events.
  stateVolumeGeneration();
  // Both calls get the same light map side, angles and view array. This one takes no colour table
  // or material; the second adds them, with the whole of rs where the other shaded renders pass
  // half.
  lumra_.vr3dsdms(volumes_.renderBuffer.data(), volumes_.workingVolume->data(), kVolumeSide, kVolumeSide, kVolumeSide,
                  volumes_.renderWidth, volumes_.renderHeight, kLightMapSide, p.ct1, p.ct2, arguments.a1, arguments.a2,
                  arguments.a3, arguments.view.data(), kRenderWorkers);
  lumra_.vr3dzxms(volumes_.renderBuffer.data(), volumes_.workingVolume->data(), volumes_.colourTable.data(),
                  kVolumeSide, kVolumeSide, kVolumeSide, volumes_.renderWidth, volumes_.renderHeight, kLightMapSide,
                  p.ct1, p.ct2, arguments.a1, arguments.a2, arguments.a3, arguments.view.data(), p.rs,
                  volumes_.materialParams.data(), kRenderWorkers);
  panel_.showRenderBuffer();
  panel_.copyPictureToClipboard();
  // Cleared last: showing the picture lets pending events run, and whatever they start still finds
  // the flag at 1.
  volumes_.renderBusy = 0;
}

}  // namespace kestrave::volume
