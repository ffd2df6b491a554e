#pragma once
// SDL's own memory, with large blocks (a window's pixels) mapped with their pages made
// in one go: SDL clears a window's pixels as it makes them, and on a virtual machine
// taking each of those pages by a fault of its own was a fifth of the game's start.
#include <SDL.h>

#include <cstddef>

namespace zv::sdl {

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
