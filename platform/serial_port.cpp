#include "platform/serial_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/hayes_modem.h"
#include "platform/settings.h"
#include "platform/timer_service.h"

namespace platform {

// A byte stream behind a port.
class SerialDevice {
  public:
    virtual ~SerialDevice() = default;
    // Bytes read (0 when none wait), or -1 on an error.
    virtual int32_t Read(uint8_t* buffer, int32_t count) = 0;
    // Bytes taken (possibly fewer than offered), or -1 on an error.
    virtual int32_t Write(const uint8_t* bytes, int32_t count) = 0;
    virtual int32_t Available() = 0;
    virtual uint8_t ModemStatus() { return kModemStatusCts | kModemStatusDsr | kModemStatusCarrier; }
    virtual void SetDtr(bool) {}
    virtual const char* Name() const { return name_.c_str(); }
    virtual HayesModem* Modem() { return nullptr; }
    // The descriptor that data from the other end arrives on (-1 none), so that a wait on the virtual
    // clock can end when some comes.
    virtual int WaitDescriptor() { return -1; }

  protected:
    std::string name_;
};

namespace {

constexpr int32_t kTransmitCapacity = 16384;

struct PortHardware {
    uint16_t address;
    int irq;
};

// The UART table: the PC's standard ports, and a fifth without hardware until it is set.
PortHardware port_table[kSerialPortCount] = {{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}, {0, 0}};
// The interrupt lines of the ports now open (-1: closed).
int open_irq[kSerialPortCount] = {-1, -1, -1, -1, -1};
int interrupt_priority = 0;

int32_t ReadFd(int fd, uint8_t* buffer, int32_t count) {
    const ssize_t got = ::read(fd, buffer, static_cast<size_t>(count));
    if (got >= 0) return static_cast<int32_t>(got);
    return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
}

int32_t WriteFd(int fd, const uint8_t* bytes, int32_t count) {
    const ssize_t put = ::write(fd, bytes, static_cast<size_t>(count));
    if (put >= 0) return static_cast<int32_t>(put);
    return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
}

int32_t AvailableFd(int fd) {
    int count = 0;
    return ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
}

speed_t TermiosSpeed(int32_t baud) {
    switch (baud) {
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        default: return B9600;
    }
}

bool MakeRaw(int fd, int32_t baud) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) return false;
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&settings, TermiosSpeed(baud));
    cfsetospeed(&settings, TermiosSpeed(baud));
    return tcsetattr(fd, TCSANOW, &settings) == 0;
}

// A terminal device through termios, or the master side of a pseudo-terminal of our own.
class TerminalDevice : public SerialDevice {
  public:
    ~TerminalDevice() override {
        // The link goes first: while it is there, it names this terminal and no other.
        if (!link_.empty()) ::unlink(link_.c_str());
        if (fd_ >= 0) ::close(fd_);
        if (slave_fd_ >= 0) ::close(slave_fd_);
    }

    bool OpenPath(const std::string& path, int32_t baud) {
        name_ = path;
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        return fd_ >= 0 && MakeRaw(fd_, baud);
    }

    bool OpenPseudoTerminal(const std::string& link) {
        fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0 || grantpt(fd_) != 0 || unlockpt(fd_) != 0) return false;
        const char* slave = ptsname(fd_);
        if (!slave) return false;
        name_ = slave;
        // The slave is held open (and raw) so that the master never sees a hang-up while the other
        // side is not there yet.
        slave_fd_ = ::open(slave, O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (slave_fd_ < 0 || !MakeRaw(slave_fd_, 9600)) return false;
        is_master_ = true;
        if (!link.empty()) {
            ::unlink(link.c_str());
            if (::symlink(slave, link.c_str()) == 0) link_ = link;
        }
        return true;
    }

    int32_t Read(uint8_t* buffer, int32_t count) override { return ReadFd(fd_, buffer, count); }
    int32_t Write(const uint8_t* bytes, int32_t count) override { return WriteFd(fd_, bytes, count); }
    // A terminal hands the bytes that came in to its readers from a kernel worker of its own, some
    // time after they came: the count of FIONREAD leaves out those the worker has not handed on yet
    // (on a pseudo-terminal, bytes the other end wrote before this call; on a busy machine, for many
    // ticks of a shared clock). A poll waits for the worker to hand them on, as a read does.
    int32_t Available() override {
        pollfd arrived = {fd_, POLLIN, 0};
        ::poll(&arrived, 1, 0);
        return AvailableFd(fd_);
    }

    uint8_t ModemStatus() override {
        int lines = 0;
        if (is_master_ || ioctl(fd_, TIOCMGET, &lines) != 0) return SerialDevice::ModemStatus();
        uint8_t status = 0;
        if (lines & TIOCM_CTS) status |= kModemStatusCts;
        if (lines & TIOCM_DSR) status |= kModemStatusDsr;
        if (lines & TIOCM_RI) status |= kModemStatusRing;
        if (lines & TIOCM_CD) status |= kModemStatusCarrier;
        return status;
    }

    int WaitDescriptor() override { return fd_; }

    void SetDtr(bool on) override {
        if (is_master_) return;
        int bit = TIOCM_DTR;
        ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit);
    }

  private:
    int fd_ = -1;
    int slave_fd_ = -1;
    bool is_master_ = false;
    std::string link_;
};

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A TCP stream on loopback: connects, or listens when nobody is there and takes the first caller.
class TcpDevice : public SerialDevice {
  public:
    ~TcpDevice() override {
        if (stream_ >= 0) ::close(stream_);
        if (listener_ >= 0) ::close(listener_);
    }

    bool Open(int port) {
        name_ = "tcp:" + std::to_string(port);
        const sockaddr_in address = Loopback(port);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            Adopt(fd);
            return true;
        }
        ::close(fd);
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const int yes = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        return listener_ >= 0 &&
               ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
               ::listen(listener_, 1) == 0;
    }

    int32_t Read(uint8_t* buffer, int32_t count) override {
        if (!Connected()) return 0;
        const ssize_t got = ::recv(stream_, buffer, static_cast<size_t>(count), 0);
        if (got > 0) return static_cast<int32_t>(got);
        if (got == 0) Hangup();
        return got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR ? -1 : 0;
    }
    int32_t Write(const uint8_t* bytes, int32_t count) override {
        if (!Connected()) return 0;
        const ssize_t put = ::send(stream_, bytes, static_cast<size_t>(count), MSG_NOSIGNAL);
        if (put >= 0) return static_cast<int32_t>(put);
        return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
    }
    int32_t Available() override { return Connected() ? AvailableFd(stream_) : 0; }
    int WaitDescriptor() override { return stream_ >= 0 ? stream_ : listener_; }
    uint8_t ModemStatus() override {
        return static_cast<uint8_t>(kModemStatusCts | kModemStatusDsr |
                                    (Connected() ? kModemStatusCarrier : 0));
    }

  private:
    void Adopt(int fd) {
        stream_ = fd;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        const int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    }
    bool Connected() {
        if (stream_ < 0 && listener_ >= 0) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) Adopt(fd);
        }
        return stream_ >= 0;
    }
    // The peer went away; a listening port waits for the next one.
    void Hangup() {
        ::close(stream_);
        stream_ = -1;
    }

    int stream_ = -1;
    int listener_ = -1;
};

class ModemDevice : public SerialDevice {
  public:
    ModemDevice(int listen_port, const std::string& address) : modem_(listen_port, address.c_str()) {
        name_ = "modem";
    }
    int32_t Read(uint8_t* buffer, int32_t count) override { return modem_.Read(buffer, count); }
    int32_t Write(const uint8_t* bytes, int32_t count) override { return modem_.Write(bytes, count); }
    int32_t Available() override { return modem_.Available(); }
    uint8_t ModemStatus() override { return modem_.ModemStatus(); }
    void SetDtr(bool on) override { modem_.SetDtr(on); }
    HayesModem* Modem() override { return &modem_; }
    int WaitDescriptor() override { return modem_.WaitDescriptor(); }

  private:
    HayesModem modem_;
};

// The setting that names a port's device, split at its first colon.
struct DeviceSpec {
    std::string spec;
    bool HasPrefix(const char* prefix) const { return spec.rfind(prefix, 0) == 0; }
    std::string Argument() const {
        const size_t colon = spec.find(':');
        return colon == std::string::npos ? std::string() : spec.substr(colon + 1);
    }
    bool IsPty() const { return spec == "pty" || HasPrefix("pty:"); }
    bool IsTcp() const { return HasPrefix("tcp:"); }
    bool IsModem() const { return spec == "modem" || HasPrefix("modem:"); }
    // tcp:PORT's port, 0 when it is out of range.
    int TcpPort() const {
        const int port = std::atoi(Argument().c_str());
        return port > 0 && port <= 65535 ? port : 0;
    }
    // modem, modem:PORT or modem:ADDRESS:PORT: false when the port is out of range.
    bool ModemListen(std::string* address, int* port) const {
        const std::string listen = Argument();
        const size_t colon = listen.rfind(':');
        *address = colon == std::string::npos ? "127.0.0.1" : listen.substr(0, colon);
        *port = std::atoi(listen.c_str() + (colon == std::string::npos ? 0 : colon + 1));
        if (spec == "modem") *port = -1;
        return *port >= -1 && *port <= 65535;
    }
};

DeviceSpec PortDevice(int number) { return {Setting(("COM" + std::to_string(number + 1)).c_str())}; }

// The device that the setting of the port names, or null.
std::unique_ptr<SerialDevice> OpenDevice(int number, int32_t baud) {
    const DeviceSpec device_spec = PortDevice(number);
    if (device_spec.spec.empty()) return nullptr;
    if (device_spec.IsPty()) {
        auto device = std::make_unique<TerminalDevice>();
        if (!device->OpenPseudoTerminal(device_spec.Argument())) return nullptr;
        return device;
    }
    if (device_spec.IsTcp()) {
        auto device = std::make_unique<TcpDevice>();
        if (device_spec.TcpPort() == 0 || !device->Open(device_spec.TcpPort())) return nullptr;
        return device;
    }
    if (device_spec.IsModem()) {
        std::string address;
        int port = 0;
        if (!device_spec.ModemListen(&address, &port)) return nullptr;
        return std::make_unique<ModemDevice>(port, address);
    }
    auto device = std::make_unique<TerminalDevice>();
    if (!device->OpenPath(device_spec.spec, baud)) return nullptr;
    return device;
}

// Whether the port's device could be opened, without making it: a terminal device is opened and
// closed again; a pseudo-terminal, a TCP stream and the emulated modem are only checked in their
// setting, since making one would take part in a connection (a stream that listens takes the other
// program's call, one that connects uses up the other's listener, a modem answers calls).
bool DeviceUsable(int number, int32_t baud) {
    const DeviceSpec device_spec = PortDevice(number);
    if (device_spec.spec.empty()) return false;
    if (device_spec.IsPty()) return true;
    if (device_spec.IsTcp()) return device_spec.TcpPort() != 0;
    if (device_spec.IsModem()) {
        std::string address;
        int port = 0;
        return device_spec.ModemListen(&address, &port);
    }
    TerminalDevice device;
    return device.OpenPath(device_spec.spec, baud);
}

bool ValidSettings(int32_t baud, char parity, int data_bits, int stop_bits) {
    const bool parity_ok = parity == 'N' || parity == 'E' || parity == 'O' || parity == 'M' || parity == 'S';
    return baud >= 50 && baud <= 115200 && parity_ok && data_bits >= 5 && data_bits <= 8 &&
           (stop_bits == 1 || stop_bits == 2);
}

}  // namespace

int SerialPortHardware(int number, uint16_t* address, int* irq) {
    if (number < 0 || number >= kSerialPortCount) return kSerialBadPort;
    if (address) *address = port_table[number].address;
    if (irq) *irq = port_table[number].irq;
    return 0;
}

int SetSerialPortHardware(int number, uint16_t address, int irq) {
    if (number < 0 || number >= kSerialPortCount || irq < 0 || irq > 15) return kSerialBadPort;
    port_table[number] = PortHardware{address, irq};
    return 0;
}

namespace {

// Why a port with these settings cannot be opened, before its device is looked at: 0 when nothing
// stands in the way.
int PortRefusal(int number, int32_t baud, char parity, int data_bits, int stop_bits) {
    if (number < 0 || number >= kSerialPortCount) return kSerialBadPort;
    if (!ValidSettings(baud, parity, data_bits, stop_bits)) return kSerialBadSettings;
    const int irq = port_table[number].irq;
    for (int other = 0; other < kSerialPortCount; ++other) {
        if (other != number && open_irq[other] == irq) return kSerialIrqInUse;
    }
    if (port_table[number].address == 0 || open_irq[number] >= 0) return kSerialNoDevice;
    return 0;
}

}  // namespace

SerialPort* OpenSerialPort(int number, int32_t baud, char parity, int data_bits, int stop_bits) {
    auto* port = new SerialPort();
    port->number_ = number;
    port->baud_ = baud;
    port->status_ = PortRefusal(number, baud, parity, data_bits, stop_bits);
    if (port->status_ != 0) return port;
    port->device_ = OpenDevice(number, baud);
    if (!port->device_) {
        port->status_ = kSerialNoDevice;
        return port;
    }
    port->transmit_.reset(new uint8_t[kTransmitCapacity]);
    port->opened_ = true;
    open_irq[number] = port_table[number].irq;
    return port;
}

int CheckSerialPort(int number, int32_t baud, char parity, int data_bits, int stop_bits) {
    const int refusal = PortRefusal(number, baud, parity, data_bits, stop_bits);
    if (refusal != 0) return refusal;
    return DeviceUsable(number, baud) ? 0 : kSerialNoDevice;
}

void CloseSerialPort(SerialPort* port) { delete port; }

SerialPort::~SerialPort() {
    if (opened_) {
        Drain(100);
        open_irq[number_] = -1;
        ReleaseWaitDescriptor(wait_descriptor_);
    }
}

void SerialPort::WatchDevice() {
    const int fd = device_->WaitDescriptor();
    if (fd == wait_descriptor_) return;
    ReleaseWaitDescriptor(wait_descriptor_);
    wait_descriptor_ = fd;
    WatchWaitDescriptor(fd);
}

bool SerialPort::Flush() {
    if (!opened_) return false;
    int32_t sent = 0;
    while (sent < transmit_fill_) {
        const int32_t put = device_->Write(transmit_.get() + sent, transmit_fill_ - sent);
        if (put < 0) status_ = kSerialReadError;
        if (put <= 0) break;
        sent += put;
    }
    if (sent > 0) {
        std::memmove(transmit_.get(), transmit_.get() + sent, static_cast<size_t>(transmit_fill_ - sent));
        transmit_fill_ -= sent;
    }
    return transmit_fill_ == 0;
}

bool SerialPort::Drain(int32_t milliseconds) {
    // Bounded by the clock, and by a count of rounds for a clock that does not move by itself.
    const int64_t end = ClockTime() + int64_t{milliseconds} * 1'000'000;
    for (int32_t round = 0; !Flush(); ++round) {
        if (!opened_ || ClockTime() >= end || round > milliseconds) return false;
        IdleWait();
    }
    return true;
}

int32_t SerialPort::BytesWaiting() {
    if (!opened_) return status_ < 0 ? status_ : kSerialNoDevice;
    Flush();
    const int32_t count = device_->Available();
    WatchDevice();
    if (count < 0) status_ = kSerialReadError;
    return count < 0 ? kSerialReadError : count;
}

int32_t SerialPort::Read(void* buffer, int32_t count) {
    if (!opened_ || count <= 0) return 0;
    Flush();
    const int32_t got = device_->Read(static_cast<uint8_t*>(buffer), count);
    if (got < 0) {
        status_ = kSerialReadError;
        return 0;
    }
    if (got > 0) NoteWaitDescriptorRead();
    return got;
}

int SerialPort::Write(const void* bytes, int32_t count) {
    if (!opened_ || count < 0) return kSerialNoDevice;
    Flush();
    if (count > kTransmitCapacity - transmit_fill_) return kSerialReadError;
    std::memcpy(transmit_.get() + transmit_fill_, bytes, static_cast<size_t>(count));
    transmit_fill_ += count;
    Flush();
    return 0;
}

int SerialPort::TakeLineErrors() { return 0; }

uint8_t SerialPort::ModemStatus() { return opened_ ? device_->ModemStatus() : 0; }

void SerialPort::SetDtr(bool on) {
    dtr_ = on;
    if (opened_) {
        Flush();
        device_->SetDtr(on);
    }
}

const char* SerialPort::DeviceName() const { return opened_ ? device_->Name() : ""; }

HayesModem* SerialPort::Modem() const { return opened_ ? device_->Modem() : nullptr; }

int SetInterruptPriority(int irq) {
    if (irq < 0 || irq > 7) return kSerialBadIrq;
    interrupt_priority = irq;
    return 0;
}

int InterruptPriority() { return interrupt_priority; }

int MouseInterruptLine() { return static_cast<int>(SettingNumber("MOUSE_IRQ", 0)); }

}  // namespace platform
