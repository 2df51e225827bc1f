/*
 * Caches the empty-space maps and brick bounds built from a volume, so that later calls on the
 * same unchanged volume skip the build. A volume is known by its address and sizes, and its
 * structures are kept only under a non-zero generation stated beforehand. A request looks in the
 * mutex-guarded store, builds outside the lock on a miss, then offers the result back with the
 * generation it read at the start. The store accepts it only if that generation is still the
 * present one.
 */
#include "kept_volumes.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace lumra {
namespace {

// The program renders one volume at a time; a second leaves room for a caller comparing two.
constexpr size_t kKeptVolumes = 2;
// Thresholds kept per volume: the skin and bone ramps, and a few the operator tries in between.
constexpr size_t kKeptMaps = 4;

struct KeptMap {
  uint32_t lowBits;
  EmptySpaceMap map;
};

struct KeptVolume {
  const int16_t* volume;
  int32_t nx, ny, nz;
  uint64_t generation;
  std::vector<KeptMap> maps;  // most recently used first
  std::shared_ptr<const BrickBounds> bricks;

  bool is(const int16_t* v, int32_t x, int32_t y, int32_t z) const {
    return volume == v && nx == x && ny == y && nz == z;
  }
};

// Thresholds are matched by bit pattern, not by float comparison: 0.0f and -0.0f get separate
// maps, and a NaN still finds its own entry.
uint32_t bitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

class KeptVolumes {
 public:
  void state(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, uint64_t generation) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = std::find_if(volumes_.begin(), volumes_.end(),
                                    [&](const KeptVolume& kept) { return kept.is(volume, nx, ny, nz); });
    if (found != volumes_.end()) {
      // Restating the same generation leaves the kept structures in place, so a caller may state
      // it before every call.
      if (found->generation == generation) return;
      volumes_.erase(found);
    }
    if (generation == 0) return;
    volumes_.insert(volumes_.begin(), KeptVolume{volume, nx, ny, nz, generation, {}, nullptr});
    // A third volume pushes out the last entry, together with its maps and its hold on the brick
    // bounds.
    if (volumes_.size() > kKeptVolumes) volumes_.pop_back();
  }

  // Matches the address alone, so entries for the same memory under different sizes all go.
  void forget(const int16_t* volume) {
    const std::lock_guard<std::mutex> lock(mutex_);
    volumes_.erase(
        std::remove_if(volumes_.begin(), volumes_.end(), [&](const KeptVolume& kept) { return kept.volume == volume; }),
        volumes_.end());
  }

  // The present generation of the volume (0: none), and its map for `low` when one is kept.
  uint64_t find(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float low,
                std::optional<EmptySpaceMap>& map) {
    const std::lock_guard<std::mutex> lock(mutex_);
    KeptVolume* kept = volumeOf(volume, nx, ny, nz);
    if (!kept) return 0;
    const uint32_t lowBits = bitsOf(low);
    const auto found = std::find_if(kept->maps.begin(), kept->maps.end(),
                                    [&](const KeptMap& entry) { return entry.lowBits == lowBits; });
    if (found != kept->maps.end()) {
      // Moves the hit to the front and shifts those before it back by one: with maps A, B, C, D a
      // hit on C gives C, A, B, D. Afterwards `found` no longer points at the hit, hence front()
      // below.
      std::rotate(kept->maps.begin(), found, found + 1);
      map = kept->maps.front().map;
    }
    return kept->generation;
  }

  // Keeps a map built from generation `generation`, unless the volume has moved on since.
  void keep(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, uint64_t generation, float low,
            const EmptySpaceMap& map) {
    const std::lock_guard<std::mutex> lock(mutex_);
    KeptVolume* kept = volumeOf(volume, nx, ny, nz);
    // The build ran without the lock. If it began at generation 5 and the caller has since stated
    // 6, the map describes old samples and is dropped here.
    if (!kept || kept->generation != generation) return;
    const uint32_t lowBits = bitsOf(low);
    if (std::any_of(kept->maps.begin(), kept->maps.end(),
                    [&](const KeptMap& entry) { return entry.lowBits == lowBits; }))
      return;  // another call built it meanwhile
    kept->maps.insert(kept->maps.begin(), KeptMap{lowBits, map});
    if (kept->maps.size() > kKeptMaps) kept->maps.pop_back();
  }

  // The present generation of the volume (0: none), and its brick bounds when they are kept.
  uint64_t findBricks(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz,
                      std::shared_ptr<const BrickBounds>& bricks) {
    const std::lock_guard<std::mutex> lock(mutex_);
    KeptVolume* kept = volumeOf(volume, nx, ny, nz);
    if (!kept) return 0;
    bricks = kept->bricks;
    return kept->generation;
  }

  void keepBricks(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, uint64_t generation,
                  std::shared_ptr<const BrickBounds> bricks) {
    const std::lock_guard<std::mutex> lock(mutex_);
    KeptVolume* kept = volumeOf(volume, nx, ny, nz);
    // The first bounds kept for a generation stay; a later call that built its own merely returns
    // them to its caller.
    if (kept && kept->generation == generation && !kept->bricks) kept->bricks = std::move(bricks);
  }

 private:
  // Call only with mutex_ held. The pointer is good until volumes_ changes or the lock is
  // released.
  KeptVolume* volumeOf(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz) {
    for (KeptVolume& kept : volumes_)
      if (kept.is(volume, nx, ny, nz)) return &kept;
    return nullptr;
  }

  std::mutex mutex_;
  std::vector<KeptVolume> volumes_;  // most recently stated first
};

// One store for the whole process, constructed on first use; the language makes that
// initialisation thread-safe.
KeptVolumes& keptVolumes() {
  static KeptVolumes kept;
  return kept;
}

}  // namespace

void stateGeneration(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, uint64_t generation) {
  keptVolumes().state(volume, nx, ny, nz, generation);
}

void forgetVolume(const int16_t* volume) {
  keptVolumes().forget(volume);
}

EmptySpaceMap emptySpaceMapOf(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz, float low, int workers) {
  std::optional<EmptySpaceMap> kept;
  const uint64_t generation = keptVolumes().find(volume, nx, ny, nz, low, kept);
  if (kept) return *kept;
  EmptySpaceMap built(volume, nx, ny, nz, low, workers);
  // An unusable map is returned but not kept, so the next call for this threshold builds again.
  if (generation != 0 && built.ifUsable()) keptVolumes().keep(volume, nx, ny, nz, generation, low, built);
  return built;
}

bool volumeKept(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz) {
  std::shared_ptr<const BrickBounds> bricks;
  return keptVolumes().findBricks(volume, nx, ny, nz, bricks) != 0;
}

// The shared pointer keeps the bounds alive for a caller still using them after the volume is
// forgotten or pushed out. A failed build returns null and keeps nothing, so a later call tries
// again.
std::shared_ptr<const BrickBounds> brickBoundsOf(const int16_t* volume, int32_t nx, int32_t ny, int32_t nz,
                                                 int workers) {
  std::shared_ptr<const BrickBounds> kept;
  const uint64_t generation = keptVolumes().findBricks(volume, nx, ny, nz, kept);
  if (kept) return kept;
  auto built = std::make_shared<BrickBounds>();
  if (!built->build(volume, nx, ny, nz, workers)) return nullptr;
  if (generation != 0) keptVolumes().keepBricks(volume, nx, ny, nz, generation, built);
  return built;
}

}  // namespace lumra
