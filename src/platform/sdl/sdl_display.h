#pragma once
// The game's one window over SDL: a renderer and a 640 x 480 RGB565 streaming texture
// shown with nearest-neighbour, whole-number scaling. Desktop full screen (letterboxed,
// on the monitor the window is on) or a window of a whole multiple of 640 x 480
// centred on the desktop.
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/dxdraw.h"
#include "platform/sdl/window_rules.h"
#include "platform/surface.h"

namespace zv::sdl {

class TSdlDisplay : public TDisplay, public TPresenter {
 public:
  // Creates the window hidden (shown by Show) so that a start in a window never
  // flashes full screen first. Needs the SDL video subsystem; throws
  // std::runtime_error with SDL's reason when no window or renderer can be made.
  TSdlDisplay();
  ~TSdlDisplay() override;
  TSdlDisplay(const TSdlDisplay&) = delete;
  TSdlDisplay& operator=(const TSdlDisplay&) = delete;

  void Show();

  // TDisplay
  void ApplyMode(bool fullScreen) override;
  void SetCursorVisible(bool visible) override;
  void StorePlacement() override;
  void RestorePlacement() override;
  void CentreWindow() override;
  void ShowError(const std::string& message) noexcept override;

  // TPresenter: uploads the RGB565 buffer as it is and shows it.
  void Present(const uint16_t* pixels, int width, int height) override;

  // Shows the last frame again (window exposed while no frames run).
  void Redraw();
  // The renderer lost its textures (graphics device reset): make ours again.
  void RecreateTexture();
  // True once after a message box held the program up, so the caller can restart
  // the frame timer instead of counting the wait as lag.
  bool TakeBlocked();

  bool FullScreen() const { return IsFullScreen; }
  SDL_Window* Window() const { return Win; }
  uint32_t WindowId() const;

 private:
  TWindowRect DefaultPlacement() const;
  void Place(const TWindowRect& r);
  void Draw();

  SDL_Window* Win = nullptr;
  SDL_Renderer* Ren = nullptr;
  SDL_Texture* Tex = nullptr;
  bool IsFullScreen = false;
  bool HasFrame = false;
  bool Blocked = false;
  std::optional<TWindowRect> Stored;   // placement kept when full screen was entered
  std::optional<TWindowRect> Pending;  // placement for the next switch to a window
};

// A message box with no window behind it (before the display exists), and stderr.
void ShowStartupError(const std::string& message) noexcept;

}  // namespace zv::sdl
