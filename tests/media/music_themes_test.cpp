/*
 * Drives ThemePlayer through choosing, naming and playing themes. The fixture answers the player's
 * questions from file-level variables, so a test changes volume, options, game type or scenario by
 * plain assignment. Tests of the choice alone need no sound files unless they call ScanThemeFiles;
 * those that play pack short themes into SCORES.MIX first. Time passes only in Run, so a test that
 * waits for a fade alternates Run(1) with ThemeService.
 */
#include "media/music_themes.h"
#include "core/special_options.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/mix_archive.h"
#include "media/sound_game_hooks.h"
#include "media/sound_stream.h"
#include "media/sound_system.h"
#include "tests/media/sound_fixture.h"

namespace {

uint8_t musicVolume = 144;
uint32_t optionFlags = 0;
int32_t gameType = 0;
int32_t scenarioNumber = 0;

const char* TitleText(int32_t number) {
    // Static, so the returned pointer outlives the call. The next call overwrites the text, so a
    // caller must finish with one title before it asks for another.
    static std::string text;
    text = number == 632   ? "Rainy Days"
           : number == 193 ? "Industrial March"
                           : "Track " + std::to_string(number);
    return text.c_str();
}

class ThemeTest : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        // These variables outlive a single test, so every test starts again from the same values.
        musicVolume = 144;
        optionFlags = 0;
        SpecialOptions = 0;
        gameType = 0;
        scenarioNumber = 0;
        SoundGameServices game = NullSoundGameServices();
        game.musicVolume = [] { return musicVolume; };
        game.optionFlags = [] { return optionFlags; };
        game.gameType = [] { return gameType; };
        game.scenarioNumber = [] { return scenarioNumber; };
        game.text = TitleText;
        InstallSoundGameServices(game);
        MusicReady = true;
    }
    void TearDown() override {
        // A stream may still be reading through the archive, so the sound stops before the archive
        // is released.
        SoundStop();
        archive_.reset();
        InstallSoundGameServices(NullSoundGameServices());
        MusicReady = false;
        SoundTest::TearDown();
    }

    // SCORES.MIX with a short theme file for each name given.
    void ScoresArchive(const std::vector<std::string>& files, int frames = 3000) {
        // ConstantPcm defaults to 22050 Hz, so 3000 frames last about 0.14 seconds, a little over
        // 8 ticks. A theme can therefore run out within a test's tick limit.
        std::vector<MixMember> members;
        for (const std::string& file : files)
            members.push_back({file, EncodeAud(ConstantPcm(frames, 1, 900), AudCodec::Adpcm)});
        PackArchive("SCORES.MIX", members);
        archive_ = std::make_unique<MixFile>("SCORES.MIX");
    }

    std::unique_ptr<MixFile> archive_;
};

}  // namespace

TEST_F(ThemeTest, SequentialChoice) {
    const ThemePlayer player;
    // No scan has run, so missing files rule nothing out here. From 32 and 33 the walk wraps round
    // to 2, which is also where it begins when there is no current theme, while 34, 35 and 36
    // return themselves.
    const struct {
        ThemeId from;
        ThemeId next;
    } cases[] = {{13, 14},    {32, 2},  {kNoTheme, 2}, {kNextTheme, 2},
                 {33, 0 + 2}, {35, 35}, {34, 34},      {36, 36}};
    for (const auto& c : cases) EXPECT_EQ(player.NextTheme(c.from), c.next) << int{c.from};
    optionFlags = kOptionScoreRepeat;
    EXPECT_EQ(player.NextTheme(5), 5);
    EXPECT_EQ(player.NextTheme(kNoTheme), 2);  // nothing to repeat
}

TEST_F(ThemeTest, ShuffleDrawsAnotherAvailableTheme) {
    const ThemePlayer player;
    optionFlags = kOptionScoreShuffle;
    // A single draw could avoid theme 7 or stay under the limit by luck, so the draw is repeated.
    for (int i = 0; i < 100; ++i) {
        const ThemeId next = player.NextTheme(7);
        EXPECT_NE(next, 7);
        EXPECT_LE(next, 32);
        EXPECT_TRUE(player.ThemeAvailable(next));
    }
    const ThemePlayer old(GameVersion::V118);
    const ThemePlayer oldest(GameVersion::V107);
    for (int i = 0; i < 100; ++i) {
        EXPECT_LE(old.NextTheme(3), 24);
        EXPECT_LE(oldest.NextTheme(3), 16);
    }
}

TEST_F(ThemeTest, NoThemeAvailableGivesNoneWithoutAHang) {
    ThemePlayer player;
    player.ScanThemeFiles();  // no files at all
    EXPECT_FALSE(player.ThemeAvailable(2));
    EXPECT_EQ(player.NextTheme(kNextTheme), kNoTheme);
    EXPECT_EQ(player.NextTheme(13), kNoTheme);
    optionFlags = kOptionScoreShuffle;
    EXPECT_EQ(player.NextTheme(kNoTheme), kNoTheme);

    // Only RAIN: the sequential choice comes back to it, the shuffle has nothing else to draw.
    ScoresArchive({"RAIN.AUD"});
    // The earlier scan found no files, so availability must be read again now that the archive is
    // open.
    player.ScanThemeFiles();
    // The shuffle excludes the current theme, so with 13 playing nothing is left to draw. Starting
    // from kNextTheme excludes nothing, and 13 can be drawn.
    EXPECT_EQ(player.NextTheme(13), kNoTheme);
    EXPECT_EQ(player.NextTheme(kNextTheme), 13);
    optionFlags = 0;
    EXPECT_EQ(player.NextTheme(13), 13);
    EXPECT_EQ(player.NextTheme(kNextTheme), 13);
}

TEST_F(ThemeTest, VariantThemesAndFileNames) {
    ThemePlayer player;
    EXPECT_FALSE(player.ThemeAvailable(27));  // ROUT: not in rotation
    SpecialOptions = kSpecialVariantScores;
    EXPECT_FALSE(player.ThemeAvailable(27));  // from scenario 12 on in single play
    scenarioNumber = 12;
    EXPECT_TRUE(player.ThemeAvailable(27));
    EXPECT_FALSE(player.ThemeAvailable(34));  // WIN1 never, though a variant
    scenarioNumber = 0;
    // With the scenario back at 0, the game type alone must now let the variant themes in.
    gameType = 3;
    EXPECT_TRUE(player.ThemeAvailable(32));
    EXPECT_FALSE(player.ThemeAvailable(16));  // DIE: no variant
    EXPECT_FALSE(player.ThemeAvailable(37));

    ScoresArchive({"AOI.VAR", "AOI.AUD", "RAIN.VAR"});
    // A .VAR name needs three things together: the option, a variant row and the file itself. AOI
    // has all three here and wins over its own .AUD file; each of the other checks takes one of
    // them away.
    EXPECT_STREQ(player.ThemeFileName(14), "AOI.VAR");
    EXPECT_STREQ(player.ThemeFileName(13), "RAIN.AUD");  // not a variant row
    EXPECT_STREQ(player.ThemeFileName(27), "ROUT.AUD");  // no .VAR file
    SpecialOptions = 0;
    EXPECT_STREQ(player.ThemeFileName(14), "AOI.AUD");
}

TEST_F(ThemeTest, NamesTitlesAndLengths) {
    const ThemePlayer player;
    // File names match in either case and titles by a case-sensitive part, so "Industrial" finds
    // 18 through the text from TitleText, but "industrial" finds nothing.
    EXPECT_EQ(player.ThemeFromName("rain"), 13);
    EXPECT_EQ(player.ThemeFromName("WIN1"), 34);
    EXPECT_EQ(player.ThemeFromName("Industrial"), 18);  // inside a title
    EXPECT_EQ(player.ThemeFromName("industrial"), -1);  // titles match with case
    EXPECT_EQ(player.ThemeFromName(""), -1);
    EXPECT_EQ(player.ThemeFromName(nullptr), -1);
    EXPECT_STREQ(player.ThemeTitle(13), "Rainy Days");
    EXPECT_EQ(player.ThemeTitle(kNoTheme), nullptr);
    EXPECT_EQ(player.ThemeLength(36), 306);
    // With 37 themes the last id is 36, so 37 is the first one out of range and gives length 0.
    EXPECT_EQ(player.ThemeLength(37), 0);
    EXPECT_EQ(player.ThemeCount(), 37);
}

TEST_F(ThemeTest, TheOlderBuildsKnowTwentyNineThemes) {
    ThemePlayer player(GameVersion::V119);
    EXPECT_EQ(player.ThemeCount(), 29);
    // Ids depend on the build: WIN1 is 26 here but 34 in the default table, so an id must not be
    // carried from one version to another.
    EXPECT_EQ(player.ThemeFromName("WIN1"), 26);
    EXPECT_EQ(player.ThemeFromName("MAP1"), 27);
    EXPECT_EQ(player.ThemeFromName("J1"), 2);
    EXPECT_FALSE(player.ThemeAvailable(2));  // J1 is not in rotation there
    EXPECT_EQ(player.NextTheme(1), 3);
    EXPECT_EQ(player.NextTheme(24), 1);   // after BEFEARED, past AIRSTRIK
    EXPECT_EQ(player.NextTheme(26), 26);  // WIN1 repeats
    player.ScanThemeFiles();              // no availability flag to clear
    EXPECT_TRUE(player.ThemeAvailable(1));
}

TEST_F(ThemeTest, ServicePlaysQueuesFadesAndRepeats) {
    ScoresArchive({"CHRG226M.AUD", "MAP1.AUD", "WIN1.AUD"});
    ThemePlayer player;
    player.ScanThemeFiles();
    // Queueing only records the request; the ThemeService call that follows starts the theme.
    player.QueueTheme(kNextTheme);
    player.ThemeService();
    EXPECT_EQ(player.CurrentTheme(), 2);  // the first available theme counted from 0
    // The queue goes back to kNextTheme rather than to none, so the music would carry on with
    // another theme when this one ends.
    EXPECT_EQ(player.QueuedTheme(), kNextTheme);
    EXPECT_TRUE(player.ThemePlaying());

    // WIN1 waits while the theme fades over 60 ticks; a later request is dropped.
    player.QueueTheme(34);
    player.QueueTheme(35);
    EXPECT_EQ(player.QueuedTheme(), 34);
    // The limit covers the 60 ticks of the fade with two to spare, and the loop leaves as soon as
    // WIN1 has started.
    for (int tick = 0; tick < 62 && player.CurrentTheme() != 34; ++tick) {
        Run(1);
        player.ThemeService();
    }
    EXPECT_EQ(player.CurrentTheme(), 34);
    // WIN1 repeats until something else is queued.
    const int tracker = player.ThemeTracker();
    // ThemeService is left out of this loop, so the tracker falls idle and stays so. The single
    // call afterwards must then be what starts WIN1 again.
    for (int tick = 0; tick < 300 && TrackerBusy(tracker); ++tick) Run(1);
    player.ThemeService();
    EXPECT_EQ(player.CurrentTheme(), 34);
    EXPECT_TRUE(player.ThemePlaying());

    // Queueing none ends the music after the fade.
    player.QueueTheme(kNoTheme);
    // 80 ticks outlast the 60-tick fade, so the music must be silent by the end.
    for (int tick = 0; tick < 80; ++tick) {
        Run(1);
        player.ThemeService();
    }
    EXPECT_FALSE(player.ThemePlaying());
    player.StopTheme();
    EXPECT_EQ(player.CurrentTheme(), -1);
}

TEST_F(ThemeTest, MusicVolumeZeroQueuesNothingButStreamsAreServiced) {
    ScoresArchive({"CHRG226M.AUD", "OTHER.AUD"});
    ThemePlayer player;
    musicVolume = 0;
    player.QueueTheme(2);
    EXPECT_EQ(player.QueuedTheme(), kNoTheme);
    EXPECT_EQ(player.PlayTheme(2), -1);
    EXPECT_EQ(player.CurrentTheme(), -1);
    const int stream = AudioFileStream("OTHER.AUD", 255, kStreamPreload);
    ASSERT_NE(stream, -1);
    // No time passes here and Run is not called, so only ThemeService can move the stream from
    // preloading to playing, even with the music volume at 0.
    for (int pass = 0; pass < 10 && Trackers[stream].Is(kTrackerPreload); ++pass) player.ThemeService();
    EXPECT_TRUE(Trackers[stream].Is(kTrackerPlaying));
}
