#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/serial_port.h"
#include "platform/settings.h"
#include "tests/support/run_folder.h"

namespace {

class PseudoTerminalPortTest : public RunFolderTest {
  protected:
    void TearDown() override {
        platform::SetSetting("COM2", "");
        RunFolderTest::TearDown();
    }
};

// A port on a pseudo-terminal of its own (COM2=pty:LINK) counts what the other end wrote as soon as it
// was written. The terminal hands the bytes that come in on from a kernel worker: a count that did not
// wait for it would leave them out for a while (on a busy machine, for many ticks of a shared clock),
// and a null-modem game would hear its peer later on one run than on another.
TEST_F(PseudoTerminalPortTest, BytesTheOtherEndWroteAreCountedAtOnce) {
    const std::string link = dir_ + "/line";
    platform::SetSetting("COM2", ("pty:" + link).c_str());
    platform::SerialPort* port = platform::OpenSerialPort(1, 9600, 'N', 8, 1);
    ASSERT_EQ(port->Status(), 0);
    const int other = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    termios settings{};
    ASSERT_EQ(tcgetattr(other, &settings), 0);
    cfmakeraw(&settings);
    ASSERT_EQ(tcsetattr(other, TCSANOW, &settings), 0);
    constexpr int kFrames = 2000;
    int counted_short = 0;
    for (int i = 0; i < kFrames; ++i) {
        uint8_t frame[13];
        for (uint8_t& byte : frame) byte = static_cast<uint8_t>(i);
        ASSERT_EQ(::write(other, frame, sizeof frame), static_cast<ssize_t>(sizeof frame));
        const int32_t waiting = port->BytesWaiting();
        if (waiting != static_cast<int32_t>(sizeof frame)) ++counted_short;
        // Whatever the count said, the frame is read whole before the next is written.
        uint8_t got[sizeof frame];
        int32_t read = 0;
        for (int tries = 0; read < static_cast<int32_t>(sizeof got) && tries < 1000; ++tries) {
            read += port->Read(got + read, static_cast<int32_t>(sizeof got) - read);
            if (read < static_cast<int32_t>(sizeof got)) usleep(100);
        }
        ASSERT_EQ(read, static_cast<int32_t>(sizeof got));
        ASSERT_EQ(got[0], frame[0]);
    }
    EXPECT_EQ(counted_short, 0) << "of " << kFrames << " frames";
    ::close(other);
    platform::CloseSerialPort(port);
}

}  // namespace
