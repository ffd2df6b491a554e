#include "sim/simulator.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <span>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "game/bombs.h"
#include "game/game.h"
#include "game/gun.h"
#include "game/hero.h"
#include "game/level.h"
#include "game/monsters.h"
#include "game/shield.h"
#include "sim/json.h"
#include "menu/menu.h"
#include "menu/score.h"
#include "platform/charset.h"
#include "platform/errors.h"
#include "platform/fnv.h"
#include "platform/png_writer.h"
#include "replay/digest.h"
#include "app/settings.h"
#include "platform/files.h"
#include "windows/name_entry.h"
#include "windows/top10.h"

namespace zv::sim {

namespace {

std::string WithSlash(std::string dir) {
  if (dir.empty()) return "./";
  if (dir.back() != '/') dir += '/';
  return dir;
}

// The fields of a listed object in its listed order (reserved bytes are no state); a
// cell position nests as {X, Y}.
template <class T>
void WriteRecordFields(TJsonWriter& w, const T& record) {
  VisitFields(record, [&w](const char* name, const auto& value, TFieldUse use) {
    if (use == TFieldUse::Reserved) return;
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, TPoint>)
      w.Key(name).BeginObject().Field("X", value.X).Field("Y", value.Y).EndObject();
    else
      w.Field(name, value);
  });
}

void WriteBehaviour(TJsonWriter& w, std::string_view name, const TBehaviour& b) {
  w.Key(name).BeginObject();
  WriteRecordFields(w, b);
  w.EndObject();
}

// The fields every actor has, hero and monsters alike, and the shield's time left.
void WriteActorFields(TJsonWriter& w, const TPlayer& a) {
  WriteRecordFields(w, static_cast<const TActorFields&>(a));
  w.Field("ShieldLife", a.Shield ? a.Shield->Life : int16_t{0});
}

// An array of listed records, each an object of its fields.
template <class T>
void WriteRecords(TJsonWriter& w, std::string_view key, std::span<const T> records) {
  w.Key(key).BeginArray();
  for (const T& r : records) {
    w.BeginObject();
    WriteRecordFields(w, r);
    w.EndObject();
  }
  w.EndArray();
}

// The records a slot list holds now (none without the list).
template <class TList>
auto HeldRecords(const TList* list) {
  using T = std::decay_t<decltype(list->Items[0])>;
  if (!list) return std::span<const T>();
  return std::span<const T>(list->Items.data(), static_cast<size_t>(std::clamp<int>(list->Count, 0, TList::kSlots)));
}

void WriteHero(TJsonWriter& w, const TPlayerM& h) {
  w.Key("Hero").BeginObject();
  WriteActorFields(w, h);
  WriteRecordFields(w, static_cast<const THeroFields&>(h));
  w.EndObject();
}

void WriteMonsters(TJsonWriter& w, const TBad* bad) {
  w.Key("Monsters").BeginArray();
  if (bad)
    for (const auto& mon : bad->List) {
      w.BeginObject();
      w.Field("Code", mon->Code).Field("Class", MonsterClassName(mon->Code));
      WriteActorFields(w, *mon);
      WriteBehaviour(w, "Move", mon->Move);
      WriteBehaviour(w, "Shot", mon->Shot);
      WriteBehaviour(w, "Trap", mon->Trap);
      if (const auto* cluster = dynamic_cast<const TPlayerB2*>(mon.get())) {
        const int32_t n = std::clamp<int32_t>(cluster->PartCount(), 0, kMaxClusterParts);
        WriteRecords(w, "Parts", std::span<const TClusterPart>(cluster->Parts.data(), static_cast<size_t>(n)));
      }
      w.EndObject();
    }
  w.EndArray();
}

void WriteScores(TJsonWriter& w, const TScore* table) {
  w.Key("Scores").BeginArray();
  if (table)
    for (const TScoreEntry& e : table->Entries)
      w.BeginObject().Field("Name", Cp1252ToUtf8(e.NameText())).Field("Score", e.Score).EndObject();
  w.EndArray();
}

void WriteStrings(TJsonWriter& w, std::string_view key, const std::vector<std::string>& list) {
  w.Key(key).BeginArray();
  for (const std::string& s : list) w.String(s);
  w.EndArray();
}

}  // namespace

void TJsonDrawLog::LogDraw(std::string_view list, int item, int pattern, int x, int y) {
  TJsonWriter w;
  w.BeginObject().Field("op", "draw").Field("list", list).Field("item", item).Field("pattern", pattern);
  w.Field("x", x).Field("y", y).EndObject();
  Lines += w.Text();
  Lines += '\n';
}

void TJsonDrawLog::LogAlpha(std::string_view list, int item, int pattern, const TRect& rect, int alpha) {
  TJsonWriter w;
  w.BeginObject().Field("op", "alpha").Field("list", list).Field("item", item).Field("pattern", pattern);
  w.Key("rect").BeginArray().Int(rect.Left).Int(rect.Top).Int(rect.Right).Int(rect.Bottom).EndArray();
  w.Field("alpha", alpha).EndObject();
  Lines += w.Text();
  Lines += '\n';
}

void TJsonDrawLog::LogClear() { Lines += "{\"op\":\"clear\"}\n"; }

bool ReadAttractSetting(const std::string& homeDir) {
  // As the game finds its settings: beside the program (the runner's --home), else in
  // $XDG_CONFIG_HOME/zelvorn/. Only what the game itself decides is taken: the runner
  // has no keyboard to bind.
  std::string path = homeDir + "zelvorn.conf";
  if (!FileExists(path)) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    path = SettingsPath(true, homeDir, xdg ? std::optional<std::string>(xdg) : std::nullopt, std::nullopt);
  }
  if (path.empty()) return true;
  TSettingsFile file(path, TKeyNames{[](const std::string&) { return 1; }, [](const std::string&) { return 0; }});
  file.Load();
  return file.Settings().Attract;
}

TSimulator::TSimulator(const TSimOptions& options) : Options(options) {
  SoundDevice.FailInit = options.NoSoundDevice;
  TMainWindowServices services;
  services.Display = nullptr;
  services.Sound = &SoundDevice;
  services.Shell = &ShellDoor;
  services.ResultServer = options.ResultServer;
  services.KeepReplays = options.KeepReplays;
  services.Http = options.Http;
  services.Paths.DataDir = WithSlash(options.DataDir);
  services.Paths.HomeDir = WithSlash(options.HomeDir);
  services.Attract = ReadAttractSetting(services.Paths.HomeDir);
  Window = std::make_unique<TfmZVMain>(services);
  if (!options.LevelDir.empty()) Window->Game->LevelDir = WithSlash(options.LevelDir);

  if (options.PlayLevel > 0) StartPlay(options.PlayLevel);
  if (!options.EditFile.empty()) Window->OpenEditor(options.EditFile == "new" ? std::string() : options.EditFile);

  for (const TKeyHold& h : Options.Script.Holds)
    for (uint8_t vk : h.Keys) {
      KeyChanges.push_back({h.First, vk, +1});
      KeyChanges.push_back({h.Last + 1, vk, -1});
    }
  std::stable_sort(KeyChanges.begin(), KeyChanges.end(),
                   [](const TKeyChange& a, const TKeyChange& b) { return a.Frame < b.Frame; });
  for (const TScriptEvent& e : Options.Script.Events) Events.push_back(&e);
  std::stable_sort(Events.begin(), Events.end(),
                   [](const TScriptEvent* a, const TScriptEvent* b) { return a->Frame < b->Frame; });
}

TSimulator::~TSimulator() = default;

void TSimulator::StartPlay(int32_t level) { Window->StartPlay(level); }

void TSimulator::HoldKey(uint8_t vk, bool down) { CallerHeld[vk] = down; }

void TSimulator::TapKey(uint8_t vk) { CallerTapped[vk] = true; }

void TSimulator::SetFocus(bool on) {
  if (on == Window->Active()) return;
  if (!on) {
    // As the platform does: keys released while another window has the focus never
    // arrive, so nothing may stay held.
    Window->dxi.ReleaseAll();
    WindowDown.fill(false);
  }
  Window->FocusChanged(on);
}

void TSimulator::ApplyInput(int32_t& lag) {
  const int64_t f = FrameNo;
  for (size_t i = NextEvent; i < Events.size() && Events[i]->Frame <= f; ++i)
    if (Events[i]->Kind == TScriptEventKind::Focus) SetFocus(Events[i]->FocusOn);

  Touched.clear();
  for (; NextKeyChange < KeyChanges.size() && KeyChanges[NextKeyChange].Frame <= f; ++NextKeyChange) {
    const TKeyChange& c = KeyChanges[NextKeyChange];
    ScriptHeld[c.Vk] += c.Delta;
    Touched.push_back(c.Vk);
  }

  if (Window->Active()) {
    const auto wanted = [this](int vk) { return ScriptHeld[vk] > 0 || CallerHeld[vk] || CallerTapped[vk]; };
    for (int vk = 1; vk < 256; ++vk)
      if (WindowDown[vk] && !wanted(vk)) {
        Window->dxi.SetKey(static_cast<uint8_t>(vk), false);
        WindowDown[vk] = false;
      }
    const auto press = [&](int vk) {
      if (vk == 0 || WindowDown[vk] || !wanted(vk)) return;
      WindowDown[vk] = true;
      Window->dxi.SetKey(static_cast<uint8_t>(vk), true);
      Window->FormKeyDown(static_cast<uint8_t>(vk));
    };
    for (uint8_t vk : Touched) press(vk);  // script order first
    for (int vk = 1; vk < 256; ++vk) press(vk);
  }
  CallerTapped.fill(false);

  for (; NextEvent < Events.size() && Events[NextEvent]->Frame <= f; ++NextEvent) {
    const TScriptEvent& e = *Events[NextEvent];
    if (e.Kind == TScriptEventKind::Lag) lag = e.Lag;
    else if (e.Kind == TScriptEventKind::Text && Window->Active()) Window->TextInput(e.Text);
  }
}

void TSimulator::RunFrame() {
  SoundMark = SoundDevice.Started.size();
  int32_t lag = Options.Lag;
  LastRan = false;
  if (!Window->CloseRequested()) {
    ApplyInput(lag);
    // The frame timer fires only while the window is active and the surface is up.
    if (!Window->CloseRequested() && Window->Active() && Window->dxt.Enabled()) {
      Window->dxtTimer(lag);
      LastRan = true;
    }
  }
  LastSounds.assign(SoundDevice.Started.begin() + static_cast<std::ptrdiff_t>(SoundMark), SoundDevice.Started.end());
  ++FrameNo;
}

void TSimulator::RunFrames(int64_t count) {
  for (int64_t i = 0; i < count; ++i) RunFrame();
}

std::string TSimulator::ModalKind() const {
  const TModalWindow* modal = Window->Modal.get();
  if (!modal || modal->IsClosed()) return "none";
  if (dynamic_cast<const TForm2*>(modal)) return "top10";
  if (dynamic_cast<const TForm3*>(modal)) return "name";
  return "other";
}

void TSimulator::WriteShot(const std::string& path) const {
  // The main window draws an open modal window over each frame before the flip, so
  // the surface is the screen as the player sees it.
  WritePng565(path, Window->dxd.Surface.Pixels(), TSurface::Width, TSurface::Height, TSurface::Width);
}

std::string TSimulator::StateJson() const {
  const TfmZVMain& m = *Window;
  const TGame& g = *m.Game;
  TJsonWriter w(true);
  w.BeginObject();
  w.Field("Frames", FrameNo).Field("Closed", m.CloseRequested()).Field("Active", m.Active());
  w.Field("Mode", static_cast<int>(m.Mode()));
  if (m.Menu) WriteRecordFields(w, static_cast<const TMenuFields&>(*m.Menu));
  // The name is held in the game's 8-bit set, as the score names are.
  w.Field("PlayerName", Cp1252ToUtf8(m.PlayerName)).Field("Note", m.Note());
  WriteRecordFields(w, static_cast<const TPlayCounters&>(g));
  w.Field("Kills", g.Kills()).Field("LevelScore", g.LevelScore()).Field("FinalScore", g.FinalScore());
  w.Field("SoundOn", g.SoundOn).Field("RandSeed", g.Rand.RandSeed);

  if (g.Level) {
    const TCellRect& v = g.Level->View;
    w.Key("View").BeginObject().Field("Left", v.Left).Field("Top", v.Top).Field("Right", v.Right);
    w.Field("Bottom", v.Bottom).EndObject();
  }

  if (g.Hero) WriteHero(w, *g.Hero);
  WriteMonsters(w, g.Bad.get());
  WriteRecords(w, "Bombs", HeldRecords(g.Bomb.get()));
  WriteRecords(w, "Shots", HeldRecords(g.Gun.get()));
  WriteScores(w, m.ScoreTable.get());

  w.Key("Sounds").BeginArray(true);
  for (int s : LastSounds) w.Int(s);
  w.EndArray();

  if (g.Level) {
    char hex[20];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(GridHash(*g.Level)));
    w.Field("GridHash", hex);
  }

  w.Key("Cells").BeginArray();
  if (g.Level)
    for (const TCellRef& ref : Options.Cells) {
      const TCell& c = g.Level->CellAt(ref.Row, ref.Col);
      w.BeginObject().Field("Row", ref.Row).Field("Col", ref.Col);
      WriteRecordFields(w, c);
      w.EndObject();
    }
  w.EndArray();

  w.Field("Modal", ModalKind());
  WriteStrings(w, "Urls", ShellDoor.Opened);
  WriteStrings(w, "Errors", m.Errors());
  w.EndObject();
  return w.Take();
}

std::string TSimulator::TraceLine() const {
  const TfmZVMain& m = *Window;
  const TGame& g = *m.Game;
  TJsonWriter w;
  w.BeginObject().Field("Frame", FrameNo - 1).Field("Ran", LastRan).Field("Mode", static_cast<int>(m.Mode()));
  if (m.Menu) w.Field("MenuState", m.Menu->MenuState);
  w.Field("LevelNo", g.LevelNo).Field("Lives", g.Lives).Field("Dots", g.Dots).Field("KeysLeft", g.KeysLeft);
  if (g.Hero)
    w.Key("Hero").BeginObject().Field("X", g.Hero->X).Field("Y", g.Hero->Y).Field("State", g.Hero->State).EndObject();
  w.Field("Monsters", g.Bad ? g.Bad->Count() : 0);
  w.Field("Bombs", g.Bomb ? g.Bomb->Count : uint16_t{0}).Field("Shots", g.Gun ? g.Gun->Count : uint16_t{0});
  w.Field("RandSeed", g.Rand.RandSeed);
  w.Key("Sounds").BeginArray();
  for (int s : LastSounds) w.Int(s);
  w.EndArray().EndObject();
  return w.Take();
}

}  // namespace zv::sim
