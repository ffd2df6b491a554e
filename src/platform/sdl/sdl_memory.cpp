#include "platform/sdl/sdl_memory.h"

#include <SDL.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zv::sdl {

namespace {

// Each block starts with a header that says where it came from and how large it is;
// 16 bytes keep the block as aligned as malloc's.
struct alignas(16) THeader {
  size_t Bytes;  // the block's own size, as asked for
  bool Mapped;   // from mmap (else malloc)
};
static_assert(sizeof(THeader) == 16);

constexpr size_t kLarge = kMappedBlockBytes;

THeader* HeaderOf(void* p) { return static_cast<THeader*>(p) - 1; }

void* Start(void* raw, size_t bytes, bool mapped) {
  auto* h = static_cast<THeader*>(raw);
  h->Bytes = bytes;
  h->Mapped = mapped;
  return h + 1;
}

void* Allocate(size_t bytes, bool zeroed) {
  if (bytes > SIZE_MAX - sizeof(THeader)) return nullptr;
  const size_t total = bytes + sizeof(THeader);
  if (bytes >= kLarge) {
    // Fresh pages are zero, and made now rather than one fault at a time.
    void* m = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (m != MAP_FAILED) return Start(m, bytes, true);
  }
  void* m = zeroed ? std::calloc(1, total) : std::malloc(total);
  return m ? Start(m, bytes, false) : nullptr;
}

void Free(void* p) {
  if (!p) return;
  THeader* h = HeaderOf(p);
  if (h->Mapped)
    munmap(h, h->Bytes + sizeof(THeader));
  else
    std::free(h);
}

void* SDLCALL Malloc(size_t bytes) { return Allocate(bytes, false); }

void* SDLCALL Calloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  return Allocate(count * size, true);
}

void* SDLCALL Realloc(void* p, size_t bytes) {
  if (!p) return Allocate(bytes, false);
  THeader* h = HeaderOf(p);
  if (!h->Mapped && bytes < kLarge && bytes <= SIZE_MAX - sizeof(THeader)) {
    void* m = std::realloc(h, bytes + sizeof(THeader));
    return m ? Start(m, bytes, false) : nullptr;
  }
  void* q = Allocate(bytes, false);
  if (!q) return nullptr;
  std::memcpy(q, p, h->Bytes < bytes ? h->Bytes : bytes);
  Free(p);
  return q;
}

void SDLCALL FreeBlock(void* p) { Free(p); }

}  // namespace

const TSdlAllocator& MappedLargeBlocks() {
  static const TSdlAllocator allocator{Malloc, Calloc, Realloc, FreeBlock};
  return allocator;
}

bool UseMappedLargeBlocks() {
  if (SDL_GetNumAllocations() > 0) return false;
  const TSdlAllocator& a = MappedLargeBlocks();
  return SDL_SetMemoryFunctions(a.Malloc, a.Calloc, a.Realloc, a.Free) == 0;
}

}  // namespace zv::sdl
