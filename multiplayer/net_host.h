#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "multiplayer/net_setup.h"
#include "multiplayer/network_game.h"

// The host's side of a network game's setup: the scenario and the options, the players who ask to
// join (accepted with a free colour, or refused), chat, and the start with "GO!", the private
// connections and the player table. The host dialog draws these values and hands its controls'
// actions to the calls here; a pass of its loop, after the input, is `Step`.

// What ProcessHostPackets found.
enum class HostResult { Nothing = 0, PlayerAccepted = 3, ChatShown = 7 };

// The range of the starting units by bases: without bases 1 to 50, with bases 0 to 12.
struct UnitCountRange {
    int32_t minimum, maximum;
};
UnitCountRange UnitCountLimits(bool bases);
// A count carried into another range by its relative position in the old one.
int32_t CarryUnitCount(int32_t count, UnitCountRange from, UnitCountRange to);

// Button 109's three states.
enum class OpponentChoice { Neither, ComputerPlayers, CaptureTheFlag };

// The host's option steps, shared by the network and the serial host: each changes the game's options
// as its button or gauge does.
OpponentChoice OpponentsOf(const MultiplayerState& state);
void StepUnitGauge(MultiplayerState& state, int32_t value);
void StepTechGauge(MultiplayerState& state, int32_t value);
void ToggleBasesOption(MultiplayerState& state);
void ToggleMineralOption(MultiplayerState& state);
void ToggleCratesOption(MultiplayerState& state);
void StepOpponentsOption(MultiplayerState& state);

class NetHostSetup {
  public:
    explicit NetHostSetup(NetworkGame& game);

    // The dialog opens: the first run's defaults, the scenario list's first entry, the host's colour
    // taken, a new random seed.
    void Open();

    const std::vector<PlayerListEntry>& Players() const { return players_; }
    OpponentChoice Opponents() const;

    // The options: each sets the send-options flag.
    void ChooseScenario(int32_t index);
    // Credits from the text field: held to 0 .. 9999; returns what the field shows.
    int32_t SetCredits(int32_t credits);
    void SetUnitGauge(int32_t value);
    void SetTechGauge(int32_t value);
    void ToggleBases();
    void ToggleMineral();
    void ToggleCrates();
    void StepOpponents();

    // The remove button on a row of the players list (row 0 the host): 0 when "Reject" went to that
    // player, else the refusal's text.
    int32_t RemovePlayer(int32_t row);
    // Sends a chat line to every joined player and shows it here.
    void SendChat(const char* text);
    // Cancel: the sign-off to everyone; the game name is cleared.
    void Cancel();
    // Start: waits until the last join has settled; 0 when the game starts (GO!, connections and
    // player table), else the refusal's text (nobody has joined).
    int32_t Start();

    // Takes at most one global message.
    HostResult ProcessHostPackets();
    // One pass of the dialog after its input: one message, the options when changed, the "Ping", the
    // manager's service.
    HostResult Step();
    // Every exit: the timing the setup leaves; the players are dropped.
    void Close();

  private:
    // Shows a refusal's message box (button text 292) and returns the refusal.
    int32_t Refuse(int32_t text);
    // Sends with acknowledgement, or keeps a message the channel's full send queue refuses (and every
    // one after it, so that they keep their order) to send again in the next passes: several players
    // joining at once fill the queue with answers, options and pings, and a message refused there
    // would never reach its player.
    void SendOrKeep(const GlobalPacket& packet, const IpxAddress& to);
    void SendKept();
    // The kept messages, and everything before them, sent and acknowledged (or given up).
    void SendAllKept();
    // Every joined player; pings are not kept (the next one follows soon).
    void SendToPlayers(const GlobalPacket& packet, bool keep = true);
    void SendOptions();
    HostResult HandleJoin(const GlobalPacket& packet, const IpxAddress& sender);
    int32_t FreeColor(int32_t wanted) const;

    NetworkGame& game_;
    MultiplayerState& state_;
    std::vector<PlayerListEntry> players_;
    uint32_t last_join_ = 0;
    uint32_t last_ping_ = 0;
    bool send_options_ = false;
    std::vector<std::pair<GlobalPacket, IpxAddress>> kept_;
};
