// One machine of the multi-process network test: `ipx_peer INDEX COUNT`. It announces itself on the
// global channel until it has heard all COUNT machines (itself included), opens a private connection
// to each other machine, sends each of them kMessages numbered messages and checks that every other
// machine's messages arrive once and in order. Once done it announces that instead, and it leaves when
// every machine has said so (it acknowledges what the others send again until then). Exit code 0 when
// all went well, 1 otherwise; it gives up after 15 seconds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/game_build.h"
#include "core/timer.h"
#include "net/ipx_manager.h"
#include "platform/timer_service.h"

// The peer runs as the reference build.
const GameVersion kGameBuild = GameVersion::V122;

namespace {

constexpr int kMaxPeers = 5;
constexpr int kMessages = 30;
constexpr int64_t kGiveUpNanoseconds = 15'000'000'000;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const int self = std::atoi(argv[1]);
    const int count = std::atoi(argv[2]);
    if (self < 0 || count < 1 || count > kMaxPeers + 1 || self >= count) return 2;

    TimerSystemStart(60, 0);
    IpxManager manager(46, 533, 10, 8, kIpxGameSocket, kIpxProductId);
    if (!manager.IpxManagerInit()) {
        std::fprintf(stderr, "peer %d: no network\n", self);
        return 1;
    }
    manager.IpxSetTiming(2, -1, 600);

    bool heard[kMaxPeers + 1] = {};
    bool heard_done[kMaxPeers + 1] = {};
    IpxAddress addresses[kMaxPeers + 1];
    int sent[kMaxPeers + 1] = {};
    int received[kMaxPeers + 1] = {};
    bool connected = false;
    uint32_t last_announce = 0xFFFFFFFF;
    bool finished = false;
    uint32_t linger_until = 0;
    const int64_t start = platform::ClockTime();

    while (platform::ClockTime() - start < kGiveUpNanoseconds) {
        const uint32_t now = static_cast<uint32_t>(TickClock.Time());
        if (now - last_announce >= 6 || last_announce == 0xFFFFFFFF) {
            const std::string hello = (finished ? "done " : "peer ") + std::to_string(self);
            manager.IpxSendGlobal(hello.data(), static_cast<int32_t>(hello.size()), false, nullptr);
            last_announce = now;
        }
        manager.IpxService();

        char message[46];
        int32_t length = 0;
        IpxAddress sender;
        uint16_t product = 0;
        while (manager.IpxReceiveGlobal(message, sizeof message - 1, &length, &sender, &product)) {
            message[length] = '\0';
            int index = -1;
            if (std::sscanf(message, "peer %d", &index) == 1 && index >= 0 && index < count) {
                heard[index] = true;
                addresses[index] = sender;
            } else if (std::sscanf(message, "done %d", &index) == 1 && index >= 0 && index < count) {
                heard[index] = true;
                heard_done[index] = true;
                addresses[index] = sender;
            }
            manager.IpxService();
        }

        bool heard_all = true;
        for (int i = 0; i < count; ++i) heard_all &= heard[i];
        if (heard_all && !connected) {
            for (int i = 0; i < count; ++i) {
                if (i != self) manager.IpxCreateConnection(i, "peer", addresses[i]);
            }
            connected = true;
        }
        if (connected) {
            for (int i = 0; i < count; ++i) {
                while (i != self && sent[i] < kMessages) {
                    const uint8_t data[2] = {static_cast<uint8_t>(self), static_cast<uint8_t>(sent[i])};
                    if (!manager.IpxSendPrivate(data, 2, true, i)) break;
                    ++sent[i];
                }
            }
            uint8_t data[533];
            int32_t id = -1;
            while (manager.IpxReceivePrivate(data, sizeof data, &length, &id)) {
                if (id < 0 || id >= count || length != 2 || data[0] != id || data[1] != received[id]) {
                    std::fprintf(stderr, "peer %d: message %d from %d out of order\n", self, data[1], id);
                    return 1;
                }
                ++received[id];
            }
            bool done = manager.IpxPrivatePending(-1) == 0;
            for (int i = 0; i < count; ++i)
                done &= i == self || (sent[i] == kMessages && received[i] == kMessages);
            // Once done, stay until every machine is done, and a third of a second more, to
            // acknowledge what the others send again: a machine that left early would leave another's
            // last messages unacknowledged for ever.
            if (done && !finished) {
                finished = true;
                heard_done[self] = true;
                last_announce = 0xFFFFFFFF;  // say so at once
                linger_until = now + 20;
            }
            bool all_done = finished;
            for (int i = 0; i < count; ++i) all_done &= heard_done[i];
            if (all_done && static_cast<int32_t>(now - linger_until) >= 0) {
                std::printf("peer %d: ok\n", self);
                return 0;
            }
        }
        platform::IdleWait();
    }
    std::fprintf(stderr, "peer %d: gave up\n", self);
    return 1;
}
