/*
 * Works out what a network dialog shows: which controls are visible in a join state, which colour
 * a point hits, and the text of the game, player and option rows. The functions keep no state of
 * their own; wording is looked up through the NetScreen and values come from the arguments, so the
 * rows must be built again when those change. Labelled rows go through Pair, which joins label and
 * value with a space.
 */
#include "multiplayer/net_dialog_layout.h"

#include <cstdio>

#include "core/special_options.h"
#include "world/world_text.h"

namespace {

namespace text {
constexpr int32_t kOpenGame = 277, kClosedGame = 278;
constexpr int32_t kFirstSide = 241, kSecondSide = 242;
constexpr int32_t kOn = 189, kOff = 190;
constexpr int32_t kScenario = 263, kScenarioMissing = 264, kCredits = 265, kBases = 266, kMineral = 267,
                  kCrates = 268, kComputerPlayers = 269, kUnits = 638, kTechLevel = 639, kCaptureFlag = 671;
}  // namespace text

std::string Pair(NetScreen& screen, int32_t label, const char* value) {
    const std::string kept = value ? value : "";  // taken before the label's text is looked up
    char line[96];
    std::snprintf(line, sizeof line, "%s %s", screen.Text(label), kept.c_str());
    return line;
}

std::string Pair(NetScreen& screen, int32_t label, int32_t value) {
    // Sixteen bytes hold the longest 32-bit value, -2147483648, with its terminator.
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(value));
    return Pair(screen, label, number);
}

const char* OnOff(NetScreen& screen, int32_t on) { return screen.Text(on ? text::kOn : text::kOff); }

}  // namespace

bool JoinControlShown(int32_t id, JoinState state) {
    // Refused shows the same controls as Looking, so a refused player can choose again.
    const bool before_request = state == JoinState::Looking || state == JoinState::Refused;
    switch (id) {
        case 100:
        case 101:
        case 102:
        case 105:
        case 107: return before_request;
        case 108: return state == JoinState::Accepted;
        // An id not listed above is visible in every state.
        default: return true;
    }
}

int32_t ColorAtPoint(int32_t x, int32_t y) {
    if (x < 150 || x > 208 || y < 43 || y > 50) return -1;
    // Six colours lie side by side: x 150 to 158 gives 0, 159 to 168 gives 1, and so on to 199 to
    // 208, which gives 5. The first is one pixel narrower than the others.
    return (x - 149) / 10;
}

std::string GameRowText(NetScreen& screen, const GameListEntry& game) {
    char row[64];
    const char* strings[] = {game.name};
    FormatDataText(row, sizeof row, screen.Text(game.open ? text::kOpenGame : text::kClosedGame), strings, 1,
                   nullptr, 0);
    return row;
}

PlayerRow PlayerRowText(NetScreen& screen, const char* name, uint8_t house, int32_t color) {
    char row[64];
    // Any nonzero house is shown as the second side.
    std::snprintf(row, sizeof row, "%s\t%s", name, screen.Text(house ? text::kSecondSide : text::kFirstSide));
    return {row, PlayerTextColorOf(color)};
}

std::vector<OptionLine> JoinOptionLines(NetScreen& screen, const MultiplayerState& state,
                                        const char* scenario) {
    std::vector<OptionLine> lines;
    const bool missing = state.Connection.ScenarioIndex < 0;
    // A negative scenario index puts the missing text in place of the name and sets the line's
    // last flag. Otherwise a null name prints as an empty value.
    lines.push_back({Pair(screen, text::kScenario, missing ? screen.Text(text::kScenarioMissing) : scenario),
                     159, 95, false, missing});
    lines.push_back({Pair(screen, text::kCredits, state.Credits), 159, 102, false, false});
    char level[8];
    TechLevelText(state.TechLevel, level, sizeof level);
    lines.push_back({Pair(screen, text::kUnits, state.UnitCount), 87, 109, true, false});
    lines.push_back({Pair(screen, text::kTechLevel, level), 232, 109, true, false});
    lines.push_back({Pair(screen, text::kBases, OnOff(screen, state.BasesOn)), 87, 116, true, false});
    lines.push_back({Pair(screen, text::kCrates, OnOff(screen, state.CratesOn)), 232, 116, true, false});
    lines.push_back({Pair(screen, text::kMineral, OnOff(screen, state.MineralOn)), 87, 123, true, false});
    // Two options share the place at 232, 123: with capture the flag set, the computer players
    // line is left out. The value is a fixed "on" because the line appears only when the bit is
    // set.
    if (state.SpecialOptions & kSpecialCaptureTheFlag) {
        lines.push_back({Pair(screen, text::kCaptureFlag, OnOff(screen, 1)), 232, 123, true, false});
    } else {
        lines.push_back({Pair(screen, text::kComputerPlayers, OnOff(screen, state.ComputerPlayersOn)), 232,
                         123, true, false});
    }
    return lines;
}
