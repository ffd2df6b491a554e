// leveltool: checks, summarises and draws level files.
//   leveltool check FILE... | check --dir DIR
//   leveltool info FILE
//   leveltool map FILE OUT.png [--data DIR] [--scale N] [--flat] [--screen S]
//   leveltool recipe FILE OUT.recipe [TITLE]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/embedded.h"
#include "game/level.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/pack.h"
#include "platform/png_writer.h"
#include "tools/levelgen/recipe.h"
#include "tools/leveltool/level_check.h"

namespace {

using namespace zv;


int Usage() {
  std::fprintf(stderr,
               "usage: leveltool check FILE...        check level files, one line per fault\n"
               "       leveltool check --dir DIR      check DIR/L01.lvl, L02.lvl, ... as the game plays them\n"
               "       leveltool info FILE            keys, dots, power-ups, monsters by class per screen\n"
               "       leveltool max-score --dir DIR  the highest final score DIR's levels allow: every dot\n"
               "                                      and every monster (20 a kill) of every level\n"
               "       leveltool map FILE OUT.png [--data DIR] [--scale PIXELS] [--flat] [--screen 0-99]\n"
               "                                      overview picture; DIR holds the background packs\n"
               "                                      (default: the level's folder); --screen draws only\n"
               "                                      the 15 x 11 cells that screen shows\n"
               "       leveltool recipe FILE OUT.recipe [TITLE]\n"
               "                                      the level as a recipe (docs/recipes.md), which\n"
               "                                      levelgen --recipes builds into the same file\n");
  return 2;
}

TLevelFile Load(const std::string& path) { return ParseLevelFile(ReadWholeFile(path, kMaxLevelFileBytes), path); }

std::string LevelPath(const std::string& dir, int32_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "L%02d.lvl", n);
  return (std::filesystem::path(dir) / name).string();
}

int Check(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--dir" && i + 1 < args.size()) {
      const std::string dir = args[++i];
      for (int32_t n = 1; FileExists(LevelPath(dir, n)); ++n) files.push_back(LevelPath(dir, n));
      if (files.empty()) {
        std::printf("%s: no level files (L01.lvl is missing)\n", LevelPath(dir, 1).c_str());
        return 1;
      }
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.empty()) return Usage();
  int faults = 0;
  for (const std::string& path : files) {
    try {
      for (const std::string& f : leveltool::CheckLevel(Load(path), leveltool::LevelNumberFromName(path))) {
        std::printf("%s: %s\n", path.c_str(), f.c_str());
        ++faults;
      }
    } catch (const TDataError& e) {
      std::printf("%s\n", e.what());
      ++faults;
    }
  }
  if (faults == 0) std::printf("%zu level file%s sound\n", files.size(), files.size() == 1 ? "" : "s");
  return faults == 0 ? 0 : 1;
}

int Map(const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage();
  const std::string in = args[0], out = args[1];
  std::string data = std::filesystem::path(in).parent_path().string();
  int32_t scale = 12, screen = -1;
  bool flat = false;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--data" && i + 1 < args.size()) data = args[++i];
    else if (args[i] == "--scale" && i + 1 < args.size()) scale = std::atoi(args[++i].c_str());
    else if (args[i] == "--flat") flat = true;
    else if (args[i] == "--screen" && i + 1 < args.size()) screen = std::atoi(args[++i].c_str());
    else return Usage();
  }
  if (scale < 4 || scale > 48 || screen < -1 || screen > 99) {
    std::fprintf(stderr, "leveltool: --scale must be 4 to 48 and --screen 0 to 99\n");
    return 2;
  }
  const TLevelFile level = Load(in);
  std::vector<TImageItem> background, pictures;
  if (!flat) {
    char pack[16];
    std::snprintf(pack, sizeof pack, "B%02d.gp", ((level.Number % 5) + 5) % 5);
    background = ReadPackFile((std::filesystem::path(data.empty() ? "." : data) / pack).string());
    pictures = LoadLevelPictures();
  }
  const leveltool::TMapImage image = leveltool::RenderLevelMap(level, background, pictures, scale);
  if (screen < 0) {
    WritePngRgb(out, image.Rgb.data(), image.Width, image.Height);
    return 0;
  }
  // The block of cells the screen's view spans, shared borders included.
  const int32_t left = (screen % 10) * kScreenCols * scale, top = (screen / 10) * kScreenRows * scale;
  const int32_t w = (kScreenCols + 1) * scale, h = (kScreenRows + 1) * scale;
  std::vector<uint8_t> part(static_cast<size_t>(w * h * 3));
  for (int32_t y = 0; y < h; ++y)
    std::copy_n(&image.Rgb[static_cast<size_t>(((top + y) * image.Width + left) * 3)], w * 3, &part[static_cast<size_t>(y * w * 3)]);
  WritePngRgb(out, part.data(), w, h);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "check") return Check(args);
    if (command == "info" && args.size() == 1) {
      std::fputs(leveltool::LevelInfo(Load(args[0])).c_str(), stdout);
      return 0;
    }
    if (command == "map") return Map(args);
    if (command == "recipe" && (args.size() == 2 || args.size() == 3)) {
      const std::string text = levelgen::WriteRecipe(Load(args[0]), args.size() == 3 ? args[2] : "", args[0]);
      WriteFileAtomic(args[1], std::vector<uint8_t>(text.begin(), text.end()));
      return 0;
    }
    if (command == "max-score" && args.size() == 2 && args[0] == "--dir") {
      int64_t total = 0;
      int32_t n = 1;
      for (; FileExists(LevelPath(args[1], n)); ++n) total += leveltool::MaxLevelScore(Load(LevelPath(args[1], n)));
      if (n == 1) {
        std::fprintf(stderr, "leveltool: %s: no level files\n", LevelPath(args[1], 1).c_str());
        return 1;
      }
      std::printf("%lld\n", static_cast<long long>(total));
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "leveltool: %s\n", e.what());
    return 1;
  }
  return Usage();
}
