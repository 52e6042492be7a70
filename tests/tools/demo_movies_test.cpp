#include "tools/lib/demo_movies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/surface.h"
#include "media/movie_player.h"
#include "media/zva_animation.h"
#include "tests/support/file_fixture.h"
#include "tests/support/movie_test_support.h"
#include "tests/tools/built_demo_set.h"
#include "tools/lib/mix_writer.h"

namespace {

const DemoContext& Context() {
    static const DemoContext context = [] {
        DemoContext loaded;
        std::string error;
        EXPECT_TRUE(LoadDemoContext(KORVALD_DEMO_DATA, loaded, error)) << error;
        return loaded;
    }();
    return context;
}

// The files of one archive as the build wrote them into its set (the bytes made here, as the set's own
// test checks), or made here when that set is not there: making every movie again costs more than
// playing them.
class DemoArchiveFiles {
  public:
    DemoArchiveFiles(const char* archive, DemoMaker make) : make_(make) {
        built_ = ReadBuiltDemoArchive(archive, archive_);
    }
    bool Get(const std::string& name, DemoBytes& bytes, std::string& error) const {
        return built_ ? ExtractMixMember(archive_, name, bytes, error) : make_(Context(), name, bytes, error);
    }

  private:
    DemoMaker make_;
    bool built_ = false;
    std::vector<uint8_t> archive_;
};

class DemoMoviesTest : public FileTest {};

// Every animation opens through the game's reader with the frames its screen needs and the game's
// palette, and every frame draws.
TEST_F(DemoMoviesTest, AnimationsHaveTheFramesTheirScreensNeed) {
    struct Need {
        const char* name;
        int frames;
    };
    const Need needs[] = {{"CHOOSE.ZVA", 15},  {"GREYERTH.ZVA", 1}, {"E-BWTOCL.ZVA", 1}, {"EARTH_E.ZVA", 75},
                          {"EARTH_A.ZVA", 75}, {"EUROPE.ZVA", 16},  {"S-KELIN2.ZVA", 2}, {"SCRSCN1.ZVA", 2}};
    ASSERT_EQ(DemoAnimationNames().size(), std::size(needs));
    PixelBuffer screen(320, 200);
    const DemoArchiveFiles animations("TRANSIT.MIX", MakeDemoAnimation);
    for (const Need& need : needs) {
        DemoBytes bytes;
        std::string error;
        ASSERT_TRUE(animations.Get(need.name, bytes, error)) << error;
        WriteHostFile(need.name, bytes);
        std::vector<uint8_t> palette(768, 0);
        AnimFile* anim = AnimFileOpen(need.name, nullptr, 0, 0, palette.data());
        ASSERT_NE(anim, nullptr) << need.name;
        EXPECT_GE(AnimFrameCount(anim), need.frames) << need.name;
        EXPECT_TRUE(std::equal(palette.begin(), palette.end(), Context().palette.begin())) << need.name;
        EXPECT_LE(AnimFrameX(anim) + AnimFrameWidth(anim), 320);
        EXPECT_LE(AnimFrameY(anim) + AnimFrameHeight(anim), 200);
        for (int n = 0; n < AnimFrameCount(anim); ++n) EXPECT_EQ(AnimFrameToView(anim, screen, n, 0, 0), 1);
        AnimFileClose(anim);
    }
    // The side choice's emblem shows another face at frame 14 than at frame 0.
    DemoBytes bytes;
    std::string error;
    ASSERT_TRUE(animations.Get("CHOOSE.ZVA", bytes, error)) << error;
    AnimFile* anim = AnimFileOpen("CHOOSE.ZVA", nullptr, 0, 0, nullptr);
    ASSERT_NE(anim, nullptr);
    AnimFrameToView(anim, screen, 0, 0, 0);
    const std::vector<uint8_t> first(screen.Offset(), screen.Offset() + 320 * 200);
    AnimFrameToView(anim, screen, 14, 0, 0);
    EXPECT_NE(std::vector<uint8_t>(screen.Offset(), screen.Offset() + 320 * 200), first);
    AnimFileClose(anim);
}

int shown = 0;
int32_t CountShown(uint8_t*, int32_t) {
    ++shown;
    return 0;
}

TEST(DemoMovies, MoviesPlayThroughTheGamesPlayer) {
    const DemoArchiveFiles movies("MOVIES.MIX", MakeDemoMovie);
    for (const std::string& name : DemoMovieNames()) {
        DemoBytes bytes;
        std::string error;
        ASSERT_TRUE(movies.Get(name, bytes, error)) << error;
        MovieHandle* handle = MovieCreate();
        MemoryMovie memory;
        memory.bytes = bytes;
        handle->fileObject = &memory;
        MovieSetIoHandler(handle, MemoryMovieIo);
        MovieConfig config;
        MovieDefaultConfig(&config);
        config.retraceSense = 0;
        config.optionFlags |= kMovieSingleStep;
        config.frameCallback = CountShown;
        shown = 0;
        ASSERT_EQ(MovieOpen(handle, name.c_str(), &config), kMovieOk) << name;
        EXPECT_EQ(MoviePlay(handle, kMoviePlayAll), kMovieEnded);
        EXPECT_EQ(shown, handle->header.frames) << name;
        EXPECT_GE(handle->header.frames, 6);
        // A campaign's first briefing follows the side choice, whose picture stays on the screen
        // under a dark palette: it covers the whole screen.
        if (name.rfind("BRF-", 0) == 0 && name.substr(5, 2) == "01") {
            EXPECT_EQ(handle->header.width, 320) << name;
            EXPECT_EQ(handle->header.height, 200) << name;
        }
        MovieDestroy(handle);
    }
}

}  // namespace
