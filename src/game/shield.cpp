#include "game/shield.h"

#include <new>

#include "game/game.h"
#include "platform/image_list.h"

namespace zv {

namespace {
// Sparkle offsets from the actor's centre, sparkle 0 to 4.
constexpr int32_t kSparkOffset[5][2] = {{-15, -18}, {12, -14}, {-5, 8}, {-12, 12}, {16, 20}};
constexpr int8_t kPhaseTop = 11;
constexpr int32_t kMaxDelay = 15;
// Blocks of ended shields, ready for the next ones. The game runs on one thread.
constexpr int kSpareBlocks = 8;
void* gSpare[kSpareBlocks];
int gSpareCount = 0;
}  // namespace

void* TSplash::operator new(std::size_t size) {
  if (size == sizeof(TSplash) && gSpareCount > 0) return gSpare[--gSpareCount];
  return ::operator new(size);
}

void TSplash::operator delete(void* p) noexcept {
  if (!p) return;
  if (gSpareCount < kSpareBlocks) {
    gSpare[gSpareCount++] = p;
    return;
  }
  ::operator delete(p);
}

void TSplash::Start(int16_t life) {
  // Five draws from the shared generator, in sparkle order: the order is part of how a
  // level replays.
  for (size_t i = 0; i < Sparks.size(); ++i) {
    TSparkRec& s = Sparks[i];
    s.DX = kSparkOffset[i][0];
    s.DY = kSparkOffset[i][1];
    s.Phase = 0;
    s.Step = 1;
    s.Delay = static_cast<int8_t>(Game->Random(kMaxDelay));
  }
  Life = life;
}

void TSplash::Draw(int32_t x, int32_t y) {
  for (TSparkRec& s : Sparks) {
    if (s.Delay > 0) {
      --s.Delay;  // hidden and not advancing
      continue;
    }
    // The 21-pixel sparkle is centred on the point (DX, DY) away from the actor's centre.
    Game->ilS->Draw(Picture, s.Phase / 4, x + s.DX + 13, y + s.DY + 13);
    s.Phase = static_cast<int8_t>(s.Phase + s.Step);
    if (s.Phase >= kPhaseTop) {
      s.Step = static_cast<int8_t>(-s.Step);
    } else if (s.Phase < 0) {
      s.Step = static_cast<int8_t>(-s.Step);
      s.Phase = 0;
      s.Delay = static_cast<int8_t>(Game->Random(kMaxDelay));
    }
  }
}

}  // namespace zv
