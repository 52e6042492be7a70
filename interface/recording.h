#pragma once

#include <cstdint>

#include "core/game_file.h"
#include "world/recording.h"

// The game's recording file RECORD.BIN: its header (the settings the recorded game started with) and,
// per frame, the view position and the selected objects, which come before the frame's events. A
// main menu left alone plays a recording back (attract mode); our own tools make recordings.

constexpr const char* kRecordFileName = "RECORD.BIN";

// What the recording keeps for the whole run: the recording file, and the header of the recording last
// read for a playback (the serial link kind is kept only here).
struct RecordingRunState {
    GameFile file;
    RecordingHeader played_back{};
};
extern RecordingRunState TheRecording;

inline GameFile& RecordFile = TheRecording.file;
inline RecordingHeader& PlayedBackHeader = TheRecording.played_back;

// Reads the header from RecordFile (opened on RECORD.BIN first when it is not open) into the game's
// settings, after the multiplayer settings of the settings file (which give everything the header does
// not hold), and makes the file the frame steps' event stream. All 101 bytes must come and every field
// must be in its range; otherwise nothing is taken over, the file is closed, PlaybackOn is cleared and
// the result is false. The file stays positioned at the first frame record.
bool ReadRecordingHeader();

// Checks a header's fields; false names the first field out of range in `fault` (when given).
bool RecordingHeaderValid(const RecordingHeader& header, const char** fault = nullptr);

// The header of the game now set up: the settings, the random seed, the scenario and the options.
RecordingHeader CurrentRecordingHeader();

// What a menu time-out in attract mode does: PlaybackOn is set and RECORD.BIN opened and its header
// read (ReadRecordingHeader). False, with the playback off, when there is no sound recording to play.
bool StartRecordingPlayback();

// After the played-back game: closes the recording file and detaches it from the frame steps.
void EndRecordingPlayback();

// Replays one frame's view position and selection while PlaybackOn. A short read, or a count of
// targets that cannot be in the file, ends the playback (GameRunning is cleared).
void ReplayViewAndSelection();

// The options record of a header: taken over into the player's options, and made from them.
void ReadRecordedOptions(const uint8_t* record);
void WriteCurrentOptions(uint8_t* record);
// RECORD.BIN as the stream of the frame steps.
RecordingStream& RecordFileStream();

// Writing a recording: the header of the game now set up, then, every frame, the view and selection
// (RecordViewAndSelection) before the frame's events (which the event queue writes while RecordOn).
// StartRecording opens (creates) the file and sets RecordOn; false when it cannot be written.
// StartRecordingTo records into another stream (our tools record into memory).
bool StartRecording(const char* name = kRecordFileName);
bool StartRecordingTo(RecordingStream& stream);
void RecordViewAndSelection();
void StopRecording();
