/*
 * Renders a volume into a picture in four ways built on one shared ray caster. Each way is a rule
 * struct put together from base classes for depth stepping, pixel storage, sample weight and
 * shading, to which it adds how a pixel becomes a ray and a step becomes a volume position. A
 * render function builds the frame and the rule, then passes both to castRows or castPlanes. The
 * threaded ones first attach an empty-space map made with a.low, then let the workers share frame
 * and rule as constants while each is given its own band of rows.
 */
#include "variant_renderers.h"

#include <cstdlib>
#include <limits>

#include "displacement_field.h"
#include "empty_space.h"
#include "kept_volumes.h"
#include "kestrave/worker_fan_out.h"
#include "ray_caster.h"
#include "surface_shading.h"
#include "variant_rules.h"

namespace lumra {
namespace {

// Lights, material, zoom and pan stay out of the frame; each rule takes the ones it needs from the
// arguments.
RenderFrame frameOf(const VariantArguments& a) {
  return RenderFrame(a.picture, a.volume, a.colours, a.nx, a.ny, a.nz, a.width, a.height, a.low, a.high, a.a1, a.a2,
                     a.a3);
}

// Worker k of `workers` renders rows k * floor(H / workers) .. (k + 1) * floor(H / workers) - 1.
template <typename Cast>
void fanOutBands(int workers, int height, const Cast& cast) {
  // With height 100 and 16 workers the band is 6, so rows 0 .. 95 are cast and rows 96 .. 99 are
  // not; a height below the worker count gives each worker an empty range.
  const int band = height / workers;
  kestrave::fanOut(workers, [&](int worker) { cast(worker * band, (worker + 1) * band); });
}

// Every position inside the volume counts as the value high - 10; gradshade still reads the volume.
struct ConstantOpacityRule : DepthStepping<DepthSteps::kWhole>,
                             BgrStore<3, ByteConversion::kTruncate>,
                             PlainWeight,
                             PhongShading {
  static constexpr int kEdge = 1;
  const float endThreshold = 0.001f;
  float zoom;
  float value;
  using Ray = PlaneRay;

  // The view array holds the specular direction at 0 and 1 and the diffuse one at 2 and 3, while
  // PhongShading takes the diffuse pair first, hence the crossed order. The zoom at index 100
  // means the array must reach at least that far.
  explicit ConstantOpacityRule(const VariantArguments& a)
      : PhongShading(a.view[2], a.view[3], a.view[0], a.view[1], a.material, a.ambient),
        zoom(a.view[100]),
        value(a.high - 10.0f) {}

  Ray beginRay(const RenderFrame& f, int row, int column) const {
    Ray ray;
    pixelToView(f, row, column, zoom, 0.0f, 0.0f, ray.u, ray.v);
    return ray;
  }
  void stepRange(const RenderFrame& f, const Ray& ray, int& first, int& end) const {
    clipSteps<kEdge>(f, ray.u, ray.v, first, end);
  }
  Point3 samplePosition(const RenderFrame& f, const Ray& ray, int step) const {
    // Depth 0 lies at step ny / 2: with ny = 256, step 0 has depth -128 and step 128 has depth 0.
    // There a ray with u = v = 0 meets the volume centre, whatever the rotation.
    return f.rotation.map(ray.u, ray.v, depthOf(f, step), f.halfX, f.halfY, f.halfZ);
  }
  float sampleValue(const RenderFrame&, const Ray&, const Point3&) const { return value; }
};

struct DiffuseRule : DepthStepping<DepthSteps::kWhole>,
                     BgrStore<4, ByteConversion::kRound>,
                     InterpolatedValue,
                     PlainWeight,
                     DiffuseShading {
  static constexpr int kEdge = 1;
  const float endThreshold = 0.001f;
  using Ray = PlaneRay;

  explicit DiffuseRule(const VariantArguments& a) : DiffuseShading(a.view[0], a.view[1], a.ambient) {}

  Ray beginRay(const RenderFrame& f, int row, int column) const {
    Ray ray;
    pixelToView(f, row, column, 1.0f, 0.0f, 0.0f, ray.u, ray.v);
    return ray;
  }
  void stepRange(const RenderFrame& f, const Ray& ray, int& first, int& end) const {
    clipSteps<kEdge>(f, ray.u, ray.v, first, end);
  }
  Point3 samplePosition(const RenderFrame& f, const Ray& ray, int step) const {
    return f.rotation.map(ray.u, ray.v, depthOf(f, step), f.halfX, f.halfY, f.halfZ);
  }
};

// Each ray is moved by one displacement element for all its samples: layer (q mod 32) for the worker's q-th
// row, element (row, column).
struct DisplacedRule : DepthStepping<DepthSteps::kHalf>,
                       BgrStore<3, ByteConversion::kTruncate>,
                       InterpolatedValue,
                       PlainWeight,
                       PhongShading {
  static constexpr int kEdge = 1;
  const float endThreshold = 0.001f;
  float zoom, panH, panV;
  const DisplacementField* field;
  int band;  // rows per worker

  struct Ray {
    float u, v;
    float dx, dz, dy;
  };

  DisplacedRule(const VariantArguments& a, const DisplacementField* field, int band)
      : PhongShading(a.view[2], a.view[3], a.view[0], a.view[1], a.material, a.ambient),
        zoom(a.view[100]),
        panH(a.view[101]),
        panV(a.view[102]),
        field(field),
        band(band) {}

  Ray beginRay(const RenderFrame& f, int row, int column) const {
    Ray ray;
    pixelToView(f, row, column, zoom, panH, panV, ray.u, ray.v);
    // Bands start at multiples of `band`, so the remainder gives the row's place within its
    // worker's band without a counter, and the rule can stay constant and shared. With band 50,
    // row 137 is preceded by 37 rows and takes layer 37 mod 32 = 5.
    const int rowsBefore = row % band;  // rows this worker rendered before this one
    // An element stores its offsets in the order x, z, y, which the fields of Ray follow.
    const float* d = field->element(rowsBefore % DisplacementField::kLayers, row, column);
    ray.dx = d[0];
    ray.dz = d[1];
    ray.dy = d[2];
    return ray;
  }
  // The displacements stay within one sample on each axis, so the bounds one sample wider hold every ray.
  void stepRange(const RenderFrame& f, const Ray& ray, int& first, int& end) const {
    clipSteps<kEdge - 1>(f, ray.u, ray.v, first, end);
  }
  Point3 samplePosition(const RenderFrame& f, const Ray& ray, int step) const {
    Point3 p = f.rotation.map(ray.u, ray.v, depthOf(f, step), f.halfX, f.halfY, f.halfZ);
    // Added after the rotation, so the offsets run along the volume's axes and do not turn with
    // the view.
    p.x += ray.dx;
    p.z += ray.dz;
    p.y += ray.dy;
    return p;
  }
};

// One picture step per volume step about the volume centre; a pixel stops taking samples once T <= 0.005.
struct PlaneSweepRule : DepthStepping<DepthSteps::kHalf>,
                        BgrStore<3, ByteConversion::kTruncate>,
                        InterpolatedValue,
                        PlainWeight,
                        PhongShading {
  static constexpr int kEdge = 1;
  // The transmittance test before each sample is the only ray end.
  const float endThreshold = -std::numeric_limits<float>::infinity();
  using Ray = PlaneRay;

  explicit PlaneSweepRule(const VariantArguments& a)
      : PhongShading(a.view[2], a.view[3], a.view[0], a.view[1], a.material, a.ambient) {}

  // A pixel at exactly 0.005 is already inactive. The sample that takes T below the limit still
  // counts in full, because the test comes before a sample and not after it.
  bool pixelActive(float T) const { return T > 0.005f; }
  Ray beginRay(const RenderFrame& f, int row, int column) const {
    // The halves are integer divisions: with nx = 513, column 256 gets u = 0. Zoom and pan are not
    // applied, so this rule reads only the first four view values.
    return {static_cast<float>(column - f.nx / 2), static_cast<float>(row - f.nz / 2)};
  }
  void stepRange(const RenderFrame& f, const Ray& ray, int& first, int& end) const {
    clipSteps<kEdge>(f, ray.u, ray.v, first, end);
  }
  Point3 samplePosition(const RenderFrame& f, const Ray& ray, int step) const {
    // Half steps double the samples: with ny = 256, steps 0 .. 511 give depths -128, -127.5 and so
    // on up to 127.5.
    return f.rotation.map(ray.u, ray.v, depthOf(f, step), f.halfX, f.halfY, f.halfZ);
  }
};

}  // namespace

void renderConstantOpacity(const VariantArguments& a) {
  // No empty-space map is attached here: such a map depends on the stored values and a.low,
  // whereas this rule counts every position as high - 10, so skipping by stored value could drop
  // samples that belong in the picture.
  const RenderFrame frame = frameOf(a);
  const ConstantOpacityRule rule(a);
  castRows(frame, rule, 0, a.height);
}

void renderDiffuse(const VariantArguments& a) {
  constexpr int kWorkers = 16;
  RenderFrame frame = frameOf(a);
  const EmptySpaceMap emptySpace = emptySpaceMapOf(a.volume, a.nx, a.ny, a.nz, a.low, kWorkers);
  frame.emptySpace = emptySpace.ifUsable();
  const DiffuseRule rule(a);
  fanOutBands(kWorkers, a.height, [&](int begin, int end) { castRows(frame, rule, begin, end); });
}

void renderDisplaced(const VariantArguments& a, unsigned seed) {
  constexpr int kWorkers = 8;
  // Must equal the band fanOutBands works out from the same height and worker count, or beginRay
  // would pick layers for the wrong rows.
  const int band = a.height / kWorkers;
  // Fewer than 8 rows give a band of 0, which beginRay would divide by; the picture is left as it
  // was.
  if (band <= 0) return;
  // Seeds before the field is built, since the field is drawn from this sequence. The C generator
  // is shared by the whole process, so the call also resets it for other users of rand.
  std::srand(seed);
  DisplacementField field;
  if (!field.build(a.width, a.height, kWorkers)) return;
  RenderFrame frame = frameOf(a);
  const EmptySpaceMap emptySpace = emptySpaceMapOf(a.volume, a.nx, a.ny, a.nz, a.low, kWorkers);
  frame.emptySpace = emptySpace.ifUsable();
  // The rule keeps only a pointer to the field, which therefore has to live until the workers have
  // finished.
  const DisplacedRule rule(a, &field, band);
  fanOutBands(kWorkers, a.height, [&](int begin, int end) { castRows(frame, rule, begin, end); });
}

void renderPlaneSweep(const VariantArguments& a) {
  constexpr int kWorkers = 8;
  RenderFrame frame = frameOf(a);
  const EmptySpaceMap emptySpace = emptySpaceMapOf(a.volume, a.nx, a.ny, a.nz, a.low, kWorkers);
  frame.emptySpace = emptySpace.ifUsable();
  const PlaneSweepRule rule(a);
  fanOutBands(kWorkers, a.height, [&](int begin, int end) { castPlanes(frame, rule, begin, end); });
}

}  // namespace lumra
