#pragma once
// What the game object works with, as the main window holds it: the surface (never
// shown), the picture lists over the pictures stored in the program (decoded when
// first used), an input table, and no sound. Replays are played over one such set.
#include <stdexcept>
#include <string>

#include "game/game_parts.h"

namespace zv::server {

struct TGameParts : zv::TGameParts {
  TGameParts() : zv::TGameParts(nullptr) {
    // The pictures are the program's own: a failure to decode them is a broken build.
    UseStoredPictures([](const std::string& message) { throw std::runtime_error(message); });
    dxd.Initialize();
  }
  TGameComponents Components() { return ComponentsOf(*this, nullptr); }
};

}  // namespace zv::server
