/*
 * Tests the stages of movie playback one by one: unpacking blocks, placing the picture, deciding
 * which frame is due, pausing and stopping, and loading chunks. Movies are built in memory and
 * served through the handle's I/O callback. Opening a movie already fills its ring of frame slots,
 * so tests can renumber those slots, set the clock and call a single stage without playing. The
 * frame callback records into globals that the fixture resets. After a close or a refused open the
 * tests set the file object again before opening the next movie.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/movie_player.h"
#include "media/movie_stream.h"
#include "platform/vga.h"
#include "tests/support/movie_test_support.h"
#include "tools/lib/vqa_writer.h"

namespace {

std::vector<int> callbackFrames;
std::vector<bool> callbackImages;
int stopAt = -1;

// A result other than zero asks the player to stop. With stopAt at -1 no frame matches, so
// playback runs on.
int32_t RecordFrame(uint8_t* image, int32_t frame) {
    callbackFrames.push_back(frame);
    callbackImages.push_back(image != nullptr);
    return frame == stopAt ? 1 : 0;
}

// The pattern shifts by 13 for each frame, so neighbouring frames differ.
std::vector<uint8_t> SimpleMovie(int frames, int w, int h, int rate = 15) {
    VqaSource source;
    source.width = w;
    source.height = h;
    source.frameRate = rate;
    source.groupSize = 5;
    for (int f = 0; f < frames; ++f) {
        std::vector<uint8_t> frame(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<uint8_t>((i * 7 + f * 13 + i / 5) % 251);
        source.frames.push_back(std::move(frame));
    }
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(WriteVqa(source, file, error)) << error;
    return file;
}

class MovieFramesTest : public testing::Test {
  protected:
    void SetUp() override {
        platform::BiosSetVideoMode(platform::kMode13);
        handle_ = MovieCreate();
        handle_->fileObject = &movie_;
        MovieSetIoHandler(handle_, MemoryMovieIo);
        // The defaults come first, since the lines after this one replace some of them.
        MovieDefaultConfig(&config_);
        config_.retraceSense = 0;
        config_.frameCallback = RecordFrame;
        callbackFrames.clear();
        callbackImages.clear();
        stopAt = -1;
    }
    void TearDown() override { MovieDestroy(handle_); }

    // The bytes are stored in the fixture because the I/O callback reads them from there for as
    // long as the movie is open.
    int32_t Open(const std::vector<uint8_t>& file) {
        movie_.bytes = file;
        return MovieOpen(handle_, "MOVIE.VQA", &config_);
    }
    MovieStreamData* Stream() { return handle_->stream; }
    // Numbers the loaded slots from `first` on, in ring order from the draw slot.
    void Renumber(int first) {
        MovieFrameSlot* slot = Stream()->drawSlot;
        for (int i = 0; i < config_.frameSlots; ++i, slot = slot->next) {
            slot->frameNumber = first + i;
            // Key marks from the real movie would stop the skipping early, as the key frame at 36
            // does on purpose in DueFramesAndSkippingLateOnes.
            slot->flags &= ~kFrameKey;
        }
    }
    // Gives null for a frame outside the ring; the callers ask only for numbers that Renumber has
    // just handed out.
    MovieFrameSlot* SlotOf(int frame) {
        MovieFrameSlot* slot = Stream()->drawSlot;
        for (int i = 0; i < config_.frameSlots; ++i, slot = slot->next) {
            if (slot->frameNumber == frame) return slot;
        }
        return nullptr;
    }

    MemoryMovie movie_;
    MovieHandle* handle_ = nullptr;
    MovieConfig config_{};
};

TEST(MovieUnpack, SolidBlocksAndCodebookEntries) {
    std::vector<uint8_t> codebook(530 * 8, 0);
    // Only entry 528 has contents. Its first four bytes are the upper row of a 4 × 2 block and the
    // other four the lower row.
    for (int i = 0; i < 8; ++i) codebook[528 * 8 + i] = static_cast<uint8_t>(0xA0 + i);
    // Two blocks side by side: low bytes first, then high bytes.
    const uint8_t pointers[4] = {0x23, 0x10, 0x0F, 0x02};
    std::vector<uint8_t> screen(16 * 2, 0xEE);
    // The first block is 0x0F23, where the high byte 0x0F means a solid block of colour 0x23. The
    // second is 0x0210, which is entry 528. The last argument is the width of a screen row, 16
    // bytes.
    MovieUnpack4x2(codebook.data(), 530, pointers, screen.data(), 2, 1, 16);
    const std::vector<uint8_t> top(screen.begin(), screen.begin() + 8);
    const std::vector<uint8_t> bottom(screen.begin() + 16, screen.begin() + 24);
    EXPECT_EQ(top, (std::vector<uint8_t>{0x23, 0x23, 0x23, 0x23, 0xA0, 0xA1, 0xA2, 0xA3}));
    EXPECT_EQ(bottom, (std::vector<uint8_t>{0x23, 0x23, 0x23, 0x23, 0xA4, 0xA5, 0xA6, 0xA7}));
    EXPECT_EQ(screen[8], 0xEE) << "nothing past the blocks";

    // An entry past the codebook leaves its block as it is.
    std::fill(screen.begin(), screen.end(), 0xEE);
    // With 528 entries the highest valid index is 527, so entry 528 is just outside. The solid
    // block needs no codebook and is still drawn.
    MovieUnpack4x2(codebook.data(), 528, pointers, screen.data(), 2, 1, 16);
    EXPECT_EQ(screen[4], 0xEE);
    EXPECT_EQ(screen[0], 0x23);
}

TEST_F(MovieFramesTest, PicturePlacement) {
    config_.bufferWidth = 320;
    config_.bufferHeight = 200;
    ASSERT_EQ(Open(SimpleMovie(6, 256, 160)), kMovieOk);
    MovieConfigureDrawer(handle_);
    // The picture is centred: (200 - 160) / 2 = 20 rows down and (320 - 256) / 2 = 32 columns in,
    // so 20 × 320 + 32 = 6432. Blocks of 4 × 2 make 64 across and 80 down.
    EXPECT_EQ(Stream()->screenOffset, 6432);
    EXPECT_EQ(Stream()->blocksPerRow, 64);
    EXPECT_EQ(Stream()->blockRows, 80);
    MovieClose(handle_);
    handle_->fileObject = &movie_;

    struct Case {
        uint32_t align;
        int32_t offset;
    };
    // Alignment 0 measures x and y from the left and top. Alignment 2 measures both from the far
    // edges, 320 - 40 = 280 and 200 - 30 = 170, and alignment 3 only y. The picture's size does
    // not enter into it.
    for (const Case c : {Case{0, 30 * 320 + 40}, Case{2, 170 * 320 + 280}, Case{3, 170 * 320 + 40}}) {
        config_.x = 40;
        config_.y = 30;
        config_.drawFlags = c.align << kMovieDrawAlignShift;
        ASSERT_EQ(Open(SimpleMovie(6, 32, 16)), kMovieOk);
        MovieConfigureDrawer(handle_);
        EXPECT_EQ(Stream()->screenOffset, c.offset) << c.align;
        MovieClose(handle_);
        handle_->fileObject = &movie_;
    }
}

TEST_F(MovieFramesTest, DueFramesAndSkippingLateOnes) {
    config_.frameSlots = 12;
    ASSERT_EQ(Open(SimpleMovie(12, 16, 8)), kMovieOk);
    MovieConfigureDrawer(handle_);

    // At 15 frames a second and 120 ticks, frame 30 is due and 31 is not.
    Renumber(30);
    Stream()->lastFrameDrawn = 29;
    // The clock runs at 60 ticks a second, so 120 ticks at 15 frames a second give 120 × 15 / 60 =
    // 30.
    MovieClockSet(handle_, 120, kMovieClockTicks);
    EXPECT_EQ(MovieClockMethod(), kMovieClockTicks);
    EXPECT_EQ(MovieFrameDue(handle_), kMovieOk);
    Stream()->drawSlot = Stream()->drawSlot->next;
    EXPECT_EQ(MovieFrameDue(handle_), kMovieNotDue);

    // Last drawn 32, the clock at 160 ticks (frame 40 due), 33 to 44 loaded: 33 to 39 are skipped.
    for (bool keyAt36 : {false, true}) {
        MovieClose(handle_);
        handle_->fileObject = &movie_;
        ASSERT_EQ(Open(SimpleMovie(12, 16, 8)), kMovieOk);
        MovieConfigureDrawer(handle_);
        // Comes after Open, which loads the slots with their true numbers, and before SlotOf,
        // which searches by the new ones.
        Renumber(33);
        // Skipping may not pass a key frame, so this one is drawn although frame 40 is already
        // due.
        if (keyAt36) SlotOf(36)->flags |= kFrameKey;
        // A skipped frame's palette is set with the next frame shown.
        MovieFrameSlot* withPalette = SlotOf(35);
        withPalette->flags |= kFrameHasPalette;
        // Without the packed mark the 768 bytes below are taken as they stand. Their values stay
        // under 61, within the six bits of a VGA colour component.
        withPalette->flags &= ~kFramePalettePacked;
        withPalette->paletteSize = 768;
        for (int i = 0; i < 768; ++i) withPalette->palette[i] = static_cast<uint8_t>(i % 61);
        Stream()->lastFrameDrawn = 32;
        callbackFrames.clear();
        MovieClockSet(handle_, 160, kMovieClockTicks);
        ASSERT_EQ(MovieFrameDue(handle_), kMovieOk);
        const int drawn = keyAt36 ? 36 : 40;
        EXPECT_EQ(Stream()->drawSlot->frameNumber, drawn);
        std::vector<int> skipped;
        for (int f = 33; f < drawn; ++f) skipped.push_back(f);
        // Skipped frames are reported to the callback too, in order: 33 to 35 with the key frame,
        // 33 to 39 without.
        EXPECT_EQ(callbackFrames, skipped);
        EXPECT_EQ(Stream()->framesSkipped, drawn - 33);
        if (!keyAt36) {
            // Frame 40 has no palette of its own here, so the colours compared below can only be
            // those held over from frame 35.
            ASSERT_EQ(MovieDrawDirect(handle_), kMovieOk);
            ASSERT_EQ(MoviePresentPending(handle_), kMovieOk);
            EXPECT_EQ(std::memcmp(platform::DacEntries(), withPalette->palette, 768), 0);
            EXPECT_FALSE(Stream()->pendingPalette);
        }
    }
}

TEST_F(MovieFramesTest, SlowMoviesNeverSkip) {
    config_.frameSlots = 8;
    ASSERT_EQ(Open(SimpleMovie(8, 16, 8, 9)), kMovieOk);
    MovieConfigureDrawer(handle_);
    Renumber(10);
    Stream()->lastFrameDrawn = 9;
    // 600 ticks at 9 frames a second are 600 × 9 / 60 = 90, so the movie is 80 frames behind and
    // still goes on with frame 10.
    MovieClockSet(handle_, 600, kMovieClockTicks);  // frame 90 due
    ASSERT_EQ(MovieFrameDue(handle_), kMovieOk);
    EXPECT_EQ(Stream()->drawSlot->frameNumber, 10);
    EXPECT_TRUE(callbackFrames.empty());
}

TEST_F(MovieFramesTest, PauseResumeAndStopByTheCallback) {
    ASSERT_EQ(Open(SimpleMovie(10, 16, 8)), kMovieOk);
    EXPECT_EQ(MoviePlay(handle_, kMoviePlayPause), kMoviePaused);
    const int32_t pausedAt = Stream()->pauseTime;
    // Half a second passes while the movie is paused, and none of it may count towards the playing
    // time.
    for (int i = 0; i < 30; ++i) MovieTimerTick();
    EXPECT_EQ(MoviePlay(handle_, kMoviePlayPause), kMoviePaused);
    EXPECT_EQ(Stream()->pauseTime, pausedAt) << "the pause time is taken once";
    EXPECT_EQ(MoviePlay(handle_, kMoviePlayStep), kMovieOk);
    EXPECT_EQ(MovieClockRead(handle_), pausedAt) << "the clock goes on from the pause";
    stopAt = 3;
    EXPECT_EQ(MoviePlay(handle_, kMoviePlayAll), kMovieEnded);
    // The list is not cleared after the single step, so it shows that the step and the full run
    // together give each frame once. The frame whose callback asks to stop is the last one
    // reported.
    EXPECT_EQ(callbackFrames, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(MoviePlay(handle_, kMoviePlayAll), kMovieEnded) << "a stopped movie stays ended";
}

TEST_F(MovieFramesTest, DrawingNothingLoadsEveryFrame) {
    config_.drawFlags = kMovieDrawNothing;
    ASSERT_EQ(Open(SimpleMovie(9, 16, 8)), kMovieOk);
    EXPECT_EQ(MoviePlay(handle_, kMoviePlayAll), kMovieEnded);
    // Frames are still read to the end when nothing is drawn, but the callback is not called for
    // them.
    EXPECT_EQ(Stream()->framesLoaded, 9);
    EXPECT_TRUE(callbackFrames.empty());
}

// Hand-built movies: codebook parts, and chunks that do not fit their buffers.
struct FrameChunks {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> chunks;
};

// Each picture is 8 × 2, two blocks, so its block indices take four bytes. The frames' chunks are
// written in the order given, with no container around them unless a test supplies one.
std::vector<uint8_t> BuildMovie(const std::vector<FrameChunks>& frames, int group, int entries) {
    ChunkBuilder builder;
    builder.Chunk("VQHD", MovieHeaderBytes(static_cast<int>(frames.size()), 8, 2, 15, group, entries));
    // Four bytes for each frame, the size the opening code requires; the tests here work with
    // zeros as offsets.
    builder.Chunk("FINF", std::vector<uint8_t>(frames.size() * 4, 0));
    for (const FrameChunks& frame : frames) {
        for (const auto& [id, data] : frame.chunks) {
            builder.Chunk(id, data);
        }
    }
    return builder.File();
}

TEST_F(MovieFramesTest, CodebookPartsJoinAndApplyFromTheNextFrame) {
    std::vector<uint8_t> first(38 * 8), second(38 * 8);
    for (size_t i = 0; i < first.size(); ++i) {
        first[i] = static_cast<uint8_t>(i);
        second[i] = static_cast<uint8_t>(200 - i % 100);
    }
    const std::vector<uint8_t> pointers = {0, 1, 0, 0};  // two blocks: entries 0 and 1
    auto part = [&](size_t from, size_t size) {
        return std::vector<uint8_t>(second.begin() + static_cast<ptrdiff_t>(from),
                                    second.begin() + static_cast<ptrdiff_t>(from + size));
    };
    std::vector<FrameChunks> frames(6);
    // The parts hold 101 + 101 + 100 = 302 bytes, and their sizes are not multiples of 8, so
    // entries are split between parts and must be joined byte by byte.
    frames[0].chunks = {{"CBF0", first}, {"CBP0", part(0, 101)}, {"VPT0", pointers}};
    frames[1].chunks = {{"CBP0", part(101, 101)}, {"VPT0", pointers}};
    frames[2].chunks = {{"CBP0", part(202, 100)}, {"VPT0", pointers}};
    for (int f = 3; f < 6; ++f) frames[f].chunks = {{"VPT0", pointers}};
    ASSERT_EQ(Open(BuildMovie(frames, 3, 38)), kMovieOk);
    // Nothing has been played yet: the codebooks were attached to the slots while Open loaded
    // them. Frame 2 brings the last part but still draws with the first codebook.
    MovieFrameSlot* slot = Stream()->frameSlots;
    for (int f = 0; f < 3; ++f, slot = slot->next) {
        EXPECT_EQ(slot->codebook, Stream()->codebooks) << f;
    }
    EXPECT_EQ(slot->codebook, Stream()->codebooks->next) << "frame 3 draws with the joined codebook";
    // Only the 302 bytes sent are compared; the buffer for 38 entries would take 304.
    EXPECT_EQ(std::memcmp(slot->codebook->buffer, second.data(), 302), 0);
    EXPECT_EQ(std::memcmp(Stream()->codebooks->buffer, first.data(), first.size()), 0);
}

TEST_F(MovieFramesTest, ChunksThatDoNotFitAreRefused) {
    // Two solid blocks of colour 0, so the frames that use these indices need no codebook.
    const std::vector<uint8_t> pointers = {0, 0, 0x0F, 0x0F};
    const std::vector<uint8_t> codebook(16, 1);
    auto withFirstFrame = [&](std::vector<std::pair<std::string, std::vector<uint8_t>>> chunks) {
        std::vector<FrameChunks> frames(6);
        frames[0].chunks = std::move(chunks);
        for (int f = 1; f < 6; ++f) frames[f].chunks = {{"VPT0", pointers}};
        return BuildMovie(frames, 3, 2);
    };
    std::vector<uint8_t> container;
    // A sound chunk in the usual layout: identifier, big-endian size, then two bytes of data.
    PutBig32(container, MovieChunkId("SND0"));
    PutBig32(container, 2);
    container.insert(container.end(), {0, 0});
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    // Each file has one fault, in its first frame except for the cut one. The header announces two
    // codebook entries, 16 bytes, which makes the 300-byte codebook far too large.
    const Case cases[] = {
        {"a palette of 770 bytes", withFirstFrame({{"CPL0", std::vector<uint8_t>(770)}, {"VPT0", pointers}})},
        {"a packed palette past its buffer",
         withFirstFrame({{"CPLZ", std::vector<uint8_t>(1800)}, {"VPT0", pointers}})},
        {"block indices past the buffer", withFirstFrame({{"VPT0", std::vector<uint8_t>(1100)}})},
        {"a codebook past its buffer",
         withFirstFrame({{"CBF0", std::vector<uint8_t>(300)}, {"VPT0", pointers}})},
        {"a packed part larger than the first",
         withFirstFrame(
             {{"CBPZ", std::vector<uint8_t>(10)}, {"CBPZ", std::vector<uint8_t>(12)}, {"VPT0", pointers}})},
        {"a sub-chunk a frame container may not hold", withFirstFrame({{"VQFR", container}})},
        {"the movie cut inside a frame",
         [&] {
             std::vector<uint8_t> file = withFirstFrame({{"CBF0", codebook}, {"VPT0", pointers}});
             // Each later frame is one chunk of 12 bytes. Cutting 20 removes the last frame and 8
             // bytes of the one before, which leaves only its identifier.
             file.resize(file.size() - 20);
             return file;
         }()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Open(c.file), kMovieReadError) << c.what;
        EXPECT_EQ(handle_->stream, nullptr) << c.what;
        handle_->fileObject = &movie_;
    }
    // The same builder with chunks that fit is accepted, so the refusals come from the altered
    // chunks, and the handle still works after them.
    EXPECT_EQ(Open(withFirstFrame({{"CBF0", codebook}, {"VPT0", pointers}})), kMovieOk);
}

}  // namespace
