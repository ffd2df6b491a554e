// The window: its size and place rules, the full-screen switch and the frame upload,
// on SDL's dummy video driver (a 1024 x 768 desktop).
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "platform/sdl/sdl_display.h"
#include "platform/sdl/window_rules.h"

using namespace zv;
using namespace zv::sdl;

namespace {

TEST(WindowRulesTest, ScaleIsTheLargestMultipleThatFitsWithRoomForDecorations) {
  struct TCase {
    int W, H, Scale;
  };
  const TCase cases[] = {
      {640, 480, 1},    {800, 600, 1},   {1024, 768, 1},  {1280, 720, 1}, {1366, 768, 1},
      {1920, 1080, 2},  {1920, 1040, 2}, {1920, 1000, 1},  // a tall panel leaves no room for 2x
      {2560, 1440, 2},  {3840, 2160, 4}, {5120, 2880, 5}, {320, 200, 1},  // never below 1
  };
  for (const auto& c : cases) EXPECT_EQ(WindowScale(c.W, c.H), c.Scale) << c.W << "x" << c.H;
}

TEST(WindowRulesTest, WindowIsCentredOnItsScreen) {
  const TWindowRect full{0, 0, 1920, 1080};
  EXPECT_EQ(CentredWindow(full, full, 2), (TWindowRect{320, 60, 1280, 960}));
  EXPECT_EQ(CentredWindow(full, full, 1), (TWindowRect{640, 300, 640, 480}));
  // The second monitor to the right of the first.
  const TWindowRect right{1920, 0, 1280, 1024};
  EXPECT_EQ(CentredWindow(right, right, 1), (TWindowRect{1920 + 320, 272, 640, 480}));
  // Odd sizes round toward zero, as the 640 x 480 window always did.
  EXPECT_EQ(CentredWindow({0, 0, 1025, 769}, {0, 0, 1025, 769}, 1), (TWindowRect{192, 144, 640, 480}));
  // A screen smaller than the window: the title bar stays on the usable area.
  EXPECT_EQ(CentredWindow({0, 0, 600, 400}, {0, 24, 600, 376}, 1), (TWindowRect{0, 24, 640, 480}));
}

class SdlDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    Display = std::make_unique<TSdlDisplay>();
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    SDL_Rect screen;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
    Centred = CentredWindow({screen.x, screen.y, screen.w, screen.h}, {usable.x, usable.y, usable.w, usable.h},
                            WindowScale(usable.w, usable.h));
  }
  void TearDown() override {
    Display.reset();
    SDL_Quit();
  }
  TWindowRect Placement() const {
    TWindowRect r;
    SDL_GetWindowPosition(Display->Window(), &r.X, &r.Y);
    SDL_GetWindowSize(Display->Window(), &r.W, &r.H);
    return r;
  }
  bool SdlFullScreen() const {
    return (SDL_GetWindowFlags(Display->Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  // The switch as the main window makes it on F8.
  void SwitchToWindow() {
    Display->RestorePlacement();
    Display->SetCursorVisible(true);
    Display->CentreWindow();
    Display->ApplyMode(false);
  }
  void SwitchToFullScreen() {
    Display->StorePlacement();
    Display->SetCursorVisible(false);
    Display->ApplyMode(true);
  }
  std::unique_ptr<TSdlDisplay> Display;
  TWindowRect Centred;
};

TEST_F(SdlDisplayTest, FullScreenAndBackToACentredWindow) {
  Display->ApplyMode(true);
  Display->Show();
  EXPECT_TRUE(Display->FullScreen());
  EXPECT_TRUE(SdlFullScreen());
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

  SwitchToWindow();
  EXPECT_FALSE(Display->FullScreen());
  EXPECT_FALSE(SdlFullScreen());
  EXPECT_EQ(Placement(), Centred);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

  // The window moved by the player, then full screen and back: centred again, as the
  // switch always places the window in the middle of the desktop.
  SDL_SetWindowPosition(Display->Window(), 10, 20);
  SwitchToFullScreen();
  EXPECT_TRUE(SdlFullScreen());
  SwitchToWindow();
  EXPECT_EQ(Placement(), Centred);
}

TEST_F(SdlDisplayTest, RestoredPlacementIsUsedWhenNotCentred) {
  Display->ApplyMode(false);
  SDL_SetWindowPosition(Display->Window(), 10, 20);
  Display->StorePlacement();
  Display->ApplyMode(true);
  Display->RestorePlacement();
  Display->ApplyMode(false);
  EXPECT_EQ(Placement(), (TWindowRect{10, 20, Centred.W, Centred.H}));
  // Stored placements are only taken from a window, never from full screen.
  Display->ApplyMode(true);
  Display->StorePlacement();
  Display->RestorePlacement();
  Display->ApplyMode(false);
  EXPECT_EQ(Placement(), (TWindowRect{10, 20, Centred.W, Centred.H}));
}

TEST_F(SdlDisplayTest, FramesAreShownPixelForPixel) {
  Display->ApplyMode(false);
  Display->Show();
  std::vector<uint16_t> frame(640 * 480, 0);
  frame[0] = 0xF800;                    // red, top left
  frame[640 * 479 + 639] = 0x001F;      // blue, bottom right
  frame[640 * 240 + 320] = 0x07E0;      // green, middle
  Display->Present(frame.data(), 640, 480);
  // Read back what the renderer drew (logical 640 x 480 at whole-number scale).
  SDL_Renderer* ren = SDL_GetRenderer(Display->Window());
  ASSERT_NE(ren, nullptr);
  int scale = Centred.W / 640;
  auto at = [&](int x, int y) {
    SDL_Rect r{x * scale, y * scale, 1, 1};
    uint32_t px = 0;
    EXPECT_EQ(SDL_RenderReadPixels(ren, &r, SDL_PIXELFORMAT_RGB888, &px, 4), 0) << SDL_GetError();
    return px & 0xF8FCF8;  // the bits a 5-6-5 pixel carries
  };
  EXPECT_EQ(at(0, 0), 0xF80000u);
  EXPECT_EQ(at(639, 479), 0x0000F8u);
  EXPECT_EQ(at(320, 240), 0x00FC00u);
  EXPECT_EQ(at(1, 0), 0u);
  // A frame of another size is not shown.
  std::vector<uint16_t> small(320 * 240, 0xFFFF);
  Display->Present(small.data(), 320, 240);
  EXPECT_EQ(at(1, 0), 0u);
}

TEST_F(SdlDisplayTest, AMessageBoxIsReportedOnceAsAWait) {
  EXPECT_FALSE(Display->TakeBlocked());
  testing::internal::CaptureStderr();
  Display->ShowError("L07.lvl: the grid is cut short");  // the dummy driver shows no box
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("L07.lvl: the grid is cut short"), std::string::npos);
  EXPECT_TRUE(Display->TakeBlocked());
  EXPECT_FALSE(Display->TakeBlocked());
}

}  // namespace
