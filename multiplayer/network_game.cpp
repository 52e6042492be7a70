/*
 * Joins the IPX channel to the running game. Incoming global messages pass through ReceivePacket,
 * which drops foreign or malformed ones, and HandlePlayPacket then turns them into departures,
 * chat lines or answers to queries. Outgoing ones are encoded in Send, alone or through the
 * broadcast helpers. Departures edit the same player table the simulation reads, and
 * Connection.GameName decides whether queries are answered at all. The free functions at the end
 * work on one shared NetworkGame, and the wait box shows which player the game is held up by.
 */
#include "multiplayer/network_game.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/font.h"
#include "core/mouse.h"
#include "core/surface.h"
#include "interface/box_drawing.h"
#include "interface/command_line.h"
#include "interface/game_text.h"
#include "interface/message_box.h"
#include "interface/message_list.h"
#include "interface/multiplayer_settings.h"
#include "interface/text_print.h"
#include "platform/timer_service.h"
#include "world/front_end_services.h"
#include "world/house.h"
#include "world/lockstep.h"
#include "world/scenario.h"
#include "world/world_text.h"

namespace {

constexpr int32_t kGlobalMaxData = 46;
// DropNetworkGameBacklog sizes its receive buffer by this too, so a private packet of full length
// fits there.
constexpr int32_t kPrivateMaxData = 533;
constexpr int32_t kGlobalQueue = 10;
constexpr int32_t kPrivateQueue = 8;
constexpr uint32_t kStartSettleFloor = 60;

}  // namespace

void NetScreen::AddMessage(const char* text, int32_t color, int32_t style, int32_t ticks) {
    TheMessageList.AddMessage(text, color, static_cast<uint32_t>(style), ticks);
}

void NetScreen::RedrawMap() { FrontEnd().display_changed(DisplayPart::TacticalMap); }

void NetScreen::Background() {
    FrontEnd().background();
    platform::IdleWait();
}

// A missing text becomes an empty string, so the callers can pass the result to the formatter
// without a check.
const char* NetScreen::Text(int32_t number) {
    const char* text = GameText(number);
    return text ? text : "";
}

void NetScreen::MessageBox(int32_t text, int32_t button) {
    int32_t caption = 0;
    MessageBoxById(caption, text, button);
}

std::unique_ptr<IpxManager> MakeGameIpxManager(platform::IpxDriver* driver) {
    return std::make_unique<IpxManager>(kGlobalMaxData, kPrivateMaxData, kGlobalQueue, kPrivateQueue,
                                        kIpxGameSocket, kIpxProductId, driver);
}

NetworkGame::NetworkGame(IpxManager& manager, MultiplayerState& state, NetScreen& screen)
    : manager_(manager), state_(state), screen_(screen), scenario_numbers_(&MultiScenarioNumbers) {}

// Only the pointer is kept, so the list must outlive its use here; null goes back to the standard
// list.
void NetworkGame::UseScenarioNumbers(const std::vector<int32_t>* numbers) {
    scenario_numbers_ = numbers ? numbers : &MultiScenarioNumbers;
}

bool NetworkGame::StartNetwork() {
    // A failed start returns before any state is touched. The lockstep buffer is made afterwards
    // and is reused if an earlier start left one.
    if (!manager_.IpxManagerInit()) return false;
    players_lost_ = 0;
    if (!lockstep_buffer_) lockstep_buffer_ = std::make_unique<uint8_t[]>(kLockstepBufferSize);
    if (state_.BridgeOn) {
        // GetParts fills both halves of the address, but the bridge is set by its network number
        // alone.
        uint8_t network[4], node[6];
        state_.BridgeAddress.GetParts(network, node);
        manager_.IpxSetBridge(network);
    }
    return true;
}

void NetworkGame::StopNetwork() {
    // The sign-off has to leave the queue before the buffer goes and the game name is cleared. An
    // empty game name also ends the answers to game and player queries.
    DoubleBroadcast(MakeGlobalPacket(GlobalCommand::SignOff, state_.PlayerName));
    ServiceUntilSent();
    lockstep_buffer_.reset();
    state_.Connection.GameName[0] = 0;
}

bool NetworkGame::ReceivePacket(GlobalPacket* packet, IpxAddress* sender, uint32_t* id) {
    uint8_t bytes[kGlobalPacketSize];
    int32_t length = 0;
    uint16_t product = 0;
    // False covers an empty queue, another product's message and one that does not decode, so a
    // caller cannot take it as proof that nothing more is waiting.
    if (!manager_.IpxReceiveGlobal(bytes, sizeof bytes, &length, sender, &product, id)) return false;
    if (product != kIpxProductId) return false;
    return DecodeGlobalPacket(bytes, length, packet);
}

bool NetworkGame::Send(const GlobalPacket& packet, bool ack, const IpxAddress& to) {
    uint8_t bytes[kGlobalPacketSize];
    EncodeGlobalPacket(packet, bytes);
    return manager_.IpxSendGlobal(bytes, kGlobalPacketSize, ack, &to);
}

void NetworkGame::BroadcastOnce(const GlobalPacket& packet) {
    Send(packet, false, IpxAddress());
    if (state_.BridgeOn) Send(packet, false, state_.BridgeAddress);
}

// These messages ask for no acknowledgement, so the second copy covers the loss of the first.
// Receivers must bear duplicates: a repeated sign-off finds no connection left and does nothing.
void NetworkGame::DoubleBroadcast(const GlobalPacket& packet) {
    const IpxAddress broadcast;
    Send(packet, false, broadcast);
    Send(packet, false, broadcast);
    if (state_.BridgeOn) {
        Send(packet, false, state_.BridgeAddress);
        Send(packet, false, state_.BridgeAddress);
    }
}

void NetworkGame::ServiceUntilSent() {
    // The channel gives up an unacknowledged message at its time-out, so the wait ends.
    while (manager_.IpxGlobalPending() != 0) {
        manager_.IpxService();
        // Checked again after the service so that no further background pass is spent once the
        // last message has gone.
        if (manager_.IpxGlobalPending() == 0) break;
        screen_.Background();
    }
}

void NetworkGame::ServiceFor(uint32_t ticks) {
    const uint32_t start = WorldTicks();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFFE to 3 counts
    // as 5 ticks.
    while (WorldTicks() - start < ticks) {
        manager_.IpxService();
        screen_.Background();
    }
}

uint32_t NetworkGame::StartSettleTicks() const {
    // Twice the response time, but never under the floor: 20 gives 60 and 45 gives 90.
    const uint32_t twice = 2 * manager_.IpxGlobalResponseTime();
    return twice > kStartSettleFloor ? twice : kStartSettleFloor;
}

void NetworkGame::SetTimingFromResponse() {
    const int32_t response = static_cast<int32_t>(manager_.IpxGlobalResponseTime());
    // A response time of 30 sets a retry delay of 32 and a time-out of 120. With nothing measured
    // yet the time-out becomes 0, which is why NetSetupDriver sets its own timing before each
    // dialog.
    manager_.IpxSetTiming(response + 2, -1, 4 * response);
}

// The network number is left at zero and only the node comes from the driver. AnswerGlobalQuery
// compares senders with this to recognise the machine's own broadcasts.
IpxAddress NetworkGame::OwnAddress() {
    const uint8_t network[4] = {};
    return IpxAddress(network, manager_.Layer().Driver()->LocalNode());
}

bool NetworkGame::AnswerGlobalQuery(const GlobalPacket& packet, const IpxAddress& sender) {
    const MultiplayerState& s = state_;
    // A machine hears its own broadcasts. Its answer to itself goes without acknowledgement: that
    // acknowledgement would wait behind messages this machine has not read yet, and a wait for the
    // channel to empty would last the whole time-out.
    const bool ack = !sender.Equals(OwnAddress());
    if (packet.command == GlobalCommand::GameQuery) {
        if (s.StealthMode) return false;
        // During the setup only the host answers.
        if (s.PlayerName[0] && s.Connection.GameName[0] &&
            (!s.Connection.InNetSetup || std::strcmp(s.PlayerName, s.Connection.GameName) == 0)) {
            GlobalPacket answer = MakeGlobalPacket(GlobalCommand::GameAnswer, s.Connection.GameName);
            answer.version = ProtocolVersion();
            answer.flags = s.Connection.InNetSetup ? kGameOpenFlag : 0;
            Send(answer, ack, sender);
        }
        // True means the query was dealt with, even when no answer went out because this machine
        // is in no game or is not the host. Stealth mode returns false instead.
        return true;
    }
    if (packet.command == GlobalCommand::PlayerQuery && s.Connection.GameName[0] && !s.StealthMode &&
        std::strcmp(packet.name, s.Connection.GameName) == 0) {
        GlobalPacket answer = MakeGlobalPacket(GlobalCommand::PlayerAnswer, s.PlayerName);
        answer.house = s.PlayerHouse;
        answer.color = s.PlayerColor;
        // The answer carries the player's name in its name field, so the game it belongs to is
        // told by the checksum of the game's name.
        answer.game_crc = StringCrc(s.Connection.GameName);
        Send(answer, ack, sender);
        return true;
    }
    return false;
}

void NetworkGame::NetMessage(int32_t text, const char* argument, NetPlayerId id) {
    char line[128];
    const char* strings[] = {argument};
    FormatDataText(line, sizeof line, screen_.Text(text), strings, argument ? 1 : 0, nullptr, 0);
    // An empty text puts up no line and causes no redraw.
    if (!line[0]) return;
    screen_.AddMessage(line, PlayerTextColorOf(NetPlayerColor(id)), kPrintMessageLine, kPlayChatTicks);
    screen_.RedrawMap();
}

// Reason 1 is a lost connection and 0 a sign-off; other values remove the player without a line.
// The name must be read and shown before the connection is deleted, and its absence also keeps a
// repeated call from counting the same loss twice.
void NetworkGame::NetPlayerLeft(NetPlayerId id, int32_t reason) {
    // A player without a connection (already gone) gets no second line.
    const char* name = manager_.IpxConnectionName(id);
    if (reason == 1 && name) ++players_lost_;
    if ((reason == 0 || reason == 1) && name)
        NetMessage(reason == 1 ? net_text::kPlayerLost : net_text::kPlayerSignedOff, name, id);
    manager_.IpxDeleteConnection(id);
    const int32_t count = PlayerCount < kPlayerTableSize ? PlayerCount : kPlayerTableSize;
    for (int32_t i = 0; i < count; ++i) {
        if (PlayerIds[i] != id) continue;
        // The computer takes the side over.
        if (House* house = HouseAt(PlayerHouseIds[i])) {
            house->Set(HouseFlag::kHuman, false);
            house->Set(HouseFlag::kProductionAllowed, true);
        }
        // The parallel arrays move down together so that an index still means the same player in
        // each: removing 7 from 3, 7, 9 leaves 3, 9. Entries from PlayerCount on are stale and
        // must not be read.
        for (int32_t j = i; j + 1 < kPlayerTableSize; ++j) {
            PlayerIds[j] = PlayerIds[j + 1];
            PlayerHouseIds[j] = PlayerHouseIds[j + 1];
            PlayerHouseOfIndex[j] = PlayerHouseOfIndex[j + 1];
            std::memcpy(PlayerNames[j], PlayerNames[j + 1], sizeof PlayerNames[j]);
        }
        --PlayerCount;
        // Shown only on the step down to one player. The id of the one who left serves here just
        // to pick the line's colour.
        if (PlayerCount == 1) NetMessage(net_text::kLastPlayerLeft, nullptr, id);
        return;
    }
}

// The colour comes from the packet's sender_id, so a caller that knows the player's connection
// must put that id in first, as HandlePlayPacket does.
void NetworkGame::ShowChat(const GlobalPacket& packet, int32_t ticks) {
    char line[128];
    const char* strings[] = {packet.name, packet.text};
    FormatDataText(line, sizeof line, screen_.Text(net_text::kChatLine), strings, 2, nullptr, 0);
    screen_.AddMessage(line, PlayerTextColorOf(NetPlayerColor(packet.sender_id)), kPrintMessageLine, ticks);
}

// Name and address must both match, so a message under a player's name from another machine is not
// taken as that player's. An id without a connection gives false.
bool NetworkGame::IsConnectionOf(int32_t id, const char* name, const IpxAddress& sender) {
    const char* own = manager_.IpxConnectionName(id);
    const IpxAddress* address = manager_.IpxConnectionAddress(id);
    return own && address && std::strcmp(own, name) == 0 && address->Equals(sender);
}

// Unlike ConnectionOfName this ignores the address. The two together tell a player's name used
// from elsewhere, which is dropped, from an outsider's own name.
bool NetworkGame::IsPlayerName(const char* name) {
    for (int32_t i = 0; i < manager_.IpxConnectionCount(); ++i) {
        const char* own = manager_.IpxConnectionName(manager_.IpxConnectionIdAt(i));
        if (own && std::strcmp(own, name) == 0) return true;
    }
    return false;
}

int32_t NetworkGame::ConnectionOfName(const char* name, const IpxAddress& sender) {
    for (int32_t i = 0; i < manager_.IpxConnectionCount(); ++i) {
        const int32_t id = manager_.IpxConnectionIdAt(i);
        if (IsConnectionOf(id, name, sender)) return id;
    }
    return -1;
}

void NetworkGame::HandlePlayPacket() {
    GlobalPacket packet;
    IpxAddress sender;
    if (!ReceivePacket(&packet, &sender)) return;
    switch (packet.command) {
        case GlobalCommand::SignOff: {
            // The ids are gathered first because NetPlayerLeft deletes connections, which would
            // change the list during the walk.
            std::vector<int32_t> leaving;
            for (int32_t i = 0; i < manager_.IpxConnectionCount(); ++i) {
                const int32_t id = manager_.IpxConnectionIdAt(i);
                if (IsConnectionOf(id, packet.name, sender)) leaving.push_back(id);
            }
            for (int32_t id : leaving) NetPlayerLeft(static_cast<NetPlayerId>(id), 0);
            break;
        }
        case GlobalCommand::Message: {
            // With this option on, chat must carry the checksum of this game's name, and the
            // sender must also be a connected player to pass the test below.
            if (state_.OwnGameMessagesOnly && packet.game_crc != StringCrc(state_.Connection.GameName)) break;
            // A player's chat comes only from the address its connection stands for, and shows in its
            // colour; a name that is no player's speaks only where outside messages are let in.
            GlobalPacket chat = packet;
            if (const int32_t id = ConnectionOfName(packet.name, sender); id >= 0) {
                chat.sender_id = static_cast<uint8_t>(id);
            } else if (state_.OwnGameMessagesOnly || IsPlayerName(packet.name)) {
                break;
            }
            ShowChat(chat, kPlayChatTicks);
            screen_.RedrawMap();
            // An empty line is still shown but does not replace the last chat line kept.
            if (packet.text[0])
                std::snprintf(state_.Connection.LastChatLine, sizeof state_.Connection.LastChatLine, "%s",
                              packet.text);
            break;
        }
        // Whatever is not a query falls through here unanswered, and the result is not needed.
        default: AnswerGlobalQuery(packet, sender); break;
    }
}

NetworkGame& TheNetworkGame() {
    // Built on first use, in this order, because the game holds references to the manager and the
    // screen. Statics are destroyed in reverse, so the game goes before them.
    static std::unique_ptr<IpxManager> manager = MakeGameIpxManager();
    static NetScreen screen;
    static NetworkGame game(*manager, Multiplayer, screen);
    return game;
}

void ServiceNetworkInBackground() {
    NetworkGame& game = TheNetworkGame();
    game.Manager().IpxServiceBackground();
    // During the setup the dialogs take the global messages themselves; reading one here would
    // take it away from them. The channel is still serviced.
    if (!game.State().Connection.InNetSetup) game.HandlePlayPacket();
}

bool StartNetwork() {
    // The -SOCKET switch of the command line.
    if (IpxSocketNumber != 0) TheNetworkGame().Manager().IpxSetSocket(IpxSocketNumber);
    return TheNetworkGame().StartNetwork();
}
void StopNetwork() { TheNetworkGame().StopNetwork(); }
bool AnswerGlobalQuery(const GlobalPacket& packet, const IpxAddress& sender) {
    return TheNetworkGame().AnswerGlobalQuery(packet, sender);
}
void NetPlayerLeft(NetPlayerId id, int32_t reason) { TheNetworkGame().NetPlayerLeft(id, reason); }

void FormatNetworkSummary(char* out, int32_t size) {
    NetworkGame& game = TheNetworkGame();
    std::snprintf(out, static_cast<size_t>(size), "network lead %d resends %d failures %d lost %d refused %u",
                  FrameLead, game.Manager().IpxResends(), game.Manager().IpxFailures(), game.PlayersLost(),
                  RefusedRecords);
}

void DropNetworkGameBacklog() {
    // The limit ends the loop even if packets keep arriving as fast as they are read. The
    // contents, lengths and ids are thrown away.
    constexpr int32_t kMostDropped = 1000;
    IpxManager& manager = TheNetworkGame().Manager();
    uint8_t packet[kPrivateMaxData];
    int32_t length = 0, id = 0;
    for (int32_t i = 0; i < kMostDropped && manager.IpxReceivePrivate(packet, sizeof packet, &length, &id);
         ++i) {
    }
    PlayerCount = 0;
}

void NetWaitMessageForLockstep(int, bool draw, int slowest, int seconds) {
    // A negative `slowest` means that no player is to be named, and the first argument is not
    // used.
    TheNetworkGame().NetWaitMessage(slowest >= 0, draw, slowest, seconds);
}

uint16_t MaxU16(uint16_t a, uint16_t b) { return a > b ? a : b; }

// Only fills `box` and draws nothing. The width measure is passed in, so the layout does not
// depend on a particular font.
void BuildNetWaitBox(NetScreen& screen, const char* name, int32_t count, int32_t (*text_width)(const char*),
                     NetWaitBox* box) {
    const char* strings[] = {name};
    if (name) {
        FormatDataText(box->lines[0], sizeof box->lines[0], screen.Text(net_text::kWaitingFor), strings, 1,
                       nullptr, 0);
    } else {
        FormatDataText(box->lines[0], sizeof box->lines[0], screen.Text(net_text::kWaiting), nullptr, 0,
                       nullptr, 0);
    }
    // One is added to the count, so a count of 4 reads as 5 and the last one, 0, as 1.
    const int32_t seconds[] = {count + 1};
    FormatDataText(box->lines[1], sizeof box->lines[1], screen.Text(net_text::kSecondsLeft), nullptr, 0,
                   seconds, 1);
    FormatDataText(box->lines[2], sizeof box->lines[2], screen.Text(net_text::kEscToEnd), nullptr, 0, nullptr,
                   0);
    uint16_t widest = 0;
    for (const auto& line : box->lines) widest = MaxU16(widest, static_cast<uint16_t>(text_width(line)));
    // The widest line plus 10, centred on column 160: a widest line of 120 gives a width of 130
    // and a left edge at 95.
    box->width = widest + 10;
    box->height = 51;
    box->x = 160 - box->width / 2;
    box->y = 75;
}

// A full call draws the frame and the lines that stay; the others print just the seconds line over
// the old one. A full call must therefore come first, as it sets the place the later ones print
// at.
void NetworkGame::NetWaitMessage(bool named, bool full, int32_t index, int32_t count) {
    constexpr int32_t kWaitColor = 3, kWaitBackground = 12;
    // The name of the connection at that place of the list, when there is one.
    const char* name = named ? manager_.IpxConnectionName(manager_.IpxConnectionIdAt(index)) : nullptr;
    PrintText(nullptr, 0, 0, kWaitColor, kWaitBackground, kPrintDialogCentred);
    NetWaitBox box;
    BuildNetWaitBox(screen_, name, count, FontTextWidth, &box);
    // Kept from full calls only, so a text that grows or shrinks with the count does not shift the
    // box under what is already on the screen.
    if (full) wait_box_ = box;
    // Drawing goes straight to the visible page, so the mouse is hidden meanwhile. The earlier
    // surface is put back at the end for whatever draws next.
    PixelView* const previous = SelectDrawSurface(&VisiblePage);
    MouseHide();
    if (full) {
        DrawDialogBackground(wait_box_.x, wait_box_.y, wait_box_.width, wait_box_.height);
        PrintText(box.lines[0], 160, wait_box_.y + 10, kWaitColor, kWaitBackground, kPrintDialogCentred);
        PrintText(box.lines[2], 160, wait_box_.y + 34, kWaitColor, kWaitBackground, kPrintDialogCentred);
    }
    PrintText(box.lines[1], 160, wait_box_.y + 22, kWaitColor, kWaitBackground, kPrintDialogCentred);
    MouseShow();
    RestoreDrawSurface(previous);
}
