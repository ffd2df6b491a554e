// Pictures and sounds made when first needed rather than while the program starts:
// each source is asked once, a damaged one is reported by name at that first use, and
// waves are never made while sound is off or no sound device could be opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "assets/catalogue.h"
#include "assets/embedded.h"
#include "game/level_writer.h"
#include "game_fixture.h"
#include "platform/keys.h"
#include "platform/pack.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

// The stored level pictures, cut short: what a faulty build would leave in the program.
std::vector<TImageItem> DamagedLevelPictures() {
  const TEmbeddedBlob b = EmbeddedLevelPack();
  const std::vector<uint8_t> cut(b.Data, b.Data + b.Size / 2);
  return ReadPack(cut, "stored level pictures (ilS)");
}

std::vector<TWave> DamagedWaves() {
  const TEmbeddedBlob b = EmbeddedWave(3);
  std::vector<uint8_t> bytes(b.Data, b.Data + b.Size);
  std::memcpy(bytes.data() + 8, "JUNK", 4);
  std::vector<TWave> waves;
  waves.push_back(ParseWave(std::move(bytes), "stored wave 3"));
  return waves;
}

TEST(FirstUseTest, APictureListIsMadeOnceByWhicheverUseComesFirst) {
  TSurface surface;
  // Each way in: counting, reading an item, drawing, blending.
  const std::vector<std::function<void(const TImageList&)>> uses = {
      [](const TImageList& il) { EXPECT_EQ(il.Count(), lpCount); },
      [](const TImageList& il) { EXPECT_EQ(il.Item(lpDot).Name, "L1_02"); },
      [](const TImageList& il) { il.Draw(lpDot, 0, 10, 10); },
      [](const TImageList& il) { il.DrawAlpha(lpDot, 0, TRect{0, 0, 24, 24}, 128); },
  };
  const std::vector<TImageItem> expected = LoadLevelPictures();
  for (size_t u = 0; u < uses.size(); ++u) {
    SCOPED_TRACE(u);
    TImageList il("ilS", &surface);
    int made = 0;
    std::vector<std::string> problems;
    il.AssignOnFirstUse([&] { ++made; return LoadLevelPictures(); },
                        [&](const std::string& m) { problems.push_back(m); });
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(il.Pending());
    uses[u](il);
    EXPECT_EQ(made, 1);
    for (const auto& use : uses) use(il);
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(il.Pending());
    EXPECT_EQ(il.AllItems(), expected);
    EXPECT_TRUE(problems.empty());
  }
  // Replaced or cleared before its first use: the source is never asked.
  TImageList il("ilS", &surface);
  int made = 0;
  il.AssignOnFirstUse([&] { ++made; return LoadLevelPictures(); }, nullptr);
  il.Clear();
  EXPECT_EQ(il.Count(), 0);
  il.AssignOnFirstUse([&] { ++made; return LoadLevelPictures(); }, nullptr);
  il.Assign({});
  il.Draw(0, 0, 0, 0);
  EXPECT_EQ(made, 0);
}

TEST(FirstUseTest, ADamagedStoredListIsNamedAtItsFirstUseOnceAndDrawsNothing) {
  TSurface surface;
  std::fill_n(surface.Pixels(), TSurface::Width * TSurface::Height, uint16_t{0x1234});
  TImageList il("ilS", &surface);
  int made = 0;
  std::vector<std::string> problems;
  il.AssignOnFirstUse([&] { ++made; return DamagedLevelPictures(); },
                      [&](const std::string& m) { problems.push_back(m); });
  EXPECT_TRUE(problems.empty());  // nothing at start
  il.Draw(lpDot, 0, 10, 10);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].rfind("stored level pictures (ilS): ", 0), 0u) << problems[0];
  for (int i = 0; i < 3; ++i) il.Draw(lpDot, 0, 10, 10);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(problems.size(), 1u);
  EXPECT_EQ(il.Count(), 0);
  EXPECT_EQ(surface.Pixel(15, 15), 0x1234);
}

TEST(FirstUseTest, WavesAreMadeOnlyWhenTheDeviceIsUpAndOnce) {
  TRecordingSound device;
  TWaveList wl(&device);
  int made = 0;
  std::vector<std::string> problems;
  wl.AssignOnFirstUse([&] { ++made; return LoadWaves(); }, [&](const std::string& m) { problems.push_back(m); });
  // Sound off (the device not open): playing and readying make nothing.
  wl.Play(snIgnite);
  wl.Prepare();
  EXPECT_EQ(made, 0);
  EXPECT_TRUE(wl.Pending());
  ASSERT_TRUE(device.Initialize());
  wl.Play(snIgnite);
  wl.Play(snIgnite);
  wl.Prepare();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(wl.Count(), snCount);
  EXPECT_EQ(device.Started, (std::vector<int>{snIgnite, snIgnite}));
  EXPECT_TRUE(problems.empty());
}

TEST(FirstUseTest, ADamagedStoredWaveIsNamedAtItsFirstPlayingAndNothingPlays) {
  TRecordingSound device;
  ASSERT_TRUE(device.Initialize());
  TWaveList wl(&device);
  int made = 0;
  std::vector<std::string> problems;
  wl.AssignOnFirstUse([&] { ++made; return DamagedWaves(); }, [&](const std::string& m) { problems.push_back(m); });
  wl.Play(0);
  wl.Play(0);
  EXPECT_EQ(made, 1);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "stored wave 3: not a RIFF WAVE file");
  EXPECT_TRUE(device.Started.empty());
}

// The main window as the program makes it: nothing of play's pictures or sounds is
// decoded at start; the first play frame makes the pictures, and the waves only
// with a sound device up.
class FirstUseWindowTest : public ::testing::Test {
 protected:
  FirstUseWindowTest() {
    CopyPicturePacks(Data.Path());
    TLevelBuilder b(1);
    b.Entrance(5, 5).Exit(5, 8).Item(5, 7, itKey);
    b.Write(Data / "L01.lvl");
  }
  TfmZVMain& Start(bool soundOn) {
    TMainWindowServices s;
    s.Sound = &Sound;
    s.Shell = &Shell;
    s.Paths = {Data.Path(), Home.Path()};
    s.SoundOn = soundOn;
    Main = std::make_unique<TfmZVMain>(s);
    return *Main;
  }
  // From the main menu into a new game, and `frames` frames of play with the hero
  // laying bombs (each one a sound).
  void PlayFrames(int frames) {
    Main->Menu->SetMenuState(msMain);
    Main->Menu->Page = 0;
    Main->dxi.SetKey(vkReturn, true);
    Main->FormKeyDown(vkReturn);
    for (int i = 0; i < 5 && Main->Mode() != TAppMode::Play; ++i) Main->dxtTimer(1);
    Main->dxi.SetKey(vkReturn, false);
    ASSERT_EQ(Main->Mode(), TAppMode::Play);
    for (int i = 0; i < frames; ++i) {
      Main->dxi.SetKey(vkSpace, i % 2 == 0);
      Main->dxtTimer(1);
    }
  }

  TTempDir Data, Home;
  TRecordingSound Sound;
  TRecordingShell Shell;
  std::unique_ptr<TfmZVMain> Main;
};

TEST_F(FirstUseWindowTest, TheStartDecodesNoneOfPlaysPicturesOrSounds) {
  TfmZVMain& m = Start(true);
  m.dxtTimer(1);  // the first intro frame
  EXPECT_TRUE(m.ilS.Pending());
  EXPECT_TRUE(m.ilP.Pending());
  EXPECT_TRUE(m.ilD.Pending());
  EXPECT_TRUE(m.wl.Pending());
  PlayFrames(1);
  EXPECT_FALSE(m.ilS.Pending());
  EXPECT_FALSE(m.ilP.Pending());
  EXPECT_FALSE(m.ilD.Pending());
  EXPECT_FALSE(m.wl.Pending());  // readied for the device as play starts
  EXPECT_EQ(m.ilS.Count(), lpCount);
  EXPECT_EQ(m.ilP.Count(), apCount);
  EXPECT_EQ(m.ilD.Count(), 2);
  EXPECT_EQ(m.wl.Count(), snCount);
  EXPECT_TRUE(m.Errors().empty());
}

TEST_F(FirstUseWindowTest, WithSoundOffOrNoDeviceTheWavesAreNeverMade) {
  for (bool deviceFails : {false, true}) {
    SCOPED_TRACE(deviceFails);
    Sound = TRecordingSound{};
    Sound.FailInit = deviceFails;
    TfmZVMain& m = Start(deviceFails);  // sound asked for, but no device; or sound off
    PlayFrames(40);
    EXPECT_FALSE(m.ilS.Pending());
    EXPECT_TRUE(m.wl.Pending());
    EXPECT_TRUE(Sound.Started.empty());
    Main.reset();
  }
}

}  // namespace
}  // namespace zv::test
