#pragma once
// The user's account as the system knows it, for when the environment says nothing.
#include <optional>
#include <string>

namespace zv {

// The home folder recorded for the user running the program, or nullopt.
std::optional<std::string> AccountHomeDir();

}  // namespace zv
