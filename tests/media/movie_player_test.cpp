/*
 * Plays whole movies from encoded sources and compares every shown frame with its original, then
 * checks which files opening refuses. Sources are encoded in memory and read back through the
 * handle's I/O callback. During playback the frame callback looks at the screen or the image
 * buffer and stores its verdicts in a global record, which the test reads after playback has
 * ended. That record must point at the source before playing starts, and the file object is set
 * again after each close or refused open.
 */
#include "media/movie_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/movie_stream.h"
#include "platform/vga.h"
#include "tests/support/movie_test_support.h"
#include "tools/lib/vqa_writer.h"

namespace {

// Pictures that change from frame to frame: noise in one band (many distinct blocks), solid colour
// elsewhere, so both kinds of block are drawn.
std::vector<std::vector<uint8_t>> MakeFrames(int count, int w, int h, uint32_t seed) {
    std::vector<std::vector<uint8_t>> frames;
    for (int n = 0; n < count; ++n) {
        std::vector<uint8_t> frame(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint8_t& p = frame[static_cast<size_t>(y) * w + x];
                if (y < h / 2) {
                    // The seed carries on from frame to frame, so the noise differs each time.
                    // Unsigned arithmetic wraps, and the top byte is taken as the colour.
                    seed = seed * 1103515245u + 12345u;
                    p = static_cast<uint8_t>(seed >> 24);
                } else {
                    // Stripes 8 pixels wide in colours 16 to 23, so each 4 × 2 block has a single
                    // colour. They move by one stripe a frame: the leftmost is 16 in frame 0 and
                    // 17 in frame 1.
                    p = static_cast<uint8_t>(16 + (x / 8 + n) % 8);
                }
            }
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<uint8_t> Palette(int shade) {
    std::vector<uint8_t> palette(768);
    // Kept below 64, because a VGA colour component has six bits. The shade makes each palette of
    // a movie different.
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>((i + shade) % 64);
    return palette;
}

// A palette comes with frames 0, 4, 8 and so on, and the others have an empty one. Frame 0 must
// have a palette, since WatchFrame searches back as far as that.
VqaSource Source(int frames, int w, int h) {
    VqaSource source;
    source.width = w;
    source.height = h;
    source.frameRate = 15;
    source.groupSize = 5;
    source.frames = MakeFrames(frames, w, h, 99);
    for (int f = 0; f < frames; ++f)
        source.palettes.push_back(f % 4 == 0 ? Palette(f) : std::vector<uint8_t>{});
    return source;
}

std::vector<uint8_t> Encode(const VqaSource& source) {
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(WriteVqa(source, file, error)) << error;
    return file;
}

// What the frame callback saw: the frames in order, and whether each one was on screen as its source.
struct Watch {
    const VqaSource* source = nullptr;
    int screenX = 0, screenY = 0;
    std::vector<int> frames;
    std::vector<bool> matched;
    std::vector<bool> paletteMatched;
    int stopAfter = -1;
    std::vector<uint8_t> palette;
};
Watch watch;

// Compares row by row, since the screen's rows are wider than the picture's. Pixels around the
// picture are not looked at.
bool ScreenShows(const std::vector<uint8_t>& picture, const uint8_t* screen, int pitch) {
    for (int y = 0; y < watch.source->height; ++y) {
        if (std::memcmp(screen + (watch.screenY + y) * pitch + watch.screenX,
                        picture.data() + static_cast<size_t>(y) * watch.source->width,
                        watch.source->width) != 0) {
            return false;
        }
    }
    return true;
}

// Runs inside MoviePlay, while the frame is still displayed; a later look would find another
// picture. Without an image the frame was drawn straight to video memory, so that is compared
// instead.
int32_t WatchFrame(uint8_t* image, int32_t frame) {
    watch.frames.push_back(frame);
    const std::vector<uint8_t>& picture = watch.source->frames[frame];
    watch.matched.push_back(image ? ScreenShows(picture, image, 320)
                                  : ScreenShows(picture, platform::VideoMemory(), 320));
    // The palette in effect: the last one given up to this frame.
    int with = frame;
    while (with > 0 && watch.source->palettes[with].empty()) --with;
    watch.paletteMatched.push_back(
        std::memcmp(platform::DacEntries(), watch.source->palettes[with].data(), 768) == 0);
    return frame == watch.stopAfter ? 1 : 0;
}

class MovieTest : public testing::Test {
  protected:
    void SetUp() override {
        platform::BiosSetVideoMode(platform::kMode13);
        handle_ = MovieCreate();
        ASSERT_NE(handle_, nullptr);
        handle_->fileObject = &movie_;
        MovieSetIoHandler(handle_, MemoryMovieIo);
        MovieDefaultConfig(&config_);
        config_.retraceSense = 0;
        config_.frameCallback = WatchFrame;
        watch = Watch{};
    }
    void TearDown() override { MovieDestroy(handle_); }

    int32_t Open(const std::vector<uint8_t>& file) {
        movie_.bytes = file;
        return MovieOpen(handle_, "MOVIE.VQA", &config_);
    }

    MemoryMovie movie_;
    MovieHandle* handle_ = nullptr;
    MovieConfig config_{};
};

TEST_F(MovieTest, EveryFrameShownEqualsItsSource) {
    struct Case {
        const char* what;
        bool pack, containers;
        uint32_t drawFlags;
        int32_t videoMode;
        int w, h;
    };
    const Case cases[] = {
        {"packed, drawn straight to the screen", true, false, 0, kMovieVideoMode13, 64, 40},
        {"stored, in frame containers, buffered", false, true, kMovieDrawBuffered, kMovieVideoMode13, 64, 40},
        {"packed, the whole screen, buffered", true, false, kMovieDrawBuffered, kMovieVideoMode13, 320, 200},
        {"drawn into the image buffer only", true, true, kMovieDrawBuffered, 0, 48, 20},
    };
    for (const Case& c : cases) {
        // With groups of 5 frames, 23 make four full groups and one of three, so a short last
        // group is covered too.
        VqaSource source = Source(23, c.w, c.h);
        source.pack = c.pack;
        source.frameContainers = c.containers;
        watch = Watch{};
        // Points at a local of this loop pass, which stays alive until the movie has been played
        // and closed.
        watch.source = &source;
        // The picture is expected in the centre: 64 × 40 starts at column 128 and row 80, and the
        // full screen at 0, 0.
        watch.screenX = (320 - c.w) / 2;
        watch.screenY = (200 - c.h) / 2;
        config_.drawFlags = c.drawFlags;
        config_.videoMode = c.videoMode;
        ASSERT_EQ(Open(Encode(source)), kMovieOk) << c.what;
        EXPECT_EQ(MoviePlay(handle_, kMoviePlayAll), kMovieEnded) << c.what;
        ASSERT_EQ(watch.frames.size(), 23u) << c.what;
        for (int f = 0; f < 23; ++f) {
            EXPECT_EQ(watch.frames[f], f) << c.what;
            EXPECT_TRUE(watch.matched[f]) << c.what << " frame " << f;
            // With video mode 0 the movie goes only to the image buffer, so the palette is not
            // compared.
            if (c.videoMode == kMovieVideoMode13) {
                EXPECT_TRUE(watch.paletteMatched[f]) << c.what << " frame " << f;
            }
        }
        MovieStats stats;
        // Read before MovieClose, which takes the stream away.
        MovieGetStats(handle_, &stats);
        EXPECT_EQ(stats.framesSkipped, 0);
        EXPECT_EQ(stats.framesLoaded, 23);
        MovieClose(handle_);
        EXPECT_EQ(handle_->stream, nullptr);
        EXPECT_EQ(handle_->io, MemoryMovieIo) << "the handle keeps its file callback";
        handle_->fileObject = &movie_;
        EXPECT_FALSE(movie_.open);
    }
}

TEST_F(MovieTest, OpenRefusesWhatItCannotPlay) {
    const std::vector<uint8_t> good = Encode(Source(8, 32, 16));
    // The unaltered file has to open first; otherwise the refusals below would prove nothing about
    // the changes made to it.
    ASSERT_EQ(Open(good), kMovieOk);
    MovieClose(handle_);
    handle_->fileObject = &movie_;

    const std::vector<uint8_t> header = MovieHeaderBytes(8, 32, 16, 15, 5, 4);
    std::vector<uint8_t> shortHeader(header.begin(), header.begin() + 40);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int32_t result;
    };
    std::vector<uint8_t> otherForm = good;
    // The form type follows the four-byte FORM identifier and the four-byte size.
    std::memcpy(otherForm.data() + 8, "AIFF", 4);
    std::vector<uint8_t> cut(good.begin(), good.begin() + 60);
    // The result tells the two kinds of refusal apart: a form or header that cannot be played is
    // not a movie, while data that ends early or has the wrong size is a read error. The index of
    // 28 bytes covers seven frames, and eight need 32.
    const Case cases[] = {
        {"another form type", otherForm, kMovieNotMovie},
        {"a header of 40 bytes", ChunkBuilder().Chunk("VQHD", shortHeader).File(), kMovieNotMovie},
        {"cut inside the header chunks", cut, kMovieReadError},
        {"a frame index of the wrong size",
         ChunkBuilder().Chunk("VQHD", header).Chunk("FINF", std::vector<uint8_t>(28)).File(),
         kMovieReadError},
        {"a picture larger than the screen",
         ChunkBuilder().Chunk("VQHD", MovieHeaderBytes(8, 400, 16, 15, 5, 4)).File(), kMovieNotMovie},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Open(c.file), c.result) << c.what;
        EXPECT_EQ(handle_->stream, nullptr) << c.what;
        // A refused open has to close the file itself, because these cases do not call MovieClose.
        EXPECT_FALSE(movie_.open) << c.what;
        handle_->fileObject = &movie_;
    }

    // An unknown chunk among the header chunks is skipped.
    std::vector<uint8_t> extra = good;
    // The size is 3, so a padding byte follows to keep chunks on even offsets. A reader that skips
    // only three bytes would take the next identifier from the wrong place.
    const std::vector<uint8_t> junk = {'J', 'U', 'N', 'K', 0, 0, 0, 3, 1, 2, 3, 0};
    extra.insert(extra.begin() + 12, junk.begin(), junk.end());
    // The form's size leaves out its own identifier and size field, 8 bytes, and is stored with
    // the high byte first.
    const uint32_t formSize = static_cast<uint32_t>(extra.size() - 8);
    for (int i = 0; i < 4; ++i) extra[4 + i] = static_cast<uint8_t>(formSize >> (24 - 8 * i));
    EXPECT_EQ(Open(extra), kMovieOk);
    MovieClose(handle_);
    handle_->fileObject = &movie_;

    // Fewer frames than frame slots.
    config_.frameSlots = 9;
    EXPECT_EQ(Open(good), kMovieReadError);
}

}  // namespace
