/*
 * Resets the world globals for tests and implements the in-memory recording stream, whose reads
 * move read_at while its writes only lengthen bytes.
 */
#include "world_fakes.h"

#include <algorithm>
#include <cstring>

#include "world/event_queue.h"
#include "world/front_end_services.h"
#include "world/game_check.h"
#include "world/game_session.h"
#include "world/lockstep.h"

void ResetWorldState() {
    ResetEventQueues();
    GameFrame = 0;
    GameType = GameMode::Single;
    GameRunning = true;
    DialogRequest = 0;
    SpecialOptions = 0;
    PlayerHouseIndex = 0;
    PlayerId = 0;
    PlayerCount = 1;
    std::fill(std::begin(PlayerIds), std::end(PlayerIds), 0);
    std::fill(std::begin(PlayerHouseOfIndex), std::end(PlayerHouseOfIndex), 0);
    RecordOn = 0;
    PlaybackOn = 0;
    TheLockstep = {};
    ClearGameChecks();
    InstallFrontEndServices(NullFrontEndServices());
    // The installed pointers go to null from here on, so a test must set its own event world,
    // transport or stream after this call, not before it.
    SetEventWorld(nullptr);
    SetLockstepTransport(nullptr);
    SetRecordingStream(nullptr);
    SetGameCheckObjectsHook(nullptr);
}

int32_t MemoryRecording::Read(void* buffer, int32_t count) {
    // Clamping read_at to the size keeps the unsigned subtraction from wrapping. With 10 bytes and
    // read_at at 8, a request for 5 copies 2 and returns 2.
    const size_t available = bytes.size() - std::min(read_at, bytes.size());
    const size_t n = std::min(available, static_cast<size_t>(std::max(count, 0)));
    std::memcpy(buffer, bytes.data() + read_at, n);
    read_at += n;
    return static_cast<int32_t>(n);
}

int32_t MemoryRecording::Write(const void* buffer, int32_t count) {
    const auto* p = static_cast<const uint8_t*>(buffer);
    bytes.insert(bytes.end(), p, p + count);
    return count;
}
