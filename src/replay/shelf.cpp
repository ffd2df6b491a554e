#include "replay/shelf.h"

#include <algorithm>
#include <cstdio>

#include "platform/errors.h"
#include "platform/file_lock.h"
#include "platform/files.h"

namespace zv {

namespace {

constexpr std::string_view kSuffix = ".replay";

// The number of a kept game's file name (six or more digits, then .replay), -1 for any other name.
int64_t NumberOf(const std::string& name) {
  if (name.size() < 6 + kSuffix.size() || name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
    return -1;
  int64_t n = 0;
  const size_t digits = name.size() - kSuffix.size();
  if (digits > 12) return -1;
  for (size_t i = 0; i < digits; ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

bool Ranked(const TKeptReplay& k, std::span<const TRankedGame> top) {
  return std::any_of(top.begin(), top.end(), [&k](const TRankedGame& e) { return e.Name == k.Player && e.Score == k.Score; });
}

}  // namespace

TReplayShelf::TReplayShelf(std::string folder) : Dir(std::move(folder)) {
  if (!Dir.empty() && Dir.back() != '/') Dir += '/';
}

std::vector<TKeptReplay> TReplayShelf::List(std::vector<std::string>* notes) {
  std::vector<TKeptReplay> out;
  std::vector<TKeptReplay> known;
  for (const std::string& name : ListFolder(Dir)) {
    const int64_t number = NumberOf(name);
    if (number < 0) continue;
    const std::string path = Dir + name;
    const auto seen = std::find_if(Known.begin(), Known.end(), [&path](const TKeptReplay& k) { return k.Path == path; });
    if (seen != Known.end()) {
      out.push_back(*seen);
      continue;
    }
    try {
      const TReplay r = ReadReplayFile(path);
      if (r.Version != kReplayVersionGame) throw TDataError(path, "not a recorded game");
      out.push_back({path, number, r.PlayerName, r.FinalScore, r.Ending, static_cast<int64_t>(r.Frames.size())});
    } catch (const TDataError& e) {
      const std::string aside = MoveAside(path);
      if (notes)
        notes->push_back(std::string(e.what()) + (aside.empty() ? "; it could not be moved aside."
                                                                : "; the file was moved aside as " + aside + "."));
    }
  }
  std::sort(out.begin(), out.end(), [](const TKeptReplay& a, const TKeptReplay& b) { return a.Number < b.Number; });
  Known = out;
  return out;
}

std::string TReplayShelf::Keep(const TReplay& replay, std::span<const TRankedGame> top) {
  if (const std::string why = FolderWriteProblem(Dir); !why.empty()) throw TWriteError(Dir + ": " + why);
  std::string path;
  {
    // Two copies keeping a game at once take different numbers.
    const TFileLock lock(Dir + "replays");
    int64_t next = 1;
    for (const std::string& name : ListFolder(Dir)) next = std::max(next, NumberOf(name) + 1);
    char name[32];
    std::snprintf(name, sizeof name, "%06lld.replay", static_cast<long long>(next));
    path = Dir + name;
    WriteFileAtomic(path, Bytes(WriteReplay(replay)));
    Known.push_back({path, next, replay.PlayerName, replay.FinalScore, replay.Ending,
                     static_cast<int64_t>(replay.Frames.size())});
  }
  Prune(top);
  return path;
}

void TReplayShelf::Rewrite(const std::string& path, const TReplay& replay) {
  WriteFileAtomic(path, Bytes(WriteReplay(replay)));
  for (TKeptReplay& k : Known)
    if (k.Path == path) {
      k.Player = replay.PlayerName;
      k.Score = replay.FinalScore;
    }
}

void TReplayShelf::Prune(std::span<const TRankedGame> top) {
  const std::vector<TKeptReplay> kept = List();
  const size_t lastFrom = kept.size() > kKeptGames ? kept.size() - kKeptGames : 0;
  std::vector<TKeptReplay> still;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i >= lastFrom || Ranked(kept[i], top) || !RemoveFile(kept[i].Path)) still.push_back(kept[i]);
  }
  Known = still;
}

std::string TReplayShelf::LetGoOfOldest(std::span<const TRankedGame> top) {
  for (const TKeptReplay& k : List())
    if (!Ranked(k, top) && RemoveFile(k.Path) && !FileExists(k.Path)) {
      List();
      return k.Path;
    }
  return {};
}

std::string TReplayShelf::FindFor(const TRankedGame& entry, std::vector<std::string>* notes) {
  // The latest of equal games: the one whose entry came last.
  const std::vector<TKeptReplay> kept = List(notes);
  for (auto it = kept.rbegin(); it != kept.rend(); ++it)
    if (it->Player == entry.Name && it->Score == entry.Score && it->Ending != TGameEnding::Abandoned) return it->Path;
  return {};
}

}  // namespace zv
