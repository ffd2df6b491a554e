#include "platform/sdl/sdl_memory.h"

#include <SDL.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zv::sdl {

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
}  // namespace

void* MapPages(size_t bytes, size_t& mapped) {
  // Whole 2 MB pages, aligned: map one more and give back the ends.
  if (bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
  const size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  auto* raw = static_cast<uint8_t*>(mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (raw == MAP_FAILED) return nullptr;
  auto* start = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(raw) + kHugePage - 1) & ~(kHugePage - 1));
  if (start > raw) munmap(raw, static_cast<size_t>(start - raw));
  if (const size_t tail = static_cast<size_t>(raw + length + kHugePage - (start + length)); tail > 0)
    munmap(start + length, tail);
  // Both are hints: without them (an older kernel, huge pages off) the memory is the
  // same, only slower to touch first.
  madvise(start, length, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  madvise(start, length, MADV_POPULATE_WRITE);
#endif
  mapped = length;
  return start;
}

void UnmapPages(void* p, size_t mapped) {
  if (p) munmap(p, mapped);
}

namespace {

// Each block starts with a header that says where it came from and how large it is;
// 16 bytes keep the block as aligned as malloc's.
struct alignas(16) THeader {
  size_t Bytes;   // the block's own size, as asked for
  size_t Mapped;  // the length mapped by MapPages, 0 for malloc's
};
static_assert(sizeof(THeader) == 16);

constexpr size_t kLarge = kMappedBlockBytes;

THeader* HeaderOf(void* p) { return static_cast<THeader*>(p) - 1; }

void* Start(void* raw, size_t bytes, size_t mapped) {
  auto* h = static_cast<THeader*>(raw);
  h->Bytes = bytes;
  h->Mapped = mapped;
  return h + 1;
}

void* Allocate(size_t bytes, bool zeroed) {
  if (bytes > SIZE_MAX - sizeof(THeader)) return nullptr;
  const size_t total = bytes + sizeof(THeader);
  if (bytes >= kLarge) {
    size_t mapped = 0;
    if (void* m = MapPages(total, mapped)) return Start(m, bytes, mapped);  // zeroed
  }
  void* m = zeroed ? std::calloc(1, total) : std::malloc(total);
  return m ? Start(m, bytes, 0) : nullptr;
}

void Free(void* p) {
  if (!p) return;
  THeader* h = HeaderOf(p);
  if (h->Mapped)
    UnmapPages(h, h->Mapped);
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
    return m ? Start(m, bytes, 0) : nullptr;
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
