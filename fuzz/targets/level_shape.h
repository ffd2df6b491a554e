#pragma once
// The grid shape the level targets read: one screen's worth of cells instead of the
// game's 101 x 141. Every check of the reader runs the same on it, and an input is
// about 2 KB instead of 170 KB, so libFuzzer neither copies nor mutates megabytes.
#include "game/level.h"

namespace zv::fuzz {
constexpr TGridShape kLevelShape{11, 15};
}  // namespace zv::fuzz
