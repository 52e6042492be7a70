#include "interface/movie_calls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/keyboard.h"
#include "core/palette.h"
#include "interface/game_init.h"
#include "platform/vga.h"
#include "tests/interface/interface_fixture.h"
#include "tests/support/tick_clock.h"
#include "tools/lib/demo_movies.h"
#include "world/game_state.h"

namespace {

// What the fake player saw of one PlayMovie.
struct PlayerLog {
    int creates = 0;
    int opens = 0;
    int plays = 0;
    int closes = 0;
    int destroys = 0;
    std::string name;
    // The keys the frame callback is given while the movie plays, one frame each.
    std::vector<uint16_t> keys;
    std::vector<int32_t> answers;
    bool shadow_ones_at_play = false;
    bool open_fails = false;
};
PlayerLog Log;
MovieHandle FakeHandle{};

const MoviePlayerCalls kFakePlayer = {
    [] {
        ++Log.creates;
        FakeHandle = MovieHandle{};
        return &FakeHandle;
    },
    [](MovieHandle*) { ++Log.destroys; },
    [](MovieHandle* handle, MovieIoCallback io) { handle->io = io; },
    [](MovieHandle*, const char* name, const MovieConfig*) {
        ++Log.opens;
        Log.name = name;
        return Log.open_fails ? int32_t{kMovieCannotOpen} : int32_t{kMovieOk};
    },
    [](MovieHandle*, int32_t) {
        ++Log.plays;
        Log.shadow_ones_at_play = true;
        for (int i = 0; i < kPaletteBytes; ++i) Log.shadow_ones_at_play &= PaletteShadow[i] == 1;
        // Something drawn by the movie, so that a clear afterwards shows.
        std::memset(platform::VideoMemory(), 9, 320 * 200);
        for (uint16_t key : Log.keys) {
            if (key != 0) KeyQueuePut(key);
            const int32_t answer = GameMovieConfig.frameCallback(nullptr, 0);
            Log.answers.push_back(answer);
            if (answer != 0) break;
        }
        return int32_t{kMovieEnded};
    },
    [](MovieHandle*) { ++Log.closes; },
};

uint8_t TestBlackPalette[kPaletteBytes];
uint8_t TestCurrentPalette[kPaletteBytes];

class MovieCallsTest : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        saved_black_ = BlackPalette;
        saved_current_ = CurrentPalette;
        BlackPalette = TestBlackPalette;
        CurrentPalette = TestCurrentPalette;
        std::memset(TestBlackPalette, 0, sizeof TestBlackPalette);
        GameType = GameMode::Single;
        MovieEscapeAllowed = 1;
        MovieScreenReady = 0;
        Log = PlayerLog{};
    }
    void TearDown() override {
        RestoreMoviePlayer();
        GameType = GameMode::Single;
        MovieEscapeAllowed = 1;
        BlackPalette = saved_black_;
        CurrentPalette = saved_current_;
        InterfaceTest::TearDown();
    }

    static bool ScreenIs(uint8_t colour) {
        const uint8_t* screen = platform::VideoMemory();
        for (int i = 0; i < 320 * 200; ++i) {
            if (screen[i] != colour) return false;
        }
        return true;
    }

    VirtualTicks ticks_;
    uint8_t* saved_black_ = nullptr;
    uint8_t* saved_current_ = nullptr;
};

TEST_F(MovieCallsTest, PlayMovieFollowsTheGameAndThePlayersKeys) {
    constexpr uint16_t kEsc = kKeyEscape;
    constexpr uint16_t kSpace = 61;
    struct Case {
        const char* what;
        GameMode game;
        int32_t escape_allowed;
        std::vector<uint16_t> keys;
        ClearAfterMovie clear;
        int plays;
        std::vector<int32_t> answers;
        bool cleared;
    };
    const Case cases[] = {
        {"a multiplayer game plays nothing", GameMode::Ipx, 1, {}, ClearAfterMovie::kYes, 0, {}, false},
        {"Esc breaks the movie off and forces the clear",
         GameMode::Single,
         1,
         {kSpace, kEsc, 0},
         ClearAfterMovie::kNo,
         1,
         {0, 1},
         true},
        {"Esc is thrown away while it may not stop the movie",
         GameMode::Single,
         0,
         {kEsc, kEsc, 0},
         ClearAfterMovie::kNo,
         1,
         {0, 0, 0},
         false},
        {"a movie played to its end is cleared when asked",
         GameMode::Single,
         1,
         {0, 0},
         ClearAfterMovie::kYes,
         1,
         {0, 0},
         true},
    };
    for (const Case& c : cases) {
        Log = PlayerLog{};
        Log.keys = c.keys;
        MoviePlayer = kFakePlayer;
        GameType = c.game;
        MovieEscapeAllowed = c.escape_allowed;
        std::memset(platform::VideoMemory(), 5, 320 * 200);
        PlayMovie("KEL1", kMovieNoTheme, c.clear);
        EXPECT_EQ(Log.plays, c.plays) << c.what;
        EXPECT_EQ(Log.creates, Log.destroys) << c.what;
        EXPECT_EQ(Log.answers, c.answers) << c.what;
        EXPECT_EQ(MovieAborted, 0) << c.what << ": PlayMovie clears the flag";
        if (c.escape_allowed != 0) {
            EXPECT_EQ(KeyPeek(), 0) << c.what << ": keys are taken while Esc counts";
        }
        KeyQueueClear();
        if (c.plays == 0) {
            EXPECT_EQ(Log.creates, 0) << c.what;
            EXPECT_TRUE(ScreenIs(5)) << c.what << ": not even the fade";
            continue;
        }
        EXPECT_EQ(Log.name, "KEL1.VQA") << c.what;
        EXPECT_TRUE(Log.shadow_ones_at_play) << c.what << ": the display holds 1s while the movie plays";
        EXPECT_TRUE(ScreenIs(c.cleared ? 0 : 9)) << c.what;
        if (c.cleared) {
            for (int i = 0; i < kPaletteBytes; ++i) ASSERT_EQ(PaletteShadow[i], 0) << c.what;
        }
        for (int i = 0; i < kPaletteBytes; ++i) ASSERT_EQ(BlackPalette[i], 0) << c.what;
    }
}

TEST_F(MovieCallsTest, AReadyScreenSkipsTheFadeOnceAndAMissingMovieReportsNothing) {
    MoviePlayer = kFakePlayer;
    std::memset(platform::VideoMemory(), 5, 320 * 200);
    std::memset(TestCurrentPalette, 7, sizeof TestCurrentPalette);
    SetDisplayPalette(TestCurrentPalette);
    MovieScreenReady = 1;
    Log.open_fails = true;
    PlayMovie("NOSUCH", kMovieNoTheme, ClearAfterMovie::kNo);
    EXPECT_EQ(MovieScreenReady, 0);
    EXPECT_EQ(Log.opens, 1);
    EXPECT_EQ(Log.plays, 0);
    EXPECT_EQ(Log.destroys, 1);
    EXPECT_TRUE(ScreenIs(5)) << "no fade and no clear for a ready screen";
    EXPECT_EQ(PaletteShadow[0], 7);
}

TEST_F(MovieCallsTest, TheFileCallbackReadsWholeCountsThroughTheGameFiles) {
    std::vector<uint8_t> bytes(70000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    PackArchive("MOVIES.MIX", {{"BIG.VQA", bytes}});
    MixFile archive("MOVIES.MIX");
    MovieHandle handle{};
    char name[] = "BIG.VQA";
    char missing[] = "NONE.VQA";
    EXPECT_EQ(MovieFileCallback(&handle, kMovieFileOpen, missing, 0), 1);
    EXPECT_EQ(handle.fileObject, nullptr);
    ASSERT_EQ(MovieFileCallback(&handle, kMovieFileOpen, name, 0), 0);
    ASSERT_NE(handle.fileObject, nullptr);

    std::vector<uint8_t> read(70000);
    struct Step {
        const char* what;
        int32_t operation;
        int32_t size;
        int32_t result;
    };
    const Step steps[] = {
        {"a read of 70,000 bytes comes whole", kMovieFileRead, 70000, 0},
        {"a read past the end fails", kMovieFileRead, 1, 1},
        {"operation 1 does nothing", 1, 0, 0},
        {"operation 2 does nothing", 2, 0, 0},
        {"operation 6 fails", 6, 0, 1},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(MovieFileCallback(&handle, s.operation, read.data(), s.size), s.result) << s.what;
    }
    EXPECT_EQ(read, bytes);
    ASSERT_EQ(MovieFileCallback(&handle, kMovieFileClose, nullptr, 0), 0);
    ASSERT_EQ(MovieFileCallback(&handle, kMovieFileOpen, name, 0), 0);
    EXPECT_EQ(MovieFileCallback(&handle, kMovieFileSkip, nullptr, 65536), 0);
    EXPECT_EQ(MovieFileCallback(&handle, kMovieFileRead, read.data(), 4), 0);
    EXPECT_EQ(std::memcmp(read.data(), bytes.data() + 65536, 4), 0) << "the skip moves from the position";
    EXPECT_EQ(MovieFileCallback(&handle, kMovieFileClose, nullptr, 0), 0);
    EXPECT_EQ(handle.fileObject, nullptr);
}

// The real player on the demo set's movie: chosen frames are captured as the player shows them.
struct FrameCapture {
    std::vector<int32_t> wanted;
    std::vector<std::vector<uint8_t>> frames;
    int32_t shown = 0;
    MovieFrameCallback game_callback = nullptr;
};
FrameCapture Frames;

TEST_F(MovieCallsTest, TheDemoMoviePlaysThroughTheRealPlayer) {
    DemoBytes movie;
    std::string error;
    ASSERT_TRUE(MakeDemoMovie(context_, "KEL1.VQA", movie, error)) << error;
    PackArchive("MOVIES.MIX", {{"KEL1.VQA", movie}});
    MixFile archive("MOVIES.MIX");
    Frames = FrameCapture{};
    Frames.wanted = {0, 29};
    MoviePlayer.open = [](MovieHandle* handle, const char* name, const MovieConfig* config) {
        MovieConfig watched = *config;
        Frames.game_callback = watched.frameCallback;
        watched.frameCallback = [](uint8_t* image, int32_t frame) {
            ++Frames.shown;
            for (int32_t wanted : Frames.wanted) {
                if (frame == wanted)
                    Frames.frames.emplace_back(platform::VideoMemory(), platform::VideoMemory() + 64000);
            }
            return Frames.game_callback(image, frame);
        };
        return MovieOpen(handle, name, &watched);
    };
    PlayMovie("KEL1", kMovieNoTheme, ClearAfterMovie::kYes);
    EXPECT_EQ(Frames.shown, 30);
    ASSERT_EQ(Frames.frames.size(), 2u);
    for (size_t i = 0; i < Frames.frames.size(); ++i) {
        std::memcpy(platform::VideoMemory(), Frames.frames[i].data(), 64000);
        ExpectGolden(Capture(80, 50, 160, 100), "movie_kel1_frame" + std::to_string(Frames.wanted[i]));
    }
    EXPECT_NE(Frames.frames[0], Frames.frames[1]) << "the flag waves";
}

}  // namespace
