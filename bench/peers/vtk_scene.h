#pragma once
// VTK's fixed-point CPU ray caster set up as the project's peer: the 512^3 phantom, trilinear sampling, shading,
// sample distance 1, one ray per pixel, 2 threads, parallel projection framing the volume as lumra's depth renderer
// does, in the views and ramps the peer benchmarks share. Built only where VTK is installed.

#include <vtkCamera.h>
#include <vtkColorTransferFunction.h>
#include <vtkFixedPointVolumeRayCastMapper.h>
#include <vtkImageData.h>
#include <vtkLight.h>
#include <vtkNew.h>
#include <vtkObject.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPointData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkShortArray.h>
#include <vtkVolume.h>
#include <vtkVolumeProperty.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "phantom/render_scene.h"

namespace kestrave::peers {

constexpr int kSize = 512;
constexpr float kDegrees = 3.14159265f / 180.0f;

struct View {
  float a1, a2;
};
constexpr View kViews[3] = {{0.0f, 0.0f}, {90.0f * kDegrees, 0.0f}, {35.0f * kDegrees, 25.0f * kDegrees}};
struct Ramp {
  float low, high;
};
constexpr Ramp kRamps[2] = {{-950.0f, 400.0f}, {150.0f, 400.0f}};

// One VTK pipeline over the shared volume (no copy): trilinear sampling, shading, sample distance 1, one ray per
// pixel, 2 threads, parallel projection framing the volume as the depth renderer does.
struct VtkScene {
  vtkNew<vtkImageData> image;
  vtkNew<vtkShortArray> samples;
  vtkNew<vtkFixedPointVolumeRayCastMapper> mapper;
  vtkNew<vtkPiecewiseFunction> opacity;
  vtkNew<vtkColorTransferFunction> colour;
  vtkNew<vtkVolumeProperty> property;
  vtkNew<vtkVolume> volume;
  vtkNew<vtkRenderer> renderer;
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkLight> light;

  // maximum: the maximum-intensity blend (opaque everywhere, grey, unshaded) instead of shaded compositing.
  explicit VtkScene(bool maximum = false) {
    const std::vector<int16_t>& source = kestrave::phantom::sharedVolume512();
    samples->SetArray(const_cast<int16_t*>(source.data()), static_cast<vtkIdType>(source.size()), 1);
    image->SetDimensions(512, 512, 512);
    image->SetSpacing(1.0, 1.0, 1.0);
    image->SetOrigin(0.0, 0.0, 0.0);
    image->GetPointData()->SetScalars(samples);
    mapper->SetInputData(image);
    mapper->SetNumberOfThreads(2);
    mapper->SetBlendModeToComposite();
    mapper->AutoAdjustSampleDistancesOff();
    mapper->LockSampleDistanceToInputSpacingOff();
    mapper->SetSampleDistance(1.0f);
    mapper->SetInteractiveSampleDistance(1.0f);
    mapper->SetImageSampleDistance(1.0f);
    mapper->SetMinimumImageSampleDistance(1.0f);
    mapper->SetMaximumImageSampleDistance(1.0f);
    property->SetInterpolationTypeToLinear();
    property->ShadeOn();
    property->SetAmbient(0.35 * 0.95);
    property->SetDiffuse(0.65 * 0.95);
    property->SetSpecular(0.5);
    property->SetSpecularPower(60.0);
    property->SetScalarOpacity(opacity);
    property->SetColor(colour);
    volume->SetMapper(mapper);
    volume->SetProperty(property);
    renderer->AddVolume(volume);
    renderer->SetBackground(0.0, 0.0, 0.0);
    renderer->AutomaticLightCreationOff();
    light->SetLightTypeToCameraLight();
    light->SetPosition(std::tan(5.0 * kDegrees), std::tan(-15.0 * kDegrees), 1.0);
    light->SetFocalPoint(0.0, 0.0, 0.0);
    renderer->AddLight(light);
    if (maximum) {
      mapper->SetBlendModeToMaximumIntensity();
      property->ShadeOff();
      opacity->AddPoint(-32768.0, 1.0);
      opacity->AddPoint(32767.0, 1.0);
      colour->AddRGBPoint(-1000.0, 0.0, 0.0, 0.0);
      colour->AddRGBPoint(2000.0, 1.0, 1.0, 1.0);
    }
    window->SetOffScreenRendering(1);
    window->SetSize(kSize, kSize);
    window->AddRenderer(renderer);
  }

  // Opacity 0 at low rising linearly to 1 at high; colours of the default ramp along that opacity.
  void setRamp(const Ramp& r) {
    opacity->RemoveAllPoints();
    opacity->AddPoint(-32768.0, 0.0);
    opacity->AddPoint(r.low, 0.0);
    opacity->AddPoint(r.high, 1.0);
    opacity->AddPoint(32767.0, 1.0);
    const std::vector<float> ramp = kestrave::phantom::defaultColourRamp();
    colour->RemoveAllPoints();
    for (int k = 0; k < 256; k += 17) {
      const double s = r.low + (r.high - r.low) * k / 255.0;
      colour->AddRGBPoint(s, ramp[k] / 255.0, ramp[256 + k] / 255.0, ramp[512 + k] / 255.0);
    }
  }

  // The ray along +y at zero angles, columns along x, rows along z, turned like the depth renderer's view.
  void setView(const View& v) {
    const double c1 = std::cos(v.a1), s1 = std::sin(v.a1), c2 = std::cos(v.a2), s2 = std::sin(v.a2);
    const double depth[3] = {s1, c1 * c2, -c1 * s2};
    const double centre[3] = {256.0, 256.0, 256.0};
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetFocalPoint(centre);
    camera->SetPosition(centre[0] - 1000.0 * depth[0], centre[1] - 1000.0 * depth[1], centre[2] - 1000.0 * depth[2]);
    camera->SetViewUp(0.0, -s2, -c2);
    camera->SetParallelScale(256.0);
    renderer->ResetCameraClippingRange();
  }

  // Seconds the mapper spent on its last frame.
  double render() {
    window->Render();
    return mapper->GetTimeToDraw();
  }
};

// Each lives to the end of the process: VTK's objects are not torn down after the benchmarks.
inline VtkScene* vtkScene() {
  static VtkScene* scene = new VtkScene;
  return scene;
}
inline VtkScene* vtkMaximumScene() {
  static VtkScene* scene = new VtkScene(true);
  return scene;
}

}  // namespace kestrave::peers
