#pragma once
// All bombs of the level, the hero's and the monsters', in laying order: pulsing
// while the fuse burns, then a blast shown along four arms, then the strike.
#include <array>
#include <cstdint>

namespace zv {

class TGame;

struct TBombRec {
  uint8_t Row = 0;
  uint8_t Col = 0;
  int8_t Fuse = 0;
  int8_t Frame = 0;
  uint16_t Picture = 0;
  int8_t Step = 0;
  uint8_t Power = 0;
  bool Exploding = false;
};

class TBomb {
 public:
  static constexpr int kSlots = 50;
  static constexpr int kLimit = 49;  // Add accepts a bomb only while fewer are in use

  explicit TBomb(TGame* game) : Game(game) {}
  TGame* Game;
  uint16_t Count = 0;
  std::array<TBombRec, kSlots> Items{};

  void Add(int32_t row, int32_t col, uint8_t power, int32_t fuse, uint16_t picture);
  bool BombAt(int32_t row, int32_t col) const;
  void Think(int32_t lag);
  void Draw();
  void Explode(int32_t i);
  void Delete(int32_t i);
};

}  // namespace zv
