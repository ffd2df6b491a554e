#pragma once
// Design checks, summaries and overview maps of level files. Pure functions over a
// parsed level (no files, no game objects), shared by leveltool, levelgen and the tests.
#include <cstdint>
#include <string>
#include <vector>

#include "game/level.h"
#include "platform/image_list.h"

namespace zv::leveltool {

// A breakable wall costs 2 dots to break: one bomb, or two shots of one dot each.
constexpr int32_t kDotsPerWall = 2;

// The level number a file name asks for ("L07.lvl" gives 7), or -1 for other names.
int32_t LevelNumberFromName(const std::string& path);

// Every design fault of the level, one line each, empty when the level is sound.
// expectedNumber < 0 skips the number check.
std::vector<std::string> CheckLevel(const TLevelFile& level, int32_t expectedNumber = -1);

// The most a level can add to a final score: every dot eaten and every monster of its
// monster section killed (a kill counts 20). Spending dots only lowers the score.
int64_t MaxLevelScore(const TLevelFile& level);

// A readable summary: gates, keys, dots, power-ups and monsters, in total and per screen.
std::string LevelInfo(const TLevelFile& level);

// An RGB overview of the whole level, cellPixels per cell. With picture lists (the
// background pack and the level pictures) the real tiles are drawn scaled down;
// with empty lists flat colours stand in. Monsters are marked by class.
struct TMapImage {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Rgb;  // 3 bytes per pixel, row-major
};
TMapImage RenderLevelMap(const TLevelFile& level, const std::vector<TImageItem>& background,
                         const std::vector<TImageItem>& levelPictures, int32_t cellPixels);

// The screen (0-99) a cell belongs to; the shared border rows and columns count to
// the screen below and to the right, the last ones to the last screen.
int32_t ScreenOf(int32_t row, int32_t col);

}  // namespace zv::leveltool
