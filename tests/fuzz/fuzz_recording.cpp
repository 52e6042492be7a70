// The recording as the attract mode reads it: the input is RECORD.BIN, served from memory. Its header
// is taken only when all of it is there and every field is in range; then the frames' views and
// selections are replayed, with the frames' events, until the playback ends.
#include <cstdint>
#include <cstdlib>

#include "interface/recording.h"
#include "platform/dos_files.h"
#include "world/event_queue.h"
#include "world/game_session.h"
#include "world/game_state.h"
#include "world/game_world.h"

namespace {

constexpr int kMostFrames = 64;

void ServeFromMemory(const uint8_t* data, size_t size) {
    static const bool unmapped = [] {
        platform::SetDriveRoot(platform::kCurrentDrive, "");
        InstallGameWorld();
        return true;
    }();
    (void)unmapped;
    static const uint8_t empty = 0;
    platform::MapMemoryFile(kRecordFileName, size ? data : &empty, static_cast<uint32_t>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    ServeFromMemory(data, size);
    RequiredDisc = -2;
    GameFrame = 0;
    ResetEventQueues();
    if (!StartRecordingPlayback()) {
        if (PlaybackOn != 0 || RecordFile.IsOpen()) std::abort();
        return 0;
    }
    if (size < RecordingHeader::kSize || !RecordingHeaderValid(PlayedBackHeader)) std::abort();
    GameRunning = true;
    for (int frame = 0; frame < kMostFrames && GameRunning; ++frame) {
        ReplayViewAndSelection();
        if (GameRunning) PlaybackFrameEvents();
        ++GameFrame;
    }
    EndRecordingPlayback();
    PlaybackOn = 0;
    GameType = GameMode::Single;
    ResetEventQueues();
    return 0;
}
