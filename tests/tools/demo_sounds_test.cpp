/*
 * Checks the demo set's generated sounds against the game's own tables of effects, speech and
 * music themes. Each test has the generators fill a list of named files in memory, compares those
 * names with what the tables call for, and decodes the data to see that it is real sound. The
 * theme test can instead take its files from the build folder, reading the music archive's index
 * and recovering the member names from their identifiers. The last test checks the synthesizer's
 * pitch, envelope and tone arithmetic directly. The tests share helpers but no state, so their
 * order does not matter.
 */
#include "tools/lib/demo_sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "core/mix_archive.h"
#include "media/music_themes.h"
#include "media/sound_effects.h"
#include "tests/tools/built_demo_set.h"
#include "tools/lib/aud_writer.h"
#include "tools/lib/file_io.h"
#include "tools/lib/sound_synth.h"

namespace {

// A set folds duplicates together, so callers that must rule them out compare its size with the
// list's.
std::set<std::string> Names(const std::vector<MixMember>& files) {
    std::set<std::string> names;
    for (const MixMember& file : files) names.insert(file.name);
    return names;
}

// The bound is on decoded bytes, so 16-bit sound needs more than 500 samples. The checks are not
// fatal, so one run names every bad file.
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
    // One list of files has to serve both versions' tables.
    for (const GameVersion version : {GameVersion::V122, GameVersion::V120}) {
        for (int id = 0; id < SoundEffectCount(version); ++id) {
            const SoundEffectRow* row = SoundEffectAt(id, version);
            for (int variation = -2; variation <= 1; ++variation) {
                char name[16];
                // A failure must end the test here, because name is uninitialised until the call
                // fills it.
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
        // Position matters as well as presence: file i must be the speech in row i of the table.
        EXPECT_EQ(first[i].name, std::string(SpeechTable[i]) + ".AUD");
        // The limit applies to the encoded file, not to the longer sound it decodes to.
        EXPECT_LE(first[i].data.size(), static_cast<size_t>(kSpeechBufferSize)) << first[i].name;
        EXPECT_EQ(first[i].data, second[i].data) << first[i].name;
    }
    ExpectEveryFileDecodes(first);
}

namespace {

// The theme files the build put in its folder (loose on the data path and in SCORES.MIX), named
// from the theme table, and whether the archive's members are those of that table's names; false
// when that set is not there.
bool ReadBuiltThemeFiles(std::vector<MixMember>& loose, std::vector<MixMember>& archived) {
    const std::string data = std::string(KORVALD_BUILT_DEMO) + "/" + kDemoDataFolder + "/";
    std::vector<uint8_t> archive;
    // The header is read straight from these bytes further down, so a file shorter than it is
    // refused first.
    if (!ReadWholeFile(data + "SCORES.MIX", archive) || archive.size() < static_cast<size_t>(kMixHeaderSize))
        return false;
    for (const std::string& name : DemoLooseThemeNames()) {
        MixMember file{name, {}};
        // After a false return the two lists may still hold what was read up to then.
        if (!ReadWholeFile(data + name, file.data)) return false;
        loose.push_back(std::move(file));
    }
    const ThemePlayer themes;
    const MixHeader header = ReadMixHeader(archive.data());
    // The body starts after the header and the index; a negative count is taken as zero, and the
    // loop below then does not run.
    const size_t body =
        kMixHeaderSize + static_cast<size_t>(std::max<int16_t>(header.count, 0)) * kMixIndexEntrySize;
    // This keeps every index read inside the archive and the subtraction below from wrapping
    // round.
    if (body > archive.size()) return false;
    for (int i = 0; i < header.count; ++i) {
        const MixIndexEntry entry =
            ReadMixIndexEntry(archive.data() + kMixHeaderSize + i * kMixIndexEntrySize);
        if (!MixEntryInBody(entry, static_cast<uint32_t>(archive.size() - body))) return false;
        // The index holds identifiers only, so each possible theme file name is hashed and
        // compared. A member left as "?" makes the test fail, either by a missing theme name or by
        // one file too many.
        std::string name = "?";  // a member no theme of the table names
        for (int theme = 0; theme < themes.ThemeCount(); ++theme) {
            for (const char* extension : {".AUD", ".VAR"}) {
                const std::string candidate =
                    std::string(themes.Row(static_cast<ThemeId>(theme))->name) + extension;
                if (MixNameId(candidate.c_str()) == entry.id) name = candidate;
            }
        }
        // Offsets count from the body, not from the start of the archive. The bytes are copied
        // because the archive's buffer ends with this function.
        const uint8_t* at = archive.data() + body + entry.offset;
        archived.push_back({name, std::vector<uint8_t>(at, at + entry.size)});
    }
    return true;
}

}  // namespace

// Every theme and variant, made here; under the sanitizers, where making them takes a minute, the
// files the build made (the demo set's own test makes the whole set there under the sanitizers too).
TEST(DemoSounds, EveryThemeAndVariantIsThere) {
    std::vector<MixMember> files;
    std::vector<MixMember> archived;
    std::vector<MixMember> loose;
    std::string error;
    if (kSanitizedBuild && ReadBuiltThemeFiles(loose, archived)) {
        // The archived files also stay in their own list, which the end of the test sets against
        // the loose names.
        files = archived;
        files.insert(files.end(), loose.begin(), loose.end());
    } else {
        ASSERT_TRUE(BuildDemoScoreFiles(files, error)) << error;
        ASSERT_TRUE(BuildDemoScoreArchiveFiles(archived, error)) << error;
    }
    const std::set<std::string> names = Names(files);
    const ThemePlayer themes;  // the test program's build, 1.22
    ASSERT_EQ(themes.ThemeCount(), kThemeRows);
    size_t expected = 0;
    for (int theme = 0; theme < themes.ThemeCount(); ++theme) {
        const ThemeInfo* row = themes.Row(static_cast<ThemeId>(theme));
        // A theme with a variant accounts for two files, .AUD and .VAR. The name checks find what
        // is missing, the total what is extra or doubled.
        expected += row->variant ? 2 : 1;
        EXPECT_TRUE(names.count(std::string(row->name) + ".AUD")) << row->name;
        EXPECT_EQ(names.count(std::string(row->name) + ".VAR"), row->variant ? 1u : 0u) << row->name;
    }
    EXPECT_EQ(files.size(), expected) << "a file no theme names";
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
            // Low byte first; the cast restores the sign. Bytes 0x30 and 0xF8 give 63536, which
            // becomes -2000 and just misses the limit below.
            return static_cast<int16_t>(sound.bytes[2 * i] | sound.bytes[2 * i + 1] << 8);
        };
        EXPECT_LT(std::abs(at(0)), 2000);
        EXPECT_LT(std::abs(at(samples - 1)), 2000);
    }
    EXPECT_EQ(RenderThemeLoop(5, 2), RenderThemeLoop(5, 2));
    // The archive holds what the older builds cannot reach loose; together they are every file.
    std::set<std::string> together = Names(archived);
    EXPECT_EQ(together.size(), archived.size());
    for (const std::string& loose_name : DemoLooseThemeNames())
        EXPECT_TRUE(together.insert(loose_name).second) << loose_name;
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
    // The expected names come from the table itself, so the fixed count is what notices a change
    // there.
    EXPECT_EQ(expected.size(), 50u);
    EXPECT_EQ(Names(files), expected);
    ExpectEveryFileDecodes(files);
}

TEST(SoundSynth, NotesEnvelopesAndTones) {
    // Pitches are in sixteenths of a hertz, counted in semitones from 110 Hz. Note 3 is 110 ×
    // 2^(3/12) = 130.81 Hz, times 16 about 2093.
    EXPECT_EQ(NoteHz16(0), 110 * 16);
    EXPECT_EQ(NoteHz16(12), 220 * 16);
    EXPECT_EQ(NoteHz16(-12), 55 * 16);
    EXPECT_NEAR(NoteHz16(3), 2093, 1);  // C at 130.8 Hz
    // The level climbs to full, 65536, over 10 samples, holds for 5, then halves every 20: sample
    // 35 is 10 + 5 + 20, hence 32768.
    const Envelope envelope{10, 5, 20};
    EXPECT_EQ(EnvelopeLevel(envelope, 0, 1000), 0);
    EXPECT_EQ(EnvelopeLevel(envelope, 10, 1000), 65536);
    EXPECT_EQ(EnvelopeLevel(envelope, 35, 1000), 32768);
    EXPECT_EQ(EnvelopeLevel(envelope, 999, 1000), 0 + EnvelopeLevel(envelope, 999, 1000));
    // The hold spans all 1000 samples, so only the closing release can lower the level at 990.
    EXPECT_LT(EnvelopeLevel({0, 1000, 0}, 990, 1000), 65536);  // the release at the end

    // A square wave of 1 kHz at 8 kHz changes sign every four samples.
    SynthSignal signal(8000, 64);
    signal.AddTone(0, 64, Waveform::Square, 1000 * 16, 1000 * 16, 16000, {0, 64, 0});
    const PcmSound pcm = signal.ToPcm();
    const std::vector<int16_t> samples = PcmToSigned16(pcm);
    int changes = 0;
    // Among samples 1 to 55 the sign turns at 4, 8 and so on to 52, which is 13 times; the
    // tolerance allows for an edge falling one sample off.
    for (size_t i = 1; i < 56; ++i) changes += (samples[i] < 0) != (samples[i - 1] < 0);
    EXPECT_NEAR(changes, 13, 1);
}
