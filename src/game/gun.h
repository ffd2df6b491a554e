#pragma once
// All shots in flight, the hero's and the monsters', in the order they were fired.
#include <array>
#include <cstdint>

namespace zv {

class TGame;

struct TShotRec {
  int32_t X = 0;
  int32_t Y = 0;
  int8_t DX = 0;
  int8_t DY = 0;
  int16_t Life = 0;
  int8_t Frame = 0;
  uint16_t Picture = 0;
  int8_t Step = 0;
  bool Ending = false;
  bool Hostile = false;
};

class TGun {
 public:
  static constexpr int kSlots = 50;
  static constexpr int kLimit = 49;

  explicit TGun(TGame* game) : Game(game) {}
  TGame* Game;
  uint16_t Count = 0;
  std::array<TShotRec, kSlots> Items{};

  void Fire(int32_t x, int32_t y, int32_t dx, int32_t dy, int16_t life, int32_t power, int32_t spread,
            uint16_t picture, bool hostile);
  void Think(int32_t lag);
  void Draw();
  void Delete(int32_t i);

 private:
  void AddShot(int32_t px, int32_t py, int32_t dx, int32_t dy);
  void EndShot(TShotRec& s, bool withSound);
  // The volley being fired: AddShot gives every shot these.
  int16_t VolleyLife = 0;
  uint16_t VolleyPicture = 0;
  bool VolleyHostile = false;
};

}  // namespace zv
