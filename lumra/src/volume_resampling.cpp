#include <algorithm>
#include <cstddef>

#include "kestrave/worker_fan_out.h"
#include "large_buffer.h"
#include "trilinear.h"
#include "variant_renderers.h"
#include "view_rotation.h"

namespace lumra {

void resampleRotated(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float a1, float a2, float a3) {
  if (nx < 2 || ny < 2 || nz < 2) return;
  const size_t count = static_cast<size_t>(nx) * static_cast<size_t>(ny) * static_cast<size_t>(nz);
  LargeBuffer<int16_t> scratch = allocateLarge<int16_t>(count);
  if (!scratch) return;
  const ViewRotation rotation(a1, a2, a3);
  const float halfX = static_cast<float>(nx) * 0.5f, halfY = static_cast<float>(ny) * 0.5f,
              halfZ = static_cast<float>(nz) * 0.5f;
  const float lastX = static_cast<float>(nx - 1), lastY = static_cast<float>(ny - 1),
              lastZ = static_cast<float>(nz - 1);
  // One ray per (column, row) of a volume-sized view plane, one sample per depth step; positions whose
  // cell leaves the volume give air. Eight workers take bands of rows.
  constexpr int kWorkers = 8;
  const int band = (nz + kWorkers - 1) / kWorkers;
  kestrave::fanOut(kWorkers, [&](int worker) {
    const int rowEnd = std::min(nz, (worker + 1) * band);
    for (int row = worker * band; row < rowEnd; ++row) {
      int16_t* out = scratch.get() + static_cast<size_t>(row) * nx * ny;
      for (int column = 0; column < nx; ++column) {
        const float u = static_cast<float>(column - nx / 2), v = static_cast<float>(row - nz / 2);
        for (int step = 0; step < ny; ++step, ++out) {
          const Point3 p = rotation.map(u, v, static_cast<float>(step - ny / 2), halfX, halfY, halfZ);
          const bool inside = p.x >= 0.0f && p.x < lastX && p.y >= 0.0f && p.y < lastY && p.z >= 0.0f && p.z < lastZ;
          *out = inside ? static_cast<int16_t>(trilin16(volume, nx, ny, p.x, p.y, p.z)) : int16_t{-1000};
        }
      }
    }
  });
  // The resampled volume is not handed to anyone; keep the work from being optimised away.
  int16_t* kept = scratch.get();
  asm volatile("" : : "r"(kept) : "memory");
}

}  // namespace lumra
