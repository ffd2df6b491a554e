#pragma once
// Image lists: ordered picture items, each cut into equal patterns, drawn onto the
// surface colour-keyed or alpha-blended. Every drawing is clipped to the surface; an
// item or pattern index that does not exist draws nothing.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/surface.h"

namespace zv {

struct TImageItem {
  std::string Name;
  int32_t PatternWidth = 0;   // 0 and 0: the whole picture is one pattern
  int32_t PatternHeight = 0;
  bool Transparent = false;
  TRgb TransparentColor{};    // compared as RGB565
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint16_t> Pixels;  // RGB565, row-major, Width x Height

  int32_t CellWidth() const { return PatternWidth > 0 ? PatternWidth : Width; }
  int32_t CellHeight() const { return PatternHeight > 0 ? PatternHeight : Height; }
  // Patterns are cut left to right, then top to bottom.
  int32_t PatternCount() const;
  bool operator==(const TImageItem&) const = default;
};

// Makes a list's items when they are first needed; throws (a TDataError naming what
// it read) when they cannot be made.
using TImageSource = std::function<std::vector<TImageItem>()>;
// Told once when a source failed: the message names the list or the file.
using TDecodeProblem = std::function<void(const std::string&)>;

class TImageList {
 public:
  TImageList(std::string name, TSurface* surface) : ListName(std::move(name)), Surface(surface) {}

  const std::string& Name() const { return ListName; }
  int Count() const { return static_cast<int>(Decoded().size()); }
  const TImageItem& Item(int i) const { return Decoded()[static_cast<size_t>(i)]; }
  const std::vector<TImageItem>& AllItems() const { return Decoded(); }

  void Clear();
  void Add(TImageItem item);
  void Assign(std::vector<TImageItem> items);
  // The items come from `source` when the list is first used (counted, read or drawn
  // from), once: the program starts without decoding pictures that only play shows.
  // A source that fails leaves the list empty (it draws nothing), is not asked again,
  // and its message goes to `problem` at that first use.
  void AssignOnFirstUse(TImageSource source, TDecodeProblem problem);
  // Makes the items of a pending source now; nothing when there is none.
  void Decode() const;
  bool Pending() const { return static_cast<bool>(Source); }

  // Replaces all items with those of a picture pack. The pack is read and checked
  // completely first: on a bad or missing file TDataError is thrown and the list is unchanged.
  void LoadFromFile(const std::string& path);

  // Pattern `pattern` of item `item` with its top-left corner at (x, y), colour-keyed
  // when the item is transparent.
  void Draw(int item, int pattern, int x, int y) const;
  // The pattern scaled into `rect` and blended over the surface with weight alpha/255.
  // Alpha outside 0-255 is clamped.
  void DrawAlpha(int item, int pattern, const TRect& rect, int alpha) const;

 private:
  // Where a pattern row of a transparent item has pixels: the keyed pixels outside
  // [First, End) are skipped without being looked at, and a row with no key inside
  // that range is copied as it is.
  struct TRowSpan {
    uint16_t First = 0;
    uint16_t End = 0;
    bool Holes = false;
  };
  // What drawing needs of an item, worked out once when the items change rather than
  // with several divisions on every drawing: each pattern's origin and, for a
  // transparent item, the spans of every pattern row (pattern column by item row).
  struct TItemInfo {
    int32_t PerRow = 0;
    std::vector<int32_t> OriginX, OriginY;  // by pattern
    std::vector<TRowSpan> Spans;
  };
  static TItemInfo MakeInfo(const TImageItem& it);

  const std::vector<TImageItem>& Decoded() const {
    if (Source) Decode();
    return Items;
  }
  void Take(std::vector<TImageItem> items) const;

  std::string ListName;
  TSurface* Surface;
  // Mutable: a list assigned for first use is filled by its first reader, which may be
  // a drawing.
  mutable std::vector<TImageItem> Items;
  mutable std::vector<TItemInfo> Info;  // parallel to Items
  mutable TImageSource Source;          // pending until first use
  TDecodeProblem Problem;
};

}  // namespace zv
