#pragma once
// Heap bytes in use, for the soak's check that long play does not grow the memory.
#include <cstddef>

namespace zv::sim {

// Bytes the program holds on the heap now: the sanitizer allocator's count in a
// sanitizer build, the C library's (mallinfo2) otherwise.
size_t InUseBytes();
// Which of the two counts InUseBytes reads.
const char* InUseSource();

// Growth allowed between the warm-up and the end of a soak. Nothing is allocated per
// frame; what may differ is the state of the run at the two moments (a shield's
// sparkles held or not), which is far below this.
constexpr size_t kSoakGrowthAllowance = 16 * 1024;

}  // namespace zv::sim
