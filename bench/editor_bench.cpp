// editor_vs_play: the level editor's drawing against the game's own play drawing of the
// same busy screen (frame_vs_floor/draw): the editor's screen view, its whole-level
// overview with the picture kept, and the overview made again after a change (each
// edit makes it anew on the next frame).
#include <benchmark/benchmark.h>

#include "busy_scene.h"
#include "editor/editor.h"
#include "platform/keys.h"
#include "ratios.h"

namespace zv::bench {
namespace {

// The busy scene's level, open in an editor that draws into the scene's surface with
// its pictures; the cursor on the hero's screen.
struct TEditorScene {
  test::TBusyScene Scene{ZELVORN_BENCH_DATA_DIR};
  TLevelEditor Editor{TEditorServices{&Scene.dxd.Surface, &Scene.dxi, &Scene.ilS, &Scene.ilP, Scene.Temp.Path(),
                                      Scene.Temp / "mine/"}};
  TEditorScene() {
    Editor.Open(Scene.Temp / "L01.lvl");
    Editor.SetCursor(test::TBusyScene::kHeroRow, test::TBusyScene::kHeroCol);
  }
};

TEditorScene& Editing() {
  static TEditorScene e;
  return e;
}

enum class TView { Screen, Overview, OverviewChanged };

void EditorDraw(benchmark::State& state, TView view) {
  TEditorScene& e = Editing();
  TLevelEditor& ed = e.Editor;
  if ((ed.View() == TEditorView::Overview) != (view != TView::Screen)) ed.KeyDown(view == TView::Screen ? vkEscape : vkTab);
  ed.Draw();  // text masks and the overview's picture made once, as the editor's first frame does
  bool painted = false;
  for (auto _ : state) {
    if (view == TView::OverviewChanged) {
      // One cell painted, then taken back: the level differs from the picture each time.
      if (painted)
        ed.Model().Undo();
      else
        ed.Model().Paint(12, 20, TPiece{TPiece::Wall, wkSolid, 0});
      painted = !painted;
    }
    const double t0 = ThreadSeconds();
    ed.Draw();
    benchmark::ClobberMemory();
    state.SetIterationTime(ThreadSeconds() - t0);
  }
  if (painted) ed.Model().Undo();
}
BENCHMARK_CAPTURE(EditorDraw, screen, TView::Screen)->Name("editor_vs_play/screen")->UseManualTime()->MinTime(0.5);
BENCHMARK_CAPTURE(EditorDraw, overview, TView::Overview)->Name("editor_vs_play/overview")->UseManualTime()->MinTime(0.5);
BENCHMARK_CAPTURE(EditorDraw, overview_changed, TView::OverviewChanged)
    ->Name("editor_vs_play/overview_changed")->UseManualTime()->MinTime(0.5);

}  // namespace
}  // namespace zv::bench
