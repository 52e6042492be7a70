#pragma once

#include <cstdint>
#include <memory>

#include "core/game_build.h"
#include "net/serial_connection.h"
#include "platform/serial_port.h"

// The one manager of a serial game's link between two machines, over a null-modem cable or a pair of
// modems: it opens and closes the port, owns the SerialConnection that carries every packet, cuts the
// received bytes into frames (one frame per service pass), and drives the modem with AT commands.

// What the modem calls show the player: the interface fills it; without one nothing is shown.
class ModemWaitBox {
  public:
    virtual ~ModemWaitBox() = default;
    // Draws the wait box with text `text_id`, with the cancel button (id 100) for dialling and
    // answering; `again` when the call is made again after a link loss during play.
    virtual void Show(int text_id, bool cancel_button, bool again) = 0;
    // One pass of the background work and of the box's input; the key code, 0 for none.
    virtual uint16_t Poll() = 0;
    // The box's button leaves its list.
    virtual void Remove() = 0;
};

// The wait box a link uses until the interface gives it one: it shows nothing, lets the player
// cancel with Esc from the keyboard, and gives up (as a cancel) once a call has waited
// kModemUnattendedWaitMs, so that answering with nobody to press a button never waits for ever.
constexpr int64_t kModemUnattendedWaitMs = 120000;
ModemWaitBox& NullModemWaitBox();

// A debug line; nothing turns debug output on, so it shows nothing.
void DebugPrint(const char* format, ...);

// A reply line's decimal value; -1 when it holds anything but digits (an empty line gives 0).
int32_t ModemNumberReply(const char* line);

// The port number of a UART address: 3F8h COM1 (0), 2F8h COM2, 3E8h COM3, 2E8h COM4, else 4.
int SerialPortNumber(uint16_t address);

// The time budget of a modem reply, in milliseconds: 6000 in builds 1.20 and later; in the older builds
// 1500, but 300 for the first probe of the modem and 5000 after a reset command (the init string,
// ATZ).
enum class ModemWaitKind { kReply, kFirstProbe, kReset };
int32_t ModemReplyBudget(GameVersion version, ModemWaitKind kind);

// Key codes the modem waits stop on.
constexpr uint16_t kModemEscKey = 110;
constexpr uint16_t kModemCancelButton = 0x8000 | 100;

// ModemCommand results.
constexpr int kModemOk = 1;
constexpr int kModemNumericOk = 2;
constexpr int kModemError = 3;

// ModemDial and ModemAnswer results.
constexpr int kModemConnected = 0;
constexpr int kModemNoCarrier = 1;
constexpr int kModemBusy = 2;
constexpr int kModemDialError = 3;
constexpr int kModemCancelled = 4;
constexpr int kModemTimedOut = 5;

// SerialPortCheck results.
constexpr int kPortUsable = 0;
constexpr int kPortUnusable = 1;
constexpr int kPortIrqTaken = 2;

class SerialLink {
  public:
    SerialLink(int32_t send_capacity, int32_t receive_capacity, int32_t max_message_length, uint16_t magic);
    virtual ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    bool SerialLinkOpen(uint16_t address, int irq, int32_t baud, char parity, int data_bits, int stop_bits);
    void SerialLinkClose();
    // Drops the connection and the buffers; the port stays open.
    bool SerialLinkRelease();
    bool SerialLinkIsOpen() const { return open_; }
    int SerialPortCheck(uint16_t address, int irq, int32_t baud);

    // False when the link is not open, the queue is full or the data is longer than the message buffer.
    bool SerialLinkSend(const void* data, int32_t length, bool ack_wanted);
    // The next message in order, at most `capacity` bytes of it.
    bool SerialLinkReceive(void* buffer, int32_t capacity, int32_t* length);
    // Reads the port, hands at most one frame to the connection, services it; false once a packet
    // has failed (and whenever the link is not open).
    virtual bool SerialService();

    int32_t SerialLinkPendingSends() const;
    uint32_t SerialLinkResponseTime() const;
    void SerialLinkResetStats();
    bool SerialLinkFlushSends();
    void SerialLinkSetTiming(int32_t retry_delay, int32_t max_retries, int32_t time_out);
    int SetSerialIrqPriority(int irq);

    // The scratch buffer of outgoing messages (max message length bytes), and its size.
    uint8_t* MessageBuffer() const { return message_buffer_.get(); }
    int32_t MaxMessageLength() const { return max_message_length_; }
    SerialConnection* Connection() const { return connection_.get(); }
    platform::SerialPort* Port() const { return port_; }

    // Modem control.
    // The interface's wait box; null gives the link the null one back.
    void SetModemWaitBox(ModemWaitBox* box) { wait_box_ = box != nullptr ? box : &NullModemWaitBox(); }
    int ModemCommand(const char* command, int terminator, char* reply, int32_t reply_size, int32_t budget_ms,
                     int tries);
    // `init_string` is the chosen init string (null: an empty command line).
    int ModemInit(const char* init_string, bool again);
    int ModemDial(const char* number, int dial_method, bool again);
    int ModemAnswer(bool again);
    bool ModemHangUp();
    int ModemCarrierStatus();
    // Cleared while a modem call or a hang-up talks to the modem, so that the background work leaves
    // the port alone; each of them sets it again as it ends, the port open or not.
    bool ModemServiceOn() const { return modem_service_on_; }
    void SetModemServiceOn(bool on) { modem_service_on_ = on; }
    void SetModemEcho();
    void ClearModemEcho();
    void CaptureEchoChar(int character);
    int32_t MarkEchoLineEnds();
    void ClearSerialText();
    const char* SerialText() const {
        return text_buffer_ ? reinterpret_cast<const char*>(text_buffer_.get()) : "";
    }
    int32_t SerialTextLength() const { return text_length_; }
    void InstallModemAbortCheck();
    void RemoveModemAbortCheck();
    int ModemAbortCheck();

    bool ModemVerbose() const { return verbose_; }
    bool ModemEcho() const { return echo_; }
    int32_t CarrierWait() const { return carrier_wait_; }
    int32_t HangUpWait() const { return hang_up_wait_; }
    int32_t GuardTime() const { return guard_time_; }
    uint8_t EscapeCharacter() const { return escape_character_; }
    const char* ModemConnectText() const { return connect_text_; }

  private:
    // Waits for one of the call's result lines; the result, or -1 to go on waiting.
    int DialReplyResult(const char* line);
    int WaitForCall(int32_t budget_ms, bool answering, bool again);
    // ModemCommand of one try that must give OK, then the reply's number; -1 on any failure.
    int32_t QueryRegister(const char* query, char* reply);

    std::unique_ptr<uint8_t[]> message_buffer_;
    int32_t max_message_length_;
    std::unique_ptr<uint8_t[]> text_buffer_;
    int32_t text_capacity_ = 500;
    int32_t text_length_ = 0;
    int irq_priority_ = -1;
    bool verbose_ = false;
    bool echo_ = false;
    int32_t carrier_wait_ = 50000;
    int32_t hang_up_wait_ = 20000;
    int32_t guard_time_ = 1000;
    uint8_t escape_character_ = '+';
    std::unique_ptr<SerialConnection> connection_;
    bool open_ = false;
    platform::SerialPort* port_ = nullptr;
    int32_t send_capacity_;
    int32_t receive_capacity_;
    uint16_t magic_;
    std::unique_ptr<uint8_t[]> receive_buffer_;
    int32_t receive_buffer_size_ = 0;
    int32_t receive_fill_ = 0;
    int32_t retry_delay_ = 60;
    int32_t max_retries_ = -1;
    int32_t time_out_ = 1200;
    uint32_t last_line_check_ = 0;

    char connect_text_[80] = {};
    ModemWaitBox* wait_box_ = &NullModemWaitBox();
    bool modem_service_on_ = true;
    uint16_t abort_key_code_ = 0;
    platform::ModemAbortRoutine saved_abort_ = nullptr;
    void* saved_abort_context_ = nullptr;
};
