#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "interface/multiplayer_state.h"
#include "multiplayer/global_packet.h"
#include "net/ipx_manager.h"

// A network game's use of the global channel: the start and stop of the network for a game, the
// answers to machines that look for games, the departure of a player during play, and the packets the
// background work takes during play. Each NetworkGame is one machine: its IPX manager and its
// multiplayer state; the program's own is TheNetworkGame.

// What the network code shows and how it lets time pass. The game's own adds lines to the game's one
// message list (during play at the battlefield's top left, in a set-up dialog in its message area),
// flags the map through the simulation's hooks, which the front end fills, and waits through the
// background work; tests replace it.
class NetScreen {
  public:
    virtual ~NetScreen() = default;
    // A line of the message list in a text colour and print style, for `ticks`.
    virtual void AddMessage(const char* text, int32_t color, int32_t style, int32_t ticks);
    virtual void RedrawMap();
    // One round of a wait loop: the background work, then the platform's wait.
    virtual void Background();
    // The text of a number of the strings file.
    virtual const char* Text(int32_t number);
    // A message box with one button; the setup dialogs' refusals.
    virtual void MessageBox(int32_t text, int32_t button);
};

// The texts of the network game.
namespace net_text {
constexpr int32_t kPlayerLost = 296;
constexpr int32_t kPlayerSignedOff = 297;
constexpr int32_t kChatLine = 337;
constexpr int32_t kLastPlayerLeft = 670;
constexpr int32_t kWaitingFor = 666;
constexpr int32_t kWaiting = 667;
constexpr int32_t kSecondsLeft = 668;
constexpr int32_t kEscToEnd = 669;
}  // namespace net_text

constexpr int32_t kPlayChatTicks = 600;
constexpr int32_t kSetupChatTicks = 1200;
constexpr int32_t kLockstepBufferSize = 832;

// The IPX manager of the game: global messages of 46 bytes in a queue of 10, private packets of 533
// bytes in queues of 8, socket 0x8813, product 0xAA01.
std::unique_ptr<IpxManager> MakeGameIpxManager(platform::IpxDriver* driver = nullptr);

// The waiting box of the network lockstep: its three lines and its rectangle. Line 1 names the
// connection waited for (text 666) or not (667), line 2 the seconds (text 668 with count + 1), line 3
// text 669; the box is as wide as the widest line + 10, 51 high, centred at x 160, top 75.
struct NetWaitBox {
    char lines[3][96];
    int32_t x, y, width, height;
};
class NetworkGame {
  public:
    NetworkGame(IpxManager& manager, MultiplayerState& state, NetScreen& screen);

    IpxManager& Manager() { return manager_; }
    // The multiplayer scenarios this machine has (MultiScenarioNumbers unless a test gives others).
    const std::vector<int32_t>& ScenarioNumbers() const { return *scenario_numbers_; }
    void UseScenarioNumbers(const std::vector<int32_t>* numbers);
    MultiplayerState& State() { return state_; }
    NetScreen& Screen() { return screen_; }

    // Starts the manager for a game; false when it cannot start. The lockstep buffer is made the
    // first time, and a bridge network goes to the manager.
    bool StartNetwork();
    // Signs off to everyone, waits until the channel has sent it, frees the lockstep buffer and
    // clears the game name.
    void StopNetwork();
    // The lockstep's work buffer (kLockstepBufferSize bytes); null outside a network game.
    uint8_t* LockstepBuffer() const { return lockstep_buffer_.get(); }

    // Takes one message of the global channel: false when none is waiting, or it is not this game's
    // product or does not read as a packet (ignored). `id` (when given): its id on the sender's channel.
    bool ReceivePacket(GlobalPacket* packet, IpxAddress* sender, uint32_t* id = nullptr);
    bool Send(const GlobalPacket& packet, bool ack, const IpxAddress& to);
    // Once to the broadcast address and, with a bridge, once to it; without acknowledgement.
    void BroadcastOnce(const GlobalPacket& packet);
    // Twice to the broadcast address and, with a bridge, twice to it; without acknowledgement.
    void DoubleBroadcast(const GlobalPacket& packet);
    // Services the manager, letting time pass, until the global channel has nothing left to send.
    void ServiceUntilSent();
    // Services the manager, letting time pass, for at least `ticks` ticks from now.
    void ServiceFor(uint32_t ticks);
    // The wait after the last join before a game starts: twice the channel's response time, at
    // least 60 ticks.
    uint32_t StartSettleTicks() const;
    // The timing left behind by the setup dialogs: retry after the response time + 2, no limit,
    // time-out 4 × the response time.
    void SetTimingFromResponse();

    // This machine's node on the local network.
    IpxAddress OwnAddress();
    // Answers "Game?" and "Player?" as this machine should; true when the packet was such a query
    // that this machine handles.
    bool AnswerGlobalQuery(const GlobalPacket& packet, const IpxAddress& sender);

    // A player of the running game has gone: reason 1 lost, 0 signed off (each with its line), other
    // values silently. Its connection is deleted, its side handed to the computer, and it leaves the
    // player table; when one player is left, text 670 says so.
    void NetPlayerLeft(NetPlayerId id, int32_t reason);
    // The players lost (left with reason 1, after their silence) since the network started.
    int32_t PlayersLost() const { return players_lost_; }

    // The background work's one packet during play: sign-offs, chat, queries.
    void HandlePlayPacket();
    // A player is tied to the address it joined from: whether connection `id` is `name`'s at `sender`,
    // and the id of the connection that is (-1 none).
    bool IsConnectionOf(int32_t id, const char* name, const IpxAddress& sender);
    int32_t ConnectionOfName(const char* name, const IpxAddress& sender);
    // Whether `name` is the name of one of the game's connections.
    bool IsPlayerName(const char* name);

    // A chat line of the setup dialogs or of play: text 337 with the name and text, in the text
    // colour of the sender id's colour.
    void ShowChat(const GlobalPacket& packet, int32_t ticks);

    // The box the network lockstep shows while it waits for a player: with `full` the whole box (the
    // connection at `index` named when `named`), else only the line of the seconds (count + 1) over
    // its old text. The box keeps its rectangle between calls.
    void NetWaitMessage(bool named, bool full, int32_t index, int32_t count);

  private:
    void NetMessage(int32_t text, const char* argument, NetPlayerId id);

    IpxManager& manager_;
    MultiplayerState& state_;
    NetScreen& screen_;
    std::unique_ptr<uint8_t[]> lockstep_buffer_;
    const std::vector<int32_t>* scenario_numbers_;
    NetWaitBox wait_box_ = {};
    int32_t players_lost_ = 0;
};

// The program's own network and screen, over the program's IPX manager and Multiplayer.
NetworkGame& TheNetworkGame();
bool StartNetwork();
void StopNetwork();
// The program's network game's share of the background work: its IPX manager serviced and, unless the
// set-up screens run (they read the global channel themselves), one global-channel message handed to
// its play handling.
void ServiceNetworkInBackground();
bool AnswerGlobalQuery(const GlobalPacket& packet, const IpxAddress& sender);
void NetPlayerLeft(NetPlayerId id, int32_t reason);
// The line of the check log at the end of a network game, for whoever measures the network: "network
// lead L resends R failures F lost P" (the frame lead as the game ended, the packets sent again, the
// connection failures, and the players dropped after their silence).
void FormatNetworkSummary(char* out, int32_t size);

// The end of a network game, once the program loop has left it: the game packets still waiting on the
// private channel (at most 1000) are dropped and the player count is cleared, so that nothing of the
// ended game is taken any more. (Not in the frame the sides end the game: that frame's own wait for the
// other machines still needs the packets that have come.)
void DropNetworkGameBacklog();

// The lockstep's waiting-box hook over the program's network game: the slowest connection named
// when there is one, the whole box when `draw`, the seconds left as the count (shown + 1, rounded up).
void NetWaitMessageForLockstep(int mode, bool draw, int slowest, int seconds);

// The larger of two values compared as unsigned 16-bit numbers.
uint16_t MaxU16(uint16_t a, uint16_t b);

void BuildNetWaitBox(NetScreen& screen, const char* name, int32_t count, int32_t (*text_width)(const char*),
                     NetWaitBox* box);
