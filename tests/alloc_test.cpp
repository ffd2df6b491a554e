// Nothing is allocated in a play frame once the level is loaded: checked by counting
// every call of the global operator new and, where no sanitizer owns the allocator,
// every malloc, calloc and realloc of the whole process.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "busy_scene.h"
#include "game/bombs.h"
#include "game/gun.h"
#include "game/level_writer.h"
#include "game/monsters.h"
#include "platform/files.h"
#include "platform/fnv.h"
#include "replay/player.h"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void Count() {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
}
void* CountedNew(std::size_t n) {
  Count();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* CountedNewAligned(std::size_t n, std::align_val_t al) {
  Count();
  const std::size_t a = static_cast<std::size_t>(al);
  if (void* p = std::aligned_alloc(a, (std::max<std::size_t>(n, 1) + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return CountedNew(n); }
void* operator new[](std::size_t n) { return CountedNew(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  Count();
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  Count();
  return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t al) { return CountedNewAligned(n, al); }
void* operator new[](std::size_t n, std::align_val_t al) { return CountedNewAligned(n, al); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

// C allocations of every library in the process, through glibc's own entry points.
// Sanitizers replace malloc themselves, so there only operator new is counted.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t n) {
  Count();
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
  Count();
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
  Count();
  return __libc_realloc(p, n);
}
}
#endif

namespace zv::test {
namespace {

// Starts counting when made, stops when gone.
class TAllocationCount {
 public:
  TAllocationCount() {
    gAllocations = 0;
    gCounting = true;
  }
  ~TAllocationCount() { gCounting = false; }
  long Count() const { return gAllocations.load(); }
};

TEST(Allocation, TheCounterSeesNewAndMalloc) {
  // Called through a volatile pointer so that the optimiser cannot drop the unused
  // malloc and free pair, which it is allowed to do.
  void* (*volatile cMalloc)(std::size_t) = std::malloc;
  TAllocationCount counter;
  auto* v = new std::vector<int>(100);
  const long afterNew = counter.Count();
  void* p = cMalloc(64);
  const long afterMalloc = counter.Count();
  std::free(p);
  delete v;
  EXPECT_GE(afterNew, 2);  // the vector and its elements
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  EXPECT_EQ(afterMalloc, afterNew);  // the sanitizer owns malloc: not counted there
#else
  EXPECT_GT(afterMalloc, afterNew);
#endif
}

// A long fight on a crowded screen: the hero walks, fires volleys and lays bombs,
// monsters of every class shoot, burst, arm, lay and die, walls collapse, the hero
// dies and comes back with a fresh shield. Not one allocation in any of these frames.
TEST(Allocation, NoneInAPlayFrameAfterTheLevelIsLoaded) {
  TBusyScene scene(ZELVORN_TEST_DATA_DIR);
  scene.Restart();
  // The directions the hero walks, a quarter second each, with fire held and bombs
  // laid now and then.
  const uint8_t walk[] = {vkLeft, vkUp, vkRight, vkRight, vkDown, vkDown, vkLeft, vkUp};
  int maxShots = 0, maxBombs = 0, sounds = 0, heroDeaths = 0;
  const size_t monstersAtStart = scene.Game->Bad->List.size();
  bool wasDying = false;
  long allocations = 0;
  {
    TAllocationCount counter;
    for (int f = 0; f < 1500; ++f) {
      const uint8_t dir = walk[(f / 8) % std::size(walk)];
      for (uint8_t k : walk) scene.dxi.SetKey(k, k == dir);
      scene.dxi.SetKey(vkMenu, f % 40 == 0);
      scene.Step();
      maxShots = std::max<int>(maxShots, scene.Game->Gun->Count);
      maxBombs = std::max<int>(maxBombs, scene.Game->Bomb->Count);
      sounds += static_cast<int>(scene.Sound.Started.size());
      const bool dying = scene.Hero().State == psDying;
      if (dying && !wasDying) ++heroDeaths;
      wasDying = dying;
      if (scene.Game->Lives < 2) scene.Game->Lives = 5;  // the fight goes on
    }
    allocations = counter.Count();
  }
  EXPECT_EQ(allocations, 0);
  // The frames were busy enough to mean something.
  EXPECT_GE(maxShots, 30);
  EXPECT_GE(maxBombs, 5);
  EXPECT_GT(sounds, 100);
  EXPECT_GE(heroDeaths, 1);
  EXPECT_LT(scene.Game->Bad->List.size(), monstersAtStart);
}

// Recording the busy fight and then a second level: the frames, their checkpoints and
// the level's beginning read no file and allocate nothing; each level is named by the
// file as it was loaded (the files here are gone before their first play frame).
TEST(Allocation, NoneAndNoFileReadWhileAGameIsRecordedAcrossALevel) {
  TBusyScene scene(ZELVORN_TEST_DATA_DIR);
  scene.Restart();
  const std::vector<uint8_t> first = ReadWholeFile(scene.Temp / "L01.lvl", kMaxLevelFileBytes);
  TLevelBuilder second(2);
  second.Entrance(5, 5).Exit(5, 9);
  second.Write(scene.Temp / "L02.lvl");
  const std::vector<uint8_t> secondBytes = ReadWholeFile(scene.Temp / "L02.lvl", kMaxLevelFileBytes);
  std::filesystem::copy_file(std::string(ZELVORN_TEST_DATA_DIR) + "B02.gp", scene.Temp / "B02.gp");
  ASSERT_TRUE(RemoveFile(scene.Temp / "L01.lvl"));
  TGameRecorder recorder;
  recorder.Begin(*scene.Game, false);
  const auto play = [&scene, &recorder](int frames) {
    long allocations = 0;
    {
      TAllocationCount counter;
      for (int f = 0; f < frames; ++f) {
        scene.dxi.SetKey(vkMenu, f % 40 == 0);
        scene.dxi.SetKey(f / 16 % 2 ? vkLeft : vkRight, true);
        scene.dxi.SetKey(f / 16 % 2 ? vkRight : vkLeft, false);
        scene.Step();
        EXPECT_TRUE(recorder.Frame(*scene.Game, scene.dxi, 1 + f % 3));
        if (scene.Game->Lives < 2) scene.Game->Lives = 5;
      }
      allocations = counter.Count();
    }
    return allocations;
  };
  EXPECT_EQ(play(700), 0);
  scene.Game->LoadLevel(2);  // the summary's Enter, in a menu frame
  ASSERT_EQ(scene.Game->LevelNo, 2);
  ASSERT_TRUE(RemoveFile(scene.Temp / "L02.lvl"));
  EXPECT_EQ(play(700), 0);
  const TReplay r = recorder.Finish(*scene.Game, TGameEnding::Abandoned, "");
  ASSERT_EQ(r.Frames.size(), 1400u);
  ASSERT_EQ(r.Levels.size(), 2u);
  EXPECT_EQ(r.Levels[0].Hash, Fnv1a64(first));
  EXPECT_EQ(r.Levels[0].Size, first.size());
  EXPECT_EQ(r.Levels[1].Hash, Fnv1a64(secondBytes));
  EXPECT_EQ(r.Levels[1].Size, secondBytes.size());
  EXPECT_EQ(r.Levels[1].FirstFrame, 700);
  EXPECT_EQ(r.Checks.back().Frame, 1399);
}

}  // namespace
}  // namespace zv::test
