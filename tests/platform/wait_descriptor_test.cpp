#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/serial_port.h"
#include "platform/settings.h"
#include "platform/timer_service.h"
#include "tests/support/free_ports.h"

namespace {

// The watches held on every descriptor number the process could have.
int AllWatches() {
    int watches = 0;
    for (int fd = 0; fd < 4096; ++fd) watches += platform::WaitDescriptorWatchers(fd);
    return watches;
}

class WaitDescriptorTest : public testing::Test {
  protected:
    void TearDown() override { platform::SetSetting("COM2", ""); }
};

// A network game's socket is watched while a serial game comes and goes in the same run: the serial
// port watches its own device while it is open and, closed, releases that and nothing else.
TEST_F(WaitDescriptorTest, AClosedSerialPortReleasesOnlyWhatItTook) {
    const int before = AllWatches();
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(socket, 0);
    platform::WatchWaitDescriptor(socket);
    const std::string tcp = "tcp:" + std::to_string(FreeTcpPorts(1).front());
    for (const std::string& device : {std::string("pty"), tcp}) {
        SCOPED_TRACE(device);
        platform::SetSetting("COM2", device.c_str());
        platform::SerialPort* port = platform::OpenSerialPort(1, 9600, 'N', 8, 1);
        ASSERT_NE(port, nullptr);
        if (port->Status() == 0) {
            port->BytesWaiting();  // the port watches its device from its first use on
            EXPECT_EQ(AllWatches(), before + 2);
        }
        platform::CloseSerialPort(port);
        EXPECT_EQ(platform::WaitDescriptorWatchers(socket), 1);
        EXPECT_EQ(AllWatches(), before + 1);
    }
    // A number watched twice stays watched until both owners have let it go.
    platform::WatchWaitDescriptor(socket);
    platform::ReleaseWaitDescriptor(socket);
    EXPECT_EQ(platform::WaitDescriptorWatchers(socket), 1);
    platform::ReleaseWaitDescriptor(socket);
    EXPECT_EQ(platform::WaitDescriptorWatchers(socket), 0);
    platform::ReleaseWaitDescriptor(-1);
    ::close(socket);
    EXPECT_EQ(AllWatches(), before);
}

}  // namespace
