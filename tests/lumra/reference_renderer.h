/*
 * Renders a volume by marching a ray per pixel from front to back and blending coloured, lit
 * samples until little light is left. For each depth depthRender rotates the position into the
 * volume, trilin16 interpolates the value, and gradshade derives the lighting from 27 further
 * interpolations around it. The order of the float operations is part of the result, so regrouping
 * a sum or product can change output bytes.
 */
#pragma once
// Straightforward single-threaded forms of the sampler, the gradient shader and the depth renderer:
// the oracle the library's optimised code must match byte for byte.

#include <cmath>
#include <cstdint>

namespace reference {

// x runs fastest, then y, then z. Nothing is range-checked here; callers must keep the indices
// inside.
inline float sampleAt(const int16_t* volume, int nx, int ny, int x, int y, int z) {
  return static_cast<float>(volume[x + nx * (y + ny * z)]);
}

// Blends the eight surrounding samples along x, then y, then z: neighbours 100 and 200 with fx =
// 0.25 give 125. The upper neighbour is read even when a fraction is 0, so ix + 1, iy + 1 and iz +
// 1 must exist.
inline float trilin16(const int16_t* volume, int nx, int ny, float x, float y, float z) {
  const int ix = static_cast<int>(x), iy = static_cast<int>(y), iz = static_cast<int>(z);
  const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy), fz = z - static_cast<float>(iz);
  const float c00 = sampleAt(volume, nx, ny, ix, iy, iz) * (1.0f - fx) + sampleAt(volume, nx, ny, ix + 1, iy, iz) * fx;
  const float c10 =
      sampleAt(volume, nx, ny, ix, iy + 1, iz) * (1.0f - fx) + sampleAt(volume, nx, ny, ix + 1, iy + 1, iz) * fx;
  const float c01 =
      sampleAt(volume, nx, ny, ix, iy, iz + 1) * (1.0f - fx) + sampleAt(volume, nx, ny, ix + 1, iy, iz + 1) * fx;
  const float c11 = sampleAt(volume, nx, ny, ix, iy + 1, iz + 1) * (1.0f - fx) +
                    sampleAt(volume, nx, ny, ix + 1, iy + 1, iz + 1) * fx;
  const float c0 = c00 * (1.0f - fy) + c10 * fy;
  const float c1 = c01 * (1.0f - fy) + c11 * fy;
  return c0 * (1.0f - fz) + c1 * fz;
}

// When surface is false the gradient was too small to give a direction, and both light terms are
// 0.
struct Shade {
  bool surface;
  float diffuse;
  float specular;
};

// Compares opposite faces of a 3 x 3 x 3 block of interpolated values around the point. Its reads
// span ix - 1 to ix + 2 on each axis, which the caller's margin must allow for.
inline Shade gradshade(const int16_t* volume, int nx, int ny, float x, float y, float z, float a1, float a2, float a3,
                       float h, float l, float m, float o) {
  float sxm = 0, sxp = 0, sym = 0, syp = 0, szm = 0, szp = 0;
  for (int dz = -1; dz <= 1; ++dz)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const float t = trilin16(volume, nx, ny, x + static_cast<float>(dx), y + static_cast<float>(dy),
                                 z + static_cast<float>(dz));
        if (dx == -1) sxm += t;
        if (dx == 1) sxp += t;
        if (dy == -1) sym += t;
        if (dy == 1) syp += t;
        if (dz == -1) szm += t;
        if (dz == 1) szp += t;
      }
  const float ninth = 1.0f / 9.0f;
  // Differences of face means two units apart, so a ramp of 10 per voxel along x gives gx = -20.
  // Note that y is taken high minus low, x and z low minus high.
  const float gx = (sxm - sxp) * ninth, gy = (syp - sym) * ninth, gz = (szm - szp) * ninth;
  const float c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2), c3 = std::cos(a3),
              s3 = std::sin(a3);
  const float A = gz * c3 - gx * s3;
  const float B = gz * s3 + gx * c3;
  const float nv = A * c2 - gy * s2;
  const float D = A * s2 + gy * c2;
  const float nh = D * s1 + B * c1;
  const float nd = D * c1 - B * s1;
  // Rotation keeps length, so q is the squared gradient length; the test below also prevents a
  // division by zero.
  const float q = nh * nh + nv * nv + nd * nd;
  if (q <= 0.001f) return {false, 0.0f, 0.0f};
  // Absolute cosine between the gradient and (h, l, 1), so a surface facing either way is lit
  // alike.
  const float diffuse = std::fabs(nh * h + nv * l + nd) / (std::sqrt(h * h + l * l + 1.0f) * std::sqrt(q));
  // (m / 2, o / 2, 1) is half the sum of the light direction (m, o, 1) and the depth axis (0, 0,
  // 1).
  const float mh = m / 2.0f, oh = o / 2.0f;
  const float specular = std::fabs(nh * mh + nv * oh + nd) / (std::sqrt(mh * mh + oh * oh + 1.0f) * std::sqrt(q));
  return {true, diffuse, specular};
}

inline uint8_t toByte(float value) {
  if (value <= 0.0f) value = 0.0f;
  // Truncation after this limit makes 254 the largest byte.
  if (value >= 254.9f) value = 254.9f;
  return static_cast<uint8_t>(static_cast<int>(value));
}

// One ray per pixel of rows 0 .. K * floor(H / K) - 1, in row order on the calling thread.
inline void depthRender(uint8_t* picture, const int16_t* volume, const float* colours, int nx, int ny, int nz, int W,
                        int H, float low, float high, float a1, float a2, float a3, const float* view, float ambient,
                        const float* material, int K) {
  if (K <= 0) return;
  const int rows = (H / K) * K;
  const float c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2), c3 = std::cos(a3),
              s3 = std::sin(a3);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < W; ++c) {
      const float u = (static_cast<float>(c) * static_cast<float>(nx - 1) / static_cast<float>(W - 1) -
                       static_cast<float>(nx) / 2.0f) *
                          view[100] +
                      view[101];
      const float v = (static_cast<float>(r) * static_cast<float>(nz - 1) / static_cast<float>(H - 1) -
                       static_cast<float>(nz) / 2.0f) *
                          view[100] +
                      view[102];
      float T = 1.0f, red = 0.0f, green = 0.0f, blue = 0.0f;
      // Whole depths, front to back: ny = 24 and ny = 25 both give -12 .. 11.
      for (int i = -(ny / 2); i <= ny / 2 - 1; ++i) {
        const float fi = static_cast<float>(i);
        const float P = u * c1 + fi * s1;
        const float M = fi * c1 - u * s1;
        const float y = M * c2 + v * s2 + static_cast<float>(ny) / 2.0f;
        const float Wp = v * c2 - M * s2;
        const float x = P * c3 + Wp * s3 + static_cast<float>(nx) / 2.0f;
        const float z = Wp * c3 - P * s3 + static_cast<float>(nz) / 2.0f;
        if (!(x >= 0.0f && y >= 0.0f && z >= 0.0f)) continue;  // negatives truncate to <= 0 anyway
        // Bounds the values before the int conversion, which is undefined for floats out of range.
        if (!(x < 1e6f && y < 1e6f && z < 1e6f)) continue;
        const int ix = static_cast<int>(x), iy = static_cast<int>(y), iz = static_cast<int>(z);
        if (!(2 < ix && ix < nx - 3 && 2 < iy && iy < ny - 3 && 2 < iz && iz < nz - 3)) continue;
        const float s = trilin16(volume, nx, ny, x, y, z);
        if (!(s >= low)) continue;
        const Shade shade = gradshade(volume, nx, ny, x, y, z, a1, a2, a3, view[0], view[1], view[0], view[1]);
        if (!shade.surface) continue;
        float alpha = (s - low) / (high - low);
        if (alpha > 1.0f) alpha = 1.0f;
        // The cap on alpha keeps k within 0 .. 255. With low 150 and high 400, a sample of 275
        // gives alpha 0.5 and k = 127.
        const int k = static_cast<int>(alpha * 255.0f);
        const float w = (material[2] * std::pow(shade.specular, material[0]) +
                         material[1] * ((1.0f - ambient) * shade.diffuse + ambient)) *
                        alpha * T;
        // The colour table is three planes of 256 entries: red, green, blue.
        red += colours[k] * w;
        green += colours[256 + k] * w;
        blue += colours[512 + k] * w;
        // Reduced only after the sample has been added, so a sample does not dim itself. With
        // alpha 0.5 throughout, T drops below 0.001 after the tenth sample.
        T = T * (1.0f - alpha);
        if (T < 0.001f) break;
      }
      // Four bytes per pixel, blue first; the fourth is left as the caller had it.
      uint8_t* pixel = picture + 4 * (r * W + c);
      pixel[0] = toByte(blue);
      pixel[1] = toByte(green);
      pixel[2] = toByte(red);
    }
}

}  // namespace reference
