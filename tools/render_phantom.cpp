// Renders the synthetic torso (or a 512^3 volume file) to a PNG, with the interactive depth renderer or, with
// --photoreal 1, with the light sweep and the five-light renderer lit through it (cast shadows).
//   render_phantom OUTPUT.png [--volume FILE.dat] [--spin DEG] [--tilt DEG] [--rotation DEG]
//                  [--low CT] [--high CT] [--size PIXELS] [--zoom Z] [--photoreal 0|1]
#include <QImage>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lumra.h"
#include "phantom/render_scene.h"

namespace {

constexpr int kVolumeSide = 512;

bool readVolumeFile(const char* path, std::vector<int16_t>& samples) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  const size_t count = static_cast<size_t>(kVolumeSide) * kVolumeSide * kVolumeSide;
  std::vector<unsigned char> bytes(count * 2);
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  if (got != bytes.size()) return false;
  samples.resize(count);
  for (size_t i = 0; i < count; ++i)
    samples[i] = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr,
                 "usage: %s OUTPUT.png [--volume FILE.dat] [--spin DEG] [--tilt DEG] [--rotation DEG] [--low CT] "
                 "[--high CT] [--size PIXELS] [--zoom Z] [--photoreal 0|1]\n",
                 argv[0]);
    return 2;
  }
  const char* output = argv[1];
  const char* volumePath = nullptr;
  float spin = 0, tilt = 0, rotation = 0, low = 150, high = 400, zoom = 1;
  int size = 512;
  bool photoReal = false;
  for (int i = 2; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!hasValue) {
      std::fprintf(stderr, "option %s needs a value\n", argv[i]);
      return 2;
    }
    const char* value = argv[++i];
    if (!std::strcmp(argv[i - 1], "--volume"))
      volumePath = value;
    else if (!std::strcmp(argv[i - 1], "--spin"))
      spin = std::strtof(value, nullptr);
    else if (!std::strcmp(argv[i - 1], "--tilt"))
      tilt = std::strtof(value, nullptr);
    else if (!std::strcmp(argv[i - 1], "--rotation"))
      rotation = std::strtof(value, nullptr);
    else if (!std::strcmp(argv[i - 1], "--low"))
      low = std::strtof(value, nullptr);
    else if (!std::strcmp(argv[i - 1], "--high"))
      high = std::strtof(value, nullptr);
    else if (!std::strcmp(argv[i - 1], "--zoom"))
      zoom = std::strtof(value, nullptr);
    else if (!std::strcmp(argv[i - 1], "--size"))
      size = std::atoi(value);
    else if (!std::strcmp(argv[i - 1], "--photoreal"))
      photoReal = std::atoi(value) != 0;
    else {
      std::fprintf(stderr, "unknown option %s\n", argv[i - 1]);
      return 2;
    }
  }
  if (size < 8 || size > 4096 || !(high > low) || !(zoom > 0)) {
    std::fprintf(stderr, "need 8 <= size <= 4096, high > low and zoom > 0\n");
    return 2;
  }

  std::vector<int16_t> volume;
  if (volumePath) {
    if (!readVolumeFile(volumePath, volume)) {
      std::fprintf(stderr, "cannot read a 512^3 volume from %s\n", volumePath);
      return 1;
    }
  } else {
    volume = kestrave::phantom::makeVolume(kVolumeSide);
  }

  const std::vector<float> colours = kestrave::phantom::defaultColourRamp();
  // The program's default light (5 deg, -15 deg), material 60 / 0.95 / 0.5, ambient share 0.7 (halved for the
  // depth renderer). The photo-real picture adds four lights spread +-15 deg around the first.
  const float degrees = 3.14159265f / 180.0f;
  std::vector<float> view(128, 0.0f);
  const float lights[5][2] = {{5, -15}, {-10, -30}, {20, -30}, {-10, 0}, {20, 0}};
  for (int light = 0; light < 5; ++light) {
    view[2 * light] = std::tan(lights[light][0] * degrees);
    view[2 * light + 1] = std::tan(lights[light][1] * degrees);
  }
  view[100] = 1.0f / zoom;
  const float material[3] = {60.0f, 0.95f, 0.5f};

  QImage image(size, size, QImage::Format_RGB32);
  image.fill(0);
  // The picture rows are consecutive; QImage pads nothing for 4-byte pixels, but go through scanLine anyway.
  std::vector<uint8_t> picture(static_cast<size_t>(size) * size * 4, 0xFF);
  const float a1 = spin * degrees, a2 = tilt * degrees, a3 = rotation * degrees;
  if (photoReal) {
    vr3dsdms(picture.data(), volume.data(), kVolumeSide, kVolumeSide, kVolumeSide, size, size, 200, low, high, a1, a2,
             a3, view.data(), 8);
    vr3dzxms(picture.data(), volume.data(), colours.data(), kVolumeSide, kVolumeSide, kVolumeSide, size, size, 200, low,
             high, a1, a2, a3, view.data(), 0.7f, material, 8);
  } else {
    vr3dz1ms(picture.data(), volume.data(), colours.data(), kVolumeSide, kVolumeSide, kVolumeSide, size, size, low,
             high, a1, a2, a3, view.data(), 0.35f, material, 8);
  }
  for (int row = 0; row < size; ++row)
    std::memcpy(image.scanLine(row), picture.data() + static_cast<size_t>(row) * size * 4,
                static_cast<size_t>(size) * 4);
  if (!image.save(QString::fromLocal8Bit(output), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", output);
    return 1;
  }
  return 0;
}
