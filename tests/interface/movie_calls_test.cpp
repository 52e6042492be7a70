/*
 * Exercises the movie calls against a small demo movie and against packed test data, checking the
 * log of played movies, the key queue, the screen and the palette shadow. While a movie plays, a
 * hook on the event pump reads the newest log record, feeds planned keys to the player and copies
 * chosen frames into the global Watch, which the tests inspect afterwards. The fixture points the
 * game's palettes at buffers of its own, resets the shared flags and installs the hook. Anything
 * the hook needs, such as keys or wanted frames, has to be set in Watch before the movie starts.
 */
#include "interface/movie_calls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/keyboard.h"
#include "core/palette.h"
#include "flow/game_init.h"
#include "platform/vga.h"
#include "platform/window_events.h"
#include "tests/interface/interface_fixture.h"
#include "tests/support/tick_clock.h"
#include "tools/lib/demo_movies.h"
#include "world/game_state.h"

namespace {

// The demo set's movie of 30 frames, made once.
const DemoBytes& DemoMovie(const DemoContext& context) {
    static DemoBytes movie;
    // An empty result counts as not made yet, so a failed attempt is tried again by the next
    // caller. Once the bytes exist, the context passed in no longer matters.
    if (movie.empty()) {
        std::string error;
        EXPECT_TRUE(MakeDemoMovie(context, "KEL1.VQA", movie, error)) << error;
    }
    return movie;
}

// What a watcher on the event pump (which every wait of the player runs) sees of the movie playing
// now, as the game's log of played movies names it.
struct MovieWatch {
    // Keys for the player (0 none): keys[i] goes into the queue at the first pump after the frame
    // callback's (i + 1)th call began, which is its own look at the keys while Esc may stop the movie.
    std::vector<uint16_t> keys;
    // Index of the next key to hand over, so it also counts the zero entries that were passed by.
    size_t keys_given = 0;
    // The frames to copy from the screen while they are shown, and the copies.
    std::vector<int32_t> wanted;
    std::vector<std::vector<uint8_t>> frames;
    // Index into wanted of the next frame to wait for; it keeps a frame that stays up for several
    // pumps from being copied twice.
    size_t frames_taken = 0;
    // Every pump while the movie played found the display's palette shadow all 1s.
    bool shadow_ones = true;
    int pumps = 0;
};
// The hook is a plain function without arguments, so what it works with has to be global. It
// survives from one movie to the next and must be replaced before a fresh one is watched.
MovieWatch Watch;

// Runs on every pump, also when no movie plays, and then leaves Watch untouched. Only the newest
// log record is looked at, so a movie is followed only while its record is the last one.
void WatchThePlayingMovie() {
    const std::vector<PlayedMovie>& played = PlayedMovies();
    if (played.empty() || !played.back().playing) return;
    const PlayedMovie& movie = played.back();
    ++Watch.pumps;
    // The &= makes a failure stick: one wrong entry in one pump leaves shadow_ones false for good.
    for (int i = 0; i < kPaletteBytes; ++i) Watch.shadow_ones &= PaletteShadow[i] == 1;
    // A loop rather than an if, because several frames may have begun since the last pump. With
    // frames at 2 and one key given, the second key goes in now and a third has to wait.
    while (Watch.keys_given < Watch.keys.size() && Watch.keys_given < static_cast<size_t>(movie.frames)) {
        if (Watch.keys[Watch.keys_given] != 0) KeyQueuePut(Watch.keys[Watch.keys_given]);
        ++Watch.keys_given;
    }
    // Frames are awaited strictly in the order of wanted. One that passes without a pump seeing it
    // would block those after it, so wanted has to be in ascending order.
    if (Watch.frames_taken < Watch.wanted.size() && movie.last_frame == Watch.wanted[Watch.frames_taken]) {
        Watch.frames.emplace_back(platform::VideoMemory(), platform::VideoMemory() + 320 * 200);
        ++Watch.frames_taken;
    }
}

uint8_t TestBlackPalette[kPaletteBytes];
uint8_t TestCurrentPalette[kPaletteBytes];

// Gives each test an empty log, a fresh Watch and palettes it may write to. The game's own palette
// pointers are kept and put back afterwards.
class MovieCallsTest : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        // Both pointers must be saved before they are redirected, or TearDown would restore the
        // test buffers.
        saved_black_ = BlackPalette;
        saved_current_ = CurrentPalette;
        BlackPalette = TestBlackPalette;
        CurrentPalette = TestCurrentPalette;
        std::memset(TestBlackPalette, 0, sizeof TestBlackPalette);
        GameType = GameMode::Single;
        MovieEscapeAllowed = 1;
        MovieScreenReady = 0;
        Watch = MovieWatch{};
        ClearPlayedMovies();
        platform::AddPumpHook(WatchThePlayingMovie);
    }
    void TearDown() override {
        // The hook list is shared by the whole program, so the hook must go before other tests
        // pump events.
        platform::RemovePumpHook(WatchThePlayingMovie);
        // Members are destroyed only after TearDown returns, so the archive is closed by hand
        // here, ahead of the base fixture's own clean-up.
        archive_movies_.reset();
        ClearPlayedMovies();
        GameType = GameMode::Single;
        MovieEscapeAllowed = 1;
        BlackPalette = saved_black_;
        CurrentPalette = saved_current_;
        InterfaceTest::TearDown();
    }

    // The demo movie as KEL1.VQA in the movie archive.
    void RegisterDemoMovie() {
        PackArchive("MOVIES.MIX", {{"KEL1.VQA", DemoMovie(context_)}});
        archive_movies_ = std::make_unique<MixFile>("MOVIES.MIX");
    }

    // True only if all 64,000 pixels have the colour; a single different pixel is enough to make
    // it false.
    static bool ScreenIs(uint8_t colour) {
        const uint8_t* screen = platform::VideoMemory();
        for (int i = 0; i < 320 * 200; ++i) {
            if (screen[i] != colour) return false;
        }
        return true;
    }
    static bool ShadowIs(uint8_t value) {
        for (int i = 0; i < kPaletteBytes; ++i) {
            if (PaletteShadow[i] != value) return false;
        }
        return true;
    }

    VirtualTicks ticks_;
    std::unique_ptr<MixFile> archive_movies_;
    uint8_t* saved_black_ = nullptr;
    uint8_t* saved_current_ = nullptr;
};

constexpr int32_t kDemoMovieFrames = 30;

// Plays the same movie under different game modes, Esc settings and clear requests, and compares
// the log record, the leftover keys, the screen and the palette shadow with each row's
// expectations.
TEST_F(MovieCallsTest, PlayMovieFollowsTheGameAndThePlayersKeys) {
    constexpr uint16_t kEsc = kKeyEscape;
    constexpr uint16_t kSpace = kKeySpace;
    RegisterDemoMovie();
    struct Case {
        const char* what;
        GameMode game;
        int32_t escape_allowed;
        std::vector<uint16_t> keys;
        ClearAfterMovie clear;
        size_t movies;
        int32_t frames;
        bool broken_off;
        bool cleared;
    };
    // In the Esc row the space is found at the first frame's look and does nothing, and Esc at the
    // second ends the movie, hence 2 frames. That row asks for no clear yet expects one. The
    // multiplayer row asks for a clear but expects none, since nothing plays.
    const Case cases[] = {
        {"a multiplayer game plays nothing", GameMode::Ipx, 1, {}, ClearAfterMovie::kYes, 0, 0, false, false},
        {"Esc breaks the movie off and forces the clear",
         GameMode::Single,
         1,
         {kSpace, kEsc},
         ClearAfterMovie::kNo,
         1,
         2,
         true,
         true},
        {"Esc is thrown away while it may not stop the movie",
         GameMode::Single,
         0,
         {kEsc, kEsc},
         ClearAfterMovie::kNo,
         1,
         kDemoMovieFrames,
         false,
         false},
        {"a movie played to its end is cleared when asked",
         GameMode::Single,
         1,
         {},
         ClearAfterMovie::kYes,
         1,
         kDemoMovieFrames,
         false,
         true},
    };
    for (const Case& c : cases) {
        // The log and Watch outlive a pass of the loop, so a previous row's record would otherwise
        // be counted in this one.
        ClearPlayedMovies();
        Watch = MovieWatch{};
        Watch.keys = c.keys;
        GameType = c.game;
        MovieEscapeAllowed = c.escape_allowed;
        // 5 marks an untouched screen: it can be told from the 0 of a cleared one.
        std::memset(platform::VideoMemory(), 5, 320 * 200);
        PlayMovie("KEL1", kMovieNoTheme, c.clear);
        const std::vector<PlayedMovie>& played = PlayedMovies();
        // This has to be an assertion that stops the test, since played.front() below needs a
        // record.
        ASSERT_EQ(played.size(), c.movies) << c.what;
        EXPECT_EQ(MovieAborted, 0) << c.what << ": PlayMovie clears the flag";
        if (c.escape_allowed != 0) {
            EXPECT_EQ(KeyPeek(), 0) << c.what << ": keys are taken while Esc counts";
        }
        // Keys left by this row must not reach the next one. It comes after the KeyPeek check,
        // which would otherwise always find the queue empty.
        KeyQueueClear();
        if (c.movies == 0) {
            EXPECT_TRUE(ScreenIs(5)) << c.what << ": not even the fade";
            continue;
        }
        const PlayedMovie& movie = played.front();
        EXPECT_STREQ(movie.name, "KEL1.VQA") << c.what;
        EXPECT_TRUE(movie.opened) << c.what;
        EXPECT_FALSE(movie.playing) << c.what;
        EXPECT_EQ(movie.frames, c.frames) << c.what;
        EXPECT_EQ(movie.broken_off, c.broken_off) << c.what;
        // The game's configuration: its frame callback, the 320 x 200 picture, no sound without a
        // sound driver.
        EXPECT_EQ(movie.config.frameCallback, MovieKeyCallback) << c.what;
        EXPECT_EQ(movie.config.bufferWidth, 320) << c.what;
        EXPECT_EQ(movie.config.bufferHeight, 200) << c.what;
        EXPECT_EQ(movie.config.optionFlags & kMovieSound, 0u) << c.what;
        EXPECT_NE(movie.config.optionFlags & kMovieShowCaptions, 0u) << c.what;
        // shadow_ones starts out true, so the check after this one means something only if the
        // hook really ran during the movie.
        EXPECT_GT(Watch.pumps, 0) << c.what;
        EXPECT_TRUE(Watch.shadow_ones) << c.what << ": the display holds 1s while the movie plays";
        if (c.cleared) {
            EXPECT_TRUE(ScreenIs(0)) << c.what;
            EXPECT_TRUE(ShadowIs(0)) << c.what;
        } else {
            // Neither wholly 0 nor wholly 5 means that a picture replaced the fill and was not
            // wiped.
            EXPECT_FALSE(ScreenIs(0) || ScreenIs(5)) << c.what << ": the last frame stays";
            EXPECT_TRUE(ShadowIs(1)) << c.what;
        }
        // BlackPalette points at a buffer that can be written to, so this shows that playing left
        // it all zeros.
        for (int i = 0; i < kPaletteBytes; ++i) ASSERT_EQ(BlackPalette[i], 0) << c.what;
    }
}

TEST_F(MovieCallsTest, AReadyScreenSkipsTheFadeOnceAndAMissingMovieReportsNothing) {
    std::memset(platform::VideoMemory(), 5, 320 * 200);
    // 7 is neither the 1s held during a movie nor the 0s after a clear, so finding it in the
    // shadow at the end shows that the palette was left alone.
    std::memset(TestCurrentPalette, 7, sizeof TestCurrentPalette);
    SetDisplayPalette(TestCurrentPalette);
    MovieScreenReady = 1;
    PlayMovie("NOSUCH", kMovieNoTheme, ClearAfterMovie::kNo);
    EXPECT_EQ(MovieScreenReady, 0);
    // A failed open is logged too, under the name with its extension added, but with opened false
    // and no frames.
    ASSERT_EQ(PlayedMovies().size(), 1u);
    EXPECT_STREQ(PlayedMovies()[0].name, "NOSUCH.VQA");
    EXPECT_FALSE(PlayedMovies()[0].opened);
    EXPECT_EQ(PlayedMovies()[0].frames, 0);
    EXPECT_TRUE(ScreenIs(5)) << "no fade and no clear for a ready screen";
    EXPECT_EQ(PaletteShadow[0], 7);
}

// A movie opened ahead plays when the caller says, and the log keeps the last movies opened.
TEST_F(MovieCallsTest, OpenedMoviesPlayWhenAskedAndTheLogKeepsTheLatest) {
    RegisterDemoMovie();
    ConfigureMoviePlayer();  // as the start-up does
    MovieHandle* const kept = OpenMovie("KEL1.VQA");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(OpenMovie("NOSUCH.VQA"), nullptr);
    // Together with the two opens above, this makes two more than the log can hold, so the records
    // of KEL1.VQA and NOSUCH.VQA are pushed out.
    for (size_t i = 0; i < kPlayedMovieLogSize; ++i) EXPECT_EQ(OpenMovie("GONE.VQA"), nullptr);
    // The kept movie's record has gone from the full log; it plays all the same.
    PlayOpenMovie(kept);
    CloseOpenMovie(kept);
    ASSERT_EQ(PlayedMovies().size(), kPlayedMovieLogSize);
    for (const PlayedMovie& movie : PlayedMovies()) EXPECT_STREQ(movie.name, "GONE.VQA");

    ClearPlayedMovies();
    // Two handles on one file at once: playing the second must count frames in the second record
    // only, though the first was opened earlier and is still open.
    MovieHandle* const first = OpenMovie("KEL1.VQA");
    MovieHandle* const second = OpenMovie("KEL1.VQA");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    PlayOpenMovie(second);
    CloseOpenMovie(first);
    CloseOpenMovie(second);
    ASSERT_EQ(PlayedMovies().size(), 2u);
    EXPECT_EQ(PlayedMovies()[0].frames, 0) << "closed unplayed";
    EXPECT_EQ(PlayedMovies()[1].frames, kDemoMovieFrames);
    // Frames are numbered from 0, so the last of 30 is 29.
    EXPECT_EQ(PlayedMovies()[1].last_frame, kDemoMovieFrames - 1);
}

TEST_F(MovieCallsTest, TheFileCallbackReadsWholeCountsThroughTheGameFiles) {
    // 70,000 is more than 16 bits can count, so a size cut to 16 bits would read only 4,464 bytes.
    std::vector<uint8_t> bytes(70000);
    // i * 7 alone would repeat every 256 bytes; the second term shifts each block against the one
    // before, so byte 0 is 0 and byte 256 is 1.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    PackArchive("MOVIES.MIX", {{"BIG.VQA", bytes}});
    MixFile archive("MOVIES.MIX");
    MovieHandle handle{};
    char name[] = "BIG.VQA";
    char missing[] = "NONE.VQA";
    // The callback answers 0 for success and 1 for failure. Its third argument is the file name
    // for an open and the destination for a read.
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
    // The order matters: the first read uses up the whole file, which is what puts the one-byte
    // read past the end.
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
    // Compared after all the steps, so it also shows that the failed read and the other operations
    // left the buffer as the first read filled it.
    EXPECT_EQ(read, bytes);
    // The steps left the position at the end of the file, so it is closed and opened anew before
    // the skip.
    ASSERT_EQ(MovieFileCallback(&handle, kMovieFileClose, nullptr, 0), 0);
    ASSERT_EQ(MovieFileCallback(&handle, kMovieFileOpen, name, 0), 0);
    EXPECT_EQ(MovieFileCallback(&handle, kMovieFileSkip, nullptr, 65536), 0);
    EXPECT_EQ(MovieFileCallback(&handle, kMovieFileRead, read.data(), 4), 0);
    EXPECT_EQ(std::memcmp(read.data(), bytes.data() + 65536, 4), 0) << "the skip moves from the position";
    EXPECT_EQ(MovieFileCallback(&handle, kMovieFileClose, nullptr, 0), 0);
    EXPECT_EQ(handle.fileObject, nullptr);
}

// The real player on the demo set's movie: chosen frames are copied from the screen while it shows them.
TEST_F(MovieCallsTest, TheDemoMoviePlaysThroughTheRealPlayer) {
    RegisterDemoMovie();
    Watch.wanted = {0, kDemoMovieFrames - 1};
    // The screen is cleared when the movie ends, so the pictures can only come from the copies the
    // hook takes during play.
    PlayMovie("KEL1", kMovieNoTheme, ClearAfterMovie::kYes);
    ASSERT_EQ(PlayedMovies().size(), 1u);
    EXPECT_EQ(PlayedMovies()[0].frames, kDemoMovieFrames);
    // Stops the test if a frame was missed, because both copies are indexed below.
    ASSERT_EQ(Watch.frames.size(), 2u);
    for (size_t i = 0; i < Watch.frames.size(); ++i) {
        // The copy is put back on the screen for Capture to take it from there; 64,000 is 320 x
        // 200 pixels. The golden pictures are named after the frame numbers, movie_kel1_frame0 and
        // movie_kel1_frame29.
        std::memcpy(platform::VideoMemory(), Watch.frames[i].data(), 64000);
        ExpectGolden(Capture(80, 50, 160, 100), "movie_kel1_frame" + std::to_string(Watch.wanted[i]));
    }
    EXPECT_NE(Watch.frames[0], Watch.frames[1]) << "the flag waves";
}

}  // namespace
