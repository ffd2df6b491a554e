#pragma once
// Level recipes: a level written as text (screens drawn as rows of cells with a
// legend, monsters with their three behaviour records by named fields), which the
// build turns into a level file through the level writer. docs/recipes.md describes
// the format; levels/workshop/ holds the shipped set made this way.
#include <string>

#include "game/level.h"
#include "game/level_writer.h"

namespace zv::levelgen {

// The level a recipe describes. `source` names the recipe in errors: a fault throws
// TDataError with "SOURCE line N: what is wrong".
TLevelBuilder BuildRecipe(const std::string& text, const std::string& source);

// The recipe of a level file (a level made in the editor, say): the glyphs and
// monsters it needs, and its hundred screens drawn in turn, so that building the
// recipe gives the same file again. `source` names the level in errors: what a recipe
// cannot hold (animation counters, cell values the game does not know, two monsters on
// one cell, an outer border that is not plain solid wall) throws TDataError. Monsters
// come out in the order of their cells, row by row, as recipes store them.
std::string WriteRecipe(const TLevelFile& level, const std::string& title, const std::string& source);

// Builds every LNN.recipe of `recipeDir` into `outDir`/LNN.lvl (checking each with the
// level checker first; a faulty level throws TDataError naming its recipe) and copies
// the set's set.txt beside them. Returns the number of levels written.
int BuildRecipeSet(const std::string& recipeDir, const std::string& outDir);

}  // namespace zv::levelgen
