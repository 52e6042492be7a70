/*
 * Runs a packet connection over one serial port by polling. Opening builds the connection and
 * buffers if needed, sets the port's address and interrupt line, opens it and attaches it to the
 * connection. After that SerialService must be called repeatedly: it moves bytes from the port to
 * the receive buffer, lets the frame scan pass a packet on, and services the connection. Messages
 * go in and out through the connection, and `open_` gates all three.
 */
#include "net/serial_link.h"

#include <cstdarg>

#include "platform/serial_port.h"

void DebugPrint(const char*, ...) {}

// Numbers are zero-based, so 0x2F8 gives 1. An address outside the four listed is no error: it
// gets number 4, and SetPortHardware then assigns the address to that port.
int SerialPortNumber(uint16_t address) {
    switch (address) {
        case 0x3F8: return 0;
        case 0x2F8: return 1;
        case 0x3E8: return 2;
        case 0x2E8: return 3;
        default: return 4;
    }
}

namespace {

// Makes the kit's table give the port number the wanted address and line; false when it refuses.
bool SetPortHardware(int number, uint16_t address, int irq) {
    uint16_t current_address = 0;
    int current_irq = 0;
    if (platform::SerialPortHardware(number, &current_address, &current_irq) != 0) return false;
    // A port that already matches is not written again.
    if (current_address == address && current_irq == irq) return true;
    return platform::SetSerialPortHardware(number, address, irq) == 0;
}

}  // namespace

SerialLink::SerialLink(int32_t send_capacity, int32_t receive_capacity, int32_t max_message_length,
                       uint16_t magic)
    : max_message_length_(max_message_length),
      send_capacity_(send_capacity),
      receive_capacity_(receive_capacity),
      magic_(magic) {}

SerialLink::~SerialLink() {
    // The connection holds a pointer to the port without owning it, so it goes first. Release
    // leaves `port_` set, which is why the port is closed separately.
    SerialLinkRelease();
    if (port_) platform::CloseSerialPort(port_);
}

bool SerialLink::SerialLinkOpen(uint16_t address, int irq, int32_t baud, char parity, int data_bits,
                                int stop_bits) {
    if (port_) {
        platform::CloseSerialPort(port_);
        port_ = nullptr;
    }
    // The connection and buffers are made at the first open, and again after a release (which keeps
    // the port open but drops them).
    if (!connection_) {
        connection_ = std::make_unique<SerialConnection>(send_capacity_, receive_capacity_,
                                                         max_message_length_, magic_);
        // A new connection starts with its constructor's timing, so the values kept in the link
        // are applied each time one is made.
        connection_->SetTiming(retry_delay_, max_retries_, time_out_);
        receive_buffer_size_ = (connection_->MaxPacketLength() + 8) * receive_capacity_;
        receive_buffer_.reset(new uint8_t[static_cast<size_t>(receive_buffer_size_)]);
        message_buffer_.reset(new uint8_t[static_cast<size_t>(max_message_length_)]);
        text_buffer_.reset(new uint8_t[static_cast<size_t>(text_capacity_)]);
    }
    // Bytes left from an earlier port must not be joined to the new stream.
    receive_fill_ = 0;
    text_length_ = 0;
    text_buffer_[0] = 0;
    const int number = SerialPortNumber(address);
    if (!SetPortHardware(number, address, irq)) {
        SerialLinkRelease();
        return false;
    }
    port_ = platform::OpenSerialPort(number, baud, parity, data_bits, stop_bits);
    if (!port_ || port_->Status() != 0) {
        SerialLinkClose();
        return false;
    }
    // Also needed when the connection was kept from an earlier open, since it would otherwise
    // still point to the closed port.
    connection_->InitSerialConnection(port_);
    open_ = true;
    return true;
}

void SerialLink::SerialLinkClose() {
    if (!port_) return;
    platform::CloseSerialPort(port_);
    port_ = nullptr;
    SerialLinkRelease();
}

// Packets still queued are lost with the connection. `port_` is not touched, and calling this
// twice does no harm.
bool SerialLink::SerialLinkRelease() {
    connection_.reset();
    receive_buffer_.reset();
    receive_buffer_size_ = 0;
    receive_fill_ = 0;
    message_buffer_.reset();
    text_buffer_.reset();
    text_length_ = 0;
    open_ = false;
    return true;
}

// Ends any open session, and SetPortHardware may change the port table, so this is more than a
// query.
int SerialLink::SerialPortCheck(uint16_t address, int irq, int32_t baud) {
    SerialLinkClose();  // a port of this program never counts as busy
    if (irq > 15) return kPortUnusable;
    const int mouse_line = platform::MouseInterruptLine();
    if (mouse_line >= 0 && irq == (mouse_line == 0 ? 12 : mouse_line)) return kPortIrqTaken;
    if (irq == 0 || irq == 1 || irq == 6 || irq == 8 || irq == 13 || irq == 14) return kPortIrqTaken;
    const int number = SerialPortNumber(address);
    if (!SetPortHardware(number, address, irq)) return kPortUnusable;
    // The port is checked, not opened: opening a stream would take part in the other program's
    // connection.
    const int status = platform::CheckSerialPort(number, baud, 'N', 8, 1);
    if (status == platform::kSerialIrqInUse) return kPortIrqTaken;
    return status == 0 ? kPortUsable : kPortUnusable;
}

// False can mean a closed link as well as a refusal by the connection.
bool SerialLink::SerialLinkSend(const void* data, int32_t length, bool ack_wanted) {
    return open_ && connection_ && connection_->SendPacket(data, length, ack_wanted);
}

bool SerialLink::SerialLinkReceive(void* buffer, int32_t capacity, int32_t* length) {
    return open_ && connection_ && connection_->GetPacket(buffer, capacity, length);
}

bool SerialLink::SerialService() {
    if (!open_ || !connection_ || !port_) return false;
    const uint32_t now = ConnectionTime();
    // Line errors are taken at most once per tick, however often the service runs.
    if (now != last_line_check_) {
        last_line_check_ = now;
        port_->TakeLineErrors();  // line errors are cleared; the frame scan drops damaged bytes
    }
    const int32_t waiting = port_->BytesWaiting();
    if (waiting < 0) {
        // Nothing is read this time, but the scan and the connection's service still run.
        port_->ClearError();
    } else if (waiting > 0 && receive_fill_ < receive_buffer_size_) {
        // Reads no more than fits; the rest waits in the port. With a size of 432, 400 bytes held
        // and 50 waiting, 32 are read and 18 stay.
        const int32_t room = receive_buffer_size_ - receive_fill_;
        const int32_t got =
            port_->Read(receive_buffer_.get() + receive_fill_, waiting < room ? waiting : room);
        if (port_->Status() < 0) port_->ClearError();
        receive_fill_ += got;
    }
    // Scans once per call even when no bytes came in, so several buffered frames are worked off
    // over several calls.
    ScanSerialFrame(receive_buffer_.get(), &receive_fill_, connection_->MaxPacketLength(), connection_.get());
    return connection_->ServiceConnection();
}

int32_t SerialLink::SerialLinkPendingSends() const {
    return connection_ ? connection_->Queue()->SendCount() : 0;
}

uint32_t SerialLink::SerialLinkResponseTime() const {
    return connection_ ? connection_->Queue()->AverageResponseTime() : 0;
}

void SerialLink::SerialLinkResetStats() {
    if (connection_) connection_->Queue()->ResetResponseStats();
}

// Drops the waiting packets without sending them; true even with no connection.
bool SerialLink::SerialLinkFlushSends() {
    if (connection_) connection_->Queue()->ResetSendQueue();
    return true;
}

// Can be called before the first open, as the values are stored for connections made later.
void SerialLink::SerialLinkSetTiming(int32_t retry_delay, int32_t max_retries, int32_t time_out) {
    retry_delay_ = retry_delay;
    max_retries_ = max_retries;
    time_out_ = time_out;
    if (connection_) connection_->SetTiming(retry_delay, max_retries, time_out);
}

// Repeating the last irq returns 0 without calling the platform.
int SerialLink::SetSerialIrqPriority(int irq) {
    if (irq == irq_priority_) return 0;
    irq_priority_ = irq;
    return platform::SetInterruptPriority(irq);
}
