/*
 * Checks how effects get their volume, pan, priority and file name, and how speech lines are
 * queued and played. The fixture replaces the game's map with a simple grid, so distances can be
 * worked out by hand. Effects come from a cached SOUNDS.MIX, speech from loose files in the test's
 * directory. A queued line starts in ServiceSpeech or SpeechPlaying, so tests alternate Run(1)
 * with one of them. The last tests compare the captured output sample by sample.
 */
#include "media/sound_effects.h"
#include "core/special_options.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/byte_order.h"
#include "core/mix_archive.h"
#include "media/sound_game_hooks.h"
#include "media/sound_system.h"
#include "platform/wav_file.h"
#include "tests/media/sound_fixture.h"

namespace {

uint8_t effectVolume = 160;
bool cellVisible = false;

// A map 64 cells wide; a coordinate is the cell number plus one, so that 0 stays "no position".
// Distances count along the row.
int32_t CellOf(uint32_t coordinate) { return static_cast<int32_t>(coordinate) - 1; }
// One flag answers for all cells, so a test decides visibility apart from the position.
bool CellInView(int32_t) { return cellVisible; }
int32_t ViewCell() { return 10 * 64 + 20; }  // row 10, column 20
// At 15 cells for 3840 units, a cell is 256 units wide. The middle column of the view is 20 + 15 /
// 2 = 27.
int32_t ViewWidth() { return 3840; }         // 15 cells
int32_t CellDistance(int32_t a, int32_t b) { return std::abs(a % 64 - b % 64) + std::abs(a / 64 - b / 64); }

// The inverse of CellOf: At(10, 20) is 661, which CellOf turns back into 660, the view cell.
uint32_t At(int row, int column) { return static_cast<uint32_t>(row * 64 + column + 1); }

class EffectTest : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        effectVolume = 160;
        SpecialOptions = 0;
        cellVisible = false;
        SoundGameServices game = NullSoundGameServices();
        game.effectVolume = [] { return effectVolume; };
        game.cellOf = CellOf;
        game.cellInView = CellInView;
        game.viewCell = ViewCell;
        game.viewWidth = ViewWidth;
        game.cellDistance = CellDistance;
        InstallSoundGameServices(game);
        // PlayEffect returns -1 while this flag is false, so it must be set before a test plays
        // anything.
        SoundStartedFlag = true;
        ASSERT_TRUE(AllocateSpeechBuffer());
        // The speech state is global, so a line left by an earlier test must not count as queued,
        // playing or loaded.
        QueuedSpeech = PlayingSpeech = LoadedSpeech = kNoSpeech;
    }
    void TearDown() override {
        // Trackers may still be playing from the cached archive, so the sound stops before the
        // archive goes.
        SoundStop();
        archive_.reset();
        InstallSoundGameServices(NullSoundGameServices());
        SoundStartedFlag = false;
        SoundTest::TearDown();
    }

    // Puts the members into SOUNDS.MIX and caches it, as the game holds its effects.
    void CacheEffects(const std::vector<MixMember>& members) {
        PackArchive("SOUNDS.MIX", members);
        archive_ = std::make_unique<MixFile>("SOUNDS.MIX");
        // A failed ASSERT here leaves only this helper; the calling test goes on, with its failure
        // recorded.
        ASSERT_TRUE(archive_->Cache());
    }

    std::unique_ptr<MixFile> archive_;
};

std::vector<uint8_t> Effect(int frames = 4000, int16_t value = 6000) {
    return EncodeAud(ConstantPcm(frames, 1, value), AudCodec::Adpcm);
}

}  // namespace

TEST_F(EffectTest, PlacementByDistanceAndColumn) {
    struct Case {
        const char* what;
        uint32_t coordinate;
        bool visible;
        int32_t volume;
        int32_t pan;
    };
    // Outside the view the volume is (255 - 4 × distance) >> 1, with the distance taken from the
    // view cell at row 10, column 20. At(20, 20) is 10 cells off and gives 107. At(70, 27) is 67
    // cells off, where 4 × 67 = 268 would go below zero, and the result is 25 instead.
    const Case cases[] = {
        {"no position", 0, false, 255, 0},
        {"inside the view", At(40, 60), true, 255, 0},
        {"10 cells away, 7 columns left of the middle", At(20, 20), false, (255 - 40) >> 1, 0},
        {"60 cells away", At(70, 27), false, 25, 0},
        {"column 36 pans right", At(10, 36), false, (255 - 64) >> 1, 18432},
        {"column 35 does not pan", At(10, 35), false, (255 - 60) >> 1, 0},
        {"column 17 pans left", At(10, 17), false, (255 - 12) >> 1, -10 * 2048},
        {"column 2 clamps", At(10, 2), false, (255 - 72) >> 1, -32767},
        {"far columns clamp", At(10, 63), false, (255 - 172) >> 1, 32767},
    };
    for (const Case& c : cases) {
        cellVisible = c.visible;
        int32_t volume = 0;
        int32_t pan = 0;
        // Pan counts 2048 for each column from the middle column 27. Column 36 is 9 off and gives
        // 18432, while column 35 is 8 off and stays at 0. Column 2 would give -51200 and is held
        // at -32767.
        EffectPlacement(c.coordinate, &volume, &pan);
        EXPECT_EQ(volume, c.volume) << c.what;
        EXPECT_EQ(pan, c.pan) << c.what;
    }
}

// With no game above the engine, every effect plays centred at full volume and the options' volume is
// the default one.
TEST_F(EffectTest, WithoutTheGamesAnswersEveryEffectPlaysCentred) {
    InstallSoundGameServices(NullSoundGameServices());
    for (const uint32_t coordinate : {At(40, 60), At(10, 2), At(70, 27)}) {
        int32_t volume = 0;
        // Starts at 1 so that the 0 expected below must have been written by EffectPlacement.
        int32_t pan = 1;
        EffectPlacement(coordinate, &volume, &pan);
        EXPECT_EQ(volume, 255) << coordinate;
        EXPECT_EQ(pan, 0) << coordinate;
    }
    EXPECT_EQ(SoundGame().effectVolume(), 224);
    EXPECT_EQ(SoundGame().musicVolume(), 144);
}

TEST_F(EffectTest, VolumeAndPriorityScaling) {
    CacheEffects({{"BOMBIT1.AUD", Effect()}, {"XPLOS.AUD", Effect()}});
    // Effect volume 160 at no position: (255 × 160 + 128) >> 8 = 159.
    PlayEffectAt(0, 0, 0);
    const int first = 4;  // the last free tracker
    // The tracker holds the volume times 128, here 159 × 128 = 20352. The priority of 20 shrinks
    // with the same volume: (20 × 159 + 128) >> 8 = 12.
    EXPECT_EQ(Trackers[first].volume, 159u * 128);
    EXPECT_EQ(Trackers[first].priority, (20 * 159 + 128) >> 8);
    // Priority 20 at volume 128 becomes 10.
    const int t = PlayEffect(0, 128, 0, 0);
    ASSERT_NE(t, -1);
    // The priority follows the volume passed in: (20 × 128 + 128) >> 8 = 10. The options' volume
    // of 160 has no part in it; with it the volume would be 80 and the priority 6.
    EXPECT_EQ(Trackers[t].priority, 10);
    // Ten cells away: 107 before the effect volume.
    PlayEffectAt(81, At(20, 20), 0);
    // Trackers are taken from the top down, so the third effect is on tracker 2. Its volume is
    // (107 × 160 + 128) >> 8 = 67, stored as 67 × 128 = 8576.
    EXPECT_EQ(Trackers[2].volume, static_cast<uint32_t>((107 * 160 + 128) >> 8) * 128);
}

TEST_F(EffectTest, FileNamesByKindAndVariation) {
    struct Case {
        int id;
        int variation;
        uint32_t special;
        const char* name;
    };
    // For row 19 the variation picks among four extensions, V00 to V03. Row 0 keeps .AUD whatever
    // the variation and the child option say, while row 40 changes to .JUV with that option.
    const Case cases[] = {
        {19, -3, 0, "ACKNO.V00"},
        {19, -2, 0, "ACKNO.V02"},
        {19, 0, 0, "ACKNO.V03"},
        {19, 5, 0, "ACKNO.V01"},
        {40, 0, 0, "FLAMER2.AUD"},
        {40, 0, kSpecialChildSounds, "FLAMER2.JUV"},
        {0, 3, kSpecialChildSounds, "BOMBIT1.AUD"},
        {103, 0, 0, "BLEEP2.AUD"},
        {27, 1, 0, "RITAWAY.V01"},
    };
    for (const Case& c : cases) {
        SpecialOptions = c.special;
        // Sixteen bytes hold an 8.3 name of 12 characters and its terminator.
        char name[16];
        ASSERT_TRUE(SoundEffectFileName(c.id, c.variation, name, sizeof name)) << c.id;
        EXPECT_STREQ(name, c.name);
    }
    char name[16];
    // Valid ids run from 0 to 107, so these two lie just outside either end.
    EXPECT_FALSE(SoundEffectFileName(-1, 0, name, sizeof name));
    EXPECT_FALSE(SoundEffectFileName(108, 0, name, sizeof name));

    // The older builds: no dinosaur rows, and row 27 under its old name.
    EXPECT_EQ(SoundEffectCount(GameVersion::V122), 108);
    EXPECT_EQ(SoundEffectCount(GameVersion::V120), 108);
    EXPECT_EQ(SoundEffectCount(GameVersion::V119), 104);
    EXPECT_EQ(SoundEffectAt(104, GameVersion::V119), nullptr);
    EXPECT_STREQ(SoundEffectAt(27, GameVersion::V120)->name, "RITWAWA");
    EXPECT_STREQ(SoundEffectAt(27, GameVersion::V122)->name, "RITAWAY");
    EXPECT_EQ(SoundEffectAt(34)->priority, 1);
    EXPECT_EQ(SoundEffectAt(103)->priority, 10);
}

TEST_F(EffectTest, EffectsThatCannotPlayAreDropped) {
    CacheEffects({{"BOMBIT1.AUD", Effect()}});
    WriteHostFile("CMON1.AUD", Effect());  // loose: effects are never read from disk
    EXPECT_EQ(PlayEffect(1, 255, 0, 0), -1);
    EXPECT_EQ(PlayEffect(2, 255, 0, 0), -1);  // not in the archive
    EXPECT_EQ(PlayEffect(-1, 255, 0, 0), -1);
    effectVolume = 0;
    EXPECT_EQ(PlayEffect(0, 255, 0, 0), -1);
    effectVolume = 160;
    SoundStartedFlag = false;
    EXPECT_EQ(PlayEffect(0, 255, 0, 0), -1);
    SoundStartedFlag = true;
    // With volume and flag restored the same effect plays, so the refusals above came from the one
    // condition changed each time.
    EXPECT_NE(PlayEffect(0, 255, 0, 0), -1);
}

TEST_F(EffectTest, TheSpeechQueueHoldsOne) {
    WriteHostFile("ACCOM1.AUD", Effect(3000));
    WriteHostFile("FAIL1.AUD", Effect(3000));
    WriteHostFile("BLDG1.AUD", Effect(3000));
    QueueSpeech(0);
    EXPECT_TRUE(SpeechPlaying());  // starts it
    EXPECT_EQ(PlayingSpeech, 0);
    QueueSpeech(0);  // the one that plays
    EXPECT_EQ(QueuedSpeech, kNoSpeech);
    QueueSpeech(1);
    QueueSpeech(2);  // dropped: one already waits
    EXPECT_EQ(QueuedSpeech, 1);
    ServiceSpeech();
    EXPECT_EQ(PlayingSpeech, 0);  // the first still plays
    // Counts ticks across both loops below, so a line that never ends fails the test instead of
    // hanging it.
    int guard = 0;
    while (PlayingSpeech != 1 && guard++ < 200) {
        Run(1);
        ServiceSpeech();
    }
    EXPECT_EQ(PlayingSpeech, 1);
    EXPECT_EQ(LoadedSpeech, 1);
    EXPECT_TRUE(SpeechPlaying());
    while (SpeechPlaying() && guard++ < 400) Run(1);
    EXPECT_FALSE(SpeechPlaying());
    EXPECT_EQ(PlayingSpeech, kNoSpeech);

    // A missing file is dropped; a stop forgets the waiting speech and ends the playing one.
    QueueSpeech(3);
    ServiceSpeech();
    EXPECT_EQ(PlayingSpeech, kNoSpeech);
    EXPECT_EQ(QueuedSpeech, kNoSpeech);
    QueueSpeech(0);
    ServiceSpeech();
    QueueSpeech(1);
    // One line is playing and another waiting at this point, so the stop has to clear both.
    StopSpeech();
    EXPECT_EQ(QueuedSpeech, kNoSpeech);
    EXPECT_FALSE(SpeechPlaying());
}

TEST_F(EffectTest, ALongSpeechFileIsCutAtTheBuffer) {
    // 60,000 bytes of raw PCM: only the first 50,000 bytes of the file are read.
    const std::vector<uint8_t> file = EncodeAud(ConstantPcm(29994, 1, 1234), AudCodec::Raw);
    // 29994 frames of two bytes are 59988, and the 12-byte header makes 60000.
    ASSERT_EQ(file.size(), 60000u);
    WriteHostFile("FAIL1.AUD", file);
    // At 255 the gain is (255 × 128 >> 8) × 255 / 32385 = 1, so the capture holds the sample
    // values unchanged.
    effectVolume = 255;
    QueueSpeech(1);
    ServiceSpeech();
    ASSERT_EQ(PlayingSpeech, 1);
    // The size field in the loaded header must match the 49988 data bytes that fit, not the 59988
    // of the whole file, or decoding would run past what was read.
    EXPECT_EQ(ReadLittle32(SpeechBuffer + 2), 50000u - kAudHeaderSize);
    int guard = 0;
    while (SpeechPlaying() && guard++ < 200) Run(1);
    const std::vector<int16_t> left = CapturedLeft();
    // 49988 bytes are 24994 frames, so frame 24993 is the last one heard and the next is silent.
    const size_t frames = (50000 - kAudHeaderSize) / 2;
    ASSERT_GT(left.size(), frames);
    EXPECT_EQ(left[frames - 1], 1234);
    EXPECT_EQ(left[frames], 0);
}

TEST_F(EffectTest, AnEffectAndASpeechLineInTheCapturedWav) {
    // Both sines peak at half of full scale. With gains of about 0.62 and 0.63 their sum stays
    // near 20,500 at most, within 16 bits, so clipping does not disturb the comparison.
    const std::vector<uint8_t> effect = EncodeAud(SinePcm(6000, 1, 16, 22050, 500), AudCodec::Adpcm);
    const std::vector<uint8_t> speech = EncodeAud(SinePcm(9000, 1, 8, 11025, 200), AudCodec::Delta8);
    CacheEffects({{"XPLOS.AUD", effect}});
    WriteHostFile("REINFOR1.AUD", speech);
    PlayEffectAt(81, 0, 0);
    QueueSpeech(12);
    ServiceSpeech();
    ASSERT_EQ(PlayingSpeech, 12);
    int guard = 0;
    while (SpeechPlaying() && guard++ < 400) Run(1);
    // Two more ticks let the driver mix past the end of the speech before the capture is closed.
    Run(2);
    SoundStop();  // closes the driver, which writes the capture

    platform::WavData wav;
    std::string error;
    ASSERT_TRUE(platform::DecodeWav(ReadHostFile("CAPTURE.WAV"), &wav, &error)) << error;
    ASSERT_EQ(wav.channels, 2);
    PcmSound effectPcm;
    PcmSound speechPcm;
    // Both codecs lose detail, so the expected samples come from decoding the same files rather
    // than from the original sines.
    ASSERT_TRUE(DecodeAudFile(effect, &effectPcm));
    ASSERT_TRUE(DecodeAudFile(speech, &speechPcm));
    const std::vector<int16_t> e = PcmToSigned16(effectPcm);
    const std::vector<int16_t> s = PcmToSigned16(speechPcm);
    // The kit's volume: (volume × 128 >> 8) × 255 of 32,385. The effect plays at 159, the speech at
    // the effect volume 160; the speech at half the output rate, each of its frames twice.
    const double effectGain = ((159 * 128) >> 8) * 255 / 32385.0;
    const double speechGain = ((160 * 128) >> 8) * 255 / 32385.0;
    const size_t frames = wav.bytes.size() / 4;
    ASSERT_GE(frames, 18000u);
    for (size_t i = 0; i < 18000; ++i) {
        // The effect has 6000 frames and then adds nothing, while 9000 speech frames, each used
        // twice, cover all 18000 output frames.
        const double expected = (i < e.size() ? e[i] * effectGain : 0) + s[i / 2] * speechGain;
        const int left = static_cast<int16_t>(ReadLittle16(&wav.bytes[4 * i]));
        const int right = static_cast<int16_t>(ReadLittle16(&wav.bytes[4 * i + 2]));
        ASSERT_NEAR(left, expected, 3.0) << i;  // each voice's fixed-point scaling truncates
        ASSERT_EQ(left, right) << i;
    }
}
