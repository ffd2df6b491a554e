#pragma once
// The hero: controls, movement on the grid with queued turns and reversal, the hold,
// bombs and volleys paid with dots, pickups, the exit, the screen flip, contact with
// monsters, dying and coming back with a shield.
#include <cstdint>

#include "game/actor.h"

namespace zv {

class TPlayerM : public TPlayer {
 public:
  TPlayerM(TGame* game, uint8_t sprite);

  TPlayerState Wanted = psNone;
  uint8_t Speed = 4;
  bool Hold = false;
  uint8_t BombPower = 1;
  int32_t BombDelay = 0;
  int16_t ShotRange = 30;
  uint8_t GunPower = 1;
  uint8_t GunSpread = 0;
  int32_t ShotDelay = 0;

  bool IsHero() const override { return true; }
  void Think() override;
  void Reset() override;

 private:
  // The steps of a frame, in the order Think runs them.
  bool ComeBack();     // re-appears where it died while lives remain; false: nothing more this frame
  bool Touched();      // a monster's touch: true when it costs the rest of the frame
  void Steer();        // reads the wish; reverses at once
  void LayBomb();
  void FireVolley();
  bool DecideOnCell(); // exit, turn, hold, screen flip; false when the level is done
  void Walk();
  void ReadDirection();
  void Pickup();
  void CrossScreenEdge(int32_t r, int32_t c);
};

// Extra lives stop here: the panel shows two digits and the signed 8-bit count must
// never wrap into a game over.
constexpr int8_t kMaxLives = 99;

}  // namespace zv
