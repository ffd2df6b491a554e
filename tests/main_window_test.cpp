// The main window's frame loop: menu and play mode, the hand-overs, the global keys
// and the start-up checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "app/main_window.h"
#include "app/menu_overlay.h"
#include "app/problem_box.h"
#include "platform/text.h"
#include "game/bombs.h"
#include "game/hero.h"
#include "game/level.h"
#include "game/level_writer.h"
#include "platform/surface.h"
#include "game_fixture.h"
#include "platform/errors.h"
#include "platform/keys.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

// A sound device that fails when asked to play, once told to.
class TFailingSound : public TRecordingSound {
 public:
  void Play(int index, const TWave& wave) override {
    if (Fail) throw TDataError("the sound device", "it stopped playing");
    TRecordingSound::Play(index, wave);
  }
  bool Fail = false;
};

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() {
    CopyPicturePacks(Data.Path());
    WriteLevel(1);
    WriteLevel(2);
  }
  void WriteLevel(int32_t n) {
    TLevelBuilder b(n);
    b.Entrance(5, 5).Exit(5, 8).Item(5, 7, itKey);
    b.Write(Data / ("L0" + std::to_string(n) + ".lvl"));
  }
  TfmZVMain& Start() {
    TMainWindowServices s;
    s.Sound = &Sound;
    s.Shell = &Shell;
    s.Paths = {Data.Path(), Home.Path()};
    Main = std::make_unique<TfmZVMain>(s);
    return *Main;
  }
  void Frame() { Main->dxtTimer(1); }
  void Key(uint8_t vk) {
    Main->dxi.SetKey(vk, true);
    Main->FormKeyDown(vk);
    // Held long enough for the menu's key delay, which only runs in menu mode.
    for (int i = 0; i < 5; ++i) Frame();
    Main->dxi.SetKey(vk, false);
    for (int i = 0; i < 4; ++i) Frame();  // let the menu's key delay run out
  }
  // Skips the intro and starts a new game from the main menu.
  void Play() {
    Main->Menu->SetMenuState(msMain);
    Main->Menu->Page = 0;
    Key(vkReturn);
    ASSERT_EQ(Main->Mode(), TAppMode::Play);
  }

  TTempDir Data, Home;
  TFailingSound Sound;
  TRecordingShell Shell;
  std::unique_ptr<TfmZVMain> Main;
};

TEST_F(MainWindowTest, TheFirstFrameShowsTheIntroWithLevelOneBehindIt) {
  TfmZVMain& m = Start();
  Frame();
  EXPECT_EQ(m.Mode(), TAppMode::Menu);
  EXPECT_EQ(m.Menu->MenuState, msIntro);
  EXPECT_EQ(m.Game->LevelNo, 1);
  EXPECT_EQ(m.Game->Lives, 5);
  EXPECT_EQ(m.dxd.Surface.FlipCount(), 1u);
  EXPECT_TRUE(m.Errors().empty());
}

// A watched game that fails in a frame is told as any frame's problem is, and the watch
// goes back to where the player was; it does not escape the frame.
TEST_F(MainWindowTest, AWatchedGameThatFailsIsToldAsAnyFramesProblemAndEnds) {
  TfmZVMain& m = Start();
  Play();
  m.dxi.SetKey(vkRight, true);  // to the key (a sound) and on to the exit
  for (int i = 0; i < 120; ++i) Frame();
  m.dxi.SetKey(vkRight, false);
  ASSERT_FALSE(Sound.Started.empty());
  m.StartPlay(1);  // the game ends, abandoned, and is kept
  const std::string kept = m.Tapes().LastPath();
  ASSERT_FALSE(kept.empty());
  Key(vkEscape);
  ASSERT_EQ(m.Mode(), TAppMode::Menu);
  Sound.Fail = true;
  ASSERT_TRUE(m.WatchReplay(kept));
  for (int i = 0; i < 200 && m.Watching(); ++i) ASSERT_NO_THROW(Frame()) << "frame " << i;
  EXPECT_EQ(m.Watching(), nullptr);
  ASSERT_FALSE(m.Errors().empty());
  EXPECT_EQ(m.Errors().back(), "the sound device: it stopped playing");
  EXPECT_EQ(m.Mode(), TAppMode::Menu);
  EXPECT_TRUE(m.Menu->CanResume);  // the game behind the menu waits as it was
}

TEST_F(MainWindowTest, EscPausesAndResumesTheSameGame) {
  TfmZVMain& m = Start();
  Key(vkEscape);  // nothing to resume yet
  EXPECT_EQ(m.Mode(), TAppMode::Menu);
  Play();
  for (int i = 0; i < 40; ++i) Frame();
  const TPlayerState state = m.Game->Hero->State;
  Key(vkEscape);
  EXPECT_EQ(m.Mode(), TAppMode::Menu);
  EXPECT_EQ(m.Menu->MenuState, msMain);
  EXPECT_TRUE(m.Menu->CanResume);
  Key(vkEscape);
  EXPECT_EQ(m.Mode(), TAppMode::Play);
  EXPECT_FALSE(m.Menu->CanResume);
  EXPECT_EQ(m.Game->Hero->State, state);
}

TEST_F(MainWindowTest, F1OpensHelpExceptOnTheIntroAndSummaries) {
  TfmZVMain& m = Start();
  Frame();
  Key(vkF1);
  EXPECT_EQ(m.Menu->MenuState, msIntro);
  m.Menu->SetMenuState(msMain);
  Key(vkF1);
  EXPECT_EQ(m.Menu->MenuState, msHelp);
  EXPECT_FALSE(m.Menu->CanResume);
  Play();
  Key(vkF1);
  EXPECT_EQ(m.Mode(), TAppMode::Menu);
  EXPECT_EQ(m.Menu->MenuState, msHelp);
  EXPECT_TRUE(m.Menu->CanResume);
}

TEST_F(MainWindowTest, F3ContinuesTheSavedGameAndWithoutOneOnlySaysSo) {
  TfmZVMain& m = Start();
  Key(vkF3);  // no continue file: nothing happens but a note
  EXPECT_EQ(m.Mode(), TAppMode::Menu);
  EXPECT_EQ(m.Note(), "No saved game");
  m.Game->LevelNo = 1;  // saving on the summary of level 1 continues with level 2
  m.Game->SaveContinue();
  Key(vkF3);  // no game in progress: nothing to ask
  EXPECT_FALSE(m.QuestionOpen());
  EXPECT_EQ(m.Mode(), TAppMode::Play);
  EXPECT_EQ(m.Game->LevelNo, 2);
  EXPECT_FALSE(m.Menu->CanResume);
}

TEST_F(MainWindowTest, F7SwitchesSoundAndF8SwitchesTheDisplayKeepingTheGame) {
  TfmZVMain& m = Start();
  EXPECT_TRUE(m.Game->SoundOn);
  Key(vkF7);
  EXPECT_FALSE(m.Game->SoundOn);
  Key(vkF7);
  EXPECT_TRUE(m.Game->SoundOn);
  Play();
  const int32_t x = m.Game->Hero->X;
  EXPECT_TRUE(m.dxd.FullScreen);
  m.FormKeyDown(vkF8);
  EXPECT_FALSE(m.dxd.FullScreen);
  EXPECT_TRUE(m.dxt.Enabled());
  m.FormKeyDown(vkF8);
  EXPECT_TRUE(m.dxd.FullScreen);
  EXPECT_EQ(m.Game->Hero->X, x);
  EXPECT_EQ(m.Mode(), TAppMode::Play);
}

// F7, F8 and F9 tell the program which kept setting changed; sound is kept as the
// player asked for it, even while no device can be opened.
TEST_F(MainWindowTest, KeptSettingsAreToldWhenTheyChange) {
  std::vector<TKeptSetting> told;
  TMainWindowServices s;
  s.Sound = &Sound;
  s.Paths = {Data.Path(), Home.Path()};
  s.SoundOn = false;
  s.SettingChanged = [&](TKeptSetting k) { told.push_back(k); };
  Main = std::make_unique<TfmZVMain>(s);
  TfmZVMain& m = *Main;
  EXPECT_FALSE(m.Game->SoundOn);  // the player's setting wins over the start-up switch
  EXPECT_FALSE(m.SoundWanted);

  Sound.FailInit = true;
  m.FormKeyDown(vkF7);
  EXPECT_FALSE(m.Game->SoundOn);
  EXPECT_TRUE(m.SoundWanted);
  EXPECT_EQ(m.Note(), "No sound device");
  Sound.FailInit = false;
  m.FormKeyDown(vkF7);  // sound is still off, so the key tries again
  EXPECT_TRUE(m.Game->SoundOn);
  EXPECT_TRUE(m.SoundWanted);
  EXPECT_EQ(m.Note(), "Sound on");
  m.FormKeyDown(vkF7);
  EXPECT_FALSE(m.SoundWanted);
  EXPECT_EQ(m.Note(), "Sound off");

  m.FormKeyDown(vkF8);
  EXPECT_FALSE(m.dxd.FullScreen);
  EXPECT_EQ(m.Note(), "Window");
  const TScaleMode before = m.dxd.Scale;
  ASSERT_EQ(before, TScaleMode::Integer);  // no display: nothing chosen by a screen
  m.FormKeyDown(vkF9);
  EXPECT_EQ(m.dxd.Scale, TScaleMode::Fit);
  EXPECT_EQ(m.Note(), "Scaling: fit");
  m.FormKeyDown(vkF9);
  m.FormKeyDown(vkF9);
  EXPECT_EQ(m.dxd.Scale, before);  // integer, fit, stretch and round again
  EXPECT_EQ(told, (std::vector<TKeptSetting>{TKeptSetting::Sound, TKeptSetting::Sound, TKeptSetting::Sound,
                                             TKeptSetting::FullScreen, TKeptSetting::Scale, TKeptSetting::Scale,
                                             TKeptSetting::Scale}));
}

// The program opens the sound device only after the first frame is shown: nothing
// may sound on that frame (a wave played before the device is open opens it at once,
// late by the opening's time).
TEST_F(MainWindowTest, NothingSoundsOnTheFirstFrame) {
  Start();
  Frame();
  EXPECT_TRUE(Sound.Started.empty());
}

// The program opens the sound device after its first frame; when it is not there
// after all, the game goes on silent and a player who wanted sound is told. The
// player's setting stays as it was.
TEST_F(MainWindowTest, ASoundDeviceMissingAfterTheStartSilencesTheGameAndSaysSo) {
  for (bool wanted : {true, false}) {
    SCOPED_TRACE(wanted);
    std::vector<TKeptSetting> told;
    TMainWindowServices s;
    s.Sound = &Sound;
    s.Paths = {Data.Path(), Home.Path()};
    s.SoundOn = wanted;
    s.SettingChanged = [&](TKeptSetting k) { told.push_back(k); };
    Main = std::make_unique<TfmZVMain>(s);
    TfmZVMain& m = *Main;
    Frame();
    m.SoundDeviceFailed();
    EXPECT_FALSE(m.Game->SoundOn);
    EXPECT_FALSE(Sound.Initialized());
    EXPECT_EQ(m.SoundWanted, wanted);
    EXPECT_EQ(m.Note(), wanted ? "No sound device" : "");
    EXPECT_TRUE(told.empty());
    if (wanted) {
      m.FormKeyDown(vkF7);  // sound is off, so the key tries the device again
      EXPECT_TRUE(m.Game->SoundOn);
      EXPECT_EQ(m.Note(), "Sound on");
    }
  }
}

TEST_F(MainWindowTest, GameOverIsSeenTheFrameAfterTheLastLifeAndBanksTheLevel) {
  TfmZVMain& m = Start();
  Play();
  m.Game->Dots = 7;
  m.Game->Lives = -1;
  Frame();
  EXPECT_EQ(m.Mode(), TAppMode::Menu);
  EXPECT_EQ(m.Menu->MenuState, msGameOver);
  EXPECT_FALSE(m.Menu->CanResume);
  EXPECT_EQ(m.Game->TotalEaten, 7);
}

TEST_F(MainWindowTest, TheExitLeadsToTheSummaryOrOnTheLastLevelToVictory) {
  TfmZVMain& m = Start();
  Play();
  for (int level : {1, 2}) {
    m.Game->KeysLeft = 0;
    m.Game->Hero->State = psStop;
    m.Game->Hero->PlaceAt(m.Game->ExitRow, m.Game->ExitCol);
    Frame();
    EXPECT_EQ(m.Mode(), TAppMode::Menu) << level;
    if (level == 1) {
      EXPECT_EQ(m.Menu->MenuState, msLevelDone);
      EXPECT_TRUE(m.Menu->CanResume);
      Key(vkReturn);
      EXPECT_EQ(m.Game->LevelNo, 2);
      EXPECT_EQ(m.Mode(), TAppMode::Play);
    } else {
      EXPECT_EQ(m.Menu->MenuState, msVictory);
      EXPECT_FALSE(m.Menu->CanResume);
    }
  }
}

// The Controls page shows today's keys; a player with keys of his own sees those listed
// over it, drawn by the main window (the page's own drawing is unchanged).
TEST_F(MainWindowTest, TheControlsPageShowsTheKeysInForce) {
  constexpr uint16_t kPlate = Rgb565(28, 24, 36);
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "own keys" : "today's keys");
    TMainWindowServices s;
    s.Sound = &Sound;
    s.Paths = {Data.Path(), Home.Path()};
    if (own) s.Bindings.Keys[acFire] = {"F"};
    Main = std::make_unique<TfmZVMain>(s);
    Main->Menu->SetMenuState(msHelp1);
    TDrawRecorder log;
    Main->dxd.Surface.SetDrawLog(&log);
    Frame();
    Main->dxd.Surface.SetDrawLog(nullptr);
    EXPECT_EQ(log.Ops.size(), 1u);  // the page, and nothing else through the image lists
    EXPECT_EQ(Main->dxd.Surface.Pixel(60, 262) == kPlate, own);
    EXPECT_TRUE(Main->Errors().empty());
  }
}

// The main menu's continue entry is drawn dimmed exactly while there is no continue
// file (the cursor passes over it then), by the main window over the menu: the menu's
// own drawing is the same either way, and the other entries stay as they are.
TEST_F(MainWindowTest, ContinueIsDimmedExactlyWhileThereIsNoSavedGame) {
  TfmZVMain& m = Start();
  m.Menu->SetMenuState(msMain);
  m.ilM.LoadFromFile(Data / "m00.gp");  // the background, as the intro leaves it
  // How far an entry's cell stands out from the background behind it.
  auto contrast = [&](TMainEntry e) {
    const TImageItem& back = m.ilM.Item(0);
    const int32_t top = kMainEntryY + kMainEntryStep * PageOf(e);
    int64_t sum = 0;
    for (int32_t y = top; y < top + kMainEntryStep; ++y)
      for (int32_t x = kMainEntryX; x < TSurface::Width - kMainEntryX; ++x) {
        const uint16_t a = m.dxd.Surface.Pixel(x, y), b = back.Pixels[static_cast<size_t>(y) * back.Width + x];
        sum += std::abs((a >> 11) - (b >> 11)) + std::abs(((a >> 5) & 63) - ((b >> 5) & 63)) / 2 +
               std::abs((a & 31) - (b & 31));
      }
    return sum;
  };
  struct TSeen {
    int64_t Continue, Top10;
    size_t Draws;
  };
  auto frame = [&] {
    TDrawRecorder log;
    m.dxd.Surface.SetDrawLog(&log);
    Frame();
    m.dxd.Surface.SetDrawLog(nullptr);
    return TSeen{contrast(TMainEntry::Continue), contrast(TMainEntry::Top10), log.Ops.size()};
  };
  const TSeen without = frame();
  m.Game->LevelNo = 1;
  m.Game->SaveContinue();
  const TSeen with = frame();
  fs::remove(m.Game->ContinueFileName());
  const TSeen gone = frame();
  EXPECT_GT(with.Continue, 0);
  EXPECT_LT(without.Continue * 2, with.Continue) << "not dimmed without a saved game";
  EXPECT_EQ(gone.Continue, without.Continue);
  EXPECT_EQ(without.Top10, with.Top10);
  EXPECT_EQ(without.Draws, with.Draws);
  EXPECT_TRUE(m.Errors().empty());
}

// F2 on the level summary saves with a sound and leaves the summary as it is: the note
// is what tells the player; a save that fails tells its error instead.
TEST_F(MainWindowTest, SavingFromTheSummaryShowsANote) {
  TfmZVMain& m = Start();
  Play();
  m.Game->KeysLeft = 0;
  m.Game->Hero->State = psStop;
  m.Game->Hero->PlaceAt(m.Game->ExitRow, m.Game->ExitCol);
  Frame();
  ASSERT_EQ(m.Menu->MenuState, msLevelDone);
  EXPECT_EQ(m.Note(), "");
  Key(vkF2);
  EXPECT_EQ(m.Note(), "Game saved");
  EXPECT_TRUE(fs::exists(fs::path(Home.Path()) / "save.lvl"));
  EXPECT_EQ(m.Menu->MenuState, msLevelDone);
}

TEST_F(MainWindowTest, AMissingDataFileStopsTheStartWithItsName) {
  fs::remove(Data / "m03.gp");
  try {
    Start();
    FAIL() << "started without m03.gp";
  } catch (const TDataError& e) {
    EXPECT_EQ(e.FileName, Data / "m03.gp");
  }
  fs::remove(Data / "L01.lvl");
  fs::copy_file(fs::path(ZELVORN_TEST_DATA_DIR) / "m03.gp", Data / "m03.gp");
  EXPECT_THROW(Start(), TDataError);
}

// Where the menu's pictures show text: the cells of the pictures cut into cells (each
// drawn where its text is wanted) taken whole, and the lines of text inside the whole
// pictures (pages, the intro's pictures and titles) as the asset generator wrote them
// down beside the packs, found by the pictures' pixels.
class TTextOnScreen {
 public:
  struct TText {
    TRect Rect;
    std::string What;
  };
  TTextOnScreen() {
    std::ifstream table(std::string(ZELVORN_GEN_DIR) + "pack_texts.tsv");
    EXPECT_TRUE(table) << "the asset generator's table of texts";
    for (std::string line; std::getline(table, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream in(line);
      std::string pack;
      size_t item = 0;
      TText t;
      in >> pack >> item >> t.Rect.Left >> t.Rect.Top >> t.Rect.Right >> t.Rect.Bottom;
      std::getline(in >> std::ws, t.What);
      EXPECT_TRUE(in || in.eof()) << line;
      TPack& p = Packs[pack];
      if (p.Items.empty()) {
        TImageList list(pack, nullptr);
        list.LoadFromFile(std::string(ZELVORN_TEST_DATA_DIR) + pack);
        p.Items = list.AllItems();
        p.Texts.resize(p.Items.size());
      }
      EXPECT_LT(item, p.Items.size()) << line;
      if (item < p.Items.size()) p.Texts[item].push_back(t);
    }
  }

  // What a frame left in sight: `lists` are the lists its drawings name. A picture
  // that covers the screen hides what was drawn before it.
  std::vector<TText> Of(const TDrawRecorder& log, const std::vector<const TImageList*>& lists) {
    std::vector<TText> shown;
    for (const TDrawOp& op : log.Ops) {
      if (op.Op == "clear") shown.clear();
      const auto list = std::find_if(lists.begin(), lists.end(), [&](const TImageList* l) { return l->Name() == op.List; });
      if (list == lists.end() || op.Item >= (*list)->Count()) continue;
      const TImageItem& it = (*list)->Item(op.Item);
      const bool alpha = op.Op == "alpha";
      const TRect at = alpha ? op.Rect : TRect{op.X, op.Y, op.X + it.CellWidth(), op.Y + it.CellHeight()};
      if (it.PatternWidth > 0 || it.PatternHeight > 0) {
        shown.push_back({at, it.Name});
        continue;
      }
      const std::vector<TText>* texts = TextsOf(it);
      if (!texts) {
        ADD_FAILURE() << "a whole picture the table of texts does not know: " << it.Name;
        continue;
      }
      if (!it.Transparent && !alpha && at.Left <= 0 && at.Top <= 0 && at.Right >= TSurface::Width &&
          at.Bottom >= TSurface::Height)
        shown.clear();
      for (const TText& t : *texts) {
        // A picture drawn into a rectangle of another size is scaled into it.
        const auto x = [&](int32_t v) { return at.Left + v * at.Width() / std::max(it.Width, 1); };
        const auto y = [&](int32_t v) { return at.Top + v * at.Height() / std::max(it.Height, 1); };
        const TRect r{std::max(x(t.Rect.Left), 0), std::max(y(t.Rect.Top), 0), std::min(x(t.Rect.Right), TSurface::Width),
                      std::min(y(t.Rect.Bottom), TSurface::Height)};
        if (r.Right > r.Left && r.Bottom > r.Top) shown.push_back({r, t.What});
      }
    }
    return shown;
  }

 private:
  struct TPack {
    std::vector<TImageItem> Items;
    std::vector<std::vector<TText>> Texts;
  };
  const std::vector<TText>* TextsOf(const TImageItem& it) const {
    for (const auto& [name, pack] : Packs)
      for (size_t i = 0; i < pack.Items.size(); ++i)
        if (pack.Items[i] == it && !pack.Texts[i].empty()) return &pack.Texts[i];
    return nullptr;
  }
  std::map<std::string, TPack> Packs;
};

void ExpectOnTheScreen(const TRect& r) {
  EXPECT_GE(r.Left, 0);
  EXPECT_LE(r.Right, TSurface::Width);
  EXPECT_GE(r.Top, 0);
  EXPECT_LE(r.Bottom, TSurface::Height);
}

bool Apart(const TRect& a, const TRect& b) {
  return a.Right <= b.Left || b.Right <= a.Left || a.Bottom <= b.Top || b.Bottom <= a.Top;
}

// No note covers the text of the screen it shows over: every menu screen, the help
// pages, the victory picture and every held picture of the intro, with each of the
// notes the main window shows, at 1x. Text moving in a slide passes under a note.
TEST_F(MainWindowTest, NotesLeaveEveryMenuScreensTextInSight) {
  TTextOnScreen table;
  const std::vector<std::string> notes = {
      "Game saved", "No saved game", "Sound on", "Sound off", "No sound device", "Full screen", "Window",
      "Scaling: integer", "Scaling: stretch", "Saved over a newer game from another copy",
      "Continuing the game saved by another copy", "End the game in progress first",
      "Paused: F8 switches the display without a bomb", "zelvorn.conf: lines 2, 4 ignored", "Music 100 %",
      "Sound 0 %", "Sending the result...", "Sent before: rank 10 of 1000", "The result server cannot be reached",
      "The result server answered with HTTP status 503",
      "The replay could not be sent: the result server cannot be reached",
      "Replay sent: the server plays it again to prove the score", "This result server does not take replays",
      "Thanks for playing: this tab can simply be closed"};
  struct TScreen {
    const char* Name;
    TMenuState State;
    bool Resume = false;
    bool OwnKeys = false;
  };
  const TScreen screens[] = {
      {"main menu", msMain},
      {"paused main menu", msMain, true},
      {"help menu", msHelp},
      {"Controls page", msHelp1},
      {"Controls page with the player's own keys", msHelp1, false, true},
      {"Items page", msHelp2},
      {"Monsters page", msHelp3},
      {"level summary", msLevelDone, true},
      {"game over", msGameOver},
      {"victory", msVictory},
      {"intro", msIntro},
  };
  std::set<std::string> seen;  // the texts that were checked, over all screens
  for (const TScreen& screen : screens) {
    TMainWindowServices s;
    s.Sound = &Sound;
    s.Paths = {Data.Path(), Home.Path()};
    if (screen.OwnKeys) s.Bindings.Keys[acFire] = {"F"};
    Main = std::make_unique<TfmZVMain>(s);
    TfmZVMain& m = *Main;
    if (screen.State != msIntro) {
      m.ilM.LoadFromFile(Data / "m00.gp");  // the background, as the intro leaves it
      m.Menu->SetMenuState(screen.State);
      m.Menu->CanResume = screen.Resume;
      for (int i = 0; i < 120; ++i) Frame();  // the summaries' rows have all come in
    }
    // Each frame with the next note; the intro runs to the main menu, the other screens
    // stand still.
    const size_t frames = screen.State == msIntro ? 4000 : notes.size();
    int held = 0;
    for (size_t f = 0; f < frames && m.Menu->MenuState == screen.State; ++f) {
      const std::string& note = notes[f % notes.size()];
      SCOPED_TRACE(std::string(screen.Name) + ", frame " + std::to_string(f) + ": " + note);
      m.ShowNote(note);
      TDrawRecorder log;
      m.dxd.Surface.SetDrawLog(&log);
      Frame();
      m.dxd.Surface.SetDrawLog(nullptr);
      const TRect n = m.NoteRect();
      ASSERT_GT(n.Right - n.Left, 0);
      ExpectOnTheScreen(n);
      const bool sliding = std::any_of(log.Ops.begin(), log.Ops.end(), [&](const TDrawOp& op) {
        return op.Op == "draw" && op.List.starts_with("ilM") && (op.X != 0 || op.Y != 0) &&
               (op.List == "ilM" ? m.ilM : m.ilM1).Item(op.Item).Width >= TSurface::Width;
      });
      if (sliding || log.Ops.empty()) continue;  // the intro's step between its story and the menu draws nothing
      ++held;
      std::vector<TTextOnScreen::TText> texts = table.Of(log, {&m.ilM, &m.ilM1});
      if (screen.OwnKeys) texts.push_back({TKeysInForce::Plate, "the player's keys"});
      EXPECT_GE(texts.size(), screen.State == msIntro ? 1u : 2u);  // the first title fades in alone
      for (const TTextOnScreen::TText& t : texts) {
        seen.insert(t.What);
        EXPECT_TRUE(Apart(n, t.Rect)) << '"' << t.What << "\" at " << t.Rect.Left << "," << t.Rect.Top << "-"
                                      << t.Rect.Right << "," << t.Rect.Bottom << " under the note at " << n.Left << ","
                                      << n.Top << "-" << n.Right << "," << n.Bottom;
      }
    }
    EXPECT_GE(held, static_cast<int>(notes.size())) << screen.Name;
    EXPECT_TRUE(m.Errors().empty()) << screen.Name;
  }
  // The pictures' own text was looked at: the help pages' footers, every caption of the
  // intro and its titles, the victory's key hint.
  for (const char* text : {"Enter or Esc - back to the help menu", "Enter - go on", "ALL KEYS RETURNED", "ZELVORN",
                           "the maze of keys", "They glowed every night at dusk.",
                           "and carried every key into the maze below.",
                           "eating the glowing dots that power his blaster and bombs.",
                           "Every keyhole is dark. Bring back the keys!", "bomb and shot",
                           "A bomb costs 2 bullets; a volley costs its gun power.",
                           "A touch without a shield costs a life, even one that breaks it."})
    EXPECT_TRUE(seen.contains(text)) << text;
}

// A note of several lines (the browser's explanation of where to set a result server,
// shown from the help menu's games page) stays whole on the screen.
TEST_F(MainWindowTest, ANoteOfSeveralLinesStaysOnTheScreen) {
  TfmZVMain& m = Start();
  m.ilM.LoadFromFile(Data / "m00.gp");
  m.Menu->SetMenuState(msHelp);
  m.ShowNote("No result server is set\nA result server is a website that keeps the scores of players online.\n"
             "To use one, add  ?server=its address  to this page's address");
  Frame();
  EXPECT_GT(m.NoteRect().Height(), 90);
  ExpectOnTheScreen(m.NoteRect());
}

// On the desktop the explanation of where to set a result server is too long for a
// note of two seconds: it waits over the game, centred, until the player closes it.
TEST_F(MainWindowTest, WithoutAResultServerTheDesktopExplainsWhereToSetOne) {
  TMainWindowServices s;
  s.Sound = &Sound;
  s.Shell = &Shell;
  s.Paths = {Data.Path(), Home.Path()};
  s.ProblemsInGame = true;
  Main = std::make_unique<TfmZVMain>(s);
  Main->Results.SettingsFile = "/home/ann/.config/zelvorn/zelvorn.conf";
  Main->Results.OpenGamesPage();
  Frame();
  EXPECT_EQ(Main->Note(), "");
  ASSERT_TRUE(Main->ProblemShown().Open());
  const std::vector<std::string>& lines = Main->ProblemShown().Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "No result server is set");
  EXPECT_EQ(lines.back(), "/home/ann/.config/zelvorn/zelvorn.conf");
  const TRect r = Main->ProblemShown().Rect();
  EXPECT_EQ((r.Left + r.Right) / 2, TSurface::Width / 2);
  EXPECT_TRUE(Main->Errors().empty());  // information, not an error
  Main->FormKeyDown(vkEscape);
  EXPECT_FALSE(Main->ProblemShown().Open());
}

// How a problem's message is laid out: the headline first, a path alone on its line
// (shortened in the middle when it is wider than the panel), the terminal's details
// left out, long sentences wrapped; a developer's one-line "path: why" gets a headline.
TEST(ProblemBoxLayout, HeadlinePathsAndDetails) {
  EXPECT_EQ(TProblemBox::Layout("The saved game was damaged.\nIt was restored.\n/home/ann/z/\nDetails: zlib", 560, nullptr),
            (std::vector<std::string>{"The saved game was damaged.", "It was restored.", "/home/ann/z/"}));
  EXPECT_EQ(TProblemBox::Layout("/home/ann/z/scores.sav: cannot write: disk full", 560, nullptr),
            (std::vector<std::string>{"A problem with one of the game's files", "Cannot write: disk full",
                                      "/home/ann/z/scores.sav"}));
  EXPECT_EQ(TProblemBox::Layout("no font", 560, nullptr), (std::vector<std::string>{"Something went wrong", "no font"}));
  const std::string deep = "/" + std::string(200, 'd') + "/end/";
  const auto lines = TProblemBox::Layout("Headline\n" + deep, 560, nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_LE(TextWidth(lines[1], 15, fsRegular), 560);
  EXPECT_EQ(lines[1].substr(lines[1].size() - 5), "/end/");
  EXPECT_EQ(lines[1][0], '/');
  std::string words;
  for (int i = 0; i < 40; ++i) words += "word ";
  for (const std::string& l : TProblemBox::Layout("Headline\n" + words, 300, nullptr))
    EXPECT_LE(TextWidth(l, 15, fsRegular), 300) << l;
}

// A data folder gone as a whole is told as a missing folder, in the player's words,
// not as the first of its files.
TEST_F(MainWindowTest, AMissingDataFolderIsToldAsAFolder) {
  fs::remove_all(Data.Path());
  try {
    Start();
    FAIL() << "started without its data folder";
  } catch (const TDataError& e) {
    EXPECT_EQ(std::string(e.what()), "The game's data folder is missing.\n" + Data.Path() + "\nReinstall the game.");
    EXPECT_EQ(e.FileName, Data.Path());
  }
}

TEST_F(MainWindowTest, AnErrorInAFrameIsReportedAndTheGameGoesOn) {
  TfmZVMain& m = Start();
  Play();
  fs::remove(Data / "m01.gp");
  Key(vkEscape);  // the main menu's pack is gone
  ASSERT_EQ(m.Errors().size(), 1u);
  EXPECT_NE(m.Errors()[0].find("m01.gp"), std::string::npos);
  const uint64_t flips = m.dxd.Surface.FlipCount();
  Frame();
  EXPECT_GT(m.dxd.Surface.FlipCount(), flips);
}

TEST_F(MainWindowTest, ANoteShowsOverTheFrameForTwoSecondsAndANewOneReplacesIt) {
  // The same game twice, one with notes: the game's own drawing stays the same.
  TfmZVMain& m = Start();
  Play();
  std::unique_ptr<TfmZVMain> quiet = std::move(Main);
  TfmZVMain& n = Start();
  Play();
  TDrawRecorder withNotes, without;
  n.dxd.Surface.SetDrawLog(&withNotes);
  quiet->dxd.Surface.SetDrawLog(&without);
  const auto both = [&] {
    Frame();
    quiet->dxtTimer(1);
  };
  n.ShowNote("Game saved");
  EXPECT_EQ(n.Note(), "Game saved");
  EXPECT_EQ(quiet->Note(), "");
  both();
  // A dark plate near the foot of the screen, left of the centred text.
  constexpr uint16_t kPlate = Rgb565(28, 24, 36);
  EXPECT_EQ(n.dxd.Surface.Pixel(245, TNotes::CentreY), kPlate);
  n.ShowNote("No saved game");  // replaces the first at once, with its own full time
  for (int i = 1; i < TNotes::Frames; ++i) both();
  EXPECT_EQ(n.Note(), "No saved game");
  both();
  EXPECT_EQ(n.Note(), "");
  both();
  EXPECT_NE(n.dxd.Surface.Pixel(245, TNotes::CentreY), kPlate);
  n.dxd.Surface.SetDrawLog(nullptr);
  quiet->dxd.Surface.SetDrawLog(nullptr);
  ASSERT_EQ(withNotes.Ops.size(), without.Ops.size());
  for (size_t i = 0; i < without.Ops.size(); ++i) {
    EXPECT_EQ(withNotes.Ops[i].List, without.Ops[i].List) << i;
    EXPECT_EQ(withNotes.Ops[i].X, without.Ops[i].X) << i;
    EXPECT_EQ(withNotes.Ops[i].Y, without.Ops[i].Y) << i;
  }
  EXPECT_TRUE(m.Errors().empty());
  EXPECT_TRUE(n.Errors().empty());
}

}  // namespace
}  // namespace zv::test
