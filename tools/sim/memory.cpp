#include "sim/memory.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace zv::sim {

size_t InUseBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#elif defined(__EMSCRIPTEN__)
  // The WebAssembly C library (dlmalloc) has the older mallinfo only.
  const struct mallinfo info = mallinfo();
  return static_cast<size_t>(info.uordblks) + static_cast<size_t>(info.hblkhd);
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

const char* InUseSource() {
#if defined(__SANITIZE_ADDRESS__)
  return "sanitizer allocator";
#elif defined(__EMSCRIPTEN__)
  return "mallinfo";
#else
  return "mallinfo2";
#endif
}

}  // namespace zv::sim
