/*
 * Exercises the global Options record and the functions that load, save and apply it, using a host
 * file named KORVALD.INI and two palettes owned by the fixture. The tests follow a setting from
 * its text line or setter into the packed record bytes and back through the getters. Picture
 * setters also recompute CurrentPalette from BasePalette, so both pointers must be valid before a
 * setter runs. Options, SpecialOptions, SlowPaletteFlag and the player limit are globals shared
 * between tests, which is why each test begins from a reset state.
 */
#include "interface/game_options.h"
#include "core/special_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/palette.h"
#include "flow/game_init.h"
#include "interface/command_line.h"
#include "interface/multiplayer_state.h"
#include "tests/support/file_fixture.h"
#include "world/game_state.h"

namespace {

// Redirects the global palette pointers to member buffers for the length of one test. The old
// pointers are kept and put back in TearDown, because the buffers die with the fixture object.
class GameOptionsTest : public FileTest {
  protected:
    void SetUp() override {
        FileTest::SetUp();
        Options = GameOptions();
        SpecialOptions = 0;
        SetSixPlayers(false);
        // Starts at 1 so that a loaded SlowPalette=0 shows as a change.
        SlowPaletteFlag = 1;
        // A varied but repeatable palette whose components stay in the six-bit range 0 to 63. Byte
        // 10, for example, is (70 + 3) % 64 = 9.
        for (int i = 0; i < kPaletteBytes; ++i) base_[i] = static_cast<uint8_t>((i * 7 + i / 3) % 64);
        saved_base_ = BasePalette;
        saved_current_ = CurrentPalette;
        BasePalette = base_;
        CurrentPalette = current_;
    }
    void TearDown() override {
        BasePalette = saved_base_;
        CurrentPalette = saved_current_;
        Options = GameOptions();
        SpecialOptions = 0;
        FileTest::TearDown();
    }
    std::string Settings() const {
        const std::vector<uint8_t> bytes = ReadHostFile("KORVALD.INI");
        return {bytes.begin(), bytes.end()};
    }

    uint8_t base_[kPaletteBytes] = {};
    uint8_t current_[kPaletteBytes] = {};
    uint8_t* saved_base_ = nullptr;
    uint8_t* saved_current_ = nullptr;
};

TEST_F(GameOptionsTest, RecordHoldsTheDefaultsInFieldOrder) {
    uint8_t record[GameOptions::kRecordSize];
    // Filling with 0xEE first makes a byte that WriteRecord skips show up as a mismatch, where a
    // zeroed buffer would hide it.
    std::memset(record, 0xEE, sizeof record);
    Options.WriteRecord(record);
    // Speed starts at byte 0 and scroll rate at byte 4, low byte first. Bytes 8 to 13 are
    // brightness, effect volume, score volume, contrast, colour and tint, and the flags start at
    // byte 14. The 1 there is auto scroll alone.
    const uint8_t expected[GameOptions::kRecordSize] = {4,   0,   0,   0,   4,   0, 0, 0, 128,
                                                        224, 144, 128, 128, 128, 1, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(record, expected, sizeof record));

    // Each field gets a value different from its default, so two swapped fields cannot pass. Flags
    // 0x1E set bits 1 to 4 and leave bit 0, auto scroll, clear.
    const uint8_t changed[GameOptions::kRecordSize] = {2, 0,  0,   0,  6,  0,    0, 0, 70,
                                                       9, 10, 190, 12, 13, 0x1E, 0, 0, 0};
    GameOptions read;
    read.ReadRecord(changed);
    EXPECT_EQ(2, read.game_speed);
    EXPECT_EQ(6, read.scroll_rate);
    EXPECT_EQ((70 - 64) * 2, read.Brightness());
    EXPECT_EQ(9, read.EffectVolume());
    EXPECT_EQ(10, read.ScoreVolume());
    EXPECT_EQ((190 - 64) * 2, read.Contrast());
    EXPECT_EQ(12, read.Color());
    EXPECT_EQ(13, read.Tint());
    EXPECT_TRUE(read.IsScoreRepeat() && read.IsScoreShuffle() && read.IsDeathAnnounce() &&
                read.IsFreeScrolling());
    EXPECT_FALSE(read.IsAutoScroll());
    // Writing the record out again must give the same bytes, so reading loses nothing.
    read.WriteRecord(record);
    EXPECT_EQ(0, std::memcmp(record, changed, sizeof record));
}

TEST_F(GameOptionsTest, BrightnessAndContrastKeepTheirTwoScales) {
    const struct {
        int32_t outer;
        uint8_t stored;
        int32_t back;
    } cases[] = {{128, 128, 128}, {255, 192, 256}, {256, 192, 256}, {0, 64, 0}, {1, 65, 2}, {77, 103, 78}};
    for (const auto& c : cases) {
        Options.SetBrightness(c.outer);
        Options.SetContrast(c.outer);
        uint8_t record[GameOptions::kRecordSize];
        Options.WriteRecord(record);
        EXPECT_EQ(c.stored, record[8]) << c.outer;
        EXPECT_EQ(c.stored, record[11]) << c.outer;
        EXPECT_EQ(c.back, Options.Brightness()) << c.outer;
        EXPECT_EQ(c.back, Options.Contrast()) << c.outer;
        // Storing what reads back changes nothing more.
        Options.SetBrightness(Options.Brightness());
        EXPECT_EQ(c.back, Options.Brightness()) << c.outer;
    }
}

TEST_F(GameOptionsTest, SpeedScaledDelayFollowsTheTableThenTheFormula) {
    // Rows are delays 1 to 4 and columns are speeds 0 to 7. Delay 0 stays 0 at each of these
    // speeds.
    const uint8_t table[4][8] = {{2, 2, 1, 1, 1, 1, 1, 1},
                                 {3, 3, 3, 2, 2, 2, 1, 1},
                                 {5, 4, 4, 3, 3, 2, 2, 1},
                                 {7, 6, 5, 4, 4, 4, 3, 2}};
    for (int32_t speed = 0; speed < 8; ++speed) {
        Options.game_speed = speed;
        EXPECT_EQ(0u, Options.SpeedScaledDelay(0));
        for (uint32_t d = 1; d <= 4; ++d) EXPECT_EQ(table[d - 1][speed], Options.SpeedScaledDelay(d)) << d;
        // From delay 5 the result is delay * 8 / (speed + 1) in whole numbers: speed 2 gives 40 /
        // 3 = 13 and speed 7 gives 5, the delay itself.
        EXPECT_EQ(5u * 8 / (speed + 1), Options.SpeedScaledDelay(5));
    }
    Options.game_speed = 7;
    EXPECT_EQ(8u, Options.SpeedScaledDelay(8));
    Options.game_speed = 0;
    EXPECT_EQ(64u, Options.SpeedScaledDelay(8));
    // Speeds beyond the table count as its ends.
    Options.game_speed = 40;
    EXPECT_EQ(1u, Options.SpeedScaledDelay(3));
    Options.game_speed = -3;
    EXPECT_EQ(7u, Options.SpeedScaledDelay(4));
}

TEST_F(GameOptionsTest, VolumeScaleUsesTheEffectVolume) {
    Options.SetVolume(255, false);
    // Adding 128 before the shift rounds to nearest, yet full volume at full effect volume gives
    // 65153 >> 8 = 254, not 255.
    EXPECT_EQ((255 * 255 + 128) >> 8, Options.VolumeScale(255));
    EXPECT_EQ(0, Options.VolumeScale(0));
    Options.SetVolume(128, false);
    // Here 200 * 128 + 128 = 25728, and shifting by 8 gives 100, half of the input.
    EXPECT_EQ((200 * 128 + 128) >> 8, Options.VolumeScale(200));
}

TEST_F(GameOptionsTest, NeutralPictureSettingsChangeOnlyByRounding) {
    Options.RefreshPalette();
    for (int i = 0; i < kPaletteBytes; ++i) EXPECT_LE(std::abs(current_[i] - base_[i]), 1) << i;
    // Entry 255, at bytes 765 to 767, must match exactly: it is copied, not recomputed, so not
    // even rounding may touch it.
    EXPECT_EQ(0, std::memcmp(current_ + 765, base_ + 765, 3));
}

TEST_F(GameOptionsTest, SliderEndsRecolourThePalette) {
    // An entry's value is its largest component, as in the hue, saturation and value model.
    auto value = [](const uint8_t* rgb) { return std::max({rgb[0], rgb[1], rgb[2]}); };
    // Darkest: every entry's value is halved; brightest: raised, at most to full.
    Options.SetBrightness(0);
    // The + 2 leaves room for rounding up: a value of 63 may become at most 32. The setter alone
    // must have updated current_, as no RefreshPalette call is made here.
    for (int e = 0; e < 255; ++e) EXPECT_LE(value(current_ + e * 3), (value(base_ + e * 3) + 2) / 2) << e;
    Options.SetBrightness(256);
    // The + 1 accepts an entry that rounding leaves one step darker than its base.
    for (int e = 0; e < 255; ++e) EXPECT_GE(value(current_ + e * 3) + 1, value(base_ + e * 3)) << e;
    // Back to the neutral 128 so that the next check measures colour alone.
    Options.SetBrightness(128);
    // No colour at all: every entry turns grey.
    Options.SetColor(0);
    // Entry 255 is left out because it keeps its base colour. Its components here are 42, 49 and
    // 56, which would fail the grey test.
    for (int e = 0; e < 255; ++e) {
        EXPECT_EQ(current_[e * 3], current_[e * 3 + 1]) << e;
        EXPECT_EQ(current_[e * 3], current_[e * 3 + 2]) << e;
    }
    Options.SetColor(128);
    // Least contrast pulls every value toward the middle.
    Options.SetContrast(0);
    for (int e = 0; e < 255; ++e) {
        // Scales the six-bit value to 0 to 255 so that it can be compared with the middle, 128. A
        // value of 32 becomes 129.
        const int v = value(current_ + e * 3) * 255 / 63;
        EXPECT_GE(v, 60) << e;
        EXPECT_LE(v, 196) << e;
    }
    // Holds after the whole series of slider changes, not just after the last one.
    EXPECT_EQ(0, std::memcmp(current_ + 765, base_ + 765, 3));
    // Nothing happens without palettes.
    AdjustPalette(nullptr, current_, 128, 128, 128, 128);
    AdjustPalette(base_, nullptr, 128, 128, 128, 128);
}

TEST_F(GameOptionsTest, LoadOptionsReadsTheSectionAndClampsVolumes) {
    // The values probe each rule at its edge: volumes beyond 0 to 255 are clamped, brightness 255
    // goes through the halved scale and reads as 256, and a flag of 3 counts as set just like 1.
    WriteHostFile(
        "KORVALD.INI",
        "[Options]\r\nGameSpeed=2\r\nScrollRate=9\r\nBrightness=255\r\nVolume=300\r\nScoreVolume=-5\r\n"
        "Contrast=0\r\nColor=300\r\nTint=10\r\nAutoScroll=0\r\nIsScoreRepeat=1\r\nIsScoreShuffle=3\r\n"
        "DeathAnnounce=1\r\nFreeScrolling=1\r\nSlowPalette=0\r\n");
    LoadOptions();
    EXPECT_EQ(2, Options.game_speed);
    EXPECT_EQ(9, Options.scroll_rate);
    EXPECT_EQ(256, Options.Brightness());
    EXPECT_EQ(255, Options.EffectVolume());
    EXPECT_EQ(0, Options.ScoreVolume());
    EXPECT_EQ(0, Options.Contrast());
    // Colour is cut to its low byte instead of clamped, so 300 becomes 44.
    EXPECT_EQ(300 & 255, Options.Color());
    EXPECT_EQ(10, Options.Tint());
    EXPECT_EQ(kOptionRepeatScore | kOptionShuffleScore | kOptionDeathAnnounce | kOptionFreeScrolling,
              Options.Flags());
    EXPECT_EQ(0, SlowPaletteFlag);
    EXPECT_EQ(0u, SpecialOptions);
    EXPECT_EQ(4, MaxPlayers());

    // Without a file nothing changes.
    std::remove(HostPath("KORVALD.INI").c_str());
    LoadOptions();
    EXPECT_EQ(2, Options.game_speed);
    EXPECT_EQ(255, Options.EffectVolume());
}

TEST_F(GameOptionsTest, MissingKeysTakeTheirDefaults) {
    // The file exists but has no [Options] section. Unlike a missing file, this makes the loader
    // overwrite the current settings, so the speed of 6 set below is lost.
    WriteHostFile("KORVALD.INI", "[Other]\r\nVolume=3\r\n");
    Options.game_speed = 6;
    LoadOptions();
    EXPECT_EQ(4, Options.game_speed);
    // The loader's volume defaults, 160 and 255, are not the 224 and 144 of a freshly constructed
    // GameOptions.
    EXPECT_EQ(160, Options.EffectVolume());
    EXPECT_EQ(255, Options.ScoreVolume());
    EXPECT_EQ(kOptionAutoScroll, Options.Flags());
}

TEST_F(GameOptionsTest, HiddenKeysActOnlyOnTheirOwnValue) {
    const struct {
        const char* key;
        const char* value;
        // Bits the key adds to SpecialOptions. Zero for Players, which changes the player limit
        // instead.
        uint32_t set;
        bool six;
    } cases[] = {
        {"TrueNames", "full roster", 1u << 6, false},
        {"Players", "six seats", 0, true},
        {"Rotation", "turning towers", 1u << 18, false},
        {"Helipad", "landing pad", 1u << 4, false},
        {"MCV", "mobile yard", 1u << 13, false},
        {"Bibs", "concrete feet", 1u << 22, false},
        {"TreeTarget", "timber", 1u << 12, false},
        {"CombatIQ", "sharp minds", (1u << 11) | (1u << 23), false},
        {"Overrun", "trample", 1u << 26, false},
        {"Sounds", "nursery", 1u << 10, false},
        {"Scrolling", "glide", 1u << 27, false},
    };
    for (const auto& c : cases) {
        // One bit is set beforehand to prove that a key adds its own bits and keeps those already
        // there. The player limit is reset too, since it would carry over from the previous case.
        SpecialOptions = kSpecialFireOnTheMove;
        SetSixPlayers(false);
        WriteHostFile("KORVALD.INI", std::string("[Options]\r\n") + c.key + "=" + c.value + "\r\n");
        LoadOptions();
        EXPECT_EQ(kSpecialFireOnTheMove | c.set, SpecialOptions) << c.key;
        EXPECT_EQ(c.six ? 6 : 4, MaxPlayers()) << c.key;
        // Any other value, or another key's value, does nothing.
        SpecialOptions = kSpecialFireOnTheMove;
        // The added x shows that the value must match to its end. The same file gives Combat
        // another key's value, which must not clear the bit.
        WriteHostFile("KORVALD.INI", std::string("[Options]\r\n") + c.key + "=" + c.value +
                                         "x\r\nCombat=" + c.value + "\r\n");
        LoadOptions();
        EXPECT_EQ(kSpecialFireOnTheMove, SpecialOptions) << c.key;
    }
    // Combat works the other way round from the keys above: its own value removes the
    // fire-on-the-move bit.
    WriteHostFile("KORVALD.INI", "[Options]\r\nCombat=Gentle Fire\r\n");
    SpecialOptions = kSpecialFireOnTheMove;
    LoadOptions();
    EXPECT_EQ(0u, SpecialOptions);
}

TEST_F(GameOptionsTest, SaveOptionsKeepsEveryOtherLine) {
    const std::string head =
        "; a comment\r\n[PhoneBook]\r\nHome=555 0101\r\n\r\n[Options]\r\nSlowPalette=0\r\n";
    const std::string tail = "\r\n[SerialDefaults]\r\nPort=2F8\r\n[Unknown]\r\nx = y \r\n";
    // The section mixes a line to be replaced, GameSpeed, with lines the saver must leave alone.
    WriteHostFile("KORVALD.INI", head + "GameSpeed=1\r\nTrueNames=abc\r\n" + tail);
    Options.game_speed = 6;
    Options.SetBrightness(77);
    Options.SetScoreRepeat(1);
    ASSERT_TRUE(SaveOptions());
    const std::string saved = Settings();
    EXPECT_EQ(0u, saved.find("; a comment\r\n[PhoneBook]\r\nHome=555 0101\r\n\r\n[Options]\r\n"));
    EXPECT_NE(std::string::npos, saved.find("SlowPalette=0\r\n"));
    EXPECT_NE(std::string::npos, saved.find("TrueNames=abc\r\n"));
    // The tail has a line with spaces around its equals sign and at its end, so it survives only
    // if saved as it was, without being parsed and rewritten.
    EXPECT_NE(std::string::npos, saved.find(tail));
    // The old speed must be gone, not left beside the new one, where a reader might find it first.
    EXPECT_EQ(std::string::npos, saved.find("GameSpeed=1"));

    // What was saved loads back the same.
    const GameOptions before = Options;
    Options = GameOptions();
    LoadOptions();
    uint8_t a[GameOptions::kRecordSize];
    uint8_t b[GameOptions::kRecordSize];
    before.WriteRecord(a);
    Options.WriteRecord(b);
    EXPECT_EQ(0, std::memcmp(a, b, sizeof a));
    // SetUp made this 1, so the 0 can come only from the SlowPalette line that saving preserved.
    EXPECT_EQ(0, SlowPaletteFlag);
}

TEST_F(GameOptionsTest, SaveOptionsMakesAMissingFileAndRefusesAnUnreadableOne) {
    ASSERT_TRUE(SaveOptions());
    // A newly made file begins with a blank line before the section header.
    EXPECT_EQ(0u, Settings().find("\r\n[Options]\r\n"));
    EXPECT_NE(std::string::npos, Settings().find("GameSpeed=4\r\n"));

    // A file the text reader would cut short at a zero byte is left whole.
    std::vector<uint8_t> odd = Bytes("[PhoneBook]\r\nA=1\r\n");
    odd.push_back(0);
    // The section lies after the zero byte, so a rewrite based on the shortened text would lose
    // it.
    const std::vector<uint8_t> rest = Bytes("[Options]\r\nGameSpeed=2\r\n");
    odd.insert(odd.end(), rest.begin(), rest.end());
    WriteHostFile("KORVALD.INI", odd);
    EXPECT_FALSE(SaveOptions());
    EXPECT_EQ(odd, ReadHostFile("KORVALD.INI"));
}

}  // namespace
