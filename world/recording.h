#pragma once

#include <cstdint>

// The command recording. A game is a pure function of its scenario, its random seed and the events
// executed at each frame, so it is recorded as its events and replayed by feeding them back at the
// same frames. After its header the file holds one frame record per game frame: the main loop's view
// and selection record, then the frame's events:
//   i32 count, then count 13-byte events as they stand in the do list, executed flag clear.
// A multiplayer recording has no event block for frame 0, which executes nothing.

// The byte stream the recording is written to and read from: the game flow's recording file, or a
// buffer in tests. Reads answer the bytes read, writes the bytes written.
class RecordingStream {
  public:
    virtual ~RecordingStream() = default;
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    virtual int32_t Write(const void* buffer, int32_t count) = 0;
};

// The stream the frame steps record to or play back from; null for none.
void SetRecordingStream(RecordingStream* stream);
RecordingStream* CurrentRecordingStream();

// Writes the do-list entries whose frame is GameFrame and that are not yet executed: their count,
// then each in do-list order.
void RecordFrameEvents();

// The frame step while playing back. Any key, or a mouse movement from frame 1 on, ends the playback;
// so does the end of the recording. GameRunning is cleared to stop.
void PlaybackFrameEvents();

// The text numbers and exit status of a playback that falls out of step.
constexpr int kPlaybackTooLateText = 335;
constexpr int kPlaybackOutOfSyncText = 334;
constexpr int kPlaybackOutOfStepExitCode = 1;

// The recording header: the settings the game was started with, 101 bytes, little-endian.
struct RecordingHeader {
    static constexpr int kSize = 101;
    static constexpr int kOptionsSize = 18;

    uint8_t game_type = 0;
    uint8_t serial_link_kind = 0;
    int32_t tech_level = 0;
    char player_name[12] = {};
    int32_t preferred_color = 0;
    int32_t player_color = 0;
    uint8_t player_house = 0;
    uint8_t player_id = 0;
    int32_t player_count = 0;
    int32_t bases_on = 0;
    int32_t credits = 0;
    int32_t mineral_on = 0;
    int32_t crates_on = 0;
    int32_t computer_players_on = 0;
    int32_t unit_count = 0;
    uint8_t player_ids[6] = {};
    uint8_t player_houses[6] = {};
    uint32_t random_seed = 0;
    int32_t scenario_number = 0;
    uint8_t scenario_player = 0;
    uint8_t scenario_direction = 0;
    uint8_t campaign_side = 0;
    uint32_t special_options = 0;
    uint8_t game_options[kOptionsSize] = {};
};

void EncodeRecordingHeader(const RecordingHeader& header, uint8_t out[RecordingHeader::kSize]);
// Reads the fields in order, each with its width; a short stream leaves the remaining fields as they
// were. Answers the number of bytes read.
int ReadRecordingHeaderFrom(RecordingStream& stream, RecordingHeader& header);
bool WriteRecordingHeaderTo(RecordingStream& stream, const RecordingHeader& header);
