/*
 * Holds the multiplayer state the setup and settings code share, with small helpers for its
 * limits, colours, names and option bits; the six-player switch is kept in TheFrontEndRun instead.
 */
#include "interface/multiplayer_state.h"

#include <cstdio>
#include <cstring>

#include "core/game_build.h"
#include "core/special_options.h"
#include "interface/front_end_state.h"
#include "world/scenario.h"

MultiplayerState Multiplayer;

namespace {
bool& SixPlayers = TheFrontEndRun.six_players;
}

uint8_t PlayerTextColorOf(int32_t color) {
    return color >= 0 && color < kPlayerColorCount ? PlayerTextColor[color] : PlayerTextColor[0];
}

int32_t MaxPlayers() { return SixPlayers ? 6 : 4; }
void SetSixPlayers(bool allowed) { SixPlayers = allowed; }

uint32_t ProtocolVersionFor(GameVersion build, bool compat_switch) {
    return build == GameVersion::V107 || compat_switch ? 1 : 2;
}

// The -O switch of the command line.
uint32_t ProtocolVersion() { return ProtocolVersionFor(GameBuild::Version(), CompatibilityMode); }

void TechLevelText(int32_t level, char* out, int size) {
    // Level 7 is the last one shown as a number; 8 already gives "**".
    if (level > 7) {
        std::snprintf(out, static_cast<size_t>(size), "**");
    } else {
        std::snprintf(out, static_cast<size_t>(size), "%d", static_cast<int>(level));
    }
}

void CopyNetName(char (&out)[kNetNameSize], const char* name) {
    // A null name gives an empty one, and a name of 12 characters loses its last.
    std::snprintf(out, sizeof out, "%s", name ? name : "");
}

void FollowMineralOption(MultiplayerState& state) {
    if (state.MineralOn) {
        // Both bits change together, and the other option bits keep their values.
        state.SpecialOptions |= kSpecialMineralGrows | kSpecialMineralSpreads;
    } else {
        state.SpecialOptions &= ~(kSpecialMineralGrows | kSpecialMineralSpreads);
    }
}
