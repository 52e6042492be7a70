#pragma once

#include <cstdint>

#include "platform/serial_port.h"

// The serial kit's Hayes modem calls, over an open port. Waits run on the platform clock (each round
// calls IdleWait, so the virtual clock moves them on without real time) and call the port's abort
// routine on every round; a negative answer from it stops the wait with kModemAborted.

namespace platform {

constexpr int kModemAborted = -16;

// Sends the command followed by `terminator` (13, or 0 for none), waits until it has left, then waits
// the reply wait. 0, or a negative error.
int ModemSendCommand(SerialPort* port, const char* command, int terminator);
void ModemSetReplyWait(SerialPort* port, int32_t milliseconds);

// Reads one reply line (characters up to CR; LF skipped; at most size - 1 kept, NUL-terminated), each
// received character also going to the echo routine. Returns the milliseconds left of the budget (at
// least 1 when a line came), 0 when the budget ran out, kModemAborted, or a negative port error.
int32_t ModemReadReply(SerialPort* port, char* buffer, int32_t size, int32_t budget_ms);

// Waits; 0, or kModemAborted when the abort routine stopped it.
int ModemWait(SerialPort* port, int32_t milliseconds);

void ModemSetDialMethod(SerialPort* port, int method);
// Sends "ATDT", "ATDP" or "ATD" by the dial method, the number and CR.
int ModemDialNumber(SerialPort* port, const char* number);
// Sends "ATA" and CR.
int ModemAnswerCall(SerialPort* port);

void ModemSetEcho(SerialPort* port, ModemEchoRoutine routine, void* context);
void ModemSetAbort(SerialPort* port, int key, ModemAbortRoutine routine, void* context);

}  // namespace platform
