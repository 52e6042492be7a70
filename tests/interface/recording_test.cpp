/*
 * Checks that a recording's header goes from the game's globals into RECORD.BIN and back, that a
 * bad header is refused with the watched globals unchanged, and that replayed frames drive the
 * view and the selection. The fixture loads a small scenario with one tank and one soldier. Apart
 * from the header's round trip, the tests build the file by hand: HeaderBytes encodes the current
 * game, Frame makes the records behind it, StartRecordingPlayback takes the header in, and each
 * call of ReplayViewAndSelection works on the next frame. All this state is global, so TearDown
 * has to end the playback and restore the settings.
 */
#include "interface/recording.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/special_options.h"
#include "interface/multiplayer_state.h"
#include "objects/game_object.h"
#include "objects/game_sound.h"
#include "objects/infantry.h"
#include "objects/target.h"
#include "objects/unit.h"
#include "tests/support/test_world.h"
#include "tests/world/scenario_fixture.h"
#include "tools/lib/byte_writer.h"
#include "tools/lib/file_io.h"
#include "world/game_session.h"
#include "world/house_type.h"
#include "world/scenario.h"
#include "world/tactical_map.h"

namespace {

// Sound calls of kind Voice since SetUp. The lambda that counts them captures nothing, so the
// counter stands at namespace scope.
int Voices = 0;

// The game speed is the first field of the options record.
void SetGameSpeed(uint32_t speed) {
    uint8_t record[RecordingHeader::kOptionsSize];
    // The record is filled from the current options first, so that reading it back changes the
    // speed in its first four bytes and keeps the other options.
    WriteCurrentOptions(record);
    WriteLittle32(record, speed);
    ReadRecordedOptions(record);
}
uint32_t GameSpeedNow() {
    uint8_t record[RecordingHeader::kOptionsSize];
    WriteCurrentOptions(record);
    return ReadLittle32(record);
}

class RecordingTest : public ScenarioFolder {
  protected:
    void SetUp() override {
        ScenarioFolder::SetUp();
        WriteScenario("SCG01EA",
                      "[Basic]\nPlayer=GoodGuy\n[MAP]\nX=2\nY=2\nWidth=40\nHeight=40\n"
                      "[GoodGuy]\nCredits=100\n[BadGuy]\nCredits=100\n"
                      "[UNITS]\nGoodGuy,MTNK,256,@10:10,0,Guard,None\n"
                      "[INFANTRY]\nGoodGuy,E1,256,@12:10,0,Guard,0,None\n");
        ASSERT_TRUE(ReadScenarioIni("SCG01EA", true));
        // Saved after the scenario is read and before a test writes its own values; TearDown puts
        // back exactly this state.
        WriteCurrentOptions(saved_options_);
        saved_multiplayer_ = Multiplayer;
        Voices = 0;
        RecordGameSounds([](const GameSoundCall& call) {
            if (call.kind == GameSoundKind::Voice) ++Voices;
        });
        UnselectAll();
    }
    void TearDown() override {
        // The counting hook goes first, so the cleanup below is not counted. Playback and
        // recording end before the saved options and multiplayer settings return, and the base
        // class, set up first, is torn down last.
        RecordGameSounds(nullptr);
        UnselectAll();
        EndRecordingPlayback();
        StopRecording();
        PlaybackOn = 0;
        ReadRecordedOptions(saved_options_);
        Multiplayer = saved_multiplayer_;
        // What a recording's header sets besides the options and the multiplayer settings: left behind,
        // the scenario's number, the player's faction and the special options would rule later tests' games.
        EndTestSession();
        ScenarioFolder::TearDown();
    }

    // The active object with the lowest index, or null when the pool has none; slots that are
    // empty or inactive are passed over. The scenario places one unit and one infantryman, so the
    // result is that object.
    template <typename T>
    static T* First(TypedPool<T>& pool) {
        for (int32_t i = 0; i < pool.Capacity(); ++i) {
            T* object = pool.ObjectAtIndex(static_cast<uint32_t>(i));
            if (object != nullptr && object->IsActive()) return object;
        }
        return nullptr;
    }

    // The header of the game as it stands, as the file holds it.
    static std::vector<uint8_t> HeaderBytes() {
        std::vector<uint8_t> bytes(RecordingHeader::kSize);
        EncodeRecordingHeader(CurrentRecordingHeader(), bytes.data());
        return bytes;
    }

    uint8_t saved_options_[RecordingHeader::kOptionsSize] = {};
    MultiplayerState saved_multiplayer_;
};

// Sets the globals to recognisable values, records only a header, checks the bytes at their
// offsets, then overwrites some globals so that the values seen after playback starts can only
// come from the file.
TEST_F(RecordingTest, TheHeaderGoesToItsOffsetsAndComesBackIntoTheGame) {
    GameType = GameMode::NullModem;
    Multiplayer.TechLevel = 5;
    std::snprintf(Multiplayer.PlayerName, sizeof Multiplayer.PlayerName, "%s", "Recorder");
    Multiplayer.PlayerColor = 2;
    Multiplayer.PlayerHouse = 1;
    Multiplayer.Credits = 4321;
    Multiplayer.RandomSeed = 0xCAFEF00D;
    PlayerId = MakeNetPlayerId(2, 1);
    PlayerCount = 2;
    ScenarioNumber = 7;
    ScenarioSide = 1;
    ScenarioDirection = 1;
    PlayerFaction = HouseId::kBadGuy;
    SpecialOptions = 0x00380021;
    SetGameSpeed(6);
    ASSERT_TRUE(StartRecording());
    StopRecording();
    // A lambda called on the spot lets the vector be const. It uses EXPECT_TRUE because a fatal
    // assertion returns without a value, which a function returning a vector does not allow.
    const std::vector<uint8_t> file = [this] {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(ReadWholeFile(root_ + "/RECORD.BIN", bytes));
        return bytes;
    }();
    // Fatal, since the checks below index into the bytes. The options record starts at 83 and
    // takes the last 18 bytes: 83 + 18 = 101.
    ASSERT_EQ(file.size(), 101u);
    EXPECT_EQ(file[0], 2);
    EXPECT_EQ(ReadLittle32(&file[2]), 5u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[6]), "Recorder");
    EXPECT_EQ(ReadLittle32(&file[22]), 2u);
    EXPECT_EQ(file[26], 1);
    EXPECT_EQ(file[27], MakeNetPlayerId(2, 1));
    EXPECT_EQ(ReadLittle32(&file[28]), 2u);
    EXPECT_EQ(ReadLittle32(&file[36]), 4321u);
    EXPECT_EQ(ReadLittle32(&file[68]), 0xCAFEF00Du);
    EXPECT_EQ(ReadLittle32(&file[72]), 7u);
    EXPECT_EQ(file[76], 1);
    EXPECT_EQ(file[77], 1);
    EXPECT_EQ(file[78], 1);
    EXPECT_EQ(ReadLittle32(&file[79]), 0x00380021u);
    EXPECT_EQ(ReadLittle32(&file[83]), 6u) << "the options record, game speed first";

    // Different from what was recorded: null modem, 0xCAFEF00D, scenario 7 and speed 6 must all
    // return from the file.
    GameType = GameMode::Single;
    Multiplayer.RandomSeed = 0;
    ScenarioNumber = 1;
    SetGameSpeed(4);
    ASSERT_TRUE(StartRecordingPlayback());
    EXPECT_EQ(PlaybackOn, 1);
    EXPECT_EQ(GameType, GameMode::NullModem);
    EXPECT_EQ(Multiplayer.RandomSeed, 0xCAFEF00Du);
    EXPECT_EQ(ScenarioNumber, 7u);
    EXPECT_EQ(PlayerFaction, HouseId::kBadGuy);
    EXPECT_EQ(GameSpeedNow(), 6u);
    EXPECT_EQ(RecordFile.Seek(0, 1), 101) << "positioned at the first frame";
}

TEST_F(RecordingTest, AHeaderCutShortOrOutOfRangeLeavesTheGameInTheMenu) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // Each entry spoils one thing in a header that is otherwise good, so a refusal points to that
    // check. Offsets from 83 on lie in the options record: 83 + 8 is the brightness byte, 83 + 14
    // a byte of flags.
    const Case cases[] = {
        {"100 bytes", [](std::vector<uint8_t>& b) { b.resize(100); }},
        {"no file at all", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"game type 4", [](std::vector<uint8_t>& b) { b[0] = 4; }},
        {"a name without its end", [](std::vector<uint8_t>& b) { std::memset(&b[6], 'A', 12); }},
        {"player colour 6", [](std::vector<uint8_t>& b) { WriteLittle32(&b[22], 6); }},
        {"credits below 0", [](std::vector<uint8_t>& b) { WriteLittle32(&b[36], 0xFFFFFFFF); }},
        {"scenario 100, past the file name's two digits",
         [](std::vector<uint8_t>& b) { WriteLittle32(&b[72], 100); }},
        {"direction 2", [](std::vector<uint8_t>& b) { b[77] = 2; }},
        {"game speed 8", [](std::vector<uint8_t>& b) { WriteLittle32(&b[83], 8); }},
        {"a brightness no slider stores", [](std::vector<uint8_t>& b) { b[83 + 8] = 10; }},
        {"an unknown option flag", [](std::vector<uint8_t>& b) { b[83 + 14] |= 0x20; }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = HeaderBytes();
        c.spoil(bytes);
        // Without this the file of the case before would still be there, and the case with no
        // bytes would not test a missing file.
        std::remove("RECORD.BIN");
        if (!bytes.empty()) {
            ASSERT_TRUE(WriteWholeFile("RECORD.BIN", bytes));
        }
        ScenarioNumber = 3;
        SetGameSpeed(2);
        EXPECT_FALSE(StartRecordingPlayback()) << c.what;
        EXPECT_EQ(PlaybackOn, 0) << c.what;
        EXPECT_FALSE(RecordFile.IsOpen()) << c.what;
        EXPECT_EQ(ScenarioNumber, 3u) << c.what << ": nothing taken over";
        EXPECT_EQ(GameSpeedNow(), 2u) << c.what;
    }
    // The header as made is sound.
    ASSERT_TRUE(WriteWholeFile("RECORD.BIN", HeaderBytes()));
    EXPECT_TRUE(StartRecordingPlayback());
}

// One frame's view and selection record.
std::vector<uint8_t> Frame(uint32_t view, std::vector<Target> targets, uint32_t sum, uint32_t count = 0) {
    // Three 32-bit values, then 16 bits a target: two targets make 12 + 4 = 16 bytes. A count of 0
    // means the number of targets given; another value is written as it is, so a frame can claim
    // more than it holds.
    std::vector<uint8_t> bytes;
    PutLittle32(bytes, view);
    PutLittle32(bytes, count != 0 ? count : static_cast<uint32_t>(targets.size()));
    PutLittle32(bytes, sum);
    for (Target target : targets) PutLittle16(bytes, target);
    return bytes;
}

// Plays four frames in a row, each building on the selection the one before left: a first
// selection, the same sum in another order, a target without an object, and an impossible count.
TEST_F(RecordingTest, TheReplayedSelectionChangesOnlyWhenItsSumDoes) {
    Unit* const tank = First(UnitPool);
    Infantry* const soldier = First(InfantryPool);
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(soldier, nullptr);
    const Target a = tank->AsTarget();
    const Target b = soldier->AsTarget();
    const Target gone = MakeTarget(TargetKind::Infantry, 200);  // a slot nobody holds
    ASSERT_EQ(TargetToObject(gone), nullptr);
    TacticalMapBase* const map = GameTacticalMap();
    ASSERT_NE(map, nullptr);
    const uint32_t here = static_cast<uint32_t>(map->TacticalPosition());
    // Adds 0x10 to both 16-bit halves of the packed position, so the second frame's view differs
    // from the current one.
    const uint32_t there = here + 0x00100010;

    std::vector<uint8_t> file = HeaderBytes();
    const std::vector<std::vector<uint8_t>> frames = {
        Frame(here, {a, b}, uint32_t{a} + b),
        Frame(there, {b, a}, uint32_t{a} + b),
        Frame(there, {gone, a}, uint32_t{gone} + a),
        Frame(there, {a}, 0, 0xFFFFFFFF),
    };
    // Frames follow each other with no separator, so the reader finds the next one only by taking
    // exactly as many targets as the count says.
    for (const auto& frame : frames) file.insert(file.end(), frame.begin(), frame.end());
    ASSERT_TRUE(WriteWholeFile("RECORD.BIN", file));
    ASSERT_TRUE(StartRecordingPlayback());
    GameRunning = true;

    ReplayViewAndSelection();
    EXPECT_EQ(SelectedList.Count(), 2);
    EXPECT_EQ(static_cast<uint32_t>(map->TacticalPosition()), here) << "an equal view is not asked for";
    EXPECT_EQ(Voices, 1) << "only the first selection of a frame speaks";

    UnselectAll();
    tank->Select(VoiceReply::Spoken);
    soldier->Select(VoiceReply::Spoken);  // the player's own selection, in the other order
    // Taken after the two spoken selections above, which may raise the counter themselves; only
    // the replay's own effect is compared.
    const int voices = Voices;
    ReplayViewAndSelection();
    EXPECT_EQ(SelectedList.Count(), 2) << "an equal sum in another order changes nothing";
    EXPECT_EQ(Voices, voices);
    EXPECT_NE(static_cast<uint32_t>(map->PendingPosition()), here) << "a new view is asked for";

    // The sum is now gone + a instead of a + b, so the selection is rebuilt: the empty slot gives
    // nothing and the tank alone remains.
    ReplayViewAndSelection();
    ASSERT_EQ(SelectedList.Count(), 1) << "the target that names nothing is skipped";
    EXPECT_EQ(SelectedList[0], tank);
    EXPECT_TRUE(GameRunning);

    // The count 0xFFFFFFFF is followed by a single target. Playback stops and the tank stays
    // selected, so the bad frame has not cleared the earlier selection.
    ReplayViewAndSelection();
    EXPECT_FALSE(GameRunning) << "a count the file cannot hold ends the playback";
    EXPECT_EQ(SelectedList.Count(), 1);
}

TEST_F(RecordingTest, AFrameCutShortEndsThePlayback) {
    std::vector<uint8_t> file = HeaderBytes();
    const std::vector<uint8_t> frame = Frame(0, {}, 0);
    // Six of the frame's 12 bytes: the whole view and half of the count.
    file.insert(file.end(), frame.begin(), frame.begin() + 6);
    ASSERT_TRUE(WriteWholeFile("RECORD.BIN", file));
    ASSERT_TRUE(StartRecordingPlayback());
    GameRunning = true;
    ReplayViewAndSelection();
    EXPECT_FALSE(GameRunning);
}

}  // namespace
