#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <cstddef>
#include <cstdint>
#include "core/font.h"
#include "core/game_file.h"
#include "core/keyboard.h"
#include "core/memory.h"
#include "core/mix_archive.h"
#include "core/mouse.h"
#include "core/search_path.h"
#include "core/special_options.h"
#include "core/timer.h"
#include "core/video_mode.h"
#include "flow/game_flow_install.h"
#include "flow/game_init.h"
#include "flow/program_entry.h"
#include "interface/background_work.h"
#include "interface/command_line.h"
#include "interface/game_text.h"
#include "interface/movie_calls.h"
#include "interface/program_messages.h"
#include "interface/text_print.h"
#include "media/sound_game_hooks.h"
#include "media/sound_system.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/game_object.h"
#include "objects/path_find.h"
#include "objects/unit.h"
#include "platform/disc.h"
#include "platform/input_script.h"
#include "platform/window_events.h"
#include "tests/support/exit_trap.h"
#include "tests/support/file_fixture.h"
#include "tools/lib/font_writer.h"
#include "world/cell_map.h"
#include "world/front_end_services.h"
#include "world/game_event_world.h"
#include "world/house.h"
#include "world/plans_state.h"
#include "world/scenario_start.h"
#include "world/tactical_map.h"
#include "world/world_state.h"

namespace {

// A strings file of three entries: an empty one, then `first` and "Retry".
std::vector<uint8_t> Strings(const std::string& first) {
    std::vector<uint8_t> table = {6, 0, 7, 0, 0, 0};
    table[4] = static_cast<uint8_t>(7 + first.size() + 1);
    table.push_back(0);
    table.insert(table.end(), first.begin(), first.end());
    table.push_back(0);
    for (char c : std::string("Retry")) table.push_back(static_cast<uint8_t>(c));
    table.push_back(0);
    return table;
}

std::string BaseName(const char* path) {
    std::string name = path;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// The disc a test puts in while the second program message shows (none when empty).
std::string DiscToInsert;

// Watches the program messages from the event pump, which their wait for an answer runs: the second
// one (the drive still not ready) finds the disc put in before the player retries.
void PutTheDiscInAtTheSecondMessage() {
    const std::vector<ShownProgramMessage>& shown = ShownProgramMessages();
    if (shown.size() != 2 || !shown.back().showing || DiscToInsert.empty()) return;
    platform::SetDiscDirectory(DiscToInsert, "KEL");
    DiscToInsert.clear();
}

// The script's clock counts the program messages shown, so that a line at tick N answers the Nth.
uint32_t MessagesShown() { return static_cast<uint32_t>(ShownProgramMessages().size()); }

// Plays `script` against the count of messages shown.
void AnswerMessages(const std::string& script) {
    std::vector<platform::ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseInputScript(script, events, error)) << error;
    platform::PlayInputScript(std::move(events), MessagesShown);
}

size_t MessageCount() { return ShownProgramMessages().size(); }

using Entry = void (*)();
constexpr size_t kEntrySize = sizeof(Entry);

// The byte offsets of the entries a table of function pointers holds that are null, or that equal
// the entry of `null_forms` at the same place when that is given.
template <typename Table>
std::vector<size_t> OpenEntries(const Table& table, const Table* null_forms = nullptr) {
    static_assert(sizeof(Table) % kEntrySize == 0, "a table holds function pointers only");
    std::vector<size_t> open;
    for (size_t at = 0; at < sizeof(Table); at += kEntrySize) {
        uintptr_t value = 0;
        std::memcpy(&value, reinterpret_cast<const unsigned char*>(&table) + at, kEntrySize);
        uintptr_t null_form = 0;
        if (null_forms != nullptr)
            std::memcpy(&null_form, reinterpret_cast<const unsigned char*>(null_forms) + at, kEntrySize);
        if (value == 0 || value == null_form) open.push_back(at);
    }
    return open;
}

class GameInitTest : public FileTest {
  protected:
    void SetUp() override {
        FileTest::SetUp();
        RequiredDisc = -1;
        // Each test is a program's first start: the display takes its shapes and cursors from the
        // archives this start registers, not from those an earlier test freed, and the game's state
        // stands as the program builds it (no scenario an earlier test read leaves its waypoints).
        GameMap = nullptr;
        ResetGameState();
        PackArchive("LOCAL.MIX",
                    {{"KORVALD.ENG", Strings("ARCHIVED")}, {"TEMPERAT.PAL", std::vector<uint8_t>(768, 9)}});
        for (const char* name : {"SC01.MIX", "SCZZ.MIX", "SS01.MIX"})
            PackArchive(name, {{"EMPTY.TXT", {1, 2, 3}}});
        // The others lie on the data path, as in the game's own set (a SCORES.MIX beside the program would
        // count among the SC*.MIX archives too).
        MakeDirectory("DATA");
        for (const char* name :
             {"GENERAL.MIX", "KORVALD.MIX", "TRANSIT.MIX", "MOVIES.MIX", "SCORES.MIX", "SOUNDS.MIX"})
            PackArchive(std::string("DATA/") + name, {{"EMPTY.TXT", {1, 2, 3}}});
        TimerSystemStart(60, 1);
        KeyboardInstall(KeyboardBlockImage);
        SoundStart(0, -1, -1, -1, 22050, 8, 5, false);  // registers the tick
        VideoModeSet(kVideoMode13);
        MousePresent = MouseInstall(32, 24);
        kept_picture_palette_ = PicturePalette;
        PicturePalette = static_cast<uint8_t*>(MemAllocate(768, kMemClear));
        ClearShownProgramMessages();
        platform::AddPumpHook(PutTheDiscInAtTheSecondMessage);
    }
    void TearDown() override {
        platform::RemovePumpHook(PutTheDiscInAtTheSecondMessage);
        platform::StopInputScript();
        ClearShownProgramMessages();
        DiscToInsert.clear();
        // What the start-up installed goes, as at the program's end, so later suites start clean.
        ShutDown();
        ReleaseGameArchives();
        // The front end the start-up filled in goes too: a later headless test would otherwise play
        // the scenario's movies and boxes through it.
        InstallFrontEndServices(NullFrontEndServices());
        InstallProgramLoopServices(NullProgramLoopServices());
        MemRelease(PicturePalette);
        PicturePalette = kept_picture_palette_;
        FileTest::TearDown();
    }
    uint8_t* kept_picture_palette_ = nullptr;

    std::vector<std::string> Registered(bool cached) const {
        std::vector<std::string> names;
        for (MixFile* archive = FirstMixFile(); archive != nullptr; archive = archive->Next()) {
            if (!cached || archive->IsCached()) names.push_back(BaseName(archive->Path()));
        }
        return names;
    }
};

TEST_F(GameInitTest, PoolsAreSizedAndArchivesRegisteredAndHeldInOrder) {
    SetSearchPath("DATA");
    ASSERT_TRUE(InitGame(0, nullptr));
    EXPECT_EQ(MessageCount(), 0u);
    EXPECT_EQ(RequiredDisc, -2);  // -CD: no disc is ever asked for
    EXPECT_EQ(UnitPool.Capacity(), 300);
    EXPECT_EQ(BuildingPool.Capacity(), 300);
    EXPECT_EQ(HousePool.Capacity(), 12);
    EXPECT_EQ(std::string(kPoolLayouts[0].pool), "Unit");
    EXPECT_EQ(std::string(kPoolLayouts[14].pool), "House");
    EXPECT_EQ(Registered(false), (std::vector<std::string>{"LOCAL.MIX", "SC01.MIX", "SCZZ.MIX", "SS01.MIX",
                                                           "GENERAL.MIX", "KORVALD.MIX", "TRANSIT.MIX",
                                                           "MOVIES.MIX", "SCORES.MIX", "SOUNDS.MIX"}));
    // Without digital sound the sound archive is registered but not held.
    EXPECT_EQ(Registered(true),
              (std::vector<std::string>{"LOCAL.MIX", "SC01.MIX", "SCZZ.MIX", "KORVALD.MIX"}));
    EXPECT_STREQ(GameText(1), "ARCHIVED");
    EXPECT_EQ(CurrentPalette[0], 0);  // the title's colours (none here) replace the game palette at the end
    for (int16_t waypoint : Waypoints) EXPECT_EQ(waypoint, -1);
}

TEST_F(GameInitTest, LooseStringsFileWinsAndSpeechArchiveJoinsWhenThere) {
    WriteHostFile("KORVALD.ENG", Strings("LOOSE"));
    PackArchive("DATA/SPEECH.MIX", {{"EMPTY.TXT", {1}}});
    SetSearchPath("DATA");
    ASSERT_TRUE(InitGame(0, nullptr));
    EXPECT_STREQ(GameText(1), "LOOSE");
    EXPECT_STREQ(GameText(2), "Retry");
    EXPECT_STREQ(GameText(99), "");
    const std::vector<std::string> names = Registered(false);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "SPEECH.MIX");
    EXPECT_EQ(names.back(), "SOUNDS.MIX");
}

// The fonts and shapes lie in the archive the start-up holds: when the archives go, no font stays
// selected and no shape is kept.
TEST_F(GameInitTest, TheFontsAndShapesGoWithTheArchivesTheyLieIn) {
    FontDesign design;
    design.height = 6;
    design.widths['A'] = 4;
    design.cells['A'].assign(4 * 6, 1);
    std::vector<uint8_t> font;
    std::string error;
    ASSERT_TRUE(BuildFontFile(design, font, error)) << error;
    PackArchive("LOCAL.MIX", {{"KORVALD.ENG", Strings("ARCHIVED")},
                              {"TEMPERAT.PAL", std::vector<uint8_t>(768, 9)},
                              {"8point.fnt", font},
                              {"SELECT.SHP", {1, 0, 0, 0}}});
    SetSearchPath("DATA");
    ASSERT_TRUE(InitGame(0, nullptr));
    ASSERT_NE(GameFonts.point8, nullptr);
    EXPECT_EQ(CurrentFont, GameFonts.point8);
    EXPECT_EQ(FontHeight, 6);
    EXPECT_NE(SelectShape, nullptr);
    ReleaseGameArchives();
    EXPECT_EQ(SelectShape, nullptr);
    EXPECT_EQ(CurrentFont, nullptr);
    EXPECT_EQ(GameFonts.point8, nullptr);
    EXPECT_EQ(FontHeight, 0);
    EXPECT_EQ(FontCharWidth('A'), FontCharSpacing) << "the freed font is not read";
}

TEST_F(GameInitTest, DriveNotReadyIsAskedAgainUntilTheDiscIsIn) {
    DiscToInsert = HostPath("DATA");
    PackArchive("DATA/TEMPERAT.MIX", {{"EMPTY.TXT", {1}}});  // what makes a directory a data disc
    platform::SetDiscDirectory(HostPath("NO_DISC_YET"), "KEL");
    // The player retries at each message; his keys come while it waits.
    AnswerMessages("1 key enter\n2 key enter\n");
    ASSERT_TRUE(InitGame(0, nullptr));
    const std::vector<ShownProgramMessage>& shown = ShownProgramMessages();
    ASSERT_EQ(shown.size(), 2u);
    for (const ShownProgramMessage& message : shown) {
        EXPECT_EQ(message.button1, 37);  // the retry button
        EXPECT_EQ(message.button2, 27);  // the leave button
        EXPECT_EQ(message.answer, 0);
        EXPECT_FALSE(message.showing);
    }
    EXPECT_TRUE(DiscToInsert.empty()) << "the second message put the disc in";
    EXPECT_EQ(platform::InputScriptEventsLeft(), 0u) << "each message waited for its key";
    EXPECT_EQ(RequiredDisc, -1);
}

TEST_F(GameInitTest, LeavingAtDriveNotReadyEndsWith255) {
    platform::SetDiscDirectory(HostPath("NO_DISC_YET"), "KEL");
    AnswerMessages("1 key enter\n2 key escape\n");
    EXPECT_EQ(CaptureExitCode([] { InitGame(0, nullptr); }), 255);
    ASSERT_EQ(MessageCount(), 2u);
    EXPECT_EQ(ShownProgramMessages()[0].answer, 0);
    EXPECT_EQ(ShownProgramMessages()[1].answer, 1);
}

TEST_F(GameInitTest, NoCdDriveEndsWith255AndNoMouseWith1) {
    EXPECT_EQ(CaptureExitCode([] { InitGame(0, nullptr); }), 255);
    EXPECT_EQ(MessageCount(), 1u);
}

TEST_F(GameInitTest, NoMouseEndsWith1) {
    MousePresent = false;
    SetSearchPath("DATA");
    EXPECT_EQ(CaptureExitCode([] { InitGame(0, nullptr); }), 1);
    EXPECT_EQ(MessageCount(), 1u);
}

// The movies the start-up asked the player to open, none of them in this set, from the game's log.
std::vector<std::string> MoviesOpenedByInitGame() {
    ClearPlayedMovies();
    SetSearchPath("DATA");
    EXPECT_TRUE(InitGame(0, nullptr));
    std::vector<std::string> opened;
    for (const PlayedMovie& movie : PlayedMovies()) {
        opened.emplace_back(movie.name);
        // The player is set up before the first movie opens.
        EXPECT_EQ(movie.config.frameCallback, MovieKeyCallback);
        EXPECT_FALSE(movie.opened);
    }
    ClearPlayedMovies();
    return opened;
}

// The logo plays once the movie player is set up, unless the intro was asked for (the intro movie then
// opens the game instead).
TEST_F(GameInitTest, TheLogoPlaysAtTheStart) {
    EXPECT_EQ(MoviesOpenedByInitGame(), std::vector<std::string>{"LOGO.VQA"});
}

TEST_F(GameInitTest, NoLogoPlaysWhenTheIntroIsRequested) {
    const uint32_t special = SpecialOptions;
    SpecialOptions |= kSpecialIntroRequest;
    EXPECT_EQ(MoviesOpenedByInitGame(), std::vector<std::string>{});
    SpecialOptions = special;
}

TEST(GameInitNames, LanguageFileAndVersion) {
    EXPECT_STREQ(LanguageFileName("KORVALD"), "KORVALD.ENG");
    EXPECT_EQ(LanguageFileName(nullptr), nullptr);
    char suffix[kVersionSuffixSize];
    EXPECT_EQ(VersionSuffix(suffix, sizeof suffix), 1);
    EXPECT_STREQ(suffix, ".22p ");
}

}  // namespace

// The game's start-up fills every entry of every table the simulation, the sound engine and the
// interface call up through; the few entries the game leaves open are named with what happens
// without them.
TEST_F(GameInitTest, TheStartUpFillsEveryServiceTable) {
    // Whatever earlier tests filled goes, so that only the start-up fills the tables.
    InstallSoundGameServices(NullSoundGameServices());
    InstallFrontEndServices(NullFrontEndServices());
    InstallProgramLoopServices(NullProgramLoopServices());
    GameMap = nullptr;  // a program's first start installs its map anew
    SetSearchPath("DATA");
    ASSERT_TRUE(InitGame(0, nullptr));

    struct Table {
        const char* name;
        std::vector<size_t> open;
        std::vector<size_t> left_open;  // entries the game does without, as named below
    };
    const FrontEndServices front_end = FrontEnd();
    const FrontEndServices null_front_end = NullFrontEndServices();
    const Table tables[] = {
        {"SoundGame", OpenEntries(SoundGame(), &NullSoundGameServices()), {}},
        {"FrontEnd", OpenEntries(front_end, &null_front_end), {}},
        {"ProgramLoop", OpenEntries(ProgramLoop(), &NullProgramLoopServices()), {}},
    };
    for (const Table& table : tables) {
        SCOPED_TRACE(table.name);
        EXPECT_EQ(table.open, table.left_open) << "entries at these byte offsets are open";
    }
}

// Each scope of the front end fills its entries with the game's own and leaves every other entry in its
// null form: the tools' scopes fill the map's drawing alone (and the game speed, for a run that plays
// as the game does), so that nothing of the screens, boxes, sidebar or radar runs without a screen;
// the game's scope fills every entry.
TEST(FrontEndScopes, EachFillsItsEntriesWithTheGamesAndLeavesTheOthersInTheirNullForms) {
    const FrontEndServices kept = FrontEnd();
    InstallFrontEnd(FrontEndScope::Game);
    const FrontEndServices game = FrontEnd();
    const FrontEndServices null_forms = NullFrontEndServices();

    std::vector<size_t> every_entry;
    for (size_t at = 0; at < sizeof(FrontEndServices); at += kEntrySize) every_entry.push_back(at);
    const std::vector<size_t> map_drawing = {
        offsetof(FrontEndServices, coord_to_pixel), offsetof(FrontEndServices, draw_planned_path),
        offsetof(FrontEndServices, draw_shape), offsetof(FrontEndServices, fade_table)};
    std::vector<size_t> game_speed_run = map_drawing;
    game_speed_run.push_back(offsetof(FrontEndServices, speed_scaled_delay));

    struct Case {
        const char* name;
        FrontEndScope scope;
        std::vector<size_t> filled;
    };
    const Case cases[] = {
        {"game", FrontEndScope::Game, every_entry},
        {"map picture", FrontEndScope::MapPicture, map_drawing},
        {"game speed run", FrontEndScope::GameSpeedRun, game_speed_run},
    };
    const auto entry_of = [](const FrontEndServices& table, size_t at) {
        uintptr_t value = 0;
        std::memcpy(&value, reinterpret_cast<const unsigned char*>(&table) + at, kEntrySize);
        return value;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallFrontEnd(c.scope);
        const FrontEndServices installed = FrontEnd();
        std::vector<size_t> open_expected;
        for (size_t at : every_entry) {
            const bool filled = std::find(c.filled.begin(), c.filled.end(), at) != c.filled.end();
            if (!filled) open_expected.push_back(at);
            EXPECT_EQ(entry_of(installed, at), entry_of(filled ? game : null_forms, at))
                << "the entry at byte offset " << at;
        }
        EXPECT_EQ(OpenEntries(installed, &null_forms), open_expected)
            << "entries at these byte offsets are open";
    }
    InstallFrontEndServices(kept);
}
