/*
 * Runs a two-machine serial or modem game's link from opening the port to closing it. The
 * handshake and the reconnect are state machines stepped once per pass: their loops hand each step
 * the key polled in the pass before, and stop at the first result that is not negative. Setup
 * packets go out through the one shared SendPacket, so its fields must be written just before each
 * send. The link kind must be set before a reconnect or a close, as it decides whether the modem
 * is used. All waiting is done by servicing the link against WorldTicks.
 */
#include "multiplayer/serial_game.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "core/game_build.h"
#include "interface/text_print.h"
#include "world/game_event.h"
#include "world/game_session.h"
#include "world/house.h"
#include "world/scenario.h"
#include "world/world_text.h"

namespace {

// Used twice in the handshake: the ticks to listen before sending our own CONNECT, then the ticks
// to wait for the other side's before moving to the loop phase.
constexpr uint32_t kHandshakeListen = 80;
constexpr uint32_t kHandshakeSettle = 30;
// Counted from the entry into the loop phase, not from the start of the handshake.
constexpr uint32_t kHandshakeLimit = 3600;
constexpr uint32_t kReconnectResend = 30;
// Silence means no message of any kind, since whatever arrives restarts this count.
constexpr uint32_t kReconnectSilence = 900;
constexpr uint32_t kReconnectSettle = 60;
constexpr uint32_t kSignOffService = 30;
constexpr int32_t kPlayMessageTicks = 600;

// A tie-break byte above the link kinds, different from run to run and machine to machine.
uint8_t ChooseTieBreak() {
    const uint32_t mixed =
        static_cast<uint32_t>(::getpid()) * 2654435761u ^ static_cast<uint32_t>(std::time(nullptr));
    // The remainder runs from 0 to 251, so the sum runs from 4 to 255: it fits the byte without
    // wrapping and stays clear of the link kinds 0 to 3.
    return static_cast<uint8_t>(4 + (mixed >> 8) % 252);
}

}  // namespace

void SerialScreen::ShowWaitBox(int32_t, bool) {}
// A screen that does not override this reports no key, so the waits then end only by a message or
// by their time limits.
uint16_t SerialScreen::PollWaitBox() { return 0; }
void SerialScreen::RemoveWaitBox() {}
void SerialScreen::RedrawGameScreen() { RedrawMap(); }

SerialGame::SerialGame(SerialLink& link, MultiplayerState& state, SerialScreen& screen)
    : TieBreak(ChooseTieBreak()),
      link_(link),
      state_(state),
      screen_(screen),
      scenario_numbers_(&MultiScenarioNumbers) {}

void SerialGame::UseScenarioNumbers(const std::vector<int32_t>* numbers) {
    // Only the pointer is kept, so the given vector must outlive its use here; null goes back to
    // the program's own list.
    scenario_numbers_ = numbers ? numbers : &MultiScenarioNumbers;
}

bool SerialGame::OpenSerialPort(const SerialSettings& settings) {
    if (!link_.SerialLinkOpen(static_cast<uint16_t>(settings.port), settings.irq, settings.baud, 'N', 8, 1))
        return false;
    // Reached only with the port open, so a failed open leaves the priorities as they were.
    link_.SetSerialIrqPriority(settings.irq);
    return true;
}

void SerialGame::CloseSerialSession() {
    // The hang-up needs the port, so it comes before the close.
    if (IsModemGame() && PlaybackOn == 0) link_.ModemHangUp();
    link_.SetSerialIrqPriority(0);
    link_.SerialLinkClose();
}

void SerialGame::SerialSignOff() {
    if (PlaybackOn != 0) return;
    GameEvent exit;
    MakeEvent(exit, EventType::Exit);
    // Everything after the first byte is cleared, so nothing else that MakeEvent filled in goes
    // out with the event.
    std::memset(exit.bytes + 1, 0, kEventSize - 1);
    link_.SerialLinkSend(exit.bytes, kEventSize, false);
    link_.SerialLinkSend(exit.bytes, kEventSize, false);
    // The sends ask for no acknowledgement, so time is given here for them to leave before the
    // caller goes on to close the port.
    ServiceFor(kSignOffService);
}

bool SerialGame::Send(bool ack) {
    return link_.SerialLinkSend(SendPacket.bytes, kSerialSetupPacketSize, ack);
}

bool SerialGame::Receive(uint8_t* buffer, int32_t* length) {
    return link_.SerialLinkReceive(buffer, link_.MaxMessageLength(), length);
}

void SerialGame::ServiceFor(uint32_t ticks) {
    const uint32_t start = WorldTicks();
    // The unsigned difference stays right when the tick counter wraps past zero during the wait.
    while (WorldTicks() - start < ticks) {
        link_.SerialService();
        screen_.Background();
    }
}

void SerialGame::ServiceUntilSent(uint32_t least, uint32_t most) {
    const uint32_t start = WorldTicks();
    for (;;) {
        link_.SerialService();
        const uint32_t elapsed = WorldTicks() - start;
        // The upper limit is tested first and wins, so a send that never completes cannot hold the
        // caller. With 30 and 120, an empty queue ends the wait at 30 ticks and a stuck one at
        // 120.
        if (elapsed >= most || (elapsed >= least && link_.SerialLinkPendingSends() == 0)) return;
        screen_.Background();
    }
}

NetPlayerId SerialGame::OtherPlayerId() const {
    // The count is held to the table's size, so a larger PlayerCount cannot read past its end.
    const int32_t count = PlayerCount < kPlayerTableSize ? PlayerCount : kPlayerTableSize;
    for (int32_t i = 0; i < count; ++i) {
        if (PlayerIds[i] != PlayerId) return PlayerIds[i];
    }
    // No entry differs from our own id: the first one is given, or 0 for an empty table.
    return count > 0 ? PlayerIds[0] : 0;
}

// ---------------------------------------------------------------------------------------------------

NullModemHandshake::NullModemHandshake(SerialGame& game) : game_(game), start_(WorldTicks()) {}

// Compares the two CONNECTs once both sides have sent one; the larger tick value hosts. If we sent
// 500 and they sent 620, we join, while they see 500 against 620, get -1 and go on to the loop
// phase, where they become host. Equal ticks fall to the tie-break byte by the same rule, and
// equal bytes too give the same-roles result.
int NullModemHandshake::Decide(const SerialSetupPacket& other) const {
    const uint32_t theirs = other.U32(serial_field::kSeed);
    if (theirs > sent_ticks_) return kNullModemJoins;
    if (theirs < sent_ticks_) return -1;
    const uint8_t their_tie = other.U8(serial_field::kKind);
    if (their_tie > game_.TieBreak) return kNullModemJoins;
    if (their_tie == game_.TieBreak) return kNullModemSameRoles;
    return -1;
}

// The next message: true with a CONNECT in `packet`; `other_message` says that another one came.
bool NullModemHandshake::TakeConnect(SerialSetupPacket* packet, bool* other_message) {
    uint8_t buffer[256];
    int32_t length = 0;
    *other_message = false;
    if (!game_.Link().SerialLinkReceive(buffer, sizeof buffer, &length)) return false;
    // The length is tested before the command byte is read. A CONNECT that the packet refuses
    // counts as another message.
    if (length >= 1 && buffer[0] == static_cast<uint8_t>(SerialCommand::Connect) &&
        packet->Take(buffer, length))
        return true;
    *other_message = true;
    return false;
}

// Listen leads to Settle when a CONNECT arrives, or to SentConnect after a quiet spell.
// SentConnect leads to Settle when the CONNECTs crossed, else to Loop. Settle ends with a result
// or passes to Loop, which decides the rest.
int NullModemHandshake::Step(uint16_t key) {
    if (key == kSerialEscKey || key == kSerialCancelClick) return kNullModemCancelled;
    SerialLink& link = game_.Link();
    link.SerialService();
    const uint32_t now = WorldTicks();
    bool other_message = false;
    switch (phase_) {
        case Phase::Listen:
            if (TakeConnect(&other_, &other_message)) {
                // The other side was there first: it hosts.
                phase_ = Phase::Settle;
                settle_until_ = now + kHandshakeSettle;
                settled_result_ = kNullModemJoins;
                // We have sent nothing yet, so there are no ticks of ours to compare and the role
                // is already fixed.
                compare_after_settle_ = false;
            } else if (now - start_ >= kHandshakeListen) {
                SerialSetupPacket& out = game_.SendPacket;
                out.SetCommand(SerialCommand::Connect);
                // The same value is kept and sent, so both machines judge by the same pair of
                // numbers.
                sent_ticks_ = now;
                out.PutU32(serial_field::kSeed, sent_ticks_);
                out.PutU8(serial_field::kKind, game_.TieBreak);
                game_.Send(true);
                phase_ = Phase::SentConnect;
                start_ = now;
            }
            return -1;
        case Phase::Settle:
            // The signed difference holds across a wrap of the counter: with the deadline at 5 and
            // now at FFFFFFF0h it is -21, so the wait goes on.
            if (static_cast<int32_t>(now - settle_until_) < 0) return -1;
            if (!compare_after_settle_) return settled_result_;
            {
                const int decided = Decide(other_);
                if (decided >= 0) return decided;
            }
            // Undecided here means that our values were the larger; the loop phase makes us host
            // once our sends are done.
            phase_ = Phase::Loop;
            start_ = now;
            return -1;
        case Phase::SentConnect:
            if (TakeConnect(&other_, &other_message)) {
                phase_ = Phase::Settle;
                settle_until_ = now + kHandshakeSettle;
                compare_after_settle_ = true;
            } else if (now - start_ >= kHandshakeListen) {
                phase_ = Phase::Loop;
                start_ = now;
            }
            return -1;
        case Phase::Loop:
            if (now - start_ > kHandshakeLimit) {
                nobody_answered_ = true;
                return kNullModemCancelled;
            }
            // No role is taken while our CONNECT is still queued. Once the queue is empty, a quiet
            // line makes us host and a message other than a CONNECT cancels.
            if (link.SerialLinkPendingSends() > 0) return -1;
            if (TakeConnect(&other_, &other_message)) {
                const int decided = Decide(other_);
                return decided >= 0 ? decided : -1;
            }
            return other_message ? kNullModemCancelled : kNullModemHosts;
    }
    return -1;
}

int SerialGame::NullModemConnect() {
    screen_.ShowWaitBox(serial_text::kConnecting, true);
    NullModemHandshake handshake(*this);
    int result = -1;
    uint16_t key = 0;
    // The first step gets key 0; a key polled in one pass is acted on in the next.
    while ((result = handshake.Step(key)) < 0) {
        screen_.Background();
        key = screen_.PollWaitBox();
    }
    screen_.RemoveWaitBox();
    // A wait that ends with nobody answering says so, rather than dropping back to the menu.
    if (handshake.NobodyAnswered()) screen_.MessageBox(serial_text::kNoResponse, serial_text::kOk);
    return result;
}

// ---------------------------------------------------------------------------------------------------

ReconnectWait::ReconnectWait(SerialGame& game)
    : game_(game), last_heard_(WorldTicks()), last_sent_(WorldTicks()) {}

int ReconnectWait::Step(uint16_t key) {
    if (key == kSerialEscKey || key == kSerialCancelClick) return 0;
    SerialLink& link = game_.Link();
    link.SerialService();
    const uint32_t now = WorldTicks();
    SerialSetupPacket& out = game_.SendPacket;
    // The first pass sends at once; without the flag it would wait a full resend interval, as
    // last_sent_ starts at the time of construction.
    if (first_ || now - last_sent_ >= kReconnectResend) {
        first_ = false;
        last_sent_ = now;
        out.SetCommand(SerialCommand::Connect);
        // In a reconnect this field carries the player id, where the handshake puts the tie-break
        // byte.
        out.PutU8(serial_field::kKind, PlayerId);
        game_.Send(false);
    }
    uint8_t buffer[256];
    int32_t length = 0;
    if (link.SerialLinkReceive(buffer, sizeof buffer, &length)) {
        // Any message shows that the line is alive, so game packets left over from play also put
        // off the give-up.
        last_heard_ = now;
        SerialSetupPacket heard;
        if (length >= 1 && buffer[0] == static_cast<uint8_t>(SerialCommand::Connect) &&
            heard.Take(buffer, length)) {
            if (heard.U8(serial_field::kKind) == PlayerId) {
                // Our own CONNECT came back, or the other machine plays with our id.
                game_.Screen().MessageBox(serial_text::kNoResponse, serial_text::kOk);
                return 0;
            }
            // Our CONNECT is sent once more, now with acknowledgement, and the link serviced for a
            // while, so that the other machine can hear it and leave its own wait too.
            out.SetCommand(SerialCommand::Connect);
            out.PutU8(serial_field::kKind, PlayerId);
            game_.Send(true);
            game_.ServiceFor(kReconnectSettle);
            return 1;
        }
    }
    // Tested after the receive, so a message that arrives in the last pass still counts.
    if (now - last_heard_ > kReconnectSilence) return 0;
    return -1;
}

int SerialGame::SerialReconnectWait() {
    screen_.ShowWaitBox(serial_text::kReconnecting, false);
    ReconnectWait wait(*this);
    int result = -1;
    uint16_t key = 0;
    while ((result = wait.Step(key)) < 0) {
        screen_.Background();
        key = screen_.PollWaitBox();
    }
    screen_.RemoveWaitBox();
    return result;
}

bool SerialGame::SerialReconnect() {
    // The modem is asked for its status only in a modem game. With the carrier still up, the line
    // holds and waiting for the other machine is enough; without it, the call is made again in the
    // same role as before.
    const bool carrier = IsModemGame() && (link_.ModemCarrierStatus() & platform::kModemStatusCarrier) != 0;
    switch (kind_) {
        case SerialLinkKind::NullModemHost:
        case SerialLinkKind::NullModemJoin: return SerialReconnectWait() == 1;
        case SerialLinkKind::ModemCaller:
            if (carrier) return SerialReconnectWait() == 1;
            return DialModemGame(LastCallSettings, true);
        case SerialLinkKind::ModemAnswerer:
            if (carrier) return SerialReconnectWait() == 1;
            return AnswerModemGame(LastCallSettings, true);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------

bool SerialGame::DialModemGame(SerialSettings& settings, bool again) {
    return CallModem(settings, again, false);
}
bool SerialGame::AnswerModemGame(SerialSettings& settings, bool again) {
    return CallModem(settings, again, true);
}

// The modem service is off while the modem is set up and the call runs, and every way out turns it
// on again. Initialisation gives 0 for no answer and a negative value for an error, with different
// texts for each.
bool SerialGame::CallModem(SerialSettings& settings, bool again, bool answering) {
    link_.SetModemServiceOn(false);
    LastCallSettings = settings;
    // Ends the call as failed; text 0 shows no box.
    const auto fail = [this](int32_t text) {
        if (text != 0) screen_.MessageBox(text, serial_text::kOk);
        link_.SetModemServiceOn(true);
        return false;
    };
    if (link_.ModemCarrierStatus() & platform::kModemStatusCarrier) {
        // A repeated call with the carrier up has nothing left to do. A new call drops the old
        // connection first.
        if (again) {
            link_.SetModemServiceOn(true);
            return true;
        }
        link_.ModemHangUp();
        // Set again after the hang-up, so that the initialisation below runs with the service off.
        link_.SetModemServiceOn(false);
    }
    const int32_t index = settings.init_string_index;
    // An index outside the list gives a null string instead of reading past the end.
    const char* init = index >= 0 && index < static_cast<int32_t>(InitStringList.size())
                           ? InitStringList[static_cast<size_t>(index)].c_str()
                           : nullptr;
    link_.SetModemEcho();
    int init_result = link_.ModemInit(init, again);
    if (init_result == 0) {
        link_.ClearModemEcho();
        // The retry at a higher rate: 14400 becomes 19200 and 28800 becomes 38400, but not in a
        // 107 game. The other rates have no retry: 9600, 19200 and 38400 fail at once, while a
        // rate such as 2400 goes on to the call, except in a 107 game, where it fails too.
        int32_t faster = 0;
        if (!GameBuild::Is107()) {
            if (settings.baud == 14400) faster = 19200;
            if (settings.baud == 28800) faster = 38400;
        }
        const bool known = settings.baud == 9600 || settings.baud == 19200 || settings.baud == 38400;
        if (faster != 0) {
            // The settings are the caller's own, so the new rate is seen there, and the stored
            // copy makes a later reconnect start from it.
            settings.baud = faster;
            LastCallSettings = settings;
            link_.SetSerialIrqPriority(0);
            // The port must be closed before it can be opened at the new rate.
            link_.SerialLinkClose();
            if (!OpenSerialPort(settings)) return fail(serial_text::kNoModem);
            link_.SetModemEcho();
            init_result = link_.ModemInit(init, again);
            if (init_result == 0) {
                link_.ClearModemEcho();
                return fail(serial_text::kNoModem);
            }
        } else if (known || GameBuild::Is107()) {
            return fail(serial_text::kNoModem);
        }
    }
    if (init_result < 0) {
        link_.ClearModemEcho();
        return fail(serial_text::kModemError);
    }
    const int result =
        answering ? link_.ModemAnswer(again) : link_.ModemDial(DialString, settings.dial_method, again);
    if (again) screen_.RedrawGameScreen();
    link_.ClearModemEcho();
    link_.SetModemServiceOn(true);
    switch (result) {
        case kModemConnected: return true;
        case kModemNoCarrier: return fail(serial_text::kNoCarrier);
        // When answering, this result ends the call without a box.
        case kModemBusy: return fail(answering ? 0 : serial_text::kBusy);
        case kModemDialError: return fail(serial_text::kDialError);
        case kModemCancelled:
            if (answering) return fail(serial_text::kAnswerCancelled);
            // A dialled call that is cancelled may be partly through, so the line is dropped
            // before the box waits for the player.
            link_.ModemHangUp();
            return fail(serial_text::kDialCancelled);
        // Nobody answered in the carrier wait: said as a modem says it.
        case kModemTimedOut: return fail(serial_text::kNoCarrier);
        default: return fail(0);
    }
}

// ---------------------------------------------------------------------------------------------------

void SerialGame::SerialMessage(int32_t text, const char* name, NetPlayerId id) {
    char line[128];
    // Without a name the count passed below is 0, so the empty entry only keeps the array valid.
    const char* strings[] = {name ? name : ""};
    FormatDataText(line, sizeof line, screen_.Text(text), strings, name ? 1 : 0, nullptr, 0);
    screen_.AddMessage(line, PlayerTextColorOf(NetPlayerColor(id)), kPrintMessageLine, kPlayMessageTicks);
    screen_.RedrawMap();
}

void SerialGame::SerialPlayerLeft(NetPlayerId id, int32_t reason) {
    // With one player or none left there is nobody to remove, so a repeated report does nothing.
    if (PlayerCount <= 1) return;
    const int32_t count = PlayerCount < kPlayerTableSize ? PlayerCount : kPlayerTableSize;
    for (int32_t i = 0; i < count; ++i) {
        if (PlayerIds[i] != id) continue;
        if (reason == 1 || reason == 0) {
            // One byte longer than the table's field and zeroed, so a name that fills the field
            // still ends in a zero.
            char name[kPlayerNameSize + 1] = {};
            std::memcpy(name, PlayerNames[i], kPlayerNameSize);
            SerialMessage(reason == 1 ? net_text::kPlayerLost : net_text::kPlayerSignedOff, name, id);
        } else if (reason == -1) {
            link_.SerialLinkRelease();
        }
        // The house is looked up before the entries move, while slot i still belongs to the player
        // who left.
        if (House* house = HouseAt(PlayerHouseIds[i])) house->Set(HouseFlag::kHuman, false);
        // Closes the gap in the parallel tables together, so that one index keeps meaning one
        // player. If ids 3 and 7 play and 3 leaves, 7 moves to slot 0 with its house and name.
        for (int32_t j = i; j + 1 < kPlayerTableSize; ++j) {
            PlayerIds[j] = PlayerIds[j + 1];
            PlayerHouseIds[j] = PlayerHouseIds[j + 1];
            PlayerHouseOfIndex[j] = PlayerHouseOfIndex[j + 1];
            std::memcpy(PlayerNames[j], PlayerNames[j + 1], sizeof PlayerNames[j]);
        }
        --PlayerCount;
        // Follows the lost or signed-off line, if there was one, and uses the leaver's colour.
        if (PlayerCount == 1) SerialMessage(net_text::kLastPlayerLeft, nullptr, id);
        return;
    }
}

SerialLink& TheSerialLink() {
    // Built on the first call; later calls share the same link.
    static SerialLink link(16, 16, 202, 0x1234);
    return link;
}
