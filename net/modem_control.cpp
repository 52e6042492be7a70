// The modem calls of the serial link: AT commands with their replies, the registers read into the
// link's waits, dialling, answering and hanging up.
#include <cstdio>
#include <cstring>

#include "core/keyboard.h"
#include "net/serial_link.h"
#include "platform/modem_commands.h"
#include "platform/serial_port.h"
#include "platform/timer_service.h"

namespace {

constexpr int32_t kReplySize = 81;
// One stretch of waiting for a ring, in milliseconds; WaitForCall renews it until a call comes.
constexpr int32_t kRingBudget = 60000;

bool StartsWith(const char* line, const char* prefix) {
    return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

int AbortTrampoline(void* link) { return static_cast<SerialLink*>(link)->ModemAbortCheck(); }
void EchoTrampoline(void* link, int character) { static_cast<SerialLink*>(link)->CaptureEchoChar(character); }

// Shows nothing; Esc from the keyboard cancels, and so does a wait that has run kModemUnattendedWaitMs
// since the box was last shown.
class UnattendedWaitBox : public ModemWaitBox {
  public:
    void Show(int, bool, bool) override { shown_at_ = platform::ClockTime(); }
    uint16_t Poll() override {
        // Other keys and key releases are taken from the queue and dropped. An Esc press returns
        // at once and leaves later keys queued.
        while (KeyPeek() != 0) {
            const uint16_t code = KeyGet();
            if ((code & 0xFF) == kModemEscKey && !(code & kKeyRelease)) return kModemEscKey;
        }
        // The clock counts nanoseconds: a difference of 5,000,000,000 is 5,000 ms. An expired wait
        // is reported as Esc, so callers need no separate case for it.
        const int64_t waited_ms = (platform::ClockTime() - shown_at_) / 1000000;
        return waited_ms >= kModemUnattendedWaitMs ? kModemEscKey : 0;
    }
    void Remove() override {}

  private:
    int64_t shown_at_ = 0;
};

}  // namespace

ModemWaitBox& NullModemWaitBox() {
    static UnattendedWaitBox box;
    return box;
}

// From V120 on each kind of wait gets the same 6,000 ms; earlier versions give the first probe
// little time and the reset much.
int32_t ModemReplyBudget(GameVersion version, ModemWaitKind kind) {
    if (static_cast<int>(version) >= static_cast<int>(GameVersion::V120)) return 6000;
    switch (kind) {
        case ModemWaitKind::kFirstProbe: return 300;
        case ModemWaitKind::kReset: return 5000;
        case ModemWaitKind::kReply: break;
    }
    return 1500;
}

namespace {

int32_t Budget(ModemWaitKind kind = ModemWaitKind::kReply) { return ModemReplyBudget(kGameBuild, kind); }

}  // namespace

// Reads a reply made up of decimal digits, leading zeros allowed: "043" gives 43. Any other
// character gives -1, while an empty line gives 0.
int32_t ModemNumberReply(const char* line) {
    int32_t value = 0;
    for (const char* p = line; *p; ++p) {
        if (*p < '0' || *p > '9') return -1;
        // Tested before multiplying: from at most 100,000,000 the next step reaches at most
        // 1,000,000,009, which still fits in 32 bits.
        if (value > 100000000) return -1;  // more digits than any register holds
        value = value * 10 + (*p - '0');
    }
    return value;
}

// Returns the modem's final code, or else zero or less: zero when the last try ran out of time,
// negative for a port error. `reply` gets the last non-empty line before the final code, so an
// echoed command is replaced by the answer that follows it: after "ATS07?", "050" and "OK" it
// holds "050".
int SerialLink::ModemCommand(const char* command, int terminator, char* reply, int32_t reply_size,
                             int32_t budget_ms, int tries) {
    if (reply && reply_size > 0) reply[0] = '\0';
    if (!port_) return platform::kSerialNoDevice;
    int32_t last = 0;
    for (int attempt = 0; attempt < tries; ++attempt) {
        platform::ModemWait(port_, 100);
        const int sent = platform::ModemSendCommand(port_, command, terminator);
        // A failed send ends the command at once; only a missing reply leads to another try.
        if (sent < 0) return sent;
        int32_t left = budget_ms;
        char line[kReplySize];
        for (;;) {
            // One budget covers the whole reply: each line leaves the next only the time that
            // remains.
            left = platform::ModemReadReply(port_, line, kReplySize, left);
            if (left <= 0) break;
            if (std::strcmp(line, "OK") == 0) return kModemOk;
            if (std::strcmp(line, "0") == 0) return kModemNumericOk;
            if (std::strcmp(line, "ERROR") == 0) return kModemError;
            if (line[0] && reply && reply_size > 0)
                std::snprintf(reply, static_cast<size_t>(reply_size), "%s", line);
        }
        last = left;
        // No reply in time: a lone CR clears whatever the modem took of the line.
        platform::ModemWait(port_, 100);
        platform::ModemSetReplyWait(port_, 300);
        platform::ModemSendCommand(port_, "", 13);
        platform::ModemSetReplyWait(port_, 0);
    }
    return last;
}

// `reply` must have room for kReplySize characters. Only the word "OK" counts as success, so
// ModemInit switches to word replies before its first query.
int32_t SerialLink::QueryRegister(const char* query, char* reply) {
    if (ModemCommand(query, 13, reply, kReplySize, Budget(), 5) != kModemOk) return -1;
    return ModemNumberReply(reply);
}

// Returns 1 when the modem is ready, 0 when it does not answer as needed and -1 when it rejects
// the init string. On the way it learns the escape character and the waits that dialling,
// answering and hanging up use later.
int SerialLink::ModemInit(const char* init_string, bool again) {
    wait_box_->Show(680, false, again);
    if (!port_) return 0;
    platform::ModemSetReplyWait(port_, 0);
    char reply[kReplySize];

    int result = ModemCommand("AT", 13, reply, kReplySize, Budget(ModemWaitKind::kFirstProbe), 1);
    if (result < 0) return 0;
    // Silence may mean that result codes are switched off; ATQ0 turns them on, and only then is
    // the modem given up.
    if (result == 0) {
        result = ModemCommand("ATQ0", 13, reply, kReplySize, Budget(), 1);
        if (result <= 0) return 0;
    }
    // The init string may change echo and reply format, so both are worked out afresh after it.
    echo_ = false;

    result =
        ModemCommand(init_string ? init_string : "", 13, reply, kReplySize, Budget(ModemWaitKind::kReset), 1);
    if (result < 0) return 0;
    if (result == 0) {
        result = ModemCommand("ATQ0", 13, reply, kReplySize, Budget(), 1);
        if (result <= 0) return 0;
        // ATQ0 has no answer text of its own, so finding the command itself in `reply` shows that
        // the modem echoes.
        if (std::strcmp(reply, "ATQ0") == 0) echo_ = true;
    }
    // The form of the success code tells the reply mode: "OK" for words, "0" for numbers.
    if (result == kModemOk) verbose_ = true;
    if (result == kModemNumericOk) verbose_ = false;
    if (result == kModemError) return -1;

    if (!verbose_) {
        result = ModemCommand("ATV1", 13, reply, kReplySize, Budget(), 5);
        if (result != kModemOk && result != kModemNumericOk) return 0;
        verbose_ = true;
        if (std::strcmp(reply, "ATV1") == 0) echo_ = true;
    }
    if (!echo_) {
        result = ModemCommand("ATE1", 13, reply, kReplySize, Budget(), 5);
        if (result != kModemOk && result != kModemNumericOk) return 0;
        echo_ = true;
    }

    int32_t value = QueryRegister("ATS02?", reply);
    if (value < 0) return 0;
    // A value above 127 disables the escape sequence, which ModemHangUp needs, so the usual '+'
    // (43) is put back.
    if (value > 127) {
        if (ModemCommand("ATS02=043", 13, reply, kReplySize, Budget(), 4) != kModemOk) return 0;
        escape_character_ = 43;
    } else {
        escape_character_ = static_cast<uint8_t>(value);
    }

    value = QueryRegister("ATS07?", reply);
    if (value < 0) return 0;
    // S7 counts seconds, and one second is added: 50 gives 51,000 ms.
    carrier_wait_ = 1000 * value + 1000;

    value = QueryRegister("ATS09?", reply);
    if (value < 0) return 0;
    // S9 counts tenths of a second, so carrier must be present for at least one second; S10 below,
    // also in tenths, is raised to at least three seconds.
    if (value < 10 && ModemCommand("ATS09=010", 13, reply, kReplySize, Budget(), 4) != kModemOk) return 0;

    value = QueryRegister("ATS10?", reply);
    if (value < 0) return 0;
    if (value < 30 && ModemCommand("ATS10=030", 13, reply, kReplySize, Budget(), 4) != kModemOk) return 0;

    value = QueryRegister("ATS12?", reply);
    if (value < 0) return 0;
    // S12 counts fiftieths of a second, 20 ms each: 50 gives 1,000 ms, and 200 more are added.
    guard_time_ = 20 * value + 200;

    // QueryRegister would return -1 for any failure; here ERROR has to be told apart from silence,
    // as a modem without this register is still usable.
    result = ModemCommand("ATS38?", 13, reply, kReplySize, Budget(), 5);
    if (result == kModemOk) {
        value = ModemNumberReply(reply);
        if (value < 0) return 0;
        hang_up_wait_ = 1000 * value + 1000;
    } else if (result == kModemError) {
        hang_up_wait_ = 21000;  // the modem has no S38
    } else {
        return 0;
    }
    return 1;
}

// Compares only the first letters, so "CONNECT 9600" and a plain "CONNECT" both count as
// connected. The whole line is kept in connect_text_, cut to its size. For other lines, such as an
// echo, -1 tells WaitForCall to read on.
int SerialLink::DialReplyResult(const char* line) {
    if (StartsWith(line, "CON")) {
        std::memset(connect_text_, 0, sizeof connect_text_);
        std::snprintf(connect_text_, sizeof connect_text_, "%s", line);
        return kModemConnected;
    }
    if (StartsWith(line, "BUSY")) return kModemBusy;
    if (StartsWith(line, "NO C")) return kModemNoCarrier;
    if (StartsWith(line, "ERRO")) return kModemDialError;
    return -1;
}

// The reply wait of dialling and answering. A wait that runs out, or a port error, gives
// kModemTimedOut.
int SerialLink::WaitForCall(int32_t budget_ms, bool answering, bool again) {
    bool answered = false;
    int32_t left = budget_ms;
    for (;;) {
        char line[kReplySize];
        left = platform::ModemReadReply(port_, line, kReplySize, left);
        // Looked at before the time left, because a cancel during the read must not be reported as
        // a timeout.
        if (abort_key_code_ == kModemEscKey || abort_key_code_ == kModemCancelButton) return kModemCancelled;
        if (left < 0) return kModemTimedOut;
        if (left == 0) {
            // Dialling gets one budget. Answering starts a new one until the phone has rung; after
            // that, running out is final.
            if (!answering || answered) return kModemTimedOut;
            left = kRingBudget;  // no ring yet: wait on
            continue;
        }
        if (answering && StartsWith(line, "RING")) {
            wait_box_->Show(679, true, again);
            platform::ModemWait(port_, 100);
            platform::ModemSetReplyWait(port_, 0);
            platform::ModemAnswerCall(port_);
            answered = true;
            // From here the wait is for carrier and no longer for a ring, so the budget changes to
            // the one read from S7.
            left = carrier_wait_;
            continue;
        }
        const int result = DialReplyResult(line);
        if (result >= 0) return result;
    }
}

// Needs an earlier ModemInit for carrier_wait_. The abort check is in place only during the wait,
// and installing it clears the last key, so an old Esc cannot cancel the new call.
int SerialLink::ModemDial(const char* number, int dial_method, bool again) {
    wait_box_->Show(again ? 301 : 595, true, again);
    if (!port_) return kModemTimedOut;
    platform::ModemSetDialMethod(port_, dial_method);
    platform::ModemDialNumber(port_, number ? number : "");
    InstallModemAbortCheck();
    const int result = WaitForCall(carrier_wait_, false, again);
    RemoveModemAbortCheck();
    wait_box_->Remove();
    return result;
}

// Waits for a ring without limit, one kRingBudget after another, until a call comes, the box
// reports a cancel or the port fails.
int SerialLink::ModemAnswer(bool again) {
    wait_box_->Show(again ? 302 : 597, true, again);
    if (!port_) return kModemTimedOut;
    InstallModemAbortCheck();
    const int result = WaitForCall(kRingBudget, true, again);
    RemoveModemAbortCheck();
    wait_box_->Remove();
    return result;
}

// Tries the mildest way first and stops at the first that works: a modem that answers AT is
// already taking commands, then DTR is dropped, and last comes the escape sequence with ATH and
// ATZ. Modem service is off meanwhile and is switched on again on each path, even without a port.
bool SerialLink::ModemHangUp() {
    modem_service_on_ = false;
    bool done = false;
    char reply[kReplySize];
    if (port_) {
        done = ModemCommand("AT", 13, reply, kReplySize, Budget(), 1) == kModemOk;
        if (!done) {
            port_->SetDtr(false);
            platform::ModemWait(port_, 3200);
            port_->SetDtr(true);
            done = ModemCommand("AT", 13, reply, kReplySize, Budget(), 1) == kModemOk;
        }
        if (!done) {
            char line[kReplySize];
            // The escape sequence counts only after a pause, so input is read and thrown away
            // until the guard time has run out.
            for (int32_t left = guard_time_; left > 0;)
                left = platform::ModemReadReply(port_, line, kReplySize, left);
            const char escape[4] = {static_cast<char>(escape_character_),
                                    static_cast<char>(escape_character_),
                                    static_cast<char>(escape_character_), '\0'};
            platform::ModemSendCommand(port_, escape, 0);
            // The same pause must follow the sequence, but an "OK" shows that the modem has
            // switched to command mode and ends it early.
            for (int32_t left = guard_time_; left > 0;) {
                left = platform::ModemReadReply(port_, line, kReplySize, left);
                if (left > 0 && StartsWith(line, "OK")) break;
            }
            // ATZ is sent only if ATH succeeded, and both must succeed for the line to count as
            // hung up.
            done = ModemCommand("ATH", 13, reply, kReplySize, hang_up_wait_, 1) == kModemOk &&
                   ModemCommand("ATZ", 13, reply, kReplySize, Budget(ModemWaitKind::kReset), 1) == kModemOk;
        }
    }
    modem_service_on_ = true;
    return done;
}

int SerialLink::ModemCarrierStatus() {
    if (!port_) return 0;
    int status = port_->ModemStatus();
    char reply[kReplySize];
    // A modem that answers AT is in command mode and not passing data, so the carrier bit 0x80 is
    // cleared whatever the line says: 0xB0 becomes 0x30.
    if (ModemCommand("AT", 13, reply, kReplySize, Budget(), 1) == kModemOk) status &= ~0x80;
    return status;
}

void SerialLink::SetModemEcho() { platform::ModemSetEcho(port_, EchoTrampoline, this); }

void SerialLink::ClearModemEcho() { platform::ModemSetEcho(port_, nullptr, nullptr); }

void SerialLink::CaptureEchoChar(int character) {
    // One byte is kept for the closing zero: a capacity of 4 holds three characters, and later
    // ones are dropped.
    if (!text_buffer_ || text_length_ >= text_capacity_ - 1) return;
    text_buffer_[text_length_++] = static_cast<uint8_t>(character);
    text_buffer_[text_length_] = 0;
}

// Replaces CR by 1 and LF by 2 in place, so the length stays the same and marking the same text
// twice changes nothing more.
int32_t SerialLink::MarkEchoLineEnds() {
    for (int32_t i = 0; i < text_length_; ++i) {
        if (text_buffer_[i] == '\r') text_buffer_[i] = 1;
        if (text_buffer_[i] == '\n') text_buffer_[i] = 2;
    }
    return text_length_;
}

void SerialLink::ClearSerialText() {
    if (text_buffer_) text_buffer_[0] = 0;
    text_length_ = 0;
}

// Holds one saved handler, so each install needs its removal before the next: a second install in
// a row would save this link's own check over the earlier handler.
void SerialLink::InstallModemAbortCheck() {
    abort_key_code_ = 0;
    if (!port_) return;
    saved_abort_ = port_->modem_calls.abort;
    saved_abort_context_ = port_->modem_calls.abort_context;
    platform::ModemSetAbort(port_, 27, AbortTrampoline, this);
}

void SerialLink::RemoveModemAbortCheck() {
    if (port_) platform::ModemSetAbort(port_, 0xFFFF, saved_abort_, saved_abort_context_);
}

// Keeps the key as well as returning the abort code, because WaitForCall reads abort_key_code_ to
// recognise a cancel. Any other key lets the wait go on.
int SerialLink::ModemAbortCheck() {
    abort_key_code_ = wait_box_->Poll();
    return abort_key_code_ == kModemEscKey || abort_key_code_ == kModemCancelButton ? platform::kModemAborted
                                                                                    : 0;
}
