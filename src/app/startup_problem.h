#pragma once
// What the program shows when the game cannot be made (its data folder missing or
// damaged): the problem's box in the game's window, closed by Enter, Esc and the pad
// through the event pump, after which the program ends.
#include <memory>
#include <string>

#include "platform/sdl/run_loop.h"

namespace zv {

// The loop target showing `message`; none when the box cannot be drawn (no font): the
// caller leaves the problem to the system's message box then. `frames` > 0 ends the
// program after that many frames, as the game's --frames does.
std::unique_ptr<sdl::TFrameTarget> MakeStartupProblem(const sdl::TPlatformServices& services,
                                                      const std::string& message, int frames = -1);

}  // namespace zv
