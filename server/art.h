#pragma once
// The pictures of the games page, drawn from the game's own art at build time and
// stored in the program (generated server_art.cpp).
#include <string>
#include <string_view>

namespace zv::server {

// "title" or "hero": PNG bytes; empty for other names.
std::string_view ServerArt(const std::string& name);

}  // namespace zv::server
