#pragma once

#include <cstdint>
#include <vector>

#include "core/game_build.h"
#include "multiplayer/net_setup.h"
#include "multiplayer/network_game.h"

// The joining side of a network game's setup: the games heard on the network, the players of the
// selected one, the request to join, and the host's answers, options and start. The join dialog
// draws these lists and hands its controls' actions to the calls here; a pass of its loop, after
// the input, is `Step`.

enum class JoinState : int8_t { Looking = 0, Asked = 1, Accepted = 2, Starting = 3, Refused = -1 };

// What ProcessJoinPackets found.
enum class JoinResult {
    Nothing = 0,
    StateChanged = 1,
    GameAdded = 2,
    PlayerAdded = 3,
    ListsChanged = 4,  // the player list, or a game after the current one
    GameRemoved = 5,   // a game at or before the current row
    OptionsArrived = 6,
    ChatShown = 7,
};

// Build 1.22 puts the player's own entry first in the player list on acceptance and ignores a
// "Player!" under its own name; older builds learn themselves from their own answer instead.
bool JoinKeepsOwnEntry(GameVersion build);

// The games the join dialog keeps at most: a new game heard beyond them pushes out the one heard
// longest ago (never the current or the joined one), so that a flood of announcements under ever new
// names cannot grow the list without end.
constexpr size_t kGamesHeld = 64;

class NetJoinSetup {
  public:
    explicit NetJoinSetup(NetworkGame& game, GameVersion build = GameBuild::Version());

    // The dialog opens: the preferred colour, the name to edit, and the first "Game?".
    void Open();

    JoinState State() const { return state_; }
    const std::vector<GameListEntry>& Games() const { return games_; }
    const std::vector<PlayerListEntry>& Players() const { return players_; }
    int32_t CurrentRow() const { return current_row_; }
    bool OptionsReceived() const { return options_received_; }
    // Set when a game's open flag changed (its row text changes); cleared by the call.
    bool TakeGamesChanged();
    const char* EditedName() const { return edited_name_; }
    void SetEditedName(const char* name);

    // The player picks a colour: only before joining (states 0 and -1).
    bool ChooseColor(int32_t color);
    void ChooseHouse(uint8_t house);
    // The player picks a row of the games list (in state 2 the row stays on the joined game).
    void SelectGame(int32_t row);

    // The join button: 0 when "Join?" went out (state 1), else the text of the refusal shown.
    int32_t Join();
    // The new-game button: 0 when this player hosts a game of the edited name, else the refusal shown.
    int32_t NewGame();
    // Cancel (or Esc): true when the dialog ends, false when a joined player left its game and looks
    // again.
    bool Cancel();
    // Sends a chat line to the players of the game.
    void SendChat(const char* text);

    // The checks and the "Join?" of a join request: 0 when sent, else the refusal's text, whose box
    // has been shown.
    int32_t SendJoinRequest(const char* name, int32_t row, uint8_t house, int32_t color);
    void SendNetQueries(int32_t row, bool force_game_query, bool force_player_query);
    // Takes at most one global message.
    JoinResult ProcessJoinPackets();

    // One pass of the dialog after its input: the queries, one message and what it changed, the
    // manager's service and the games not heard for 400 ticks. Returns what the message did.
    JoinResult Step();

    // The game starts (state 3): 0 when this machine joins it (connections and player table built),
    // -1 when it lacks the scenario (text 271 and a sign-off). Then the wait for the others.
    int32_t Finish();
    // Every exit: the timing the setup leaves, and the lists emptied.
    void Close();

  private:
    // Shows a refusal's message box (button text 37) and returns the refusal.
    int32_t Refuse(int32_t text);
    int32_t JoinRefusal(const char* name, int32_t row) const;
    void ClearPlayers() { players_.clear(); }
    void AddOwnEntry();
    void RemoveOwnEntry();
    void AskPlayersOfCurrentGame();
    bool FromJoinedGame(const IpxAddress& sender) const;
    void SignOffToPlayers();
    void RemoveGameAt(size_t index);
    // Removes a game that is no longer heard (or pushed out) and asks again for the players of the
    // current one when the rows moved under it.
    void ForgetGame(size_t index);
    JoinResult HandleGameAnswer(const GlobalPacket& packet, const IpxAddress& sender);
    JoinResult HandlePlayerAnswer(const GlobalPacket& packet, const IpxAddress& sender);
    JoinResult HandleOptions(const GlobalPacket& packet);
    // The host's options, as they come from the game asked: only a newer copy than the one taken
    // counts (an older one that arrives late is overtaken). Before the host's answer they are kept
    // for it; after a "GO!" that came before any, they start the game.
    JoinResult TakeOptions(const GlobalPacket& packet, uint32_t id);
    JoinResult HandleGo(const GlobalPacket& packet);
    // The joiner leaves a game it cannot play as the host's, as when the host refused it.
    JoinResult LeaveRefused();
    JoinResult HandleSignOff(const GlobalPacket& packet, const IpxAddress& sender);
    GlobalPacket SignOffPacket() const;

    NetworkGame& game_;
    MultiplayerState& state_data_;
    const bool keeps_own_entry_;
    JoinState state_ = JoinState::Looking;
    std::vector<GameListEntry> games_;
    std::vector<PlayerListEntry> players_;
    char edited_name_[kNetNameSize] = "";
    int32_t current_row_ = -1;
    int32_t joined_row_ = -1;
    // Where the game asked to join answers from: its "Join!", "Reject", options and "GO!" count only
    // from there.
    IpxAddress joined_address_;
    bool asked_ = false;
    bool options_received_ = false;
    uint32_t options_id_ = 0;  // the channel id of the options taken
    // Options that came before the host's "Join!", kept for it.
    bool options_held_ = false;
    GlobalPacket held_options_;
    uint32_t held_options_id_ = 0;
    // A "GO!" that came before the options: the game starts once they come, and is refused when
    // they have not come within the channel's time-out.
    bool go_waiting_ = false;
    uint32_t go_time_ = 0;
    bool games_changed_ = false;
    uint32_t last_game_query_ = 0;
    uint32_t last_player_query_ = 0;
};
