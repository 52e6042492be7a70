/*
 * Checks how a movie's sound gets from the file to the sound driver and how the movie clock
 * follows it. A test builds a small movie in memory, opens it through the fixture and then looks
 * at the stream: decoded sound passes through a temporary buffer into a ring of blocks, whose
 * flags tell the driver's fill callback which blocks are ready. Some tests set the flags and
 * offsets by hand to reach a full ring or an underrun without waiting for one, others play the
 * movie to its end. The configuration has to be complete before the movie is opened.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/movie_player.h"
#include "media/movie_stream.h"
#include "platform/settings.h"
#include "platform/sound_kit.h"
#include "platform/vga.h"
#include "tests/support/movie_test_support.h"
#include "tools/lib/vqa_writer.h"

namespace {

// A global because the frame callback is a plain function with no context argument; SetUp sets it
// back to 0 for each test.
int framesShown = 0;
int32_t CountFrame(uint8_t*, int32_t) {
    ++framesShown;
    return 0;
}

// Writes interleaved samples. Dividing by the channel count gives both channels of a frame the
// same value, from -1000 to 960; in 8 bits that becomes 66 to 188 around the middle of 128.
PcmSound Tone(int seconds, int bits, int channels) {
    PcmSound pcm;
    pcm.rate = 22050;
    pcm.bits = bits;
    pcm.channels = channels;
    const int samples = pcm.rate * seconds * channels;
    for (int i = 0; i < samples; ++i) {
        const int value = ((i / channels) % 50) * 40 - 1000;  // a saw tooth, not silence
        if (bits == 8) {
            pcm.bytes.push_back(static_cast<uint8_t>(128 + value / 16));
        } else {
            PutLittle16(pcm.bytes, static_cast<uint32_t>(static_cast<int16_t>(value)));
        }
    }
    return pcm;
}

// At 15 frames a second, 8 frames last about half a second and 30 last two. Each picture is filled
// with its own number. The write is checked with EXPECT because ASSERT cannot be used in a
// function that returns a value.
std::vector<uint8_t> MovieWithSound(int frames, const PcmSound& pcm, VqaAudioCodec codec) {
    VqaSource source;
    source.width = 16;
    source.height = 8;
    source.frameRate = 15;
    source.groupSize = 5;
    for (int f = 0; f < frames; ++f) source.frames.emplace_back(16 * 8, static_cast<uint8_t>(f));
    source.hasAudio = true;
    source.audio = pcm;
    source.audioCodec = codec;
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(WriteVqa(source, file, error)) << error;
    return file;
}

class MovieAudioTest : public testing::Test {
  protected:
    void SetUp() override {
        platform::BiosSetVideoMode(platform::kMode13);
        handle_ = MovieCreate();
        handle_->fileObject = &movie_;
        MovieSetIoHandler(handle_, MemoryMovieIo);
        // Fills in the whole configuration, so the changes that follow, and those a test makes
        // before Open, must come after it.
        MovieDefaultConfig(&config_);
        config_.retraceSense = 0;
        config_.frameCallback = CountFrame;
        framesShown = 0;
    }
    void TearDown() override { MovieDestroy(handle_); }
    int32_t Open(const std::vector<uint8_t>& file) {
        // The bytes are copied into the fixture, because the handle reads through movie_ after
        // Open has returned and the argument is often a temporary.
        movie_.bytes = file;
        return MovieOpen(handle_, "SOUND.VQA", &config_);
    }
    MovieStreamData* Stream() { return handle_->stream; }

    MemoryMovie movie_;
    MovieHandle* handle_ = nullptr;
    MovieConfig config_{};
};

TEST_F(MovieAudioTest, TheRingHoldsWholeBlocksOfOneAndAHalfSeconds) {
    // One and a half seconds of 8-bit mono at 22050 is 33075 bytes, which holds four whole blocks
    // of 8192; the remaining 307 bytes are dropped and the ring is 32768 bytes long.
    config_.audioBlockSize = 8192;
    ASSERT_EQ(Open(MovieWithSound(8, Tone(1, 8, 1), VqaAudioCodec::Raw)), kMovieOk);
    ASSERT_TRUE(handle_->config.optionFlags & kMovieSound);
    EXPECT_EQ(Stream()->bytesPerSecond, 22050);
    EXPECT_EQ(Stream()->blockCount, 4);
    EXPECT_EQ(Stream()->blockCount * Stream()->blockSize, 32768);
    EXPECT_GE(handle_->config.driverHandle, 0) << "the player opened a driver itself";
}

// What the codec's decoder makes of every SND2 chunk of a file, one after the other.
std::vector<uint8_t> DecodeAdpcmChunks(const std::vector<uint8_t>& file, int bits, int channels) {
    // One state serves all the chunks, since each goes on from the predictor and step the one
    // before left behind. Starting afresh per chunk would give other samples from the second chunk
    // on.
    std::vector<uint8_t> pcm;
    AdpcmState state;
    state.bits = static_cast<uint16_t>(bits);
    state.channels = static_cast<uint16_t>(channels);
    AdpcmInit(&state);
    // Chunks start after the 12-byte form header. Each has a 4-byte name and a big-endian size
    // that leaves out the padding byte after odd data, so the step to the next one rounds the size
    // up to even.
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint32_t size = ReadBig32(file.data() + at + 4);
        if (ReadBig32(file.data() + at) == MovieChunkId("SND2")) {
            // A byte holds two samples of bits / 8 bytes each, so size * bits / 4: 1000 bytes
            // become 4000 in 16 bits and 2000 in 8.
            std::vector<uint8_t> out(size * bits / 4);
            state.source = file.data() + at + 8;
            state.destination = out.data();
            AdpcmDecode(&state, static_cast<int>(out.size()), static_cast<int>(size));
            pcm.insert(pcm.end(), out.begin(), out.end());
        }
        at += 8 + ((size + 1) & ~1u);
    }
    return pcm;
}

// Each codec's audio reaches the ring as its decoder gives it: for stored and delta-coded sound that
// is the source itself.
TEST_F(MovieAudioTest, ChunksReachTheRingDecoded) {
    struct Case {
        VqaAudioCodec codec;
        int bits, channels;
    };
    for (const Case c : {Case{VqaAudioCodec::Raw, 8, 1}, Case{VqaAudioCodec::Delta8, 8, 1},
                         Case{VqaAudioCodec::Adpcm, 16, 1}, Case{VqaAudioCodec::Adpcm, 16, 2}}) {
        const PcmSound pcm = Tone(2, c.bits, c.channels);
        const std::vector<uint8_t> file = MovieWithSound(8, pcm, c.codec);
        // The ADPCM reference comes from the same decoder the player uses, so this compares the
        // order and placing of the data in the ring, not the decoding itself.
        const std::vector<uint8_t> expected =
            c.codec == VqaAudioCodec::Adpcm ? DecodeAdpcmChunks(file, c.bits, c.channels) : pcm.bytes;
        ASSERT_EQ(Open(file), kMovieOk);
        MovieStreamData* s = Stream();
        // The lead of half a second and the first frame went straight into the ring.
        const uint32_t bytes = s->audioWrite;
        ASSERT_GT(bytes, 0u);
        ASSERT_LE(bytes, expected.size());
        EXPECT_EQ(std::memcmp(s->audioRing, expected.data(), bytes), 0)
            << static_cast<int>(c.codec) << " " << c.channels;
        MovieClose(handle_);
        // The handle is used again for the next case, so it gets its file object back before the
        // next Open.
        handle_->fileObject = &movie_;
    }
}

TEST_F(MovieAudioTest, AdpcmChunksUnpackToFourTimesTheirSizeInSixteenBits) {
    for (int bits : {16, 8}) {
        ChunkBuilder builder;
        std::vector<uint8_t> header = MovieHeaderBytes(6, 8, 2, 15, 5, 1);
        // The sound fields are patched in by hand: the flag at offset 2, the rate at 24, the
        // channels at 26 and the bits at 27.
        header[2] = kMovieHasAudio;
        WriteLittle16(header.data() + 24, 22050);
        header[26] = 1;
        header[27] = static_cast<uint8_t>(bits);
        builder.Chunk("VQHD", header).Chunk("FINF", std::vector<uint8_t>(24));
        for (int f = 0; f < 6; ++f) {
            builder.Chunk("SND2", std::vector<uint8_t>(1000, 0x11));
            builder.Chunk("VPT0", {0, 0, 0x0F, 0x0F});
        }
        ASSERT_EQ(Open(builder.File()), kMovieOk) << bits;
        const uint32_t each = bits == 16 ? 4000 : 2000;
        // Of the six sound chunks, five have reached the ring and one still waits in the temporary
        // buffer: 20000 and 4000 bytes in 16 bits, 10000 and 2000 in 8.
        EXPECT_EQ(Stream()->audioWrite, 5 * each) << bits;
        EXPECT_EQ(Stream()->audioTempFill, static_cast<int32_t>(each)) << bits;
        MovieClose(handle_);
        handle_->fileObject = &movie_;
    }
}

TEST_F(MovieAudioTest, AQueueThatWouldEndInABlockStillPlayingWaits) {
    config_.audioBlockSize = 2048;
    ASSERT_EQ(Open(MovieWithSound(8, Tone(1, 8, 1), VqaAudioCodec::Raw)), kMovieOk);
    MovieStreamData* s = Stream();
    const int32_t ring = s->blockCount * s->blockSize;
    // Open has already queued sound, so the flags are cleared to start from a ring with no block
    // in use.
    std::fill(s->blockFlags, s->blockFlags + s->blockCount, int16_t{0});
    // 300 bytes from here take the last 100 of the ring and the first 200 of block 0. While block
    // 0 is flagged, none of the chunk may be copied, not even the part that fits, so that a later
    // call can queue it whole.
    s->audioWrite = static_cast<uint32_t>(ring - 100);
    s->blockFlags[0] = 1;  // playing
    s->audioTempFill = 300;
    std::memset(s->audioTemp, 0x5A, 300);
    EXPECT_EQ(MovieAudioQueue(handle_), kMovieBusy);
    EXPECT_EQ(s->audioTempFill, 300) << "the chunk waits";
    s->blockFlags[0] = 0;
    EXPECT_EQ(MovieAudioQueue(handle_), kMovieOk);
    EXPECT_EQ(s->audioWrite, 200u);
    EXPECT_EQ(s->blockFlags[s->blockCount - 1], 1) << "the block the data ran through";
    EXPECT_EQ(s->blockFlags[0], 0) << "the block the data ends in waits for the next chunk";
    // The last byte before the wrap and the last one after it, which shows that both pieces were
    // copied.
    EXPECT_EQ(s->audioRing[ring - 1], 0x5A);
    EXPECT_EQ(s->audioRing[199], 0x5A);
}

TEST_F(MovieAudioTest, UnderrunsRepeatTheBlockAndTheClockFollowsTheAudio) {
    config_.audioBlockSize = 2048;
    ASSERT_EQ(Open(MovieWithSound(8, Tone(1, 8, 1), VqaAudioCodec::Raw)), kMovieOk);
    ASSERT_EQ(MoviePlay(handle_, kMoviePlayStep), kMovieOk);
    MovieStreamData* s = Stream();
    ASSERT_TRUE(s->audioFlags & kMovieAudioPlaying);
    EXPECT_EQ(MovieClockMethod(), kMovieClockAudio);
    // With no block ready, the callback called by hand below must find an underrun. It then offers
    // the same block again and counts it, leaving the play position where it was.
    std::fill(s->blockFlags, s->blockFlags + s->blockCount, int16_t{0});
    const uint32_t position = s->playPosition;
    s->sampleRecord.fill(handle_->config.driverHandle, 0, s->sampleHandle);
    EXPECT_EQ(s->underruns, 1);
    EXPECT_EQ(s->playPosition, position) << "the same block again";
    // Now the next block is ready, so the position moves on by one block of 2048, or back to 0
    // when that reaches the end of the ring.
    s->blockFlags[(s->blockPlaying + 1) % s->blockCount] = 1;
    s->sampleRecord.fill(handle_->config.driverHandle, 0, s->sampleHandle);
    EXPECT_EQ(s->underruns, 1);
    EXPECT_EQ(s->playPosition,
              position + 2048 < static_cast<uint32_t>(s->blockCount * 2048) ? position + 2048 : 0);
    // The clock's audio source leaves the repeated blocks out.
    const int64_t frames = MovieAudioFrames(handle_);
    // In 8-bit mono a block of 2048 bytes is 2048 frames, and one was repeated. The result is in
    // sixtieths of a second: with 4096 frames played it would be 2048 * 60 / 22050 = 5.
    EXPECT_EQ(MovieAudioPosition(handle_), static_cast<int32_t>((frames - 2048) * 60 / 22050));
}

TEST_F(MovieAudioTest, ClockFallsBackWithoutAudioOrTicks) {
    // Sound is switched off before Open although the file has some, so there is no audio position
    // to read and the clock has to choose another source.
    config_.optionFlags &= ~kMovieSound;
    ASSERT_EQ(Open(MovieWithSound(8, Tone(1, 8, 1), VqaAudioCodec::Raw)), kMovieOk);
    MovieClockSet(handle_, 100, kMovieClockAudio);
    EXPECT_EQ(MovieClockMethod(), kMovieClockTicks) << "no audio: the timer ticks";
    EXPECT_EQ(MovieClockRead(handle_), 100);
    MovieTimerTick();
    EXPECT_EQ(MovieClockRead(handle_), 101);
    MovieTimerClose(handle_);
    MovieClockSet(handle_, 100, kMovieClockAudio);
    EXPECT_EQ(MovieClockMethod(), kMovieClockSystem) << "no tick event: the system time";
}

TEST_F(MovieAudioTest, AMovieWithSoundPlaysToItsEnd) {
    ASSERT_EQ(Open(MovieWithSound(30, Tone(2, 16, 1), VqaAudioCodec::Adpcm)), kMovieOk);
    EXPECT_EQ(MoviePlay(handle_, kMoviePlayAll), kMovieEnded);
    EXPECT_EQ(framesShown, 30);
    EXPECT_TRUE(MovieAudioDrained(handle_));
    // Both the pictures and the tone last two seconds, 44100 frames; the test asks for at least
    // nine tenths of them, 39690.
    EXPECT_GE(MovieAudioFrames(handle_), 2 * 22050 * 9 / 10) << "the sound was played out";
}

TEST(MovieCards, FirstMatchingDeviceAndTheLaterPreferredOne) {
    const MovieDetection detection = {4, {{0xE016, 16, 2}, {0xE009, 8, 1}, {0xE011, 8, 1}, {0xE00F, 8, 1}}};
    EXPECT_EQ(MovieFindCard(&detection, 16, 2), 0xE016);
    // Both the sample size and the channel count must match. The first match here is 0xE009, but
    // the later 0xE00F takes its place; in the second list 0xE011 comes first and keeps its place
    // against the same 0xE00F.
    EXPECT_EQ(MovieFindCard(&detection, 8, 1), 0xE00F);
    EXPECT_EQ(MovieFindCard(&detection, 16, 1), -1);
    const MovieDetection plain = {2, {{0xE011, 8, 1}, {0xE00F, 8, 1}}};
    EXPECT_EQ(MovieFindCard(&plain, 8, 1), 0xE011);
}

}  // namespace

namespace {

// The whole of a movie's sound reaches the driver, its last partial block too: the capture device
// records every frame of the tone before the movie stops its sample.
TEST_F(MovieAudioTest, TheSoundPlaysToItsLastFrameOnTheCaptureDevice) {
    const std::string capture = testing::TempDir() + "movie_tail.wav";
    // Set before Open, because opening the movie is what opens the sound driver.
    platform::SetSetting("SOUND", "capture");
    platform::SetSetting("SOUND_CAPTURE", capture);
    // Two seconds of pictures, and a tone with no silent frame that ends in the middle of a block.
    PcmSound pcm;
    pcm.rate = 22050;
    pcm.bits = 16;
    pcm.channels = 1;
    const int frames = 2 * 22050 - 500;
    // The values run from 1000 to 2960 and never reach 0, so a captured zero can only be silence
    // around the tone.
    for (int i = 0; i < frames; ++i) PutLittle16(pcm.bytes, static_cast<uint32_t>(1000 + (i % 50) * 40));
    ASSERT_EQ(Open(MovieWithSound(30, pcm, VqaAudioCodec::Raw)), kMovieOk);
    EXPECT_EQ(MoviePlay(handle_, kMoviePlayAll), kMovieEnded);
    MovieClose(handle_);
    const std::vector<int16_t> mixed = platform::SoundCapturedFrames();
    int32_t sounding = 0;
    // The captured samples are interleaved in pairs, so a step of 2 looks at one channel and
    // counts each frame once. A lost tail would make the count too small and a repeated block too
    // large; it must be exactly 44100 - 500 = 43600.
    for (size_t i = 0; i < mixed.size(); i += 2) {
        if (mixed[i] != 0) ++sounding;
    }
    // Put back before the check, so that tests run later do not open the capture device.
    platform::SetSetting("SOUND", "");
    platform::SetSetting("SOUND_CAPTURE", "");
    // Nothing of it twice: after the last block the driver plays silence until the stop, which comes
    // up to a tick later.
    EXPECT_EQ(sounding, frames);
}

}  // namespace
