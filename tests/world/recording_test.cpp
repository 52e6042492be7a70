/*
 * Records short games into memory, plays them back and expects the same orders, digests and game
 * checks. The frame counter, random generator, event queues, recording stream and the RecordOn and
 * PlaybackOn switches are globals, so a playback sets them afresh before its first frame. A
 * playback that ends early shows it by turning GameRunning false, which the frame loops test both
 * as their condition and before they keep a frame's result. Other tests hand-write a single frame
 * block to check how particular events are treated, and the last one checks the byte layout of the
 * recording header without running a game.
 */
#include "world/recording.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/random.h"
#include "lockstep_harness.h"
#include "tests/support/front_end_entry.h"
#include "world/event_queue.h"
#include "world/game_check.h"
#include "world/game_session.h"
#include "world/world_text.h"

namespace {

// What a frame of a single-player game leaves behind: its world and the generator's state.
uint32_t Digest(const SimWorld& world) {
    uint32_t digest = 0;
    world.StepCheck(&digest);
    // The generator's state is folded in after the world, so a playback that draws one random
    // number too many differs at once, even while its units still agree.
    CrcStep(&digest, RandomLibraryState);
    return digest;
}

// Places units 0 to 3 at cells 700, 709, 718 and 727. The indices must cover frame % 4, which
// picks the unit each order goes to.
void AddUnits(SimWorld& world) {
    for (uint32_t k = 0; k < 4; ++k)
        world.AddUnit(MakeTarget(TargetKind::Unit, k), 0, CellToCoord(static_cast<CellNumber>(700 + 9 * k)));
}

struct PlayedGame {
    std::vector<uint32_t> digests;
    std::vector<std::string> executed;
};

// Runs a single-player game of `frames` frames: orders on some frames, recorded, or played back.
PlayedGame SinglePlayerGame(MemoryRecording& file, int frames, bool playback) {
    // Recording and playback start from the same reset state, units and seed, so the stream is the
    // only thing that can make a playback's orders match.
    ResetWorldState();
    SimWorld world;
    AddUnits(world);
    world.house_count = 1;
    SetEventWorld(&world);
    SetRecordingStream(&file);
    SeedRandomNumbers(4242);
    (playback ? PlaybackOn : RecordOn) = 1;
    PlayedGame game;
    for (int frame = 0; frame < frames && GameRunning; ++frame) {
        // Only the recording run gives orders, on frames 3, 10, 17 and so on; a playback must get
        // them from the file. Frame 10, for example, orders unit 2 to cell 370.
        if (!playback && frame % 7 == 3) {
            QueueMegaMissionEvent(MakeTarget(TargetKind::Unit, static_cast<uint32_t>(frame % 4)), 3, 0,
                                  CellToTarget(static_cast<CellNumber>(frame * 37 % 4096)));
        }
        world.Tick();
        ProcessEventQueue();
        // A frame on which playback stops leaves no digest, so the number of digests is the number
        // of frames played in full.
        if (GameRunning) game.digests.push_back(Digest(world));
        ++GameFrame;
    }
    game.executed = world.executed;
    ResetWorldState();
    return game;
}

TEST(Recording, ASinglePlayerGamePlaysBackToTheSameStates) {
    MemoryRecording file;
    const PlayedGame recorded = SinglePlayerGame(file, 300, false);
    // One frame record for every frame: a count, and the frame's events.
    size_t at = 0;
    int records = 0, events = 0;
    while (at < file.bytes.size()) {
        const int32_t count = static_cast<int32_t>(ReadLittle32(file.bytes.data() + at));
        // Steps over the 4-byte count and 13 bytes for each event; a frame without orders takes
        // just the 4 bytes.
        at += 4 + 13 * static_cast<size_t>(count);
        events += count;
        ++records;
    }
    // Landing exactly on the end shows that no stray bytes lie between or after the frame records.
    EXPECT_EQ(at, file.bytes.size());
    EXPECT_EQ(records, 300);
    // Orders fall on frames 3 to 297 in steps of 7: 294 / 7 + 1 = 43.
    EXPECT_EQ(events, 43);

    const PlayedGame replayed = SinglePlayerGame(file, 300, true);
    EXPECT_EQ(replayed.executed, recorded.executed);
    EXPECT_EQ(replayed.digests, recorded.digests);
}

TEST(Recording, ATruncatedRecordingStopsCleanlyWithoutRunningTheTornFrame) {
    MemoryRecording file;
    const PlayedGame recorded = SinglePlayerGame(file, 20, false);
    // Frame 3 carries an order; cut the file inside its event.
    file.bytes.resize(3 * 4 + 4 + 6);
    const PlayedGame replayed = SinglePlayerGame(file, 20, true);
    // Frames 0 to 2 are empty and play whole. Frame 3 has its count but 6 of its event's 13 bytes,
    // so it must stop the game before the order runs.
    EXPECT_EQ(replayed.digests.size(), 3u);
    EXPECT_TRUE(replayed.executed.empty());
    EXPECT_FALSE(recorded.executed.empty());
}

TEST(Recording, AKeyOrAMouseMovementAfterFrameZeroEndsThePlayback) {
    // Static, so that the lambdas below can read them without a capture and still convert to plain
    // function pointers.
    static int32_t mouse_x = 0;
    static bool key = false;
    MemoryRecording file;
    SinglePlayerGame(file, 10, false);
    auto play = [&](int move_at_frame, int key_at_frame) {
        ResetWorldState();
        // All the plays share one recording, so each has to rewind it to the start.
        file.read_at = 0;
        SetRecordingStream(&file);
        PlaybackOn = 1;
        SetFrontEndEntry(&FrontEndServices::mouse_position, [](int32_t* x, int32_t* y) {
            *x = mouse_x;
            *y = 5;
        });
        SetFrontEndEntry(&FrontEndServices::key_pressed, [] { return key; });
        int frames = 0;
        for (; frames < 10 && GameRunning; ++frames) {
            mouse_x = frames >= move_at_frame ? 100 : 0;
            // A key frame of -1 never matches, which leaves the key up for the whole play.
            key = frames == key_at_frame;
            ProcessEventQueue();
            ++GameFrame;
        }
        ResetWorldState();
        return frames;
    };
    EXPECT_EQ(play(0, -1), 10);  // moved before frame 0's step: that becomes the stored position
    // The stop comes inside frame 4, but the loop still counts that frame before it tests
    // GameRunning, hence 5; the key on frame 2 gives 3 the same way.
    EXPECT_EQ(play(4, -1), 5);
    EXPECT_EQ(play(99, 2), 3);
}

TEST(Recording, AMultiplayerGamePlaysBackWithTheSameChecks) {
    LockstepHarness harness(3, 3);
    harness.Network().jitter = 2;
    harness.With(1, [] { RecordOn = 1; });
    harness.Run(600);
    Machine& recorder = harness.At(1);
    ASSERT_EQ(recorder.checks.size(), 600u);

    auto play_back = [&](uint32_t seed, std::vector<uint32_t>* checks, SimWorld& world) {
        // Works on a copy, so the recorder's own stream keeps its contents and read position for
        // the second playback.
        MemoryRecording file = recorder.recording;
        harness.With(1, [&] {
            ResetEventQueues();
            GameFrame = 0;
            RecordOn = 0;
            PlaybackOn = 1;
            SeedRandomNumbers(seed);
            SetEventWorld(&world);
            SetRecordingStream(&file);
            static std::vector<int> boxes;
            // The vector is static for the captureless callback, so boxes from the previous
            // playback have to be cleared.
            boxes.clear();
            SetFrontEndEntry(&FrontEndServices::message_box, [](int32_t text, int32_t, int32_t) {
                boxes.push_back(text);
                return int32_t{0};
            });
            // Feeds the world being played back into the game check; without it GameCheck would
            // not reflect this world's units.
            SetGameCheckObjectsHook(
                [](uint32_t* check) { static_cast<SimWorld*>(CurrentEventWorld())->StepCheck(check); });
            for (int frame = 0; frame < 600 && GameRunning; ++frame) {
                world.Tick();
                ProcessEventQueue();
                if (GameRunning) checks->push_back(GameCheck);
                ++GameFrame;
            }
            // The first message box's text goes in as one extra entry at the end. A clean playback
            // must equal the recorder's 600 checks, so a box shown there fails that comparison
            // too.
            if (!boxes.empty()) checks->push_back(static_cast<uint32_t>(boxes.front()));
        });
    };
    SimWorld fresh;
    // The harness's units start where its constructor put them.
    for (int i = 0; i < 3; ++i) {
        // Each player has a row of cells and a block of four target indices, of which three are
        // used. For i = 1, k = 2 that is unit 6 of owner 2 at cell 64 * 14 + 18 = 914.
        for (uint32_t k = 0; k < 3; ++k)
            fresh.AddUnit(
                MakeTarget(TargetKind::Unit, 4 * static_cast<uint32_t>(i) + k), i + 1,
                CellToCoord(static_cast<CellNumber>(64 * (10 + 4 * i) + 10 + 4 * static_cast<int>(k))));
    }
    std::vector<uint32_t> checks;
    // Playback moves the units, so each run gets its own copy of the starting world.
    SimWorld same = fresh;
    play_back(777, &checks, same);
    EXPECT_EQ(checks, recorder.checks);
    EXPECT_EQ(same.executed, recorder.world.executed);

    // Another seed drifts, and the first recorded FRAMEINFO of another player finds it.
    std::vector<uint32_t> drifted;
    SimWorld other = fresh;
    play_back(778, &drifted, other);
    ASSERT_FALSE(drifted.empty());
    EXPECT_EQ(drifted.back(), static_cast<uint32_t>(kPlaybackOutOfSyncText));
    // The size counts the message box entry as well, so fewer than nine frames passed before the
    // drift was found.
    EXPECT_LT(drifted.size(), 10u);
}

struct RecordedEvent {
    EventType type;
    uint32_t frame;
    uint8_t sender;
};

// A two-player network recording played back from frame `frame`: player 0x10 (this machine) and
// 0x21, and one frame block of the given events in `file`.
void StartPlayback(uint32_t frame, MemoryRecording& file, std::initializer_list<RecordedEvent> events) {
    ResetWorldState();
    GameType = GameMode::Ipx;
    PlayerCount = 2;
    PlayerIds[0] = 0x10;
    PlayerIds[1] = 0x21;
    PlayerId = 0x10;
    PlaybackOn = 1;
    // Frame 0 stores where the mouse is, as a playback from the start does, so a later frame does not
    // compare it with a position an earlier playback stored.
    GameFrame = 0;
    // Runs before the block is written to the file below, so this frame 0 step cannot consume the
    // events meant for the tested frame.
    PlaybackFrameEvents();
    GameFrame = frame;
    // The count is a little-endian 32-bit number; filling just its low byte limits a block to 255
    // events.
    const uint8_t count[4] = {static_cast<uint8_t>(events.size()), 0, 0, 0};
    file.Write(count, 4);
    for (const RecordedEvent& recorded : events) {
        GameEvent event;
        event.SetType(recorded.type);
        // House 1 is given to each event whoever sends it, which is why the destruction logged
        // further down names house 1.
        event.SetFrameAndHouse(recorded.frame, 1);
        event.SetSender(recorded.sender);
        file.Write(event.bytes, 13);
    }
    SetRecordingStream(&file);
}

TEST(Recording, AMultiplayerRecordingOutOfStepStopsWithAFailureStatus) {
    static int exit_code = -1;
    MemoryRecording file;
    // The event is stamped for frame 3 but is read on frame 5, and that mismatch is what puts the
    // recording out of step.
    StartPlayback(5, file, {{EventType::Destruct, 3, 0x21}});
    FakeEventWorld world;
    SetEventWorld(&world);
    // The replacement only notes the code and returns, so the test goes on and can look at the
    // state left behind.
    SetFrontEndEntry(&FrontEndServices::exit_program, [](int32_t code) { exit_code = code; });
    PlaybackFrameEvents();
    EXPECT_EQ(exit_code, kPlaybackOutOfStepExitCode);
    EXPECT_NE(exit_code, 0);
    EXPECT_FALSE(GameRunning);
    EXPECT_TRUE(world.log.empty());
    ResetWorldState();
}

TEST(Recording, RecordedOptionsAndOtherPlayersExitsHaveNoEffect) {
    MemoryRecording file;
    // The Destruct comes last on purpose: its log entry proves that playback read past the two
    // ignored events instead of stopping at them.
    StartPlayback(
        4, file, {{EventType::Options, 4, 0x10}, {EventType::Exit, 4, 0x21}, {EventType::Destruct, 4, 0x21}});
    FakeEventWorld world;
    SetEventWorld(&world);
    PlaybackFrameEvents();
    EXPECT_EQ(world.log, std::vector<std::string>{"ScheduleHouseDestruction 1"});
    EXPECT_EQ(DialogRequest, 0);
    EXPECT_TRUE(GameRunning);
    EXPECT_TRUE(DoEventList.Empty());
    ResetWorldState();
}

TEST(RecordingHeader, Writes101BytesInFieldOrderAndAShortReadKeepsTheRest) {
    RecordingHeader header;
    header.game_type = 3;
    header.serial_link_kind = 1;
    // Four different bytes, so a swapped byte order would show in the encoded result.
    header.tech_level = 0x0A0B0C0D;
    std::memcpy(header.player_name, "Commander", 9);
    header.preferred_color = 2;
    header.player_color = 3;
    header.player_house = 6;
    header.player_id = 0x36;
    header.player_count = 4;
    header.credits = 5000;
    header.unit_count = 9;
    header.player_ids[5] = 0x55;
    header.player_houses[0] = 7;
    header.random_seed = 0xDEADBEEF;
    header.scenario_number = 12;
    header.campaign_side = 1;
    header.special_options = 0x80000001;
    header.game_options[17] = 0x99;
    uint8_t bytes[RecordingHeader::kSize];
    EncodeRecordingHeader(header, bytes);
    struct Field {
        int offset;
        std::vector<uint8_t> value;
    };
    // Expected bytes by offset, with numbers little-endian: credits of 5000 are 0x1388, stored as
    // 88 13 00 00 at offset 36. The last entry, game_options[17] at offset 100, is the final byte
    // of the 101.
    const Field fields[] = {
        {0, {3, 1, 0x0D, 0x0C, 0x0B, 0x0A, 'C', 'o', 'm'}},
        {18, {2, 0, 0, 0, 3, 0, 0, 0, 6, 0x36, 4, 0, 0, 0}},
        {36, {0x88, 0x13, 0, 0}},
        {52, {9, 0, 0, 0}},
        {61, {0x55, 7}},
        {68, {0xEF, 0xBE, 0xAD, 0xDE, 12, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0x80}},
        {100, {0x99}},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.offset);
        EXPECT_EQ(std::vector<uint8_t>(bytes + f.offset, bytes + f.offset + f.value.size()), f.value);
    }

    MemoryRecording file;
    ASSERT_TRUE(WriteRecordingHeaderTo(file, header));
    RecordingHeader read;
    EXPECT_EQ(ReadRecordingHeaderFrom(file, read), RecordingHeader::kSize);
    // Encoding the header that was read and comparing all the bytes covers every encoded field,
    // including those the table above leaves out.
    uint8_t again[RecordingHeader::kSize];
    EncodeRecordingHeader(read, again);
    EXPECT_EQ(std::memcmp(again, bytes, sizeof bytes), 0);

    // Cut inside the seed: the fields before it are read, the seed and everything after stay.
    file.read_at = 0;
    // The seed takes bytes 68 to 71, so 70 bytes hold only half of it. The result counts whole
    // fields, giving 68 and not 70.
    file.bytes.resize(70);
    RecordingHeader partial;
    partial.random_seed = 1;
    partial.scenario_number = 2;
    EXPECT_EQ(ReadRecordingHeaderFrom(file, partial), 68);
    EXPECT_EQ(partial.player_houses[0], 7);
    EXPECT_EQ(partial.random_seed, 1u);
    EXPECT_EQ(partial.scenario_number, 2);
}

}  // namespace
