#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "tests/interface/campaign_script.h"
#include "tests/support/game_programs.h"
#include "tests/support/run_folder.h"

// What a player hears in the first minute of the first mission, as the capture sound device mixes it:
// the game runs three times, with everything, with the music alone (the sound volume at 0) and with
// the effects and spoken lines alone (the music volume at 0).

namespace {

const std::string kBuild = KORVALD_BUILD_DIR;
constexpr int kRate = 22050;
// Quarter-second windows; one is silent when every sample in it is 0.
constexpr int kWindowFrames = kRate / 4;
// The mission's first frame comes some 8 seconds into the run, after the logo and the mission's
// movies, which take longer with sound on (each plays its sound out); its first minute is looked at.
constexpr int kMoviesWithSoundTicks = 165;
constexpr int kMissionWindow = 20 + ((kLogoTicks + kMoviesWithSoundTicks) * 4 + 59) / 60;
constexpr int kMinuteWindows = 60 * 4;

struct Capture {
    std::vector<int16_t> samples;  // left and right interleaved
    int rate = 0;
    int channels = 0;
};

// The capture device's WAV file: 16-bit PCM. The chunks are walked to "data".
Capture ReadWav(const std::string& path) {
    const std::string bytes = ReadTextFile(path);
    Capture capture;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return capture;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = ReadLittle32(data + at + 4);
        const std::string id = bytes.substr(at, 4);
        at += 8;
        if (size > bytes.size() - at) break;
        if (id == "fmt " && size >= 16) {
            capture.channels = ReadLittle16(data + at + 2);
            capture.rate = static_cast<int>(ReadLittle32(data + at + 4));
        } else if (id == "data") {
            for (size_t i = 0; i + 1 < size; i += 2)
                capture.samples.push_back(static_cast<int16_t>(ReadLittle16(data + at + i)));
        }
        at += size + (size & 1);
    }
    return capture;
}

// The window's samples, or none past the capture's end.
std::vector<int16_t> Window(const Capture& capture, int window) {
    const size_t width = static_cast<size_t>(kWindowFrames) * 2;
    const size_t from = static_cast<size_t>(window) * width;
    if (from >= capture.samples.size()) return {};
    const size_t to = std::min(capture.samples.size(), from + width);
    return {capture.samples.begin() + static_cast<std::ptrdiff_t>(from),
            capture.samples.begin() + static_cast<std::ptrdiff_t>(to)};
}

int Peak(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (const int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

class SoundInPlayTest : public RunFolderTest {};

TEST_F(SoundInPlayTest, TheFirstMinuteHoldsTheThemeTheSpokenLinesAndTheBattlesEffects) {
    const std::string settings = ReadTextFile(kBuild + "/KORVALD.INI");
    const auto with = [&](const std::string& from, const std::string& to, std::string text) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    // Digital sound and music on, as the build's settings have them.
    const std::string sound = settings;
    ASSERT_NE(sound.find("[Sound]\r\nCard=1\r\n"), std::string::npos) << sound;
    struct Run {
        const char* name;
        std::string settings;
    };
    const std::vector<Run> runs = {
        {"all", sound},
        {"music", with("\r\nVolume=160\r\n", "\r\nVolume=0\r\n", sound)},
        {"effects", with("ScoreVolume=255\r\n", "ScoreVolume=0\r\n", sound)},
    };
    // The three runs side by side, each in a folder of its own.
    const std::string script = NewCampaignScript("3900 quit\n");
    std::string command;
    for (const Run& run : runs) {
        const std::string name = dir_ + "/" + run.name;
        const std::string game = MakeGameFolder(kBuild, dir_, run.name, "GAME.122", run.settings);
        std::ofstream(name + ".txt") << AfterLogo(script);
        command +=
            "env KORVALD_VIDEO=headless KORVALD_CLOCK=virtual KORVALD_SOUND=capture KORVALD_SOUND_CAPTURE=" +
            name + ".wav KORVALD_INPUT=" + name + ".txt " + game + " -CDDATA >" + name +
            ".out 2>&1 </dev/null & ";
    }
    ASSERT_EQ(std::system((command + "wait").c_str()), 0);
    const Capture all = ReadWav(dir_ + "/all.wav");
    const Capture music = ReadWav(dir_ + "/music.wav");
    const Capture effects = ReadWav(dir_ + "/effects.wav");
    for (const Capture* c : {&all, &music, &effects}) {
        ASSERT_EQ(c->rate, kRate);
        ASSERT_EQ(c->channels, 2);
        // The device mixes as time goes, whether or not anything plays: a minute and more.
        ASSERT_GE(c->samples.size(), static_cast<size_t>(kRate) * 2 * 66);
    }

    int silent = 0;
    int spoken_run = 0;
    int longest_early_run = 0;
    int late_playing = 0;
    for (int w = kMissionWindow; w < kMissionWindow + kMinuteWindows; ++w) {
        const std::vector<int16_t> theme = Window(music, w);
        const std::vector<int16_t> played = Window(effects, w);
        const std::vector<int16_t> mixed = Window(all, w);
        // The theme plays all through the minute, well above silence.
        EXPECT_GT(Peak(theme), 1000) << "second " << w / 4.0;
        const bool quiet = Peak(played) == 0;
        silent += quiet;
        // Where no effect or line plays, the mix is the theme alone, sample for sample; where one
        // plays, it is in the mix.
        if (quiet) {
            EXPECT_EQ(mixed, theme) << "second " << w / 4.0;
        } else {
            EXPECT_NE(mixed, theme) << "second " << w / 4.0;
        }
        // The mission's first spoken line comes within its first ten seconds and lasts over a second;
        // the first battle's shots come once the first wave reaches the base, after 45 seconds.
        spoken_run = quiet ? 0 : spoken_run + 1;
        if (w < kMissionWindow + 40) longest_early_run = std::max(longest_early_run, spoken_run);
        if (w >= kMissionWindow + 45 * 4 && !quiet) ++late_playing;
    }
    EXPECT_GE(longest_early_run, 6) << "a spoken line of a second and a half or more";
    EXPECT_GE(late_playing, 8) << "the battle's effects";
    // Most of the minute nothing but the theme plays.
    EXPECT_GE(silent, kMinuteWindows / 2);
}

// The game as the build makes it plays with sound, and a headless run on the virtual clock takes its
// samples at the rate of that clock: the logo movie, which follows its sound, shows each frame at the
// same tick as a silent game does, the device has taken a sample for every 1/22,050 s of the run, and
// the first mission plays frame for frame as the silent game's. The mission starts later: the side
// choice waits for the chosen side's spoken line and each movie plays its sound out.
TEST_F(SoundInPlayTest, TheGameWithSoundKeepsTheSilentGamesTicksAndFrames) {
    constexpr int kQuitTick = 1500;
    const std::string script =
        "6 capture @/logo_6.png\n18 capture @/logo_18.png\n30 capture @/logo_30.png\n" +
        AfterLogo(NewCampaignScript("")) + std::to_string(kQuitTick) + " quit\n";
    std::string command;
    for (const char* run : {"sound", "silent"}) {
        const std::string name = dir_ + "/" + run;
        const std::string settings =
            std::string(run) == "sound" ? ReadTextFile(kBuild + "/KORVALD.INI") : SilentSettings(kBuild);
        const std::string game = MakeGameFolder(kBuild, dir_, run, "GAME.122", settings);
        std::string text = script;
        for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, name);
        std::ofstream(name + ".txt") << text;
        command +=
            "env KORVALD_VIDEO=headless KORVALD_CLOCK=virtual KORVALD_SOUND=capture KORVALD_SOUND_CAPTURE=" +
            name + ".wav KORVALD_CHECK_LOG=" + name + ".log KORVALD_INPUT=" + name + ".txt " + game +
            " -CDDATA >" + name + ".out 2>&1 </dev/null & ";
    }
    ASSERT_EQ(std::system((command + "wait").c_str()), 0);
    ASSERT_NE(ReadTextFile(dir_ + "/sound/KORVALD.INI").find("[Sound]\r\nCard=1\r\n"), std::string::npos);

    for (const char* frame : {"logo_6", "logo_18", "logo_30"}) {
        const std::string with_sound = ReadTextFile(dir_ + "/sound/" + frame + ".png");
        EXPECT_FALSE(with_sound.empty()) << frame;
        EXPECT_EQ(with_sound, ReadTextFile(dir_ + "/silent/" + frame + ".png")) << frame;
    }
    EXPECT_NE(ReadTextFile(dir_ + "/sound/logo_6.png"), ReadTextFile(dir_ + "/sound/logo_30.png"));

    // The silent game opens no driver and keeps no samples; the game with sound has mixed from its
    // start to its end, the quit and the shutdown after it taking at most a few ticks.
    EXPECT_FALSE(std::ifstream(dir_ + "/silent.wav").good());
    const Capture mixed = ReadWav(dir_ + "/sound.wav");
    ASSERT_EQ(mixed.rate, kRate);
    const int64_t frames = static_cast<int64_t>(mixed.samples.size()) / 2;
    EXPECT_GE(frames, int64_t{kQuitTick} * kRate / 60);
    EXPECT_LE(frames, int64_t{kQuitTick + 10} * kRate / 60);

    // The mission's frames are the silent game's, as far as the game with sound got.
    const std::vector<std::string> heard = FrameLines(dir_ + "/sound.log");
    const std::vector<std::string> silent = FrameLines(dir_ + "/silent.log");
    ASSERT_GE(heard.size(), 200u);
    ASSERT_LT(heard.size(), silent.size());
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), silent.begin()));
}

}  // namespace
