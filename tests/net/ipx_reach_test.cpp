/*
 * Checks which addresses and ports a machine sends to and listens to, at two levels. The fixture
 * tests run three managers over loopback drivers, passing messages through repeated service rounds
 * and collecting what each machine heard. The plain tests drive a platform driver directly through
 * its settings and event blocks. SocketAt plays the stranger, sending from an address and port the
 * test picks, so that only the origin decides whether a datagram is heard.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "net/ipx_manager.h"
#include "platform/ipx_driver.h"
#include "platform/settings.h"
#include "tests/net/ipx_fixture.h"
#include "tests/support/free_ports.h"
#include "tests/support/loopback_machines.h"
#include "tests/support/tick_clock.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A UDP socket bound to a given loopback address, to send from an address of our choosing.
class SocketAt {
  public:
    SocketAt(const char* address, uint16_t port) : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        bound.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &bound.sin_addr);
        // The result is kept so that a test can assert it: a failed bind would leave the datagram
        // with another origin, and a case expecting silence would pass for the wrong reason.
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&bound), sizeof bound) == 0;
    }
    ~SocketAt() { ::close(fd_); }
    bool Bound() const { return bound_; }
    void SendTo(const std::string& address, uint16_t port, const Bytes& datagram) const {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        ::inet_pton(AF_INET, address.c_str(), &target.sin_addr);
        ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&target),
                 sizeof target);
    }

  private:
    int fd_;
    bool bound_ = false;
};

uint32_t HostOrder(const char* text) {
    in_addr address{};
    ::inet_pton(AF_INET, text, &address);
    return ntohl(address.s_addr);
}

class IpxReachTest : public testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < machines_.Count(); ++i) {
            // 46 and 533 are also the sizes of the buffers the tests receive global and private
            // messages into.
            managers_.push_back(std::make_unique<IpxManager>(46, 533, 10, 8, kIpxGameSocket, kIpxProductId,
                                                             machines_.Driver(i)));
            ASSERT_TRUE(managers_.back()->IpxManagerInit()) << i;
        }
    }
    IpxManager& Manager(int i) { return *managers_[static_cast<size_t>(i)]; }
    // Services every machine `rounds` times, taking what each has received after each pass.
    void ServiceAll(int rounds) {
        for (int r = 0; r < rounds; ++r) {
            // All machines are serviced before any queue is read, so what one sends in a pass can
            // already be read by those serviced after it. The others get it in a later pass, which
            // is why tests ask for several rounds.
            for (auto& manager : managers_) manager->IpxService();
            for (int i = 0; i < machines_.Count(); ++i) {
                char buffer[46];
                int32_t length = 0;
                IpxAddress sender;
                uint16_t product = 0;
                // At most one message is taken per machine and pass, so the number of rounds also
                // limits how many messages can be collected.
                if (Manager(i).IpxReceiveGlobal(buffer, sizeof buffer, &length, &sender, &product))
                    heard_[i].emplace_back(buffer, static_cast<size_t>(length));
            }
            ticks_.Advance();
        }
    }
    // Every global message machine i has received since the last call, in order of text.
    std::vector<std::string> Heard(int i) {
        std::vector<std::string> heard = std::move(heard_[i]);
        // A moved-from vector has no guaranteed content, so it is cleared before the next messages
        // are added.
        heard_[i].clear();
        std::sort(heard.begin(), heard.end());
        return heard;
    }
    Bytes GlobalDatagram(uint8_t id) {
        // 19 header bytes and one byte of text. The id takes the four bytes from 3, low byte
        // first, so a small id needs only the first of them.
        Bytes data(19 + 1, 0);
        data[0] = 0x34;
        data[1] = 0x12;
        data[2] = 1;  // no acknowledgement
        data[3] = id;
        data[17] = 0x01;
        data[18] = 0xAA;
        data[19] = 'r';
        return IpxDatagram(data);
    }

    ManualTicks ticks_;
    // Declared before managers_, and so destroyed after them: the managers hold pointers to these
    // drivers. The count must match the size of heard_.
    LoopbackMachines machines_{3};
    std::vector<std::unique_ptr<IpxManager>> managers_;
    std::vector<std::string> heard_[3];
};

TEST_F(IpxReachTest, EachMachineIsItsAddressAndBroadcastsReachEveryPeer) {
    for (int i = 0; i < 3; ++i) {
        const uint8_t* node = machines_.Driver(i)->LocalNode();
        EXPECT_EQ(node[0], 127);
        EXPECT_EQ(node[3], 2 + i);
        EXPECT_EQ(node[4] << 8 | node[5], machines_.Port());
        const std::string hello = "hello " + std::to_string(i);
        ASSERT_TRUE(
            Manager(i).IpxSendGlobal(hello.data(), static_cast<int32_t>(hello.size()), false, nullptr));
    }
    ServiceAll(8);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Heard(i), (std::vector<std::string>{"hello 0", "hello 1", "hello 2"})) << "machine " << i;

    // A message for one machine reaches that one only.
    const uint8_t network[4] = {};
    const IpxAddress second(network, machines_.Driver(2)->LocalNode());
    ASSERT_TRUE(Manager(0).IpxSendGlobal("to two", 6, true, &second));
    ServiceAll(4);
    EXPECT_EQ(Heard(2), (std::vector<std::string>{"to two"}));
    EXPECT_TRUE(Heard(1).empty());
    EXPECT_EQ(Manager(0).IpxGlobalPending(), 0);  // acknowledged
}

TEST_F(IpxReachTest, DatagramsFromOutsideTheReachAreIgnored) {
    const std::string target = LoopbackMachines::AddressText(0);
    struct Case {
        const char* address;
        uint16_t port;  // 0: any free port
        bool heard;
    };
    // (A peer's own address and port is heard: the broadcast test shows it.)
    const Case cases[] = {
        {"127.0.0.9", 0, false},  // no peer of machine 0
        {"127.0.0.3", 0, false},  // a peer's address, but not its port
        {"127.0.0.2", 0, false},  // machine 0's own address, a port outside the game's list
    };
    // Each case gets its own id, so that a datagram cannot be dropped merely as a repeat of the
    // one before.
    uint8_t id = 0;
    for (const Case& c : cases) {
        SocketAt from(c.address, c.port);
        ASSERT_TRUE(from.Bound()) << c.address;
        from.SendTo(target, machines_.Port(), GlobalDatagram(id++));
        ServiceAll(2);
        EXPECT_EQ(Heard(0).size(), c.heard ? 1u : 0u) << c.address << ":" << c.port;
    }
}

// On its own address a machine hears the game programs beside it, each at a port of the game's list,
// and no other program: one at a port outside the list is a stranger, whatever it sends.
TEST(IpxReach, OnTheOwnAddressOnlyThePortsOfTheListAreHeard) {
    const std::vector<uint16_t> ports = FreeUdpPorts(3);
    // Only the first two ports go into the list; the third is kept back for the stranger.
    platform::SetSetting("IPX_PORTS", PortList({ports[0], ports[1]}));
    platform::SetSetting("IPX_ADDRESS", "127.0.0.2");
    platform::IpxDriver driver;
    // The driver has taken its settings by the end of its construction, so they can be cleared
    // here without affecting it, and do not carry over into other tests.
    platform::SetSetting("IPX_ADDRESS", "");
    platform::SetSetting("IPX_PORTS", "");
    ASSERT_EQ(driver.OpenSocket(kIpxGameSocket), platform::kIpxOk);
    // The driver takes the first port of the list, which leaves ports[1] free for the sender to
    // bind below.
    ASSERT_EQ(driver.LocalNode()[4] << 8 | driver.LocalNode()[5], ports[0]);
    uint8_t header[30], data[64];
    platform::IpxEcb listen;
    listen.socket = kIpxGameSocket;
    // An incoming datagram is split over the two fragments, the 30 header bytes first and then the
    // data.
    listen.fragment_count = 2;
    listen.fragments[0] = {header, 30};
    listen.fragments[1] = {data, sizeof data};
    const uint8_t datagram_data[] = {'g', 'a', 'm', 'e'};
    Bytes datagram = IpxDatagram(Bytes(datagram_data, datagram_data + 4));
    datagram[16] = kIpxGameSocket >> 8;
    datagram[17] = kIpxGameSocket & 0xFF;
    struct Case {
        uint16_t port;
        bool heard;
    };
    for (const Case c : {Case{ports[2], false}, Case{ports[1], true}}) {
        ASSERT_EQ(driver.Listen(&listen), platform::kIpxOk);
        SocketAt from("127.0.0.2", c.port);
        ASSERT_TRUE(from.Bound());
        from.SendTo("127.0.0.2", ports[0], datagram);
        // in_use drops to 0 when a datagram has filled the block, which ends the wait early. The
        // refused case runs all 50 turns, at least 50 ms, before silence is accepted.
        for (int i = 0; i < 50 && listen.in_use; ++i) {
            usleep(1000);
            driver.Relinquish();
        }
        EXPECT_EQ(listen.in_use == 0, c.heard) << c.port;
        // After the refused case the block is still waiting, so it is withdrawn before the next
        // turn hands it to Listen again.
        driver.CancelEvent(&listen);
    }
}

TEST_F(IpxReachTest, APrivatePacketFromAnotherMachineThanTheConnectionsPeerIsIgnored) {
    const uint8_t network[4] = {};
    const IpxAddress first(network, machines_.Driver(0)->LocalNode());
    ASSERT_TRUE(
        Manager(0).IpxCreateConnection(1, "one", IpxAddress(network, machines_.Driver(1)->LocalNode())));
    // Machines 1 and 2 both hold a connection to machine 0; only machine 1 is its peer.
    ASSERT_TRUE(Manager(1).IpxCreateConnection(0, "zero", first));
    ASSERT_TRUE(Manager(2).IpxCreateConnection(0, "zero", first));
    const uint8_t forged[1] = {2};
    const uint8_t genuine[1] = {1};
    // The same send is made from both machines; they differ only in the value and in the machine
    // it comes from.
    ASSERT_TRUE(Manager(2).IpxSendPrivate(forged, 1, false, 0));
    ASSERT_TRUE(Manager(1).IpxSendPrivate(genuine, 1, false, 0));
    ServiceAll(4);
    std::vector<int> got;
    uint8_t buffer[533];
    int32_t length = 0, id = -1;
    while (Manager(0).IpxReceivePrivate(buffer, sizeof buffer, &length, &id))
        got.push_back(buffer[0] * 10 + id);
    // Value times ten plus connection id: the genuine packet gives 1 * 10 + 1 = 11. The forged
    // one, had it been taken for the peer's, would have added 21.
    EXPECT_EQ(got, (std::vector<int>{11}));
}

TEST(IpxReach, PeersSettingAndOwnAddress) {
    platform::SetSetting("IPX_PORTS", "5000-5001");
    platform::SetSetting("IPX_ADDRESS", "127.0.0.5");
    // One entry of each kind: a bare address takes the ports of IPX_PORTS, an unreadable one is
    // skipped, and the others name a single port, the own address and a range. That leaves 2 + 2 +
    // 1 + 2 = 7 endpoints.
    platform::SetSetting("IPX_PEERS",
                         "127.0.0.6,not-an-address,127.0.0.7:6000,127.0.0.5:7000,127.0.0.8:4000-4001");
    platform::IpxDriver driver;
    // 300 does not fit in an address byte, so this driver has no usable own address and reports
    // itself as not installed.
    platform::SetSetting("IPX_ADDRESS", "127.0.0.300");
    platform::IpxDriver unreadable;
    platform::SetSetting("IPX_ADDRESS", "");
    platform::SetSetting("IPX_PORTS", "");
    platform::SetSetting("IPX_PEERS", "");

    EXPECT_EQ(unreadable.Installed(), 0);
    ASSERT_EQ(driver.Installed(), 1);
    EXPECT_EQ(driver.OwnAddress(), HostOrder("127.0.0.5"));
    std::vector<std::pair<uint32_t, uint16_t>> reach;
    for (const auto& endpoint : driver.BroadcastReach()) reach.emplace_back(endpoint.address, endpoint.port);
    // The own address's ports first, then the peers'; an entry naming the own address adds nothing.
    const std::vector<std::pair<uint32_t, uint16_t>> expected = {
        {HostOrder("127.0.0.5"), 5000}, {HostOrder("127.0.0.5"), 5001}, {HostOrder("127.0.0.6"), 5000},
        {HostOrder("127.0.0.6"), 5001}, {HostOrder("127.0.0.7"), 6000}, {HostOrder("127.0.0.8"), 4000},
        {HostOrder("127.0.0.8"), 4001}};
    EXPECT_EQ(reach, expected);
}

TEST(IpxReach, APacketForANodeOutsideTheReachIsNotSent) {
    LoopbackMachines machines(2);
    platform::IpxDriver& driver = *machines.Driver(0);
    ASSERT_EQ(driver.OpenSocket(kIpxGameSocket), platform::kIpxOk);
    uint8_t header[30] = {};
    uint8_t data[4] = {1, 2, 3, 4};
    platform::IpxEcb ecb;
    ecb.fragment_count = 2;
    ecb.fragments[0] = {header, 30};
    ecb.fragments[1] = {data, 4};
    const uint16_t port = machines.Port();
    const uint8_t outside[6] = {127, 0, 0, 9, static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port)};
    // The immediate address is all that changes between the two sends, so the different completion
    // codes come from the destination alone.
    std::copy(outside, outside + 6, ecb.immediate_address);
    driver.Send(&ecb);
    EXPECT_EQ(ecb.completion_code, platform::kIpxFailed);
    const uint8_t peer[6] = {127, 0, 0, 3, static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port)};
    std::copy(peer, peer + 6, ecb.immediate_address);
    driver.Send(&ecb);
    EXPECT_EQ(ecb.completion_code, platform::kIpxOk);
}

}  // namespace
