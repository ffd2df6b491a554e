#include "platform/sdl/sdl_display.h"

#include <cstdio>
#include <stdexcept>

namespace zv::sdl {

namespace {
constexpr const char* kCaption = "Zelvorn 1.2";
constexpr int kWidth = TSurface::Width, kHeight = TSurface::Height;

TWindowRect ToRect(const SDL_Rect& r) { return {r.x, r.y, r.w, r.h}; }

void PrintError(const std::string& message) noexcept {
  std::fprintf(stderr, "zelvorn: %s\n", message.c_str());
  std::fflush(stderr);
}
}  // namespace

TSdlDisplay::TSdlDisplay() {
  // Crisp pixels: nearest-neighbour scaling; and a full-screen game stays on its
  // monitor when another window takes the focus.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

  Win = SDL_CreateWindow(kCaption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!Win) throw std::runtime_error(std::string("cannot create the window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(Win, kWidth, kHeight);

  Ren = SDL_CreateRenderer(Win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!Ren) Ren = SDL_CreateRenderer(Win, -1, SDL_RENDERER_SOFTWARE);
  if (!Ren) {
    const std::string reason = SDL_GetError();
    SDL_DestroyWindow(Win);
    throw std::runtime_error("cannot create a renderer: " + reason);
  }
  SDL_RenderSetLogicalSize(Ren, kWidth, kHeight);
  SDL_RenderSetIntegerScale(Ren, SDL_TRUE);
  RecreateTexture();
  if (!Tex) {
    const std::string reason = SDL_GetError();
    SDL_DestroyRenderer(Ren);
    SDL_DestroyWindow(Win);
    throw std::runtime_error("cannot create the frame texture: " + reason);
  }
  SDL_ShowCursor(SDL_DISABLE);
}

TSdlDisplay::~TSdlDisplay() {
  if (Tex) SDL_DestroyTexture(Tex);
  if (Ren) SDL_DestroyRenderer(Ren);
  if (Win) SDL_DestroyWindow(Win);
}

uint32_t TSdlDisplay::WindowId() const { return SDL_GetWindowID(Win); }

void TSdlDisplay::Show() {
  SDL_ShowWindow(Win);
  SDL_RaiseWindow(Win);
  Draw();
}

void TSdlDisplay::RecreateTexture() {
  if (Tex) SDL_DestroyTexture(Tex);
  Tex = SDL_CreateTexture(Ren, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  HasFrame = false;
}

TWindowRect TSdlDisplay::DefaultPlacement() const {
  int d = SDL_GetWindowDisplayIndex(Win);
  if (d < 0) d = 0;
  SDL_Rect screen{0, 0, kWidth, kHeight}, usable{0, 0, 0, 0};
  if (SDL_GetDisplayBounds(d, &screen) != 0) screen = {0, 0, kWidth, kHeight};
  if (SDL_GetDisplayUsableBounds(d, &usable) != 0) usable = screen;
  return CentredWindow(ToRect(screen), ToRect(usable), WindowScale(usable.w, usable.h));
}

void TSdlDisplay::Place(const TWindowRect& r) {
  SDL_SetWindowSize(Win, r.W, r.H);
  SDL_SetWindowPosition(Win, r.X, r.Y);
}

void TSdlDisplay::ApplyMode(bool fullScreen) {
  if (fullScreen) {
    if (!IsFullScreen) {
      // Cover the monitor first: with no window manager (a bare X server) the
      // full-screen request has nobody to carry it out, and a screen-sized window at
      // the monitor's origin is what full screen looks like there.
      int d = SDL_GetWindowDisplayIndex(Win);
      SDL_Rect screen;
      if (SDL_GetDisplayBounds(d < 0 ? 0 : d, &screen) == 0) Place(ToRect(screen));
      if (SDL_SetWindowFullscreen(Win, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        PrintError(std::string("cannot switch to full screen: ") + SDL_GetError());
    }
    IsFullScreen = true;
  } else {
    if (IsFullScreen) SDL_SetWindowFullscreen(Win, 0);
    IsFullScreen = false;
    Place(Pending ? *Pending : DefaultPlacement());
    Pending.reset();
  }
  Draw();
}

void TSdlDisplay::SetCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void TSdlDisplay::StorePlacement() {
  if (IsFullScreen) return;  // only a window has a placement to keep
  TWindowRect r;
  SDL_GetWindowPosition(Win, &r.X, &r.Y);
  SDL_GetWindowSize(Win, &r.W, &r.H);
  Stored = r;
}

void TSdlDisplay::RestorePlacement() {
  if (Stored) Pending = Stored;
}

void TSdlDisplay::CentreWindow() {
  // Called on the way to a window, before the window mode is applied: the placement
  // takes effect when it is.
  Pending = DefaultPlacement();
  if (!IsFullScreen) {
    Place(*Pending);
    Pending.reset();
  }
}

void TSdlDisplay::ShowError(const std::string& message) noexcept {
  PrintError(message);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kCaption, message.c_str(), Win);
  Blocked = true;
}

bool TSdlDisplay::TakeBlocked() {
  const bool b = Blocked;
  Blocked = false;
  return b;
}

void TSdlDisplay::Present(const uint16_t* pixels, int width, int height) {
  if (!Tex || width != kWidth || height != kHeight) return;
  if (SDL_UpdateTexture(Tex, nullptr, pixels, width * static_cast<int>(sizeof(uint16_t))) != 0) return;
  HasFrame = true;
  Draw();
}

void TSdlDisplay::Redraw() { Draw(); }

void TSdlDisplay::Draw() {
  SDL_SetRenderDrawColor(Ren, 0, 0, 0, 255);
  SDL_RenderClear(Ren);
  if (HasFrame) SDL_RenderCopy(Ren, Tex, nullptr, nullptr);
  SDL_RenderPresent(Ren);
}

void ShowStartupError(const std::string& message) noexcept {
  PrintError(message);
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kCaption, message.c_str(), nullptr);
}

}  // namespace zv::sdl
