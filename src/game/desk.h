#pragma once
// The status panel over the top of the play field: level, keys left, lives, bullets.
namespace zv {

class TGame;

class TDesk {
 public:
  explicit TDesk(TGame* game) : Game(game) {}
  TGame* Game;
  void Think() {}
  // Only paints: the panel has nothing to animate.
  void Render() const;
  void Draw() const { Render(); }
};

}  // namespace zv
