#pragma once
// The sparkle effect of a shield: five twinkling sparkles around the actor. It also
// carries the shield's remaining time, which only its owner counts down.
#include <array>
#include <cstddef>
#include <cstdint>

namespace zv {

class TGame;

struct TSparkRec {
  int32_t DX = 0;
  int32_t DY = 0;
  int8_t Phase = 0;
  int8_t Step = 0;
  int8_t Delay = 0;
};

class TSplash {
 public:
  TSplash(TGame* game, uint8_t picture) : Game(game), Picture(picture) {}
  TGame* Game;
  uint8_t Picture;
  int16_t Life = 0;
  std::array<TSparkRec, 5> Sparks{};
  // The pattern each sparkle shows in this frame, -1 while it is hidden: what Animate
  // leaves for Render, not state of the game.
  std::array<int8_t, 5> Shown{-1, -1, -1, -1, -1};

  void Start(int16_t life);
  // Twinkles the sparkles of a shown shield (hidden ones count down their delay, drawing
  // a new one from the game's generator when they go out), then paints them at the
  // actor's screen position.
  void Animate();
  void Render(int32_t x, int32_t y) const;
  void Draw(int32_t x, int32_t y) {
    Animate();
    Render(x, y);
  }

  // Shields start and end during play, where nothing may be allocated: the memory of
  // an ended shield is kept for the next one (a few blocks at most, reused first).
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;
};

}  // namespace zv
