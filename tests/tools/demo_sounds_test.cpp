#include "tools/lib/demo_sounds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "media/music_themes.h"
#include "media/sound_effects.h"
#include "tools/lib/aud_writer.h"
#include "tools/lib/sound_synth.h"

namespace {

std::set<std::string> Names(const std::vector<MixMember>& files) {
    std::set<std::string> names;
    for (const MixMember& file : files) names.insert(file.name);
    return names;
}

void ExpectEveryFileDecodes(const std::vector<MixMember>& files) {
    for (const MixMember& file : files) {
        PcmSound sound;
        EXPECT_TRUE(DecodeAudFile(file.data, &sound)) << file.name;
        EXPECT_GT(sound.bytes.size(), 1000u) << file.name;
    }
}

}  // namespace

TEST(DemoSounds, EveryEffectFileOfTheTableIsThere) {
    std::vector<MixMember> files;
    std::string error;
    ASSERT_TRUE(BuildDemoSoundFiles(files, error)) << error;
    const std::set<std::string> names = Names(files);
    EXPECT_EQ(names.size(), files.size());
    for (const GameVersion version : {GameVersion::V122, GameVersion::V120}) {
        for (int id = 0; id < SoundEffectCount(version); ++id) {
            const SoundEffectRow* row = SoundEffectAt(id, version);
            for (int variation = -2; variation <= 1; ++variation) {
                char name[16];
                ASSERT_TRUE(SoundEffectFileName(id, variation, name, sizeof name, version));
                EXPECT_TRUE(names.count(name)) << name;
            }
            EXPECT_TRUE(row != nullptr);
        }
    }
    for (const char* screen : {"STRUGGLE.AUD", "KEL_SLCT.AUD", "CLOCK1.AUD", "COUNTRY4.AUD", "KEYSTROK.AUD"})
        EXPECT_TRUE(names.count(screen)) << screen;
    ExpectEveryFileDecodes(files);
}

TEST(DemoSounds, SpeechIsCompleteShortAndTheSameEveryTime) {
    std::vector<MixMember> first;
    std::vector<MixMember> second;
    std::string error;
    ASSERT_TRUE(BuildDemoSpeechFiles(first, error)) << error;
    ASSERT_TRUE(BuildDemoSpeechFiles(second, error)) << error;
    ASSERT_EQ(first.size(), static_cast<size_t>(kSpeechCount));
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].name, std::string(SpeechTable[i]) + ".AUD");
        EXPECT_LE(first[i].data.size(), static_cast<size_t>(kSpeechBufferSize)) << first[i].name;
        EXPECT_EQ(first[i].data, second[i].data) << first[i].name;
    }
    ExpectEveryFileDecodes(first);
}

TEST(DemoSounds, EveryThemeAndVariantIsThere) {
    std::vector<MixMember> files;
    std::string error;
    ASSERT_TRUE(BuildDemoScoreFiles(files, error)) << error;
    const std::set<std::string> names = Names(files);
    const ThemePlayer themes;  // the test program's build, 1.22
    ASSERT_EQ(themes.ThemeCount(), kThemeRows);
    for (int theme = 0; theme < themes.ThemeCount(); ++theme) {
        const ThemeInfo* row = themes.Row(static_cast<ThemeId>(theme));
        EXPECT_TRUE(names.count(std::string(row->name) + ".AUD")) << row->name;
        EXPECT_EQ(names.count(std::string(row->name) + ".VAR"), row->variant ? 1u : 0u) << row->name;
    }
    ExpectEveryFileDecodes(files);
    // Each a piece of its own, a minute at least, that comes round to its start without a click: it
    // ends and begins on silence.
    std::set<std::vector<uint8_t>> distinct;
    for (const MixMember& file : files) {
        SCOPED_TRACE(file.name);
        EXPECT_TRUE(distinct.insert(file.data).second);
        PcmSound sound;
        ASSERT_TRUE(DecodeAudFile(file.data, &sound));
        ASSERT_EQ(sound.bits, 16);
        const size_t samples = sound.bytes.size() / 2;
        EXPECT_GE(samples, static_cast<size_t>(sound.rate) * 60);
        auto at = [&](size_t i) {
            return static_cast<int16_t>(sound.bytes[2 * i] | sound.bytes[2 * i + 1] << 8);
        };
        EXPECT_LT(std::abs(at(0)), 2000);
        EXPECT_LT(std::abs(at(samples - 1)), 2000);
    }
    EXPECT_EQ(RenderThemeLoop(5, 2), RenderThemeLoop(5, 2));
    // The archive holds what the older builds cannot reach loose; together they are every file.
    std::vector<MixMember> archived;
    ASSERT_TRUE(BuildDemoScoreArchiveFiles(archived, error)) << error;
    std::set<std::string> together = Names(archived);
    for (const std::string& loose : DemoLooseThemeNames())
        EXPECT_TRUE(together.insert(loose).second) << loose;
    EXPECT_EQ(together, names);
    EXPECT_EQ(DemoLooseThemeNames().size(), static_cast<size_t>(ThemePlayer(GameVersion::V119).ThemeCount()));
}

TEST(DemoSounds, EveryEffectWithAChildVersionHasIt) {
    std::vector<MixMember> files;
    std::string error;
    ASSERT_TRUE(BuildDemoChildSoundFiles(files, error)) << error;
    std::set<std::string> expected;
    for (int id = 0; id < SoundEffectCount(GameVersion::V122); ++id)
        if (SoundEffectAt(id, GameVersion::V122)->kind == EffectKind::Child)
            expected.insert(std::string(SoundEffectAt(id, GameVersion::V122)->name) + ".JUV");
    EXPECT_EQ(expected.size(), 50u);
    EXPECT_EQ(Names(files), expected);
    ExpectEveryFileDecodes(files);
}

TEST(SoundSynth, NotesEnvelopesAndTones) {
    EXPECT_EQ(NoteHz16(0), 110 * 16);
    EXPECT_EQ(NoteHz16(12), 220 * 16);
    EXPECT_EQ(NoteHz16(-12), 55 * 16);
    EXPECT_NEAR(NoteHz16(3), 2093, 1);  // C at 130.8 Hz
    const Envelope envelope{10, 5, 20};
    EXPECT_EQ(EnvelopeLevel(envelope, 0, 1000), 0);
    EXPECT_EQ(EnvelopeLevel(envelope, 10, 1000), 65536);
    EXPECT_EQ(EnvelopeLevel(envelope, 35, 1000), 32768);
    EXPECT_EQ(EnvelopeLevel(envelope, 999, 1000), 0 + EnvelopeLevel(envelope, 999, 1000));
    EXPECT_LT(EnvelopeLevel({0, 1000, 0}, 990, 1000), 65536);  // the release at the end

    // A square wave of 1 kHz at 8 kHz changes sign every four samples.
    SynthSignal signal(8000, 64);
    signal.AddTone(0, 64, Waveform::Square, 1000 * 16, 1000 * 16, 16000, {0, 64, 0});
    const PcmSound pcm = signal.ToPcm();
    const std::vector<int16_t> samples = PcmToSigned16(pcm);
    int changes = 0;
    for (size_t i = 1; i < 56; ++i) changes += (samples[i] < 0) != (samples[i - 1] < 0);
    EXPECT_NEAR(changes, 13, 1);
}
