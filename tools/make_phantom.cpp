// Writes the synthetic torso as a volume file: make_phantom OUTPUT.dat [SIZE] [SEED]
#include "phantom/phantom.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.dat [SIZE=512] [SEED=1]\n", argv[0]);
    return 2;
  }
  const int size = argc > 2 ? std::atoi(argv[2]) : 512;
  const auto seed = static_cast<uint32_t>(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1);
  // Text that is not a number reads as 0 and is refused by the lower bound. At the upper bound the
  // samples alone take 1024^3 * 2 bytes, or 2 GiB, and writing needs a second buffer as large.
  if (size < 4 || size > 1024) {
    std::fprintf(stderr, "size must be 4..1024\n");
    return 2;
  }
  if (!kestrave::phantom::writeVolumeFile(argv[1], kestrave::phantom::makeVolume(size, seed))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
