#include "interface/check_log.h"

#include <cstdio>
#include <string>

#include "core/random.h"
#include "platform/settings.h"
#include "world/game_check.h"
#include "world/game_state.h"

namespace {

std::FILE* CheckLog = nullptr;

}  // namespace

bool OpenFrameCheckLog() {
    CloseFrameCheckLog();
    const std::string path = platform::Setting("CHECK_LOG");
    if (path.empty()) return true;
    CheckLog = std::fopen(path.c_str(), "w");
    return CheckLog != nullptr;
}

void WriteFrameCheck() {
    if (CheckLog == nullptr) return;
    // The check draws from the library generator and sets the frame's check value: both are put back.
    const uint32_t state = RandomLibraryState;
    const uint32_t kept = GameCheck;
    ChecksumGameState();
    const uint32_t check = GameCheck;
    GameCheck = kept;
    RandomLibraryState = state;
    std::fprintf(CheckLog, "%u %08X\n", GameFrame, check);
}

void CloseFrameCheckLog() {
    if (CheckLog == nullptr) return;
    std::fclose(CheckLog);
    CheckLog = nullptr;
}
