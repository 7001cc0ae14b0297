// The program's memory budget: it stands for the DOS heap, so that QSO
// records and station entries are counted against a fixed size and "largest
// free block" is what is left. Tests set the budget to reach the limits.
#pragma once

#include <cstddef>

class HeapBudget {
 public:
  static constexpr std::size_t kDefaultBytes = 640 * 1024;

  void Reset(std::size_t total = kDefaultBytes) {
    total_ = total;
    used_ = 0;
  }
  std::size_t LargestFreeBlock() const { return used_ >= total_ ? 0 : total_ - used_; }
  // Takes a block; false when the budget has no room for it.
  bool Allocate(std::size_t bytes) {
    if (bytes > LargestFreeBlock()) return false;
    used_ += bytes;
    return true;
  }
  void Release(std::size_t bytes) { used_ = bytes > used_ ? 0 : used_ - bytes; }
  std::size_t Used() const { return used_; }

 private:
  std::size_t total_ = kDefaultBytes;
  std::size_t used_ = 0;
};
