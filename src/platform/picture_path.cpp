#include "platform/picture_path.h"

#include "platform/words.h"

namespace zv {

namespace {
constexpr TWord<TPicturePath> kPicturePathWords[] = {
    {TPicturePath::Auto, "auto"}, {TPicturePath::Renderer, "gpu"}, {TPicturePath::Window, "software"}};
}  // namespace

const char* PicturePathName(TPicturePath p) { return WordOf(kPicturePathWords, p); }

std::optional<TPicturePath> PicturePathFromName(const std::string& name) {
  return ValueOfWord(kPicturePathWords, name);
}

bool SoftwareRasterizer(const std::string& glRenderer) {
  // Mesa's three (llvmpipe also under zink or d3d12 names itself), its classic name
  // for swrast, and Windows' WARP as WSL's d3d12 driver reports it.
  const std::string l = LowerAscii(glRenderer);
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "basic render driver"})
    if (l.find(soft) != std::string::npos) return true;
  return false;
}

}  // namespace zv
