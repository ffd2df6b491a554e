#include "game/set_archive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "game/game.h"
#include "game/level.h"
#include "game/level_check.h"
#include "game/level_sets.h"
#include "platform/byte_order.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/zstream.h"

namespace zv {

namespace {

constexpr uint32_t kLocalSig = 0x04034b50, kCentralSig = 0x02014b50, kEndSig = 0x06054b50;
constexpr size_t kLocalBytes = 30, kCentralBytes = 46, kEndBytes = 22;
constexpr uint16_t kStored = 0, kDeflated = 8;
constexpr uint16_t kUtf8Names = 0x0800;
// 1980-01-01 00:00, the earliest a zip can say: the same set gives the same archive.
constexpr uint16_t kDosTime = 0, kDosDate = (1 << 5) | 1;

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// The level number of a set's file name, -1 for names that are no level of a set:
// exactly the name the game asks for ("L07.lvl", not "l7.lvl" nor "L007.lvl").
int32_t SetLevelNumber(const std::string& name) {
  const int32_t n = LevelNumberFromName(name);
  return n >= 1 && TGame::LevelFileName("", n) == name ? n : -1;
}

void Put16(std::vector<uint8_t>& out, uint16_t v) { PutLe(out, v); }
void Put32(std::vector<uint8_t>& out, uint32_t v) { PutLe(out, v); }

}  // namespace

size_t TSetArchive::Levels() const {
  return static_cast<size_t>(std::count_if(Files.begin(), Files.end(), [](const auto& f) { return f.first != kSetInfoFile; }));
}

std::string SafeFolderName(const std::string& wanted) {
  std::string out;
  for (const char ch : wanted) {
    const bool keep = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ' ||
                      ch == '.' || ch == '_' || ch == '-';
    if (out.size() < 60) out += keep ? ch : '_';
  }
  const size_t a = out.find_first_not_of(" ."), b = out.find_last_not_of(' ');
  out = a == std::string::npos ? std::string() : out.substr(a, b - a + 1);
  return out.empty() ? "Imported levels" : out;
}

std::vector<uint8_t> ExportLevelSet(const std::string& folder) {
  const std::string dir = WithSlash(folder);
  ReadLevelSet(dir);  // throws when the folder has no L01.lvl
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  if (FileExists(dir + kSetInfoFile)) files.emplace_back(kSetInfoFile, ReadWholeFile(dir + kSetInfoFile, 4096));
  std::vector<int32_t> numbers;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (const int32_t n = SetLevelNumber(entry.path().filename().string()); n > 0 && entry.is_regular_file(ec))
      numbers.push_back(n);
  std::sort(numbers.begin(), numbers.end());
  for (const int32_t n : numbers) {
    const std::string path = TGame::LevelFileName(dir, n);
    files.emplace_back(TGame::LevelFileName("", n), ReadWholeFile(path, kMaxLevelFileBytes));
  }
  // The files under the folder's name: unzipped, the archive gives back the folder.
  const std::string top = SafeFolderName(std::filesystem::path(dir).parent_path().filename().string()) + "/";
  std::vector<uint8_t> zip, central;
  for (const auto& [name, bytes] : files) {
    const std::string path = top + name;
    const auto offset = static_cast<uint32_t>(zip.size());
    const uint32_t crc = Crc32(bytes);
    const auto size = static_cast<uint32_t>(bytes.size());
    const auto nameBytes = static_cast<uint16_t>(path.size());
    // The level files are zlib streams already: stored as they are.
    for (const uint32_t v : {kLocalSig}) Put32(zip, v);
    for (const uint16_t v : {uint16_t{20}, kUtf8Names, kStored, kDosTime, kDosDate}) Put16(zip, v);
    for (const uint32_t v : {crc, size, size}) Put32(zip, v);
    for (const uint16_t v : {nameBytes, uint16_t{0}}) Put16(zip, v);
    zip.insert(zip.end(), path.begin(), path.end());
    zip.insert(zip.end(), bytes.begin(), bytes.end());
    Put32(central, kCentralSig);
    for (const uint16_t v : {uint16_t{20}, uint16_t{20}, kUtf8Names, kStored, kDosTime, kDosDate}) Put16(central, v);
    for (const uint32_t v : {crc, size, size}) Put32(central, v);
    for (const uint16_t v : {nameBytes, uint16_t{0}, uint16_t{0}, uint16_t{0}, uint16_t{0}}) Put16(central, v);
    for (const uint32_t v : {uint32_t{0}, offset}) Put32(central, v);
    central.insert(central.end(), path.begin(), path.end());
  }
  const auto centralAt = static_cast<uint32_t>(zip.size()), centralSize = static_cast<uint32_t>(central.size());
  zip.insert(zip.end(), central.begin(), central.end());
  const auto count = static_cast<uint16_t>(files.size());
  Put32(zip, kEndSig);
  for (const uint16_t v : {uint16_t{0}, uint16_t{0}, count, count}) Put16(zip, v);
  for (const uint32_t v : {centralSize, centralAt}) Put32(zip, v);
  Put16(zip, 0);
  return zip;
}

TSetArchive ReadSetArchive(std::span<const uint8_t> zip, const std::string& fileName) {
  auto fail = [&](const std::string& why) -> void { throw TDataError(fileName, why); };
  if (zip.size() > kMaxSetArchiveBytes)
    fail("the file is larger than a level set may be (" + std::to_string(kMaxSetArchiveBytes >> 20) + " MiB)");
  // The end record: the last one in the file whose comment (up to 64 KiB) runs exactly
  // to the file's end, so that a signature inside the comment is not taken for it.
  size_t end = SIZE_MAX;
  if (zip.size() >= kEndBytes)
    for (size_t at = zip.size() - kEndBytes + 1; at-- > 0 && zip.size() - at <= kEndBytes + 0xFFFF;)
      if (GetLe32(&zip[at]) == kEndSig && at + kEndBytes + GetLe16(&zip[at + 20]) == zip.size()) {
        end = at;
        break;
      }
  if (end == SIZE_MAX) fail("not a zip archive (no end of its directory)");
  const uint8_t* e = &zip[end];
  const size_t entries = GetLe16(e + 10), centralSize = GetLe32(e + 12), centralAt = GetLe32(e + 16);
  if (GetLe16(e + 4) != 0 || GetLe16(e + 6) != 0 || GetLe16(e + 8) != entries)
    fail("an archive in several parts is not a level set");
  if (centralAt > end || centralSize > end - centralAt) fail("the archive's directory lies outside the file");
  if (entries > 4 * kMaxSetLevels) fail("the archive holds too many files for a level set");

  struct TEntry {
    std::string Name;
    std::vector<uint8_t> Bytes;
  };
  std::vector<TEntry> found;
  // Everything unpacked is held until the names are sorted out, so the whole is capped
  // too: a few KiB of packed zeros, named many times over, would otherwise fill memory.
  size_t unpacked = 0;
  size_t at = centralAt;
  for (size_t i = 0; i < entries; ++i) {
    if (centralAt + centralSize - at < kCentralBytes || GetLe32(&zip[at]) != kCentralSig)
      fail("the archive's directory is damaged");
    const uint8_t* c = &zip[at];
    const uint16_t flags = GetLe16(c + 8), method = GetLe16(c + 10);
    const uint32_t crc = GetLe32(c + 16), packed = GetLe32(c + 20), size = GetLe32(c + 24);
    const size_t nameBytes = GetLe16(c + 28), extra = GetLe16(c + 30), comment = GetLe16(c + 32);
    const size_t local = GetLe32(c + 42);
    if (centralAt + centralSize - at < kCentralBytes + nameBytes + extra + comment)
      fail("the archive's directory is damaged");
    const std::string name(reinterpret_cast<const char*>(c + kCentralBytes), nameBytes);
    at += kCentralBytes + nameBytes + extra + comment;
    if (name.empty() || name.back() == '/') continue;  // a folder
    const std::string where = fileName + ": " + name;
    if (flags & 1) throw TDataError(where, "the file is encrypted");
    if (method != kStored && method != kDeflated)
      throw TDataError(where, "stored with a compression the game does not read (method " + std::to_string(method) + ")");
    if (size > kMaxLevelFileBytes) throw TDataError(where, "the file is larger than a level may be");
    unpacked += size;
    if (unpacked > kMaxSetArchiveBytes)
      fail("the archive unpacks to more than a level set may hold (" + std::to_string(kMaxSetArchiveBytes >> 20) + " MiB)");
    if (local > centralAt || centralAt - local < kLocalBytes || GetLe32(&zip[local]) != kLocalSig)
      throw TDataError(where, "the archive's entry for the file is damaged");
    const size_t dataAt = local + kLocalBytes + GetLe16(&zip[local + 26]) + GetLe16(&zip[local + 28]);
    if (dataAt > centralAt || packed > centralAt - dataAt) throw TDataError(where, "the file is cut short");
    const std::span<const uint8_t> data = zip.subspan(dataAt, packed);
    std::vector<uint8_t> bytes;
    if (method == kStored) {
      if (packed != size) throw TDataError(where, "the file's two sizes differ");
      bytes.assign(data.begin(), data.end());
    } else {
      bytes = InflateRaw(data, size, where);
    }
    if (Crc32(bytes) != crc) throw TDataError(where, "the checksum does not match: the file is damaged");
    found.push_back({name, std::move(bytes)});
  }

  // One folder around every file (as the game exports a set) is the set's folder;
  // files deeper down are no part of the set.
  TSetArchive set;
  std::string top;
  if (!found.empty()) top = found.front().Name.substr(0, found.front().Name.find('/') + 1);
  for (const TEntry& f : found)
    if (f.Name.rfind(top, 0) != 0) top.clear();
  std::string stem = std::filesystem::path(fileName).stem().string();
  set.Folder = SafeFolderName(top.empty() ? stem : top.substr(0, top.size() - 1));
  std::vector<std::pair<int32_t, TEntry*>> levels;
  TEntry* info = nullptr;
  for (TEntry& f : found) {
    const std::string name = f.Name.substr(top.size());
    if (name.find('/') != std::string::npos) continue;
    if (name == kSetInfoFile) {
      info = &f;
    } else if (const int32_t n = SetLevelNumber(name); n > 0) {
      const std::string where = fileName + ": " + f.Name;
      // Read as the game reads it, carrying the number its name gives.
      const TLevelFile level = ParseLevelFile(f.Bytes, where);
      if (level.Number != n)
        throw TDataError(where, "the file holds level " + std::to_string(level.Number) + ", not level " + std::to_string(n));
      levels.emplace_back(n, &f);
    }
  }
  if (levels.empty() || std::none_of(levels.begin(), levels.end(), [](const auto& l) { return l.first == 1; }))
    fail("no level set here (it has no L01.lvl)");
  if (levels.size() > kMaxSetLevels) fail("the archive holds more levels than a set may (" + std::to_string(kMaxSetLevels) + ")");
  std::sort(levels.begin(), levels.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 1; i < levels.size(); ++i)
    if (levels[i].first == levels[i - 1].first) fail("the archive holds level " + std::to_string(levels[i].first) + " twice");
  if (info) {
    if (info->Bytes.size() > 4096) throw TDataError(fileName + ": " + info->Name, "the file is larger than a set's name may be");
    set.Files.emplace_back(kSetInfoFile, std::move(info->Bytes));
  }
  for (auto& [n, f] : levels) set.Files.emplace_back(TGame::LevelFileName("", n), std::move(f->Bytes));
  // The name and author as the set chooser will show them, read from set.txt as the game does.
  set.Name = set.Folder;
  if (info) {
    const std::string text(set.Files.front().second.begin(), set.Files.front().second.end());
    const TLevelSet read = ParseSetInfo(text, set.Folder);
    set.Name = read.Name;
    set.Author = read.Author;
  }
  return set;
}

void InstallLevelSet(const TSetArchive& set, const std::string& folder, TFileOps* ops) {
  namespace fs = std::filesystem;
  TFileOps& io = ops ? *ops : SystemFileOps();
  const std::string dir = WithSlash(folder);
  const fs::path setPath = fs::path(dir).parent_path();
  // Hidden, beside the set: no set list shows them, and no set is ever named so.
  const TReplaceFolders folders = ReplaceFoldersOf(dir);
  const std::string &staging = folders.Staging, &old = folders.Old;
  std::error_code ec;
  // A replace cut off between its renames is finished first; what is left beside the
  // set after that is a crash's leftover, never the set's only copy.
  FinishInterruptedReplace(dir);
  fs::remove_all(staging, ec);
  fs::remove_all(old, ec);
  fs::create_directories(staging, ec);
  if (ec) throw TWriteError(staging + ": cannot create the folder: " + ec.message());
  // What the set keeps of its own (its table, its saved game, its kept games): all but
  // the levels, which the new set replaces whole (a level it does not have would play on
  // after its last one), and the files the archive brings.
  std::vector<std::string> kept;
  const bool replacing = FolderExists(dir);
  if (replacing) {
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      const std::string name = entry.path().filename().string();
      if (SetLevelNumber(name) > 0 ||
          std::any_of(set.Files.begin(), set.Files.end(), [&](const auto& f) { return f.first == name; }))
        continue;
      kept.push_back(name);
    }
    // A set that cannot be listed would lose its table and games in the swap.
    if (ec) {
      fs::remove_all(staging, ec);
      throw TWriteError(dir + ": cannot list the set's files: " + ec.message());
    }
  }
  // Everything moved across goes back; the new folder goes only once nothing of the
  // set's own is left in it.
  const auto undo = [&](size_t moved) {
    bool back = true;
    for (size_t k = 0; k < moved; ++k) back = io.Rename(staging + "/" + kept[k], dir + kept[k]) == 0 && back;
    if (back) fs::remove_all(staging, ec);
  };
  size_t moved = 0;
  try {
    for (const auto& [name, bytes] : set.Files) WriteFileAtomic(staging + "/" + name, bytes, {.Ops = &io});
    for (; moved < kept.size(); ++moved)
      if (io.Rename(dir + kept[moved], staging + "/" + kept[moved]) != 0)
        throw TWriteError(dir + kept[moved] + ": cannot move it into the new set: " + std::strerror(errno));
    // The swap: the old folder steps aside, the new one takes its name.
    if (replacing && io.Rename(setPath.string(), old) != 0)
      throw TWriteError(dir + ": cannot replace the set: " + std::strerror(errno));
    if (io.Rename(staging, setPath.string()) != 0) {
      const std::string why = std::strerror(errno);
      if (replacing) io.Rename(old, setPath.string());
      throw TWriteError(dir + ": cannot replace the set: " + why);
    }
  } catch (...) {
    undo(moved);
    throw;
  }
  io.SyncFolder(setPath.parent_path().string());
  fs::remove_all(old, ec);
}

}  // namespace zv
