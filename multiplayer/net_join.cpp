/*
 * Finds games on the network, asks to join one and follows the host's messages until the game
 * starts or the joiner leaves. A request moves the state to Asked, the host's answer to Accepted,
 * and the start signal together with the options to Starting; a rejection leads to Refused. Step
 * has to run regularly: it sends due queries, handles one packet and turns the result into list
 * and selection changes. Rows are indexes into `games_`, so they must be adjusted whenever a game
 * is removed. Open comes first, Finish sets up the connections and the player table, and Close
 * empties the lists.
 */
#include "multiplayer/net_join.h"

#include <cstdio>
#include <cstring>

#include "world/lockstep.h"
#include "world/scenario.h"
#include "world/world_text.h"

namespace {

constexpr uint32_t kGameQueryInterval = 120;
constexpr uint32_t kPlayerQueryInterval = 35;
// More than three game query intervals, so a game that misses one or two rounds of queries stays
// in the list.
constexpr uint32_t kGameForgotten = 400;

}  // namespace

// In this build the joiner lists itself on acceptance and ignores player answers under its own
// name. In other builds its row can come just from such an answer.
bool JoinKeepsOwnEntry(GameVersion build) { return build == GameVersion::V122; }

NetJoinSetup::NetJoinSetup(NetworkGame& game, GameVersion build)
    : game_(game), state_data_(game.State()), keeps_own_entry_(JoinKeepsOwnEntry(build)) {}

// A host may have assigned another colour in an earlier join, which overwrites PlayerColor but not
// PreferredColor; the player's own choice is restored here. Row -1 asks for games without asking
// for players.
void NetJoinSetup::Open() {
    state_data_.PlayerColor = state_data_.PreferredColor;
    SetEditedName(state_data_.PlayerName);
    SendNetQueries(-1, true, false);
}

// Reading clears the flag. It reports a game that opened or closed, a change HandleGameAnswer
// otherwise returns as Nothing.
bool NetJoinSetup::TakeGamesChanged() {
    const bool changed = games_changed_;
    games_changed_ = false;
    return changed;
}

void NetJoinSetup::SetEditedName(const char* name) { CopyNetName(edited_name_, name); }

// The colour is fixed once a request is out, since it travels in the request and the host's answer
// then decides it. False means that nothing changed.
bool NetJoinSetup::ChooseColor(int32_t color) {
    if (state_ != JoinState::Looking && state_ != JoinState::Refused) return false;
    if (color < 0 || color >= kPlayerColorCount) return false;
    state_data_.PlayerColor = color;
    state_data_.PreferredColor = color;
    return true;
}

// Any nonzero value becomes 1, because the host refuses a side above 1.
void NetJoinSetup::ChooseHouse(uint8_t house) { state_data_.PlayerHouse = house ? 1 : 0; }

// After acceptance the selection springs back to the joined game. Before that, choosing the
// selected row again does not clear the players or send another query.
void NetJoinSetup::SelectGame(int32_t row) {
    if (state_ == JoinState::Accepted) {
        current_row_ = joined_row_;
        return;
    }
    if (row == current_row_ || row < 0 || row >= static_cast<int32_t>(games_.size())) return;
    current_row_ = row;
    AskPlayersOfCurrentGame();
}

// The listed players belong to the former selection, so they go before the new query. With
// `current_row_` at -1 the list just stays empty, as SendNetQueries skips the player query.
void NetJoinSetup::AskPlayersOfCurrentGame() {
    ClearPlayers();
    SendNetQueries(current_row_, false, true);
}

// Options and a start signal left from an earlier attempt are discarded before the request goes
// out. When the request is refused locally, the state stays as it was.
int32_t NetJoinSetup::Join() {
    joined_row_ = current_row_;
    options_received_ = false;
    options_held_ = false;
    go_waiting_ = false;
    const int32_t refusal =
        SendJoinRequest(edited_name_, current_row_, state_data_.PlayerHouse, state_data_.PlayerColor);
    if (refusal == 0) state_ = JoinState::Asked;
    return refusal;
}

int32_t NetJoinSetup::Refuse(int32_t text) {
    game_.Screen().MessageBox(text, setup_text::kOk);
    return text;
}

// The game takes the player's name, so the name must differ, ignoring case, from those of the
// games listed so far. Returns 0 when hosting can go ahead.
int32_t NetJoinSetup::NewGame() {
    if (!edited_name_[0]) return Refuse(setup_text::kNoName);
    for (const GameListEntry& entry : games_) {
        if (SameNameAnyCase(entry.name, edited_name_)) return Refuse(setup_text::kGameNameTaken);
    }
    CopyNetName(state_data_.PlayerName, edited_name_);
    CopyNetName(state_data_.Connection.GameName, edited_name_);
    return 0;
}

GlobalPacket NetJoinSetup::SignOffPacket() const {
    return MakeGlobalPacket(GlobalCommand::SignOff, state_data_.PlayerName);
}

// The joiner's own entry must be removed beforehand, because its address is the broadcast address.
void NetJoinSetup::SignOffToPlayers() {
    const GlobalPacket sign_off = SignOffPacket();
    for (const PlayerListEntry& player : players_) {
        game_.Send(sign_off, true, player.address);
        game_.Manager().IpxService();
    }
}

// Returns true when the dialog is to close. A joiner already accepted leaves its game and gets
// false, which puts it back to looking for games.
bool NetJoinSetup::Cancel() {
    const bool joined = state_ == JoinState::Accepted;
    if (joined) {
        RemoveOwnEntry();
        SignOffToPlayers();
    }
    game_.DoubleBroadcast(SignOffPacket());
    game_.ServiceUntilSent();
    if (!joined) return true;
    state_data_.Connection.GameName[0] = 0;
    state_ = JoinState::Looking;
    asked_ = false;
    return false;
}

// Nothing is shown here: the line appears when ProcessJoinPackets reads it back from this
// machine's own address.
void NetJoinSetup::SendChat(const char* text) {
    GlobalPacket message = MakeGlobalPacket(GlobalCommand::Message, edited_name_);
    std::snprintf(message.text, sizeof message.text, "%s", text);
    message.sender_id = state_data_.PlayerId();
    message.game_crc = StringCrc(state_data_.Connection.GameName);
    for (const PlayerListEntry& player : players_) {
        game_.Send(message, true, player.address);
        game_.Manager().IpxService();
    }
}

// The first failing check decides the text shown. The name check uses `players_`, so it covers the
// players heard so far. Versions must be equal: a game with a higher number counts as newer, one
// with a lower number as older.
int32_t NetJoinSetup::JoinRefusal(const char* name, int32_t row) const {
    if (games_.empty() || row < 0 || row >= static_cast<int32_t>(games_.size()))
        return setup_text::kNoGameSelected;
    if (!name[0]) return setup_text::kNoName;
    const GameListEntry& entry = games_[static_cast<size_t>(row)];
    if (!entry.open) return setup_text::kGameClosed;
    for (const PlayerListEntry& player : players_) {
        if (SameNameAnyCase(player.name, name)) return setup_text::kNameTaken;
    }
    const int32_t version = static_cast<int32_t>(ProtocolVersion());
    if (entry.version > version) return setup_text::kNewerVersion;
    if (entry.version < version) return setup_text::kOlderVersion;
    return 0;
}

int32_t NetJoinSetup::SendJoinRequest(const char* name, int32_t row, uint8_t house, int32_t color) {
    if (const int32_t refusal = JoinRefusal(name, row)) return Refuse(refusal);
    const GameListEntry& entry = games_[static_cast<size_t>(row)];
    CopyNetName(state_data_.PlayerName, name);
    GlobalPacket join = MakeGlobalPacket(GlobalCommand::JoinQuery, state_data_.PlayerName);
    join.house = house;
    join.color = color;
    // From here on FromJoinedGame accepts messages from this address, so the host's answer can be
    // recognised.
    joined_address_ = entry.address;
    asked_ = true;
    game_.Send(join, true, entry.address);
    return 0;
}

// Each kind of query has its own timer, and a forced query restarts it. The unsigned differences
// stay right when the tick counter wraps. The player query carries the game's name and is
// broadcast, not sent to the host alone.
void NetJoinSetup::SendNetQueries(int32_t row, bool force_game_query, bool force_player_query) {
    const uint32_t now = WorldTicks();
    if (force_game_query || now - last_game_query_ > kGameQueryInterval) {
        game_.BroadcastOnce(MakeGlobalPacket(GlobalCommand::GameQuery, ""));
        last_game_query_ = now;
    }
    if (row >= 0 && row < static_cast<int32_t>(games_.size()) &&
        (force_player_query || now - last_player_query_ > kPlayerQueryInterval)) {
        game_.BroadcastOnce(
            MakeGlobalPacket(GlobalCommand::PlayerQuery, games_[static_cast<size_t>(row)].name));
        last_player_query_ = now;
    }
}

// The address outlives a refusal or a cancelled join, so `asked_` has to say whether it still
// counts.
bool NetJoinSetup::FromJoinedGame(const IpxAddress& sender) const {
    return asked_ && joined_address_.Equals(sender);
}

// The address keeps its default, the broadcast address, and the entry goes to the front;
// RemoveOwnEntry recognises it by both.
void NetJoinSetup::AddOwnEntry() {
    PlayerListEntry own;
    CopyNetName(own.name, state_data_.PlayerName);
    own.house = state_data_.PlayerHouse;
    own.color = static_cast<uint8_t>(state_data_.PlayerColor);
    players_.insert(players_.begin(), own);
}

void NetJoinSetup::RemoveOwnEntry() {
    if (!players_.empty() && players_.front().address.IsBroadcast()) players_.erase(players_.begin());
}

// Games are told apart by name. A known game has its time refreshed, which keeps it from being
// forgotten. A new one is added, if need be in place of the game unheard for longest.
JoinResult NetJoinSetup::HandleGameAnswer(const GlobalPacket& packet, const IpxAddress& sender) {
    const uint8_t open = (packet.flags & kGameOpenFlag) ? 1 : 0;
    for (GameListEntry& entry : games_) {
        if (std::strcmp(entry.name, packet.name) != 0) continue;
        entry.last_heard = WorldTicks();
        if (entry.open != open) {
            entry.open = open;
            games_changed_ = true;
            // The address is replaced when a closed game opens again, since another machine may
            // now host under that name.
            if (open) entry.address = sender;
        }
        return JoinResult::Nothing;
    }
    if (games_.size() >= kGamesHeld) {
        const uint32_t now = WorldTicks();
        const bool joined = state_ != JoinState::Looking && state_ != JoinState::Refused;
        size_t stalest = games_.size();
        for (size_t i = 0; i < games_.size(); ++i) {
            const auto row = static_cast<int32_t>(i);
            // The selected game and the one being joined are not candidates, as other code still
            // refers to their rows.
            if (row == current_row_ || (joined && row == joined_row_)) continue;
            if (stalest == games_.size() || now - games_[i].last_heard > now - games_[stalest].last_heard)
                stalest = i;
        }
        // With no row to spare, the new game is ignored.
        if (stalest == games_.size()) return JoinResult::Nothing;
        ForgetGame(stalest);
    }
    GameListEntry entry;
    CopyNetName(entry.name, packet.name);
    entry.address = sender;
    entry.version = static_cast<int32_t>(packet.version);
    entry.open = open;
    entry.last_heard = WorldTicks();
    games_.push_back(entry);
    return JoinResult::GameAdded;
}

// The name checksum ties an answer to the selected game, so late answers for an earlier selection
// are dropped. A listed player's side and colour are updated in place and reported as Nothing.
JoinResult NetJoinSetup::HandlePlayerAnswer(const GlobalPacket& packet, const IpxAddress& sender) {
    // Only for the selected game.
    if (current_row_ < 0 || current_row_ >= static_cast<int32_t>(games_.size()) ||
        StringCrc(games_[static_cast<size_t>(current_row_)].name) != packet.game_crc) {
        return JoinResult::Nothing;
    }
    // An address holds one player and a name is one address's: an answer from a listed address under
    // another name, or under a listed name from another address, speaks for no player.
    for (PlayerListEntry& player : players_) {
        const bool same_address = player.address.Equals(sender);
        const bool same_name = std::strcmp(player.name, packet.name) == 0;
        if (!same_address && !same_name) continue;
        if (same_address && same_name) {
            player.house = packet.house;
            player.color = static_cast<uint8_t>(packet.color);
        }
        return JoinResult::Nothing;
    }
    // AddOwnEntry supplies this row in such builds, so an answer under the own name would list the
    // player twice.
    if (keeps_own_entry_ && std::strcmp(packet.name, state_data_.PlayerName) == 0) return JoinResult::Nothing;
    PlayerListEntry player;
    CopyNetName(player.name, packet.name);
    player.address = sender;
    player.house = packet.house;
    player.color = static_cast<uint8_t>(packet.color);
    players_.push_back(player);
    return JoinResult::PlayerAdded;
}

JoinResult NetJoinSetup::HandleOptions(const GlobalPacket& packet) {
    MultiplayerState& s = state_data_;
    s.Credits = packet.credits;
    s.BasesOn = (packet.options & kOptionBases) ? 1 : 0;
    s.MineralOn = (packet.options & kOptionMineral) ? 1 : 0;
    s.CratesOn = (packet.options & kOptionCrates) ? 1 : 0;
    s.ComputerPlayersOn = (packet.options & kOptionComputerPlayers) ? 1 : 0;
    s.TechLevel = packet.tech_level;
    s.UnitCount = packet.unit_count;
    s.RandomSeed = packet.seed;
    s.GameSpeed = packet.game_speed;
    s.SpecialOptions = packet.special_options;
    FollowMineralOption(s);
    // The host sends a scenario number, which is turned into an index in this machine's list. It
    // stays -1 when the scenario is absent, and Finish then leaves the game.
    s.Connection.ScenarioIndex = -1;
    const std::vector<int32_t>& numbers = game_.ScenarioNumbers();
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] == packet.scenario) s.Connection.ScenarioIndex = static_cast<int32_t>(i);
    }
    options_received_ = true;
    return JoinResult::OptionsArrived;
}

// `joined_row_` follows its game: when row 0 goes, joined row 2 becomes 1. `current_row_` is just
// held to the last row, so after an earlier removal it can stand for the next game, and it becomes
// -1 when the list is empty.
void NetJoinSetup::RemoveGameAt(size_t index) {
    games_.erase(games_.begin() + static_cast<std::ptrdiff_t>(index));
    const auto row = static_cast<int32_t>(index);
    if (joined_row_ > row) --joined_row_;
    if (current_row_ >= static_cast<int32_t>(games_.size()))
        current_row_ = static_cast<int32_t>(games_.size()) - 1;
}

// Games need a matching name and address, players just a matching address. The losses are combined
// into one result, with StateChanged taking precedence over mere list changes.
JoinResult NetJoinSetup::HandleSignOff(const GlobalPacket& packet, const IpxAddress& sender) {
    JoinResult result = JoinResult::Nothing;
    for (size_t i = 0; i < games_.size();) {
        const GameListEntry& entry = games_[i];
        if (std::strcmp(entry.name, packet.name) != 0 || !entry.address.Equals(sender)) {
            ++i;
            continue;
        }
        const auto row = static_cast<int32_t>(i);
        if (row == current_row_) ClearPlayers();
        // The first comparison relies on the numeric order of JoinState. Losing the host while
        // asked or accepted counts as a refusal.
        if (state_ > JoinState::Looking && state_ != JoinState::Starting && row == joined_row_) {
            state_ = JoinState::Refused;
            asked_ = false;
            result = JoinResult::StateChanged;
        } else if (result == JoinResult::Nothing) {
            // A removal below the selection leaves it alone; at or above it, Step must choose or
            // query again. The rows are compared before RemoveGameAt shifts them.
            result = row > current_row_ ? JoinResult::ListsChanged : JoinResult::GameRemoved;
        }
        RemoveGameAt(i);
    }
    for (size_t i = 0; i < players_.size();) {
        if (players_[i].address.Equals(sender)) {
            players_.erase(players_.begin() + static_cast<std::ptrdiff_t>(i));
            if (result == JoinResult::Nothing) result = JoinResult::ListsChanged;
        } else {
            ++i;
        }
    }
    return result;
}

namespace {

// Whether channel id `a` was given after `b` (ids grow by one a message and wrap).
bool NewerId(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

}  // namespace

// Options that arrive before the host's answer are held, newest first in rank, and not applied,
// since the request may still be refused. Later ones apply by message id: after id 7, a late id 6
// is ignored, so old options cannot undo newer ones.
JoinResult NetJoinSetup::TakeOptions(const GlobalPacket& packet, uint32_t id) {
    if (state_ == JoinState::Asked) {
        if (!options_held_ || NewerId(id, held_options_id_)) {
            held_options_ = packet;
            held_options_id_ = id;
            options_held_ = true;
        }
        return JoinResult::Nothing;
    }
    if (options_received_ && !NewerId(id, options_id_)) return JoinResult::Nothing;
    options_id_ = id;
    const JoinResult result = HandleOptions(packet);
    // The start signal came earlier and was waiting for these options, so the start completes now.
    if (go_waiting_ && state_ == JoinState::Accepted) {
        go_waiting_ = false;
        state_ = JoinState::Starting;
        return JoinResult::StateChanged;
    }
    return result;
}

// The host's frame lead is stored even if the start has to wait.
JoinResult NetJoinSetup::HandleGo(const GlobalPacket& packet) {
    FrameLead = packet.frame_lead;
    if (!options_received_) {
        // The options are still on their way (every message the host sent before is resent until
        // it is acknowledged): the game starts when they come.
        if (!go_waiting_) go_time_ = WorldTicks();
        go_waiting_ = true;
        return JoinResult::Nothing;
    }
    state_ = JoinState::Starting;
    return JoinResult::StateChanged;
}

// The broadcast sign-off makes the host drop this player and free its colour, also when the host
// itself sent the rejection.
JoinResult NetJoinSetup::LeaveRefused() {
    game_.DoubleBroadcast(SignOffPacket());
    game_.ServiceUntilSent();
    state_data_.Connection.GameName[0] = 0;
    state_ = JoinState::Refused;
    asked_ = false;
    go_waiting_ = false;
    return JoinResult::StateChanged;
}

// Handles at most one packet per call. Messages that steer the join count just when they come from
// the asked address and suit the present state.
JoinResult NetJoinSetup::ProcessJoinPackets() {
    GlobalPacket packet;
    IpxAddress sender;
    uint32_t id = 0;
    if (!game_.ReceivePacket(&packet, &sender, &id)) return JoinResult::Nothing;
    // Once accepted, this machine takes part in answering other machines' queries.
    if (state_ == JoinState::Accepted && game_.AnswerGlobalQuery(packet, sender)) return JoinResult::Nothing;
    switch (packet.command) {
        case GlobalCommand::GameAnswer: return HandleGameAnswer(packet, sender);
        case GlobalCommand::PlayerAnswer: return HandlePlayerAnswer(packet, sender);
        case GlobalCommand::JoinAnswer:
            if (state_ != JoinState::Asked || !FromJoinedGame(sender)) return JoinResult::Nothing;
            CopyNetName(state_data_.Connection.GameName, packet.name);
            state_data_.PlayerHouse = packet.house;
            state_data_.PlayerColor = packet.color;
            // Set before the held options are taken, or TakeOptions would hold them again instead
            // of applying them.
            state_ = JoinState::Accepted;
            // The options the host sent with its answer may have come first.
            if (options_held_) {
                options_held_ = false;
                TakeOptions(held_options_, held_options_id_);
            }
            return JoinResult::StateChanged;
        case GlobalCommand::Reject:
            // A rejection also counts after acceptance: that is how the host removes a player.
            if (state_ == JoinState::Refused || state_ == JoinState::Starting || !FromJoinedGame(sender))
                return JoinResult::Nothing;
            return LeaveRefused();
        case GlobalCommand::GameOptions:
            // Options still pass while Starting, which the waiting loop in Finish depends on.
            if (state_ == JoinState::Looking || state_ == JoinState::Refused || !FromJoinedGame(sender))
                return JoinResult::Nothing;
            return TakeOptions(packet, id);
        case GlobalCommand::SignOff: return HandleSignOff(packet, sender);
        case GlobalCommand::Go:
            if (state_ != JoinState::Accepted || !FromJoinedGame(sender)) return JoinResult::Nothing;
            return HandleGo(packet);
        case GlobalCommand::Message: {
            // Only a listed player's own chat, in its colour; this machine's own comes back to it.
            GlobalPacket chat = packet;
            if (sender.Equals(game_.OwnAddress())) {
                if (std::strcmp(packet.name, state_data_.PlayerName) != 0) return JoinResult::Nothing;
                chat.sender_id = state_data_.PlayerId();
            } else if (const PlayerListEntry* player = PlayerAt(players_, packet.name, sender)) {
                chat.sender_id = player->Id();
            } else {
                return JoinResult::Nothing;
            }
            game_.ShowChat(chat, kSetupChatTicks);
            return JoinResult::ChatShown;
        }
        default: return JoinResult::Nothing;
    }
}

// Returns the packet's result for the dialog after acting on it. A start signal that has waited
// too long for its options replaces that result with a refusal.
JoinResult NetJoinSetup::Step() {
    SendNetQueries(current_row_, false, false);
    JoinResult result = ProcessJoinPackets();
    // A start without the host's options would be another game than the host's: when they have not
    // come within the time the host's channel keeps resending them, the joiner leaves as refused.
    if (go_waiting_ && state_ == JoinState::Accepted) {
        // (Without a time-out the host's channel resends for ever, and the joiner waits as long.)
        const IpxGlobalConnection* channel = game_.Manager().GlobalConnection();
        // With a time-out of 600 and a retry delay of 30 ticks, the joiner gives up after more
        // than 660 ticks.
        if (channel && channel->TimeOut() >= 0 &&
            WorldTicks() - go_time_ > static_cast<uint32_t>(channel->TimeOut() + 2 * channel->RetryDelay()))
            result = LeaveRefused();
    }
    switch (result) {
        case JoinResult::StateChanged:
            if (state_ == JoinState::Accepted) {
                // The list is rebuilt for the joined game. The own entry goes in after the
                // clearing, or it would be lost.
                ClearPlayers();
                if (keeps_own_entry_) AddOwnEntry();
                SendNetQueries(current_row_, false, true);
            } else if (state_ == JoinState::Refused) {
                RemoveOwnEntry();
            }
            break;
        case JoinResult::GameAdded:
            // The first game found is selected without the player having to click it.
            if (games_.size() == 1) {
                current_row_ = 0;
                AskPlayersOfCurrentGame();
            }
            break;
        case JoinResult::GameRemoved:
            if (state_ == JoinState::Accepted) {
                // RemoveGameAt has already moved `joined_row_` along with its game, so the
                // selection can return to it.
                current_row_ = joined_row_;
            } else {
                AskPlayersOfCurrentGame();
            }
            break;
        default: break;
    }
    game_.Manager().IpxService();
    // Read after the packet is handled. An earlier reading could lie before a fresh `last_heard`,
    // and the unsigned difference would then look like a huge age.
    const uint32_t now = WorldTicks();
    for (size_t i = 0; i < games_.size();) {
        if (now - games_[i].last_heard <= kGameForgotten) {
            ++i;
            continue;
        }
        // The index is not advanced, because the next game moves into this place.
        ForgetGame(i);
    }
    return result;
}

void NetJoinSetup::ForgetGame(size_t index) {
    // Worked out before the removal, which can change `current_row_`. A removal at or before the
    // selection can put another game under it, so its players are asked for anew; an accepted
    // joiner keeps its list.
    const bool at_or_before = static_cast<int32_t>(index) <= current_row_;
    RemoveGameAt(index);
    if (at_or_before && state_ != JoinState::Accepted) AskPlayersOfCurrentGame();
}

// Returns 0 when the game can start and -1 when this machine lacks the scenario. Both ways run
// through the settling wait at the end.
int32_t NetJoinSetup::Finish() {
    MultiplayerState& s = state_data_;
    int32_t result = 0;
    if (s.Connection.ScenarioIndex < 0) {
        // Must come before SignOffToPlayers, which would otherwise send to the own entry's
        // broadcast address.
        RemoveOwnEntry();
        game_.Screen().MessageBox(setup_text::kScenarioMissing, setup_text::kOk);
        SignOffToPlayers();
        game_.DoubleBroadcast(SignOffPacket());
        game_.ServiceUntilSent();
        result = -1;
    } else {
        ScenarioNumber =
            static_cast<uint32_t>(game_.ScenarioNumbers()[static_cast<size_t>(s.Connection.ScenarioIndex)]);
        PlayerId = s.PlayerId();
        std::vector<NetPlayerId> ids;
        std::vector<const char*> names;
        for (const PlayerListEntry& player : players_) {
            // The own row is recognised by name. It goes into the table but gets no connection, as
            // a machine does not connect to itself.
            if (std::strcmp(player.name, s.PlayerName) == 0) {
                ids.push_back(s.PlayerId());
                names.push_back(s.PlayerName);
                continue;
            }
            game_.Manager().IpxCreateConnection(player.Id(), player.name, player.address);
            ids.push_back(player.Id());
            names.push_back(game_.Manager().IpxConnectionName(player.Id()));
        }
        WritePlayerTable(ids, names);
    }
    // The wait for the others, reading on: options the host changed before its "GO!" that come
    // after it (sent again after a loss, or overtaken) are taken still.
    const uint32_t begin = WorldTicks();
    const uint32_t settle = game_.StartSettleTicks();
    // The results are ignored here, but options taken in ProcessJoinPackets still change the
    // shared state.
    while (WorldTicks() - begin < settle) {
        game_.Manager().IpxService();
        ProcessJoinPackets();
        game_.Screen().Background();
    }
    // Late options may have chosen another scenario, so the number is looked up again. If the new
    // scenario is absent, the number set above stays.
    if (result == 0 && s.Connection.ScenarioIndex >= 0)
        ScenarioNumber =
            static_cast<uint32_t>(game_.ScenarioNumbers()[static_cast<size_t>(s.Connection.ScenarioIndex)]);
    return result;
}

void NetJoinSetup::Close() {
    game_.SetTimingFromResponse();
    games_.clear();
    players_.clear();
}
