/*
 * Keeps the host's options and the list of joined players in step with the joining machines, then
 * starts the game on all of them. Option calls change the shared MultiplayerState and raise a
 * flag; Step retries kept messages, reads one packet and then sends one options packet if the flag
 * is up. A message the channel refuses is kept, and later ones line up behind it, so that a joiner
 * gets its answer before the options. Open has to come first, Start or Cancel ends the setup, and
 * Close drops the lists. The free functions hold the option rules without any sending.
 */
#include "multiplayer/net_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/random.h"
#include "core/special_options.h"
#include "interface/game_options.h"
#include "world/lockstep.h"
#include "world/scenario.h"
#include "world/world_text.h"

namespace {

// Counted in WorldTicks. Step tests for more than this, so a ping is due once 16 ticks have
// passed.
constexpr uint32_t kPingInterval = 15;
constexpr int32_t kCreditsMax = 9999;
constexpr int32_t kTechLevelMax = 7;
// Ceiling for the product in CarryUnitCount, which has 8 fraction bits. A count inside its range
// stays far below it: the largest product is 256 * 49 + 128 = 12672.
constexpr uint32_t kCarryCap = 0xFFFFFF;

}  // namespace

// Both ranges span more than zero, which CarryUnitCount needs for its division.
UnitCountRange UnitCountLimits(bool bases) { return bases ? UnitCountRange{0, 12} : UnitCountRange{1, 50}; }

// Works in steps of 1/256 of the range. 25 units without bases give 24 * 256 / 49 = 125, then 125
// * 12 + 128 = 1628, and 1628 >> 8 = 6 units with bases. Carrying 6 back gives 128 * 49 + 128 =
// 6400, so 1 + 25 = 26: a round trip can shift the count by one. The count must not lie below
// `from.minimum`, because the difference is made unsigned before it is scaled.
int32_t CarryUnitCount(int32_t count, UnitCountRange from, UnitCountRange to) {
    const uint32_t fraction = static_cast<uint32_t>(count - from.minimum) * 256u /
                              static_cast<uint32_t>(from.maximum - from.minimum);
    // The added 128 is half a unit, so the shift below rounds to the nearest count instead of
    // cutting down.
    const uint32_t scaled =
        std::min(fraction * static_cast<uint32_t>(to.maximum - to.minimum) + 128u, kCarryCap);
    return to.minimum + static_cast<int32_t>(scaled >> 8);
}

NetHostSetup::NetHostSetup(NetworkGame& game) : game_(game), state_(game.State()) {}

// The option defaults are written once, while FirstHostDefaults is set, so later openings keep the
// host's earlier choices. The scenario, the taken colours, the seed and the lists are renewed at
// each opening.
void NetHostSetup::Open() {
    MultiplayerState& s = state_;
    if (s.FirstHostDefaults) {
        s.Credits = 3000;
        s.BasesOn = 1;
        s.MineralOn = 0;
        s.CratesOn = 0;
        s.ComputerPlayersOn = 0;
        s.SpecialOptions &= ~kSpecialCaptureTheFlag;
        const UnitCountRange bases = UnitCountLimits(true);
        // The defaults have bases on, so the count starts halfway through 0 to 12, at 6.
        s.UnitCount = (bases.minimum + bases.maximum) / 2;
        s.FirstHostDefaults = false;
    }
    // Capture the flag and computer players exclude each other; when the options carried over
    // contain both, capture the flag wins.
    if (s.SpecialOptions & kSpecialCaptureTheFlag) s.ComputerPlayersOn = 0;
    FollowMineralOption(s);
    s.Connection.ScenarioIndex = 0;
    // Colours taken in an earlier setup are released before the host's own is marked, or FreeColor
    // would go on treating them as used.
    std::fill(std::begin(s.Connection.ColorTaken), std::end(s.Connection.ColorTaken), 0);
    if (s.PlayerColor >= 0 && s.PlayerColor < kPlayerColorCount) s.Connection.ColorTaken[s.PlayerColor] = 1;
    Randomize();
    s.RandomSeed = static_cast<uint32_t>(LibraryRandom());
    // Every machine plays at the host's game speed: the frame delays of the game logic follow it.
    s.GameSpeed = GameSpeed;
    players_.clear();
    kept_.clear();
}

// Capture the flag is tested first, so it decides even if ComputerPlayersOn is set too.
OpponentChoice OpponentsOf(const MultiplayerState& state) {
    if (state.SpecialOptions & kSpecialCaptureTheFlag) return OpponentChoice::CaptureTheFlag;
    return state.ComputerPlayersOn ? OpponentChoice::ComputerPlayers : OpponentChoice::Neither;
}

// `value` is an offset from the minimum: without bases 0 gives 1 unit and 49 gives 50, and
// anything larger is held at 50.
void StepUnitGauge(MultiplayerState& state, int32_t value) {
    const UnitCountRange range = UnitCountLimits(state.BasesOn != 0);
    state.UnitCount = std::clamp(range.minimum + value, range.minimum, range.maximum);
}

// The gauge counts from 0 and the level from 1: value 0 gives level 1, 6 gives 7, and 7 is held at
// 7. Callers must pass 0 or more, as just the top is limited.
void StepTechGauge(MultiplayerState& state, int32_t value) {
    state.TechLevel = std::min(value + 1, kTechLevelMax);
}

void ToggleBasesOption(MultiplayerState& state) {
    // The old range is taken before BasesOn flips, because the count is still expressed in it.
    const UnitCountRange from = UnitCountLimits(state.BasesOn != 0);
    state.BasesOn = state.BasesOn ? 0 : 1;
    state.UnitCount = CarryUnitCount(state.UnitCount, from, UnitCountLimits(state.BasesOn != 0));
}

void ToggleMineralOption(MultiplayerState& state) {
    state.MineralOn = state.MineralOn ? 0 : 1;
    FollowMineralOption(state);
}

void ToggleCratesOption(MultiplayerState& state) { state.CratesOn = state.CratesOn ? 0 : 1; }

// Cycles from neither to computer players, to capture the flag and back. The step into capture the
// flag clears ComputerPlayersOn, so the next step lands on neither instead of on computer players.
void StepOpponentsOption(MultiplayerState& state) {
    switch (OpponentsOf(state)) {
        case OpponentChoice::Neither: state.ComputerPlayersOn = 1; break;
        case OpponentChoice::ComputerPlayers:
            state.ComputerPlayersOn = 0;
            state.SpecialOptions |= kSpecialCaptureTheFlag;
            break;
        case OpponentChoice::CaptureTheFlag: state.SpecialOptions &= ~kSpecialCaptureTheFlag; break;
    }
}

OpponentChoice NetHostSetup::Opponents() const { return OpponentsOf(state_); }

void NetHostSetup::ChooseScenario(int32_t index) {
    // Picking the current entry again causes no new options packet.
    if (index == state_.Connection.ScenarioIndex) return;
    state_.Connection.ScenarioIndex = index;
    send_options_ = true;
}

int32_t NetHostSetup::SetCredits(int32_t credits) {
    state_.Credits = std::clamp(credits, 0, kCreditsMax);
    send_options_ = true;
    return state_.Credits;
}

void NetHostSetup::SetUnitGauge(int32_t value) {
    StepUnitGauge(state_, value);
    send_options_ = true;
}

void NetHostSetup::SetTechGauge(int32_t value) {
    StepTechGauge(state_, value);
    send_options_ = true;
}

void NetHostSetup::ToggleBases() {
    ToggleBasesOption(state_);
    send_options_ = true;
}

void NetHostSetup::ToggleMineral() {
    ToggleMineralOption(state_);
    send_options_ = true;
}

void NetHostSetup::ToggleCrates() {
    ToggleCratesOption(state_);
    send_options_ = true;
}

void NetHostSetup::StepOpponents() {
    StepOpponentsOption(state_);
    send_options_ = true;
}

int32_t NetHostSetup::Refuse(int32_t text) {
    game_.Screen().MessageBox(text, setup_text::kRemoveButton);
    return text;
}

// The player stays in the list and keeps its colour after this call. Its machine answers the
// rejection with a sign-off, and ProcessHostPackets removes the entry when that arrives. Rows run
// one ahead of `players_`, since the host has row 0 but no entry there.
int32_t NetHostSetup::RemovePlayer(int32_t row) {
    if (row == 0) return Refuse(setup_text::kCannotRemoveHost);
    if (row < 0 || row > static_cast<int32_t>(players_.size())) return Refuse(setup_text::kNotAPlayer);
    SendOrKeep(MakeGlobalPacket(GlobalCommand::Reject, ""), players_[static_cast<size_t>(row - 1)].address);
    return 0;
}

// While anything is kept, a new packet goes behind it without trying the channel, so it cannot
// overtake an older one.
void NetHostSetup::SendOrKeep(const GlobalPacket& packet, const IpxAddress& to) {
    if (kept_.empty() && game_.Send(packet, true, to)) return;
    kept_.emplace_back(packet, to);
}

// Stops at the first packet the channel refuses and erases those before it, so the rest keeps its
// order.
void NetHostSetup::SendKept() {
    size_t sent = 0;
    while (sent < kept_.size() && game_.Send(kept_[sent].first, true, kept_[sent].second)) ++sent;
    kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(sent));
}

// Blocks until nothing is kept. The body runs at least once, so packets already handed to the
// channel are serviced even when the list is empty.
void NetHostSetup::SendAllKept() {
    do {
        SendKept();
        game_.ServiceUntilSent();
    } while (!kept_.empty());
}

// With `keep` false the packet is dropped for a player if older messages are waiting or the
// channel refuses it.
void NetHostSetup::SendToPlayers(const GlobalPacket& packet, bool keep) {
    for (const PlayerListEntry& player : players_) {
        if (keep) {
            SendOrKeep(packet, player.address);
        } else if (kept_.empty()) {
            game_.Send(packet, true, player.address);
        }
        game_.Manager().IpxService();
    }
}

void NetHostSetup::SendChat(const char* text) {
    GlobalPacket message = MakeGlobalPacket(GlobalCommand::Message, state_.PlayerName);
    std::snprintf(message.text, sizeof message.text, "%s", text);
    message.sender_id = state_.PlayerId();
    message.game_crc = StringCrc(state_.Connection.GameName);
    SendToPlayers(message);
    // The host has no entry in `players_`, so its own line has to be shown here.
    game_.ShowChat(message, kSetupChatTicks);
}

// The broadcasts are not acknowledged and so go out twice. Joined players also get an acknowledged
// copy, which SendAllKept waits for before the game name is cleared.
void NetHostSetup::Cancel() {
    const GlobalPacket sign_off = MakeGlobalPacket(GlobalCommand::SignOff, state_.PlayerName);
    const IpxAddress broadcast;
    game_.Send(sign_off, false, broadcast);
    game_.Send(sign_off, false, broadcast);
    game_.ServiceUntilSent();
    if (state_.BridgeOn) {
        game_.Send(sign_off, false, state_.BridgeAddress);
        game_.Send(sign_off, false, state_.BridgeAddress);
        game_.ServiceUntilSent();
    }
    SendToPlayers(sign_off);
    SendAllKept();
    state_.Connection.GameName[0] = 0;
}

// The scenario travels as its number and not as a list index, because a joiner looks the number up
// in its own list, where it may stand elsewhere or be absent.
void NetHostSetup::SendOptions() {
    const MultiplayerState& s = state_;
    GlobalPacket options = MakeGlobalPacket(GlobalCommand::GameOptions, "");
    const std::vector<int32_t>& numbers = game_.ScenarioNumbers();
    if (s.Connection.ScenarioIndex >= 0 && s.Connection.ScenarioIndex < static_cast<int32_t>(numbers.size()))
        options.scenario = static_cast<uint8_t>(numbers[static_cast<size_t>(s.Connection.ScenarioIndex)]);
    options.credits = s.Credits;
    options.options = (s.BasesOn ? kOptionBases : 0) | (s.MineralOn ? kOptionMineral : 0) |
                      (s.CratesOn ? kOptionCrates : 0) | (s.ComputerPlayersOn ? kOptionComputerPlayers : 0);
    options.tech_level = static_cast<uint8_t>(s.TechLevel);
    options.unit_count = static_cast<uint8_t>(s.UnitCount);
    options.seed = s.RandomSeed;
    options.special_options = s.SpecialOptions;
    options.game_speed = s.GameSpeed;
    SendToPlayers(options);
}

// Gives the wanted colour if it exists and is free, else the lowest free one, else -1. With 0 and
// 2 taken, a wish for 2 gives 1.
int32_t NetHostSetup::FreeColor(int32_t wanted) const {
    if (wanted >= 0 && wanted < kPlayerColorCount && !state_.Connection.ColorTaken[wanted]) return wanted;
    for (int32_t color = 0; color < kPlayerColorCount; ++color) {
        if (!state_.Connection.ColorTaken[color]) return color;
    }
    return -1;
}

// An accepted player enters the list before Step sends the options in the same pass, so it
// receives them too, behind its answer. The answer's colour may differ from the one asked for, and
// the joiner adopts it.
HostResult NetHostSetup::HandleJoin(const GlobalPacket& packet, const IpxAddress& sender) {
    // A name is held by one address, and an address holds one player: the same name from another
    // address is a clash; a player's address asking again, under its name or another, has its answer
    // (a refusal sent there would reach the player that is in).
    bool clash = false;
    for (const PlayerListEntry& player : players_) {
        if (!player.address.Differs(sender)) return HostResult::Nothing;
        clash = clash || std::strcmp(player.name, packet.name) == 0;
    }
    const int32_t color = FreeColor(packet.color);
    // One place belongs to the host, who is not in `players_`: if MaxPlayers() gives 4, three
    // joined players fill the game.
    const bool full = static_cast<int32_t>(players_.size()) >= MaxPlayers() - 1;
    // A nameless asker, or one asking for a side that does not exist, is refused like a clash.
    if (clash || full || !packet.name[0] || std::strcmp(packet.name, state_.PlayerName) == 0 ||
        packet.house > 1 || color < 0) {
        SendOrKeep(MakeGlobalPacket(GlobalCommand::Reject, ""), sender);
        return HostResult::Nothing;
    }
    PlayerListEntry player;
    CopyNetName(player.name, packet.name);
    player.address = sender;
    player.house = packet.house;
    player.color = static_cast<uint8_t>(color);
    players_.push_back(player);
    state_.Connection.ColorTaken[color] = 1;
    // The joiner stores the name in this answer as the name of the game.
    GlobalPacket answer = MakeGlobalPacket(GlobalCommand::JoinAnswer, state_.PlayerName);
    answer.house = player.house;
    answer.color = color;
    SendOrKeep(answer, sender);
    return HostResult::PlayerAccepted;
}

HostResult NetHostSetup::ProcessHostPackets() {
    GlobalPacket packet;
    IpxAddress sender;
    if (!game_.ReceivePacket(&packet, &sender)) return HostResult::Nothing;
    if (game_.AnswerGlobalQuery(packet, sender)) return HostResult::Nothing;
    switch (packet.command) {
        case GlobalCommand::JoinQuery: return HandleJoin(packet, sender);
        case GlobalCommand::SignOff:
            for (size_t i = 0; i < players_.size(); ++i) {
                // Name and address must both match, so a sign-off from another machine using the
                // same name removes nobody.
                if (std::strcmp(players_[i].name, packet.name) != 0 || players_[i].address.Differs(sender))
                    continue;
                state_.Connection.ColorTaken[players_[i].color] = 0;
                players_.erase(players_.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
            return HostResult::Nothing;
        case GlobalCommand::Message: {
            // Only a player's own chat, shown in its colour.
            const PlayerListEntry* player = PlayerAt(players_, packet.name, sender);
            if (!player) return HostResult::Nothing;
            GlobalPacket chat = packet;
            chat.sender_id = player->Id();
            game_.ShowChat(chat, kSetupChatTicks);
            return HostResult::ChatShown;
        }
        default: return HostResult::Nothing;
    }
}

// The kept messages go first to preserve their order. Because options are sent from a flag,
// several changes between two passes cost one packet, and a new player triggers one as well.
HostResult NetHostSetup::Step() {
    SendKept();
    const HostResult result = ProcessHostPackets();
    if (result == HostResult::PlayerAccepted) {
        last_join_ = WorldTicks();
        send_options_ = true;
    }
    if (send_options_) {
        SendOptions();
        send_options_ = false;
    }
    // The unsigned difference stays right when the tick counter wraps.
    if (WorldTicks() - last_ping_ > kPingInterval) {
        SendToPlayers(MakeGlobalPacket(GlobalCommand::Ping, ""), false);
        last_ping_ = WorldTicks();
    }
    game_.Manager().IpxService();
    return result;
}

int32_t NetHostSetup::Start() {
    const uint32_t settled = WorldTicks() - last_join_;
    const uint32_t wait = game_.StartSettleTicks();
    // Waits just for what is left of the settling time: 20 ticks after a join, a settling time of
    // 60 leaves 40.
    if (settled < wait) game_.ServiceFor(wait - settled);
    if (players_.empty()) return Refuse(setup_text::kNobodyJoined);

    MultiplayerState& s = state_;
    PlayerId = s.PlayerId();
    const std::vector<int32_t>& numbers = game_.ScenarioNumbers();
    if (s.Connection.ScenarioIndex >= 0 && s.Connection.ScenarioIndex < static_cast<int32_t>(numbers.size()))
        ScenarioNumber = static_cast<uint32_t>(numbers[static_cast<size_t>(s.Connection.ScenarioIndex)]);
    FrameLead = StartFrameLead(game_.Manager().IpxGlobalResponseTime());
    GlobalPacket go = MakeGlobalPacket(GlobalCommand::Go, "");
    // The joiners take the frame lead from this packet, so they run with the host's value and do
    // not work out their own.
    go.frame_lead = FrameLead;
    // Whatever the players are still to be sent goes before the start.
    SendAllKept();
    for (const PlayerListEntry& player : players_) {
        game_.Send(go, true, player.address);
        game_.ServiceUntilSent();
    }
    std::vector<NetPlayerId> ids;
    std::vector<const char*> names;
    for (const PlayerListEntry& player : players_) {
        // The connection has to exist before its name is asked for two lines below.
        game_.Manager().IpxCreateConnection(player.Id(), player.name, player.address);
        ids.push_back(player.Id());
        names.push_back(game_.Manager().IpxConnectionName(player.Id()));
    }
    // The host has no connection to itself and no list entry, so it is added to the table by hand,
    // last.
    ids.push_back(s.PlayerId());
    names.push_back(s.PlayerName);
    WritePlayerTable(ids, names);
    return 0;
}

void NetHostSetup::Close() {
    game_.SetTimingFromResponse();
    players_.clear();
    kept_.clear();
}
