// levelgen: builds the campaign's level files, or a level set from its recipes.
//   levelgen --out DIR [--seed N] [--levels N]
//   levelgen --recipes SRC --out DIR    (SRC/L01.recipe ... and SRC/set.txt)
// The same source and seed always give byte-identical files. Every level is checked
// with the level checker before it is written; a faulty level stops the build.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "tools/levelgen/generator.h"
#include "tools/levelgen/recipe.h"
#include "tools/leveltool/level_check.h"

namespace {

constexpr uint64_t kCampaignSeed = 0x5A31'7E0Bu;

int Usage() {
  std::fprintf(stderr, "usage: levelgen --out DIR [--seed N] [--levels 1-10]\n"
                       "       levelgen --recipes SRC --out DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, recipes;
  uint64_t seed = kCampaignSeed;
  int32_t levels = zv::levelgen::kCampaignLevels;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 0);
    else if (a == "--levels" && i + 1 < argc) levels = std::atoi(argv[++i]);
    else if (a == "--recipes" && i + 1 < argc) recipes = argv[++i];
    else return Usage();
  }
  if (out.empty() || levels < 1 || levels > zv::levelgen::kCampaignLevels) return Usage();
  try {
    if (!recipes.empty()) {
      std::printf("%d levels from %s\n", zv::levelgen::BuildRecipeSet(recipes, out), recipes.c_str());
      return 0;
    }
    std::filesystem::create_directories(out);
    for (int32_t n = 1; n <= levels; ++n) {
      const zv::levelgen::TGenerated g =
          zv::levelgen::GenerateLevel(n, zv::levelgen::CampaignPlan(n), seed * 1000003u + static_cast<uint64_t>(n));
      zv::TLevelFile file{n, std::vector<zv::TCell>(g.Level.Cells().begin(), g.Level.Cells().end()),
                          std::vector<zv::TMonsterRec>(g.Level.Monsters().begin(), g.Level.Monsters().end())};
      const auto faults = zv::leveltool::CheckLevel(file, n);
      for (const std::string& f : faults) std::fprintf(stderr, "levelgen: level %d: %s\n", n, f.c_str());
      if (!faults.empty()) return 1;
      char name[16];
      std::snprintf(name, sizeof name, "L%02d.lvl", n);
      g.Level.Write((std::filesystem::path(out) / name).string());
      std::printf("%s\n", g.Summary.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "levelgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
