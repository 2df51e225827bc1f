// Writes planes of the synthetic torso as raw slices (512 x 512 little-endian int16 CT numbers,
// headerless): make_demo_slices STEP FOLDER:FIRST:COUNT [FOLDER:FIRST:COUNT ...]
// Each group writes planes FIRST, FIRST + STEP, ... of the 512^3 phantom (0.5 mm voxels) as
// FOLDER/slice_NNN.raw, NNN counting from 000 in plane order.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "phantom/phantom.h"

namespace {

constexpr int kSize = 512;

struct Group {
  std::string folder;
  int first = 0;
  int count = 0;
};

// Splits at the last two colons, so the folder may itself contain colons: "a:b:10:5" gives folder
// "a:b", first 10 and count 5. A count that is not a number reads as 0 and is refused.
bool parseGroup(const std::string& text, Group& group) {
  const size_t second = text.rfind(':');
  // A colon at position 0 must be refused here, because second - 1 would wrap round and the next
  // search would cover the whole text.
  if (second == std::string::npos || second == 0) return false;
  const size_t first = text.rfind(':', second - 1);
  if (first == std::string::npos) return false;
  group.folder = text.substr(0, first);
  group.first = std::atoi(text.substr(first + 1, second - first - 1).c_str());
  group.count = std::atoi(text.substr(second + 1).c_str());
  return !group.folder.empty() && group.count > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s STEP FOLDER:FIRST:COUNT [FOLDER:FIRST:COUNT ...]\n", argv[0]);
    return 2;
  }
  const int step = std::atoi(argv[1]);
  std::vector<Group> groups;
  for (int i = 2; i < argc; ++i) {
    Group group;
    // The last plane is first + (count - 1) * step: 100:10 with step 4 ends at 136. Every group is
    // checked before the volume is built, so a bad argument leaves no partial output.
    if (!parseGroup(argv[i], group) || step < 1 || group.first < 0 || group.first + (group.count - 1) * step >= kSize) {
      std::fprintf(stderr, "bad group %s (planes must lie in 0..%d)\n", argv[i], kSize - 1);
      return 2;
    }
    groups.push_back(group);
  }
  const std::vector<int16_t> volume = kestrave::phantom::makeVolume(kSize, 1);
  const size_t planeSize = static_cast<size_t>(kSize) * kSize;
  for (const Group& group : groups) {
    std::filesystem::create_directories(group.folder);
    for (int k = 0; k < group.count; ++k) {
      const size_t plane = static_cast<size_t>(group.first + k * step);
      // Samples are stored with z slowest, so one plane is a contiguous run.
      const std::vector<int16_t> slice(volume.begin() + static_cast<long>(plane * planeSize),
                                       volume.begin() + static_cast<long>((plane + 1) * planeSize));
      char name[32];
      // The number is the position in the group, not the plane. Planes are distinct and below 512,
      // so three digits suffice.
      std::snprintf(name, sizeof name, "/slice_%03d.raw", k);
      if (!kestrave::phantom::writeVolumeFile(group.folder + name, slice)) {
        std::fprintf(stderr, "cannot write %s%s\n", group.folder.c_str(), name);
        return 1;
      }
    }
  }
  return 0;
}
