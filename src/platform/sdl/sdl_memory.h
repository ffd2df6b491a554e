#pragma once
// Memory for whole pictures (a window's pixels, a kept frame): mapped in 2 MB pages
// where the system gives them, made in one go. On a virtual machine the first touch of
// each 4 KB page costs some 15 us even when it is already mapped, so clearing a
// 960 x 720 window took 11 ms; in 2 MB pages it takes under 2. And SDL's own memory,
// with its large blocks taken from there.
#include <SDL.h>

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace zv::sdl {

// At least `bytes` of zeroed memory, mapped; `mapped` receives the length to give back
// to UnmapPages. nullptr when there is no memory.
void* MapPages(size_t bytes, size_t& mapped);
void UnmapPages(void* p, size_t mapped);

// An object made in memory from MapPages (one holding a whole picture), given back
// the same way.
template <class T>
struct TMappedDelete {
  size_t Mapped = 0;
  void operator()(T* p) const {
    p->~T();
    UnmapPages(p, Mapped);
  }
};
template <class T>
using TMappedPtr = std::unique_ptr<T, TMappedDelete<T>>;

template <class T, class... TArgs>
TMappedPtr<T> MakeMapped(TArgs&&... args) {
  static_assert(alignof(T) <= 4096);
  size_t mapped = 0;
  void* m = MapPages(sizeof(T), mapped);
  if (!m) throw std::bad_alloc();
  try {
    return TMappedPtr<T>(new (m) T(std::forward<TArgs>(args)...), TMappedDelete<T>{mapped});
  } catch (...) {
    UnmapPages(m, mapped);
    throw;
  }
}

// Blocks of at least this size are mapped; smaller ones come from malloc.
inline constexpr size_t kMappedBlockBytes = size_t{1} << 20;

// The allocator's four functions, as SDL takes them.
struct TSdlAllocator {
  SDL_malloc_func Malloc;
  SDL_calloc_func Calloc;
  SDL_realloc_func Realloc;
  SDL_free_func Free;
};
const TSdlAllocator& MappedLargeBlocks();

// Takes over SDL's allocator when SDL holds no memory yet (else changes nothing, as
// blocks already handed out must go back where they came from); call before SDL_Init.
// Returns whether it did.
bool UseMappedLargeBlocks();

}  // namespace zv::sdl
