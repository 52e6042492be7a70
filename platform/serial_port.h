#pragma once

#include <cstdint>
#include <memory>

// The serial kit's UART ports. A port number (0 to 4: COM1 to COM4 and a fifth port) maps to a device
// given by the setting KORVALD_COM<number + 1>:
//
//   pty[:LINK]   a new pseudo-terminal; the program holds its master side, and its slave's path is
//                `DeviceName` (and, with LINK, a symbolic link of that name points to it), so another
//                program can open the slave as its own port
//   PATH         a terminal device (a real serial line or a pseudo-terminal's slave) through termios,
//                raw, at the port's baud; DTR and the carrier detect line through the modem-control ioctls
//   tcp:PORT     a TCP stream on loopback: connects to 127.0.0.1:PORT, or, when nobody listens there,
//                listens on it and takes the first peer that connects
//   modem[:[ADDRESS:]PORT]
//                the emulated Hayes modem (platform/hayes_modem.h); it answers calls that come to
//                ADDRESS:PORT (default 127.0.0.1; 0.0.0.0 takes calls from other machines) and
//                dials any host:port
//
// The UART addresses and interrupt lines are a table of our own with the PC's defaults (COM1 3F8h
// IRQ 4, COM2 2F8h IRQ 3, COM3 3E8h IRQ 4, COM4 2E8h IRQ 3, the fifth port none); opening a port whose
// line another open port uses answers kSerialIrqInUse, as the UART's shared interrupt line would.
//
// Reads and writes never block: written bytes wait in the port's transmit buffer and go out whenever
// the port is used; every call moves what the device takes.

namespace platform {

class HayesModem;

constexpr int kSerialPortCount = 5;
constexpr int kSerialBadPort = -1;      // no such port number
constexpr int kSerialNoDevice = -2;     // no device configured, or it cannot be opened
constexpr int kSerialBadSettings = -3;  // baud, parity, data or stop bits out of range
constexpr int kSerialReadError = -4;    // the device reported an error
constexpr int kSerialIrqInUse = -39;
constexpr int kSerialBadIrq = -7;  // the interrupt controller knows lines 0 to 7 only

// Bits of the modem status register.
constexpr uint8_t kModemStatusCts = 0x10;
constexpr uint8_t kModemStatusDsr = 0x20;
constexpr uint8_t kModemStatusRing = 0x40;
constexpr uint8_t kModemStatusCarrier = 0x80;

// The address and interrupt line of a port number; 0, or kSerialBadPort.
int SerialPortHardware(int number, uint16_t* address, int* irq);
int SetSerialPortHardware(int number, uint16_t address, int irq);

class SerialDevice;

// The serial kit's modem-call settings of a port (platform/modem_commands.h).
using ModemEchoRoutine = void (*)(void* context, int character);
using ModemAbortRoutine = int (*)(void* context);  // 0 goes on; a negative value stops the wait

struct ModemCallSettings {
    int32_t reply_wait = 0;  // milliseconds the command call waits after sending
    int dial_method = 0;     // 0 tone, 1 pulse, 2 plain
    ModemEchoRoutine echo = nullptr;
    void* echo_context = nullptr;
    int abort_key = 0xFFFF;
    ModemAbortRoutine abort = nullptr;
    void* abort_context = nullptr;
};

class SerialPort {
  public:
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // 0 when the port opened; else one of the errors above. A port that did not open does nothing.
    int Status() const { return status_; }
    int Number() const { return number_; }
    int32_t Baud() const { return baud_; }

    // Bytes that can be read now; negative on an error (which Status also shows).
    int32_t BytesWaiting();
    // Reads up to `count` bytes; returns how many. An error leaves Status negative.
    int32_t Read(void* buffer, int32_t count);
    // Queues the bytes for sending: 0 when the transmit buffer took them all, else kSerialReadError
    // and nothing is queued.
    int Write(const void* bytes, int32_t count);
    // Sends what the transmit buffer holds, waiting at most `milliseconds` of the platform clock.
    bool Drain(int32_t milliseconds);
    void ClearError() {
        if (status_ < 0 && opened_) status_ = 0;
    }
    // Overrun, parity, framing and break errors seen since the last call (bit mask), cleared.
    int TakeLineErrors();
    uint8_t ModemStatus();
    void SetDtr(bool on);
    bool Dtr() const { return dtr_; }

    // The pseudo-terminal's slave path for a `pty` port, else the configured device.
    const char* DeviceName() const;
    // The emulated modem of a `modem` port, else null.
    HayesModem* Modem() const;

    ModemCallSettings modem_calls;

  private:
    friend SerialPort* OpenSerialPort(int, int32_t, char, int, int);
    SerialPort() = default;
    bool Flush();
    // Lets the virtual clock's waits end when the device has data.
    void WatchDevice();

    int status_ = 0;
    bool opened_ = false;
    int number_ = 0;
    int32_t baud_ = 0;
    bool dtr_ = true;
    std::unique_ptr<SerialDevice> device_;
    std::unique_ptr<uint8_t[]> transmit_;
    int32_t transmit_fill_ = 0;
    int wait_descriptor_ = -1;
};

// Opens a port: always a port object (check its Status), null only when out of memory.
SerialPort* OpenSerialPort(int number, int32_t baud, char parity, int data_bits, int stop_bits);
void CloseSerialPort(SerialPort* port);
// What OpenSerialPort's Status would be, without opening the port: 0 when it would open. A terminal
// device is opened and closed again; a pseudo-terminal, a TCP stream and the emulated modem are not
// made (a check must not take part in a connection: a listening stream would take the other program's
// call, a connecting one would use up the other's listener), only their setting is checked.
int CheckSerialPort(int number, int32_t baud, char parity, int data_bits, int stop_bits);

// The interrupt controller: makes `irq` the highest priority (0 restores the standard order). 0, or
// kSerialBadIrq for lines above 7 (the order then stays).
int SetInterruptPriority(int irq);
int InterruptPriority();

// The mouse driver's interrupt line, as its type query reports it: -1 when no driver answers, 0 for a
// PS/2 mouse, else the line. From the setting KORVALD_MOUSE_IRQ (default: a PS/2 mouse).
int MouseInterruptLine();

}  // namespace platform
