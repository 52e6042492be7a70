#include "interface/campaign_finales.h"
#include "core/special_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/palette.h"
#include "core/timer.h"
#include "flow/game_init.h"
#include "flow/program_entry.h"
#include "interface/movie_calls.h"
#include "interface/screen_animation.h"
#include "media/sound_system.h"
#include "objects/building.h"
#include "platform/input_script.h"
#include "platform/settings.h"
#include "tests/interface/interface_fixture.h"
#include "tests/support/tick_clock.h"
#include "tools/lib/aud_writer.h"
#include "tools/lib/sound_synth.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/scenario.h"

namespace {

// The movies the finales asked the player to open, in order, from the game's log (none of them is in
// this folder as a movie, so none shows anything).
std::vector<std::string> Movies() {
    std::vector<std::string> names;
    for (const PlayedMovie& movie : PlayedMovies()) names.emplace_back(movie.name);
    return names;
}

// The player at the target picture: at each step of the picture's pauses it may click somewhere.
struct Click {
    int32_t step;
    int32_t x, y;
};
class ClickingPlayer : public ScreenAnimation {
  public:
    ClickingPlayer(std::vector<Click> clicks, void (*press)(int32_t, int32_t))
        : ScreenAnimation(0, 0, nullptr), clicks_(std::move(clicks)), press_(press) {}
    void Update() override {
        ++step_;
        for (const Click& click : clicks_) {
            if (click.step == step_) press_(click.x, click.y);
        }
    }

  private:
    std::vector<Click> clicks_;
    void (*press_)(int32_t, int32_t);
    int32_t step_ = 0;
};

uint8_t Palettes[3][kPaletteBytes];

class CampaignFinalesTest : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        saved_ = {BlackPalette, CurrentPalette, PicturePalette};
        BlackPalette = Palettes[0];
        CurrentPalette = Palettes[1];
        PicturePalette = Palettes[2];
        std::memset(Palettes, 0, sizeof Palettes);
        ClearPlayedMovies();
        TempleStruck = 0;
        // The score screen is not what these tests look at: a bonus-mission game shows none.
        saved_options_ = SpecialOptions;
        SpecialOptions |= kSpecialBonusMissions;
        BonusMissionMode = true;
    }
    void TearDown() override {
        DeleteScreenAnimations();
        ClearPlayedMovies();
        SoundStop();
        platform::SetSetting("SOUND", "");
        platform::SetSetting("SOUND_CAPTURE", "");
        BlackPalette = saved_[0];
        CurrentPalette = saved_[1];
        PicturePalette = saved_[2];
        TempleStruck = 0;
        SpecialOptions = saved_options_;
        BonusMissionMode = false;
        InterfaceTest::TearDown();
    }

    // The leader's words (half a second) and the music loop, and the sound system to play them.
    void StartSound() {
        platform::SetSetting("SOUND", "capture");
        platform::SetSetting("SOUND_CAPTURE", HostPath("CAPTURE.WAV"));
        ASSERT_EQ(SoundStart(0xE001, -1, -1, -1, 22050, 16, 5, false), 1);
        for (const char* name : {"ZOLTFINL.AUD", "LOOPIE6M.AUD"}) {
            SynthSignal signal(22050, 11025);
            signal.AddTone(0, signal.Length(), Waveform::Sine, 440 * 16, 440 * 16, 8000, Envelope{});
            WriteHostFile(name, EncodeAud(signal.ToPcm(16), AudCodec::Raw));
        }
    }

    VirtualTicks ticks_;
    std::vector<uint8_t*> saved_;
    uint32_t saved_options_ = 0;
};

TEST(ZurEndingChoice, EachQuarterOfThePictureIsATargetBetweenTheBands) {
    struct Case {
        int32_t x, y, choice;
    };
    const Case cases[] = {
        {159, 99, 2},  {160, 100, 4}, {0, 22, 2},    {319, 22, 1}, {160, 99, 1},
        {159, 100, 3}, {0, 177, 3},   {319, 177, 4}, {100, 21, 0}, {100, 178, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ZurEndingChoiceAt(c.x, c.y), c.choice) << c.x << ", " << c.y;
}

TEST_F(CampaignFinalesTest, TheTrailersPlayTheTeaserAndTheTrailerWhenItIsThere) {
    PlayTrailers();
    EXPECT_EQ(Movies(), (std::vector<std::string>{"QZ2TEASE.VQA"}));
    WriteHostFile("TRAILER.VQA", "stands for a movie");
    ClearPlayedMovies();
    PlayTrailers();
    EXPECT_EQ(Movies(), (std::vector<std::string>{"TRAILER.VQA", "QZ2TEASE.VQA"}));
}

TEST_F(CampaignFinalesTest, TheFirstFactionsMoviesFollowTheTempleStrike) {
    PlayKelEnding();
    EXPECT_EQ(Movies(), (std::vector<std::string>{"KELFINA.VQA", "KELEND1.VQA", "QZ2TEASE.VQA"}));
    ClearPlayedMovies();
    TempleStruck = 1;
    PlayKelEnding();
    EXPECT_EQ(Movies(), (std::vector<std::string>{"KELFINB.VQA", "KELEND2.VQA", "QZ2TEASE.VQA"}));
}

TEST_F(CampaignFinalesTest, ClicksCountOnlyAfterTheLeadersWordsAndOnlyOnATarget) {
    StartSound();
    // The player is there: input can still come (a script line far in the future says so).
    std::vector<platform::ScriptEvent> later;
    std::string error;
    ASSERT_TRUE(platform::ParseInputScript("1000000 key escape\n", later, error)) << error;
    platform::PlayInputScript(later, [] { return static_cast<uint32_t>(TickClock.Time()); });
    // A click on the bottom right while the words last (about 60 steps), one in the top band after
    // them, then one on the top left.
    StartScreenAnimation(new ClickingPlayer({{2, 300, 150}, {150, 100, 10}, {152, 159, 99}},
                                            [](int32_t x, int32_t y) { ClickLeft(x, y); }));
    PlayZurEnding();
    EXPECT_EQ(Movies(), (std::vector<std::string>{"ZURFINAL.VQA", "ZUREND2.VQA", "QZ2TEASE.VQA"}));
    EXPECT_FALSE(AnyScreenAnimationRunning());
    EXPECT_EQ(MovieScreenReady, 0) << "the closing movie took the ready screen";
    platform::StopInputScript();
}

}  // namespace
