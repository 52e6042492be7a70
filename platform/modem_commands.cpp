/*
 * Sends Hayes commands over a serial port and collects replies, with the settings held in the
 * port's modem_calls. Dialling and answering go through ModemSendCommand, which writes the line,
 * drains the port and then may pause in ModemWait. Both wait loops set an end time on the platform
 * clock and idle until it passes, the abort routine objects or, when reading, a line is complete.
 */
#include "platform/modem_commands.h"

#include <cstring>
#include <string>

#include "platform/timer_service.h"

namespace platform {
namespace {

// ClockTime counts nanoseconds; the factor is 64-bit because a 32-bit product would overflow
// beyond 2147 ms.
constexpr int64_t kMillisecond = 1'000'000;
constexpr int32_t kSendLimitMs = 5000;

int CheckAbort(SerialPort* port) {
    const ModemCallSettings& calls = port->modem_calls;
    if (calls.abort && calls.abort(calls.abort_context) < 0) return kModemAborted;
    return 0;
}

}  // namespace

int ModemSendCommand(SerialPort* port, const char* command, int terminator) {
    if (!port || port->Status() != 0) return kSerialNoDevice;
    std::string line = command ? command : "";
    if (terminator) line += static_cast<char>(terminator);
    if (port->Write(line.data(), static_cast<int32_t>(line.size())) != 0) return kSerialReadError;
    if (!port->Drain(kSendLimitMs)) return kSerialReadError;
    if (port->modem_calls.reply_wait > 0) return ModemWait(port, port->modem_calls.reply_wait);
    return 0;
}

void ModemSetReplyWait(SerialPort* port, int32_t milliseconds) {
    if (port) port->modem_calls.reply_wait = milliseconds > 0 ? milliseconds : 0;
}

// Polls one byte at a time until CR. On a timeout, abort or port error the characters kept so far
// stay in the buffer, terminated.
int32_t ModemReadReply(SerialPort* port, char* buffer, int32_t size, int32_t budget_ms) {
    if (buffer && size > 0) buffer[0] = '\0';
    if (!port || port->Status() != 0) return kSerialNoDevice;
    const int64_t end = ClockTime() + int64_t{budget_ms} * kMillisecond;
    int32_t length = 0;
    for (;;) {
        uint8_t c = 0;
        const int32_t got = port->Read(&c, 1);
        if (port->Status() < 0) return port->Status();
        if (got == 1) {
            if (port->modem_calls.echo) port->modem_calls.echo(port->modem_calls.echo_context, c);
            if (c == '\r') {
                // Zero means a timeout, so a line finishing on the deadline reports 1. With a
                // budget of 2000 ms and CR after 300 ms the result is 1700.
                const int64_t left = (end - ClockTime()) / kMillisecond;
                return left > 0 ? static_cast<int32_t>(left) : 1;
            }
            // Characters that do not fit are consumed and dropped: a size of 5 keeps CONN of
            // CONNECT.
            if (c != '\n' && buffer && length < size - 1) {
                buffer[length++] = static_cast<char>(c);
                buffer[length] = '\0';
            }
            // Waiting bytes are drained without idling; deadline and abort are looked at once a
            // read yields nothing.
            continue;
        }
        if (ClockTime() >= end) return 0;
        if (CheckAbort(port) != 0) return kModemAborted;
        IdleWait();
    }
}

int ModemWait(SerialPort* port, int32_t milliseconds) {
    const int64_t end = ClockTime() + int64_t{milliseconds} * kMillisecond;
    while (ClockTime() < end) {
        if (port && CheckAbort(port) != 0) return kModemAborted;
        if (port) port->BytesWaiting();  // keeps the device moving
        IdleWait();
    }
    return 0;
}

void ModemSetDialMethod(SerialPort* port, int method) {
    if (port) port->modem_calls.dial_method = method;
}

int ModemDialNumber(SerialPort* port, const char* number) {
    if (!port) return kSerialNoDevice;
    static const char* const kPrefixes[] = {"ATDT", "ATDP", "ATD"};
    // A method outside 0 to 2 falls back to plain ATD. Method 1 with number 555 sends ATDP555 and
    // CR.
    const int method = port->modem_calls.dial_method;
    const std::string command =
        std::string(kPrefixes[method >= 0 && method <= 2 ? method : 2]) + (number ? number : "");
    return ModemSendCommand(port, command.c_str(), 13);
}

int ModemAnswerCall(SerialPort* port) { return ModemSendCommand(port, "ATA", 13); }

void ModemSetEcho(SerialPort* port, ModemEchoRoutine routine, void* context) {
    if (!port) return;
    port->modem_calls.echo = routine;
    port->modem_calls.echo_context = context;
}

void ModemSetAbort(SerialPort* port, int key, ModemAbortRoutine routine, void* context) {
    if (!port) return;
    port->modem_calls.abort_key = key;
    port->modem_calls.abort = routine;
    port->modem_calls.abort_context = context;
}

}  // namespace platform
