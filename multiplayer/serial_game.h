#pragma once

#include <cstdint>
#include <vector>

#include "interface/multiplayer_settings.h"
#include "multiplayer/network_game.h"
#include "multiplayer/serial_packet.h"
#include "net/serial_link.h"

// The life of a serial or modem game's link outside the setup dialogs: the port opened and closed,
// the null-modem handshake that settles who hosts, the modem call made or answered, the wait for the
// other machine when the line breaks during play, the sign-off at a game's end, and what happens
// when the other player leaves. Each SerialGame is one machine: its link, its multiplayer state and
// its screen; the program's own is TheSerialGame.

// Who this machine is in a serial game.
enum class SerialLinkKind : uint8_t {
    NullModemHost = 0,
    NullModemJoin = 1,
    ModemCaller = 2,
    ModemAnswerer = 3,
};

namespace serial_text {
constexpr int32_t kOk = 37;
constexpr int32_t kCancel = 27;
constexpr int32_t kConnecting = 299;
constexpr int32_t kReconnecting = 300;
constexpr int32_t kNoModem = 329;
constexpr int32_t kNoCarrier = 330;
constexpr int32_t kBusy = 331;
constexpr int32_t kDialError = 332;
constexpr int32_t kNoResponse = 333;
constexpr int32_t kDialCancelled = 596;
constexpr int32_t kAnswerCancelled = 598;
constexpr int32_t kSameRoles = 611;
constexpr int32_t kBadPort = 697;
constexpr int32_t kModemError = 708;
constexpr int32_t kSignedOff = 317;
constexpr int32_t kNotReady = 696;
}  // namespace serial_text

// What a serial game shows besides the network game's lines and boxes: the small box of the
// null-modem handshake and of the reconnect, with its cancel button.
class SerialScreen : public NetScreen {
  public:
    // The box with a text and a cancel button, over the title picture or over the game screen.
    virtual void ShowWaitBox(int32_t text, bool over_title);
    // One pass of the box's input: the key number of Esc (110), the cancel button's click (8000h + 100)
    // or 0.
    virtual uint16_t PollWaitBox();
    virtual void RemoveWaitBox();
    // After a call made again during play: the game screen drawn anew.
    virtual void RedrawGameScreen();
};

constexpr uint16_t kSerialEscKey = 110;
constexpr uint16_t kSerialCancelClick = 0x8000 | 100;

// The results of NullModemConnect.
constexpr int kNullModemCancelled = 0;
constexpr int kNullModemHosts = 1;
constexpr int kNullModemJoins = 2;
constexpr int kNullModemSameRoles = 3;

class SerialGame {
  public:
    SerialGame(SerialLink& link, MultiplayerState& state, SerialScreen& screen);

    SerialLink& Link() { return link_; }
    MultiplayerState& State() { return state_; }
    SerialScreen& Screen() { return screen_; }
    // The multiplayer scenarios this machine has (MultiScenarioNumbers unless a test gives others).
    const std::vector<int32_t>& ScenarioNumbers() const { return *scenario_numbers_; }
    void UseScenarioNumbers(const std::vector<int32_t>* numbers);

    SerialLinkKind Kind() const { return kind_; }
    void SetKind(SerialLinkKind kind) { kind_ = kind; }
    bool IsModemGame() const {
        return kind_ == SerialLinkKind::ModemCaller || kind_ == SerialLinkKind::ModemAnswerer;
    }
    // The text dialled: a call-waiting prefix and the number.
    char DialString[64] = "";
    SerialSettings LastCallSettings;
    // The null-modem CONNECT's tie-break byte: a value of this machine's choosing, never one of the
    // link kinds, so that a late CONNECT cannot read as a role.
    uint8_t TieBreak = 0;

    // The settings' port, IRQ and baud, no parity, 8 data bits, 1 stop bit; the IRQ then has the
    // highest priority. False when the port does not open.
    bool OpenSerialPort(const SerialSettings& settings);
    // A modem game hangs up (unless a recording plays back); the priorities go back to their order
    // and the port is closed.
    void CloseSerialSession();
    // The end of a serial game: an EXIT event twice without acknowledgement, then 30 ticks of service.
    void SerialSignOff();

    // 1 this machine hosts, 2 it joins, 3 both drew the same role, 0 cancelled or failed.
    int NullModemConnect();
    // True when the modems are connected; `settings` may change its baud (14400 to 19200, 28800 to
    // 38400) when the modem did not answer at the first.
    bool DialModemGame(SerialSettings& settings, bool again);
    bool AnswerModemGame(SerialSettings& settings, bool again);
    // During play, when the link has failed: true when it is back.
    bool SerialReconnect();
    // 1 when the other machine answered, 0 otherwise.
    int SerialReconnectWait();
    // The other player has gone: reason 1 lost (text 296), 0 signed off (297), -1 the link released.
    void SerialPlayerLeft(NetPlayerId id, int32_t reason);

    // The setup packet this machine sends; a command writes only its fields.
    SerialSetupPacket SendPacket;
    bool Send(bool ack);
    // One received message into `buffer` (the link's message size): false when none waits.
    bool Receive(uint8_t* buffer, int32_t* length);
    // Services the link, letting time pass, for `ticks`.
    void ServiceFor(uint32_t ticks);
    // Services the link for at least `least` ticks and until nothing waits to be sent, at most `most`.
    void ServiceUntilSent(uint32_t least, uint32_t most);
    // The other player's id in a started game (the player table's entry that is not this machine's).
    NetPlayerId OtherPlayerId() const;

  private:
    bool CallModem(SerialSettings& settings, bool again, bool answering);
    void SerialMessage(int32_t text, const char* name, NetPlayerId id);

    SerialLink& link_;
    MultiplayerState& state_;
    SerialScreen& screen_;
    const std::vector<int32_t>* scenario_numbers_;
    SerialLinkKind kind_ = SerialLinkKind::NullModemHost;
    std::vector<uint8_t> receive_buffer_;
};

// The null-modem handshake, a pass at a time, so that a test can run two of them side by side.
class NullModemHandshake {
  public:
    explicit NullModemHandshake(SerialGame& game);
    // One pass with the key the box took: -1 to go on, else NullModemConnect's result.
    int Step(uint16_t key);
    // The handshake gave up because nobody answered in its time.
    bool NobodyAnswered() const { return nobody_answered_; }

  private:
    enum class Phase { Listen, Settle, SentConnect, Loop };
    int Decide(const SerialSetupPacket& other) const;
    bool TakeConnect(SerialSetupPacket* packet, bool* other_message);

    SerialGame& game_;
    Phase phase_ = Phase::Listen;
    uint32_t start_;
    uint32_t sent_ticks_ = 0;
    uint32_t settle_until_ = 0;
    int settled_result_ = -1;
    bool compare_after_settle_ = false;
    bool nobody_answered_ = false;
    SerialSetupPacket other_;
};

// The reconnect's wait for the other machine, a pass at a time.
class ReconnectWait {
  public:
    explicit ReconnectWait(SerialGame& game);
    // -1 to go on, else SerialReconnectWait's result.
    int Step(uint16_t key);

  private:
    SerialGame& game_;
    uint32_t last_heard_;
    uint32_t last_sent_;
    bool first_ = true;
};

// The program's own serial link (16 sends, 16 receives, messages of 202 bytes, magic 0x1234) and game.
SerialLink& TheSerialLink();
SerialGame& TheSerialGame();
