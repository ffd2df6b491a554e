// frame_vs_floor and present_vs_draw: one busy play frame (think, draw, both) against
// a memset of the whole 640 x 480 x 16-bit frame, and the hand-over to the SDL display
// (streaming texture upload and present, dummy video driver) against the draw.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "busy_scene.h"
#include "ratios.h"

#ifdef ZELVORN_BENCH_SDL
#include <SDL.h>

#include "platform/pixel_convert.h"
#include "platform/sdl/sdl_display.h"
#include "platform/smooth_scale.h"
#endif

namespace zv::bench {
namespace {

constexpr int kFramesPerRestart = 4;  // measured frames after each return to the busy state

test::TBusyScene& Scene() {
  static test::TBusyScene scene(ZELVORN_BENCH_DATA_DIR);
  return scene;
}

double Since(double t0) { return ThreadSeconds() - t0; }

void BM_Memset(benchmark::State& state) {
  static TSurface surface;  // a frame like the one the game draws on
  constexpr int kBatch = 16;  // per clock reading
  uint8_t value = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    for (int i = 0; i < kBatch; ++i) {
      std::memset(surface.Pixels(), value++, TSurface::Width * TSurface::Height * sizeof(uint16_t));
      benchmark::DoNotOptimize(surface.Pixels());
      benchmark::ClobberMemory();
    }
    state.SetIterationTime(Since(t0) / kBatch);
  }
}
BENCHMARK(BM_Memset)->Name("frame_vs_floor/memset")->UseManualTime()->MinTime(0.5);

// Which part of the frame a benchmark times; the other part still runs, untimed, so
// that every measured frame starts from the state a real frame would.
enum class TPart { Think, Draw, Both };

void BusyFrames(benchmark::State& state, TPart part) {
  test::TBusyScene& s = Scene();
  TGame& game = *s.Game;
  for (auto _ : state) {
    s.Restart();
    double seconds = 0;
    for (int f = 0; f < kFramesPerRestart; ++f) {
      s.Sound.Started.clear();
      s.dxi.Update();
      auto t0 = ThreadSeconds();
      game.Think(1);
      const double think = Since(t0);
      t0 = ThreadSeconds();
      game.Draw();
      const double draw = Since(t0);
      seconds += part == TPart::Think ? think : part == TPart::Draw ? draw : think + draw;
      benchmark::ClobberMemory();
    }
    state.SetIterationTime(seconds / kFramesPerRestart);
  }
}
BENCHMARK_CAPTURE(BusyFrames, think_draw, TPart::Both)->Name("frame_vs_floor/think_draw")->UseManualTime()->Iterations(250);
BENCHMARK_CAPTURE(BusyFrames, draw, TPart::Draw)->Name("frame_vs_floor/draw")->UseManualTime()->Iterations(250);
BENCHMARK_CAPTURE(BusyFrames, think, TPart::Think)->Name("frame_vs_floor/think")->UseManualTime()->Iterations(250);

#ifdef ZELVORN_BENCH_SDL
// SDL with a video driver that needs no screen (dummy unless one is named).
bool StartSdl(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  if (SDL_WasInit(SDL_INIT_VIDEO) || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  state.SkipWithError(SDL_GetError());
  return false;
}

// The display's whole hand-over: upload into the RGB565 streaming texture, copy to
// the window, present.
void BM_Present(benchmark::State& state) {
  if (!StartSdl(state)) return;
  test::TBusyScene& s = Scene();
  s.Restart();
  sdl::TSdlDisplay display;
  const uint16_t* pixels = s.dxd.Surface.Pixels();
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    display.Present(pixels, TSurface::Width, TSurface::Height);
    state.SetIterationTime(Since(t0));
  }
  state.SetLabel(SDL_GetCurrentVideoDriver());
}
BENCHMARK(BM_Present)->Name("present_vs_draw/present")->UseManualTime()->MinTime(0.5);

// The texture upload alone, in the surface's own format.
void BM_Upload(benchmark::State& state) {
  if (!StartSdl(state)) return;
  test::TBusyScene& s = Scene();
  SDL_Window* win = SDL_CreateWindow("bench", 0, 0, TSurface::Width, TSurface::Height, SDL_WINDOW_HIDDEN);
  SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
  SDL_Texture* tex = ren ? SDL_CreateTexture(ren, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                             TSurface::Width, TSurface::Height)
                         : nullptr;
  if (!tex) {
    state.SkipWithError(SDL_GetError());
  } else {
    const uint16_t* pixels = s.dxd.Surface.Pixels();
    for (auto _ : state) {
      const double t0 = ThreadSeconds();
      SDL_UpdateTexture(tex, nullptr, pixels, TSurface::Width * 2);
      state.SetIterationTime(Since(t0));
    }
  }
  if (tex) SDL_DestroyTexture(tex);
  if (ren) SDL_DestroyRenderer(ren);
  if (win) SDL_DestroyWindow(win);
}
BENCHMARK(BM_Upload)->Name("present_vs_draw/upload")->UseManualTime()->MinTime(0.5);

// The busy frame smoothed into a 960 x 720 window picture (fit on a 1024 x 768
// desktop, a 2x enlargement shrunk): in one pass, and the two steps it replaced (the
// enlargement written out, the window filled black, SDL's linear stretch).
constexpr int kFitW = 960, kFitH = 720, kFitK = 2;
constexpr TPixelLayout32 kXrgb{};

void BM_FitOnePass(benchmark::State& state) {
  const uint16_t* frame = Scene().dxd.Surface.Pixels();
  std::vector<uint32_t> window(static_cast<size_t>(kFitW) * kFitH);
  TSmoothScaler scaler;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    scaler.Show(frame, TSurface::Width, TSurface::Height, kFitK, window.data(), kFitW * 4, kFitW, kFitH,
                {0, 0, kFitW, kFitH}, 0, kXrgb);
    benchmark::ClobberMemory();
    state.SetIterationTime(Since(t0));
  }
}
BENCHMARK(BM_FitOnePass)->Name("fit/one_pass")->UseManualTime()->MinTime(0.5);

void BM_FitTwoSteps(benchmark::State& state) {
  const uint16_t* frame = Scene().dxd.Surface.Pixels();
  constexpr int bigW = TSurface::Width * kFitK, bigH = TSurface::Height * kFitK;
  std::vector<uint32_t> window(static_cast<size_t>(kFitW) * kFitH), big(static_cast<size_t>(bigW) * bigH);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormatFrom(window.data(), kFitW, kFitH, 32, kFitW * 4,
                                                        SDL_PIXELFORMAT_RGB888);
  SDL_Surface* bigS = SDL_CreateRGBSurfaceWithFormatFrom(big.data(), bigW, bigH, 32, bigW * 4, SDL_PIXELFORMAT_RGB888);
  if (!out || !bigS) {
    state.SkipWithError(SDL_GetError());
  } else {
    for (auto _ : state) {
      const double t0 = ThreadSeconds();
      ShowFrameScaled(frame, TSurface::Width, TSurface::Height, big.data(), bigW * 4, bigW, bigH, kXrgb);
      SDL_FillRect(out, nullptr, 0);
      SDL_SoftStretchLinear(bigS, nullptr, out, nullptr);
      benchmark::ClobberMemory();
      state.SetIterationTime(Since(t0));
    }
  }
  if (bigS) SDL_FreeSurface(bigS);
  if (out) SDL_FreeSurface(out);
}
BENCHMARK(BM_FitTwoSteps)->Name("fit/two_steps")->UseManualTime()->MinTime(0.5);
#endif

}  // namespace
}  // namespace zv::bench
