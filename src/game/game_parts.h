#pragma once
// The parts the game object works with, in the main window's order: the surface, the
// picture lists over it, the input table and the waves. The main window holds them
// with its frame timer and sound device; the server's replay checks hold one set alone.
#include <functional>
#include <string>

#include "assets/embedded.h"
#include "game/game.h"
#include "platform/dxdraw.h"
#include "platform/image_list.h"
#include "platform/input.h"
#include "platform/sound.h"

namespace zv {

struct TGameParts {
  explicit TGameParts(TSoundDevice* sound) : wl(sound) {}
  TDXDraw dxd;
  TImageList ilS{"ilS", &dxd.Surface};
  TImageList ilP{"ilP", &dxd.Surface};
  TInput dxi;
  TImageList ilD{"ilD", &dxd.Surface};
  TImageList ilB{"ilB", &dxd.Surface};
  TImageList ilM{"ilM", &dxd.Surface};
  TImageList ilM1{"ilM1", &dxd.Surface};
  TWaveList wl;

  // The pictures stored in the program, each list decoded when first used; a failure
  // then goes to `problem`.
  void UseStoredPictures(const std::function<void(const std::string&)>& problem) {
    ilS.AssignOnFirstUse(LoadLevelPictures, problem);
    ilP.AssignOnFirstUse(LoadActorPictures, problem);
    ilD.AssignOnFirstUse(LoadDeskPictures, problem);
  }
};

}  // namespace zv
