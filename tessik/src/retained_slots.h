#pragma once
// The only state that outlives a call: process-wide slots, each holding the last block one allocating export
// handed out until its release export frees it. No locks; calls sharing a slot must not run concurrently.

namespace tessik {

class RetainedSlot {
 public:
  constexpr RetainedSlot() noexcept = default;
  RetainedSlot(const RetainedSlot&) = delete;
  RetainedSlot& operator=(const RetainedSlot&) = delete;

  // Keeps block (from std::malloc). A block kept earlier is not freed: its owner may still be using it.
  void hold(void* block) noexcept { block_ = block; }
  void* held() const noexcept { return block_; }
  // Frees the kept block, if any, and empties the slot so a repeated release frees nothing.
  void release() noexcept;

 private:
  void* block_ = nullptr;
};

// The block of shortmalloc / shortfree.
RetainedSlot& shortBlockSlot() noexcept;

}  // namespace tessik
