/*
 * Drives pairs of serial links against each other in one process, each link on its own
 * pseudo-terminal, and checks delivery, time-out, opening and closing, port checks and interrupt
 * priority. In the two traffic tests a round services one link, lets NoisyCable carry bytes
 * between the terminals, services the other link and then advances the ticks by hand. That order
 * decides at which tick a resend or a time-out shows. Settings, port hardware and interrupt
 * priority belong to the platform layer and outlive a test, so the fixture puts them back.
 */
#include "net/serial_link.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/serial_port.h"
#include "platform/settings.h"
#include "tests/support/tick_clock.h"

namespace {

using Bytes = std::vector<uint8_t>;

// COM1 and COM2 each a pseudo-terminal of their own, back to their defaults afterwards.
class SerialLinkTest : public testing::Test {
  protected:
    void SetUp() override {
        platform::SetSetting("COM1", "pty");
        platform::SetSetting("COM2", "pty");
    }
    // COM3 and MOUSE_IRQ are set only by PortCheck, and the priority only by the last test. They
    // are reset here as well, since ASSERT can leave a test before its end.
    void TearDown() override {
        for (const char* name : {"COM1", "COM2", "COM3", "MOUSE_IRQ"}) platform::SetSetting(name, "");
        platform::SetSerialPortHardware(0, 0x3F8, 4);
        platform::SetSerialPortHardware(1, 0x2F8, 3);
        platform::SetSerialPortHardware(2, 0x3E8, 4);
        platform::SetInterruptPriority(0);
    }
    ManualTicks ticks;
};

// Raw mode keeps the terminal from echoing, translating line ends or acting on control characters,
// which would alter binary packets. O_NONBLOCK lets Carry poll without waiting. A failed open
// returns -1, which NoisyCable::Ok reports.
int OpenRaw(const char* path) {
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios settings{};
    tcgetattr(fd, &settings);
    cfmakeraw(&settings);
    tcsetattr(fd, TCSANOW, &settings);
    return fd;
}

// Carries the bytes between the slave sides of the two links' pseudo-terminals, damaging them on the
// way: whole chunks lost or sent twice, bytes changed, noise put in between.
class NoisyCable {
  public:
    // The seed fixes the sequence of rolls, but the chunks they fall on also depend on how many
    // bytes each read returns.
    NoisyCable(const char* a, const char* b, uint32_t seed) : random_(seed) {
        fd_[0] = OpenRaw(a);
        fd_[1] = OpenRaw(b);
    }
    ~NoisyCable() {
        ::close(fd_[0]);
        ::close(fd_[1]);
    }
    bool Ok() const { return fd_[0] >= 0 && fd_[1] >= 0; }
    // While silent, bytes are still read from both terminals and dropped, so neither link ever
    // hears the other and Damaged() does not rise.
    void SetSilent(bool silent) { silent_ = silent; }
    int Damaged() const { return damaged_; }

    // Moves what is there; false when nothing moved.
    bool Carry() {
        bool moved = false;
        // Bytes read from one side are queued for the other and written in the same pass. Only a
        // read sets moved, so a call that merely writes out older pending bytes returns false.
        for (int side = 0; side < 2; ++side) {
            uint8_t chunk[256];
            const ssize_t got = ::read(fd_[side], chunk, sizeof chunk);
            if (got > 0) {
                moved = true;
                if (!silent_) Damage(Bytes(chunk, chunk + got), pending_[1 - side]);
            }
            Bytes& out = pending_[1 - side];
            if (!out.empty()) {
                const ssize_t put = ::write(fd_[1 - side], out.data(), out.size());
                // The write may take only part of the queue, or fail when the terminal is full;
                // what is left stays in order for the next call.
                if (put > 0) out.erase(out.begin(), out.begin() + put);
            }
        }
        return moved;
    }

  private:
    // One roll of 0 to 99 picks the fate of a whole chunk: 0-3 lost, 4-7 one bit flipped, 8-10
    // noise put in front, 11-14 sent twice, 15-99 untouched. A roll of 9, for example, queues the
    // five noise bytes and then the intact chunk. The chunk must not be empty, because its size is
    // used as a divisor.
    void Damage(Bytes chunk, Bytes& out) {
        const uint32_t roll = random_() % 100;
        if (roll < 15) ++damaged_;
        if (roll < 4) return;                                                               // lost
        if (roll < 8) chunk[random_() % chunk.size()] ^= 1u << (random_() % 8);             // a changed bit
        if (roll >= 8 && roll < 11) out.insert(out.end(), {0xBD, 0xDA, 0x42, 0x00, 0xAF});  // noise
        out.insert(out.end(), chunk.begin(), chunk.end());
        if (roll >= 11 && roll < 15) out.insert(out.end(), chunk.begin(), chunk.end());  // sent twice
    }

    std::mt19937 random_;
    int fd_[2];
    Bytes pending_[2];
    bool silent_ = false;
    int damaged_ = 0;
};

// The number sits in the first two bytes, low byte first, so no two of the thousand messages are
// equal. Lengths run from 3 to 152, under the limit of 202. Number 300 gives three bytes: 0x2C,
// 0x01 and 0x56 (300 * 31 + 2 = 9302, cut to a byte).
Bytes Message(int number) {
    Bytes message(static_cast<size_t>(3 + number % 150));
    message[0] = static_cast<uint8_t>(number);
    message[1] = static_cast<uint8_t>(number >> 8);
    for (size_t i = 2; i < message.size(); ++i) message[i] = static_cast<uint8_t>(number * 31 + i);
    return message;
}

TEST_F(SerialLinkTest, ThousandMessagesArriveOnceAndInOrderOverANoisyLine) {
    SerialLink a(16, 16, 202, 0x1234), b(16, 16, 202, 0x1234);
    ASSERT_TRUE(a.SerialLinkOpen(0x3F8, 4, 9600, 'N', 8, 1));
    ASSERT_TRUE(b.SerialLinkOpen(0x2F8, 3, 9600, 'N', 8, 1));
    a.SerialLinkSetTiming(10, -1, 1200);
    b.SerialLinkSetTiming(10, -1, 1200);
    NoisyCable cable(a.Port()->DeviceName(), b.Port()->DeviceName(), 5);
    ASSERT_TRUE(cable.Ok());

    constexpr int kMessages = 1000;
    int sent = 0;
    int next = 0;
    bool failed = false;
    // The step limit ends the test with a failed count instead of a hang if the links stop making
    // progress.
    for (int step = 0; step < 200000 && next < kMessages; ++step) {
        // A refused send is not an error here: sent stays as it is, and the same message is
        // offered again in the next round.
        while (sent < kMessages) {
            const Bytes message = Message(sent);
            if (!a.SerialLinkSend(message.data(), static_cast<int32_t>(message.size()), true)) break;
            ++sent;
        }
        // With |= the service call runs in every round, even after a failure has been noted; ||
        // would skip it.
        failed |= !a.SerialService();
        const bool moved = cable.Carry();
        failed |= !b.SerialService();
        uint8_t buffer[202];
        int32_t length = 0;
        while (b.SerialLinkReceive(buffer, sizeof buffer, &length)) {
            // A lost, repeated or swapped message shows up here at once, since each one must equal
            // the message of the expected number.
            ASSERT_EQ(Bytes(buffer, buffer + length), Message(next)) << "message " << next;
            ++next;
        }
        // Time passes a tick for every four rounds, and at once when the line is quiet.
        if (!moved || step % 4 == 3) ticks.Advance();
    }
    EXPECT_EQ(next, kMessages);
    EXPECT_FALSE(failed);
    // Guards against an empty success: without enough damaged chunks the run would prove nothing
    // about recovery.
    EXPECT_GT(cable.Damaged(), 50);
}

TEST_F(SerialLinkTest, ASilentPeerFailsTheServiceAfterTheTimeOut) {
    SerialLink a(16, 16, 202, 0x1234), b(16, 16, 202, 0x1234);
    ASSERT_TRUE(a.SerialLinkOpen(0x3F8, 4, 9600, 'N', 8, 1));
    ASSERT_TRUE(b.SerialLinkOpen(0x2F8, 3, 9600, 'N', 8, 1));
    NoisyCable cable(a.Port()->DeviceName(), b.Port()->DeviceName(), 1);
    cable.SetSilent(true);
    ASSERT_TRUE(a.SerialLinkSend("hello", 5, true));
    int failed_at = -1;
    // The service runs before the tick advances, so the first sending falls at tick 0. The
    // nineteenth resend, at 19 * 61 = 1159, is still within 1200; the twentieth is not.
    for (int tick = 0; tick <= 1300 && failed_at < 0; ++tick) {
        if (!a.SerialService()) failed_at = tick;
        cable.Carry();
        b.SerialService();
        ticks.Advance();
    }
    // Sent every 61 ticks (retry delay 60); the sending at 1220 lies more than 1200 after the first.
    EXPECT_EQ(failed_at, 1220);
    // The failed message stays queued until it is flushed.
    EXPECT_EQ(a.SerialLinkPendingSends(), 1);
    EXPECT_TRUE(a.SerialLinkFlushSends());
    EXPECT_EQ(a.SerialLinkPendingSends(), 0);
}

TEST_F(SerialLinkTest, AClosedLinkRefusesEverything) {
    SerialLink link(16, 16, 202, 0x1234);
    uint8_t buffer[8];
    int32_t length = 0;
    EXPECT_FALSE(link.SerialLinkIsOpen());
    EXPECT_FALSE(link.SerialLinkSend("x", 1, true));
    EXPECT_FALSE(link.SerialLinkReceive(buffer, sizeof buffer, &length));
    EXPECT_FALSE(link.SerialService());
    EXPECT_EQ(link.SerialLinkPendingSends(), 0);
    EXPECT_EQ(link.SerialLinkResponseTime(), 0u);

    // A port without a device does not open, and leaves the link released.
    EXPECT_FALSE(link.SerialLinkOpen(0x3E8, 5, 9600, 'N', 8, 1));
    EXPECT_EQ(link.Connection(), nullptr);

    ASSERT_TRUE(link.SerialLinkOpen(0x3F8, 4, 9600, 'N', 8, 1));
    // The buffer holds only 8 bytes, so the length has to be refused before any data is read from
    // it.
    EXPECT_FALSE(link.SerialLinkSend(buffer, 203, true));  // longer than a message
    // A release keeps the port; the next open makes a new connection on a new port.
    link.SerialLinkRelease();
    EXPECT_FALSE(link.SerialLinkIsOpen());
    EXPECT_NE(link.Port(), nullptr);
    ASSERT_TRUE(link.SerialLinkOpen(0x3F8, 4, 9600, 'N', 8, 1));
    EXPECT_TRUE(link.SerialLinkSend("x", 1, true));
    link.SerialLinkClose();
    // Unlike a release, a close gives up the port too.
    EXPECT_EQ(link.Port(), nullptr);
    EXPECT_FALSE(link.SerialLinkIsOpen());
}

TEST_F(SerialLinkTest, PortCheck) {
    SerialLink holder(16, 16, 202, 0x1234), checker(16, 16, 202, 0x1234);
    ASSERT_TRUE(holder.SerialLinkOpen(0x3F8, 4, 9600, 'N', 8, 1));  // COM1 holds IRQ 4
    // SetUp provides devices for COM1 and COM2 only; the 0x3E8 rows need this one.
    platform::SetSetting("COM3", "pty");
    const struct {
        const char* mouse_irq;
        uint16_t address;
        int irq;
        int result;
    } cases[] = {
        {"0", 0x2F8, 16, kPortUnusable},  // no such line, the port untouched
        {"0", 0x2F8, 12, kPortIrqTaken},  // a PS/2 mouse
        {"4", 0x2F8, 4, kPortIrqTaken},   // a serial mouse on IRQ 4
        {"-1", 0x2F8, 12, kPortUsable},   // no mouse driver
        {"0", 0x2F8, 1, kPortIrqTaken},
        {"0", 0x2F8, 6, kPortIrqTaken},
        {"0", 0x2F8, 14, kPortIrqTaken},
        {"0", 0x2F8, 3, kPortUsable},
        {"0", 0x3E8, 4, kPortIrqTaken},  // COM1 of the other link has the
                                         // line
        {"0", 0x3E8, 5, kPortUsable},
        {"0", 0x2E8, 5, kPortUnusable},  // no device for COM4
    };
    for (const auto& c : cases) {
        // Set for every row, because the value would otherwise carry over from the row before.
        platform::SetSetting("MOUSE_IRQ", c.mouse_irq);
        EXPECT_EQ(checker.SerialPortCheck(c.address, c.irq, 9600), c.result)
            << std::hex << c.address << " irq " << std::dec << c.irq;
    }
    // Checking ports from another link must not disturb the open one.
    EXPECT_TRUE(holder.SerialLinkIsOpen());
}

TEST_F(SerialLinkTest, IrqPriorityTouchesTheControllerOnlyOnAChange) {
    SerialLink link(16, 16, 202, 0x1234);
    EXPECT_EQ(link.SetSerialIrqPriority(3), 0);
    EXPECT_EQ(platform::InterruptPriority(), 3);
    // Changes the controller behind the link's back. The repeated request for 3 leaves the 5
    // standing, which shows that the link compares with its own last value and does not read the
    // controller.
    platform::SetInterruptPriority(5);
    EXPECT_EQ(link.SetSerialIrqPriority(3), 0);
    EXPECT_EQ(platform::InterruptPriority(), 5);
    EXPECT_EQ(link.SetSerialIrqPriority(9), platform::kSerialBadIrq);
    EXPECT_EQ(platform::InterruptPriority(), 5);
    // The refused 9 was not remembered; 0 differs from the 3 set before, so it is written.
    EXPECT_EQ(link.SetSerialIrqPriority(0), 0);
    EXPECT_EQ(platform::InterruptPriority(), 0);
}

}  // namespace
