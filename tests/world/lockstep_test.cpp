#include "world/lockstep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "lockstep_harness.h"
#include "tests/support/front_end_entry.h"
#include "world/game_check.h"
#include "world/game_session.h"
#include "world/world_text.h"

namespace {

// The frame and the ordered unit of an entry of a world's executed log ("F<frame> <unit> -> <cell>").
struct Executed {
    uint32_t frame;
    int unit;
};
Executed Parse(const std::string& line) {
    Executed e{};
    std::istringstream in(line.substr(1));
    in >> e.frame >> e.unit;
    return e;
}

void ExpectSameGame(LockstepHarness& harness, int frames) {
    Machine& first = harness.At(0);
    ASSERT_EQ(static_cast<int>(first.checks.size()), frames);
    ASSERT_GT(first.world.executed.size(), 100u);
    for (int i = 1; i < harness.Count(); ++i) {
        SCOPED_TRACE("machine " + std::to_string(i));
        Machine& other = harness.At(i);
        EXPECT_EQ(other.checks, first.checks);
        EXPECT_EQ(other.world.executed, first.world.executed);
        EXPECT_TRUE(other.boxes.empty());
    }
    // Within a frame the events run player by player: units 4p to 4p + 2 belong to player p.
    for (size_t i = 1; i < first.world.executed.size(); ++i) {
        const Executed a = Parse(first.world.executed[i - 1]);
        const Executed b = Parse(first.world.executed[i]);
        if (a.frame == b.frame) {
            EXPECT_LE((a.unit & 0xFFF) / 4, (b.unit & 0xFFF) / 4) << first.world.executed[i];
        }
    }
}

struct GameCase {
    int machines;
    uint8_t game_type;
    int delay;
    int jitter;
    int loss;
};

class LockstepGames : public testing::TestWithParam<GameCase> {};

TEST_P(LockstepGames, EveryMachineComputesTheSameGame) {
    const GameCase c = GetParam();
    LockstepHarness harness(c.machines, c.game_type);
    harness.Network().delay = c.delay;
    harness.Network().jitter = c.jitter;
    harness.Network().loss_percent = c.loss;
    constexpr int kFrames = 2000;
    harness.Run(kFrames);
    ExpectSameGame(harness, kFrames);
    // Nothing an honest machine sends is refused, however the network delays, repeats or loses it.
    for (int i = 0; i < harness.Count(); ++i) harness.With(i, [] { EXPECT_EQ(RefusedRecords, 0u); });
}

INSTANTIATE_TEST_SUITE_P(Machines, LockstepGames,
                         testing::Values(GameCase{2, 2, 1, 0, 0}, GameCase{2, 3, 1, 0, 0},
                                         GameCase{3, 3, 2, 3, 20}, GameCase{4, 3, 1, 4, 10},
                                         GameCase{2, 2, 3, 5, 30}));

// With the link clear an event made in frame F runs in frame F + FrameLead everywhere; with four
// packets pending only a FRAMEINFO goes and the event leaves a frame later, stamped afresh.
TEST(Lockstep, EventsRunAtTheirFramePlusTheLeadAndABackedUpLinkRestampsThem) {
    LockstepHarness harness(3, 3);
    for (int i = 0; i < 3; ++i) {
        static_cast<LoopbackTransport*>(harness.At(i).transport.get())->forced_pending = 0;
        harness.At(i).on_frame = nullptr;
    }
    auto order_at = [](uint32_t frame, CellNumber cell) {
        return [frame, cell](Machine& m) {
            if (GameFrame == frame)
                QueueMegaMissionEvent(MakeTarget(TargetKind::Unit, 4 * m.index), 3, 0, CellToTarget(cell));
        };
    };
    harness.At(1).on_frame = order_at(10, 100);
    harness.At(2).on_frame = [&, order = order_at(20, 200)](Machine& m) {
        auto* link = static_cast<LoopbackTransport*>(m.transport.get());
        link->forced_pending = GameFrame == 20 ? 4 : 0;
        order(m);
    };
    harness.Run(40);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(harness.At(i).world.executed,
                  (std::vector<std::string>{"F13 8196 -> 4196", "F24 8200 -> 4296"}));
    }
}

TEST(Lockstep, TheHostRetunesTheLinkAndTheLeadEvery128FramesOnceMoreThanFiveCommandsWent) {
    for (uint8_t game_type : {uint8_t{2}, uint8_t{3}}) {
        SCOPED_TRACE(game_type);
        LockstepHarness harness(2, game_type);
        for (int i = 0; i < 2; ++i) {
            auto* link = static_cast<LoopbackTransport*>(harness.At(i).transport.get());
            link->response_time = 20;
        }
        harness.At(0).on_frame = nullptr;
        harness.At(1).on_frame = [](Machine& m) {
            if (GameFrame >= 200 && GameFrame < 206) LockstepHarness::RandomOrders(m);
            if (GameFrame >= 200 && GameFrame < 206)
                QueueMegaMissionEvent(MakeTarget(TargetKind::Unit, 4), 3, 0, CellToTarget(5));
        };
        harness.Run(300);
        // Frame 128: neither has sent more than five commands. Frame 256: the guest has, and the
        // host has not, so only the guest's link is retuned and nobody changes the lead.
        auto* host = static_cast<LoopbackTransport*>(harness.At(0).transport.get());
        auto* guest = static_cast<LoopbackTransport*>(harness.At(1).transport.get());
        EXPECT_TRUE(host->timings.empty());
        EXPECT_EQ(guest->timings, std::vector<std::string>{"30 -1 95"});
        harness.With(0, [] { EXPECT_EQ(FrameLead, 3); });
    }
    for (uint8_t game_type : {uint8_t{2}, uint8_t{3}}) {
        SCOPED_TRACE(game_type);
        LockstepHarness harness(2, game_type);
        for (int i = 0; i < 2; ++i)
            static_cast<LoopbackTransport*>(harness.At(i).transport.get())->response_time = 20;
        harness.At(1).on_frame = nullptr;
        harness.At(0).on_frame = [](Machine&) {
            if (GameFrame >= 10 && GameFrame < 16)
                QueueMegaMissionEvent(MakeTarget(TargetKind::Unit, 0), 3, 0, CellToTarget(5));
        };
        harness.Run(140);
        const int32_t expected = game_type == 2 ? kSerialLeadFloor : kNetworkLeadFloor;
        for (int i = 0; i < 2; ++i) {
            harness.With(i, [&] { EXPECT_EQ(FrameLead, expected); });
        }
        EXPECT_EQ(static_cast<LoopbackTransport*>(harness.At(0).transport.get())->timings,
                  std::vector<std::string>{"30 -1 95"});
        EXPECT_EQ(harness.At(0).checks, harness.At(1).checks);
    }
}

TEST(Lockstep, AnExitFromAnotherPlayerRemovesThatPlayerEverywhereAtTheSameFrame) {
    LockstepHarness harness(3, 3);
    harness.At(2).on_frame = [](Machine& m) {
        LockstepHarness::RandomOrders(m);
        if (GameFrame == 30) QueueExitEvent();
        if (GameFrame == 31) QueueOptionsEvent();
    };
    harness.Run(200);
    // The leaving machine runs its own EXIT and ends; the others drop it at the same frame.
    EXPECT_EQ(harness.At(2).world.executed.back(), "F33 exit");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(harness.At(i).left, (std::vector<std::pair<int, int>>{{harness.At(2).id, 0}}));
        EXPECT_EQ(harness.At(i).checks.size(), 200u);
        harness.With(i, [] {
            EXPECT_EQ(PlayerCount, 2);
            EXPECT_EQ(DialogRequest, 0);
        });
    }
    EXPECT_EQ(harness.At(0).checks, harness.At(1).checks);
    EXPECT_EQ(harness.At(0).world.executed, harness.At(1).world.executed);
}

// A record from a connection must carry that connection's player and side.
TEST(Lockstep, ForgedRecordsAreDroppedOnArrival) {
    LockstepHarness harness(3, 3);
    for (int i = 0; i < 3; ++i) harness.At(i).on_frame = nullptr;
    harness.At(1).on_frame = [&harness](Machine&) {
        if (GameFrame != 5) return;
        auto record = [](uint8_t sender, uint8_t house, EventType type) {
            GameEvent event;
            event.SetType(type);
            event.SetFrameAndHouse(9, house);
            event.SetSender(sender);
            if (type == EventType::FrameInfo) {
                // A true header for the frame before this one.
                event.SetFrameAndHouse(GameFrame + 2, house);
                event.PutU32(event_field::kCheck, GameCheckHistory[(GameFrame - 1) % kGameCheckHistorySize]);
                event.PutU8(event_field::kLead, 3);
            }
            if (type == EventType::Destruct) event.PutU8(12, 0);
            return std::vector<uint8_t>(event.bytes, event.bytes + 13);
        };
        const Machine& two = harness.At(2);
        const Machine& zero = harness.At(0);
        // From machine 2's connection: a header in machine 0's name; then a good header with an
        // event of machine 0's side; then one with machine 2's id on machine 0's side.
        std::vector<uint8_t> forged_header = record(zero.id, zero.house, EventType::FrameInfo);
        auto append = [](std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
            a.insert(a.end(), b.begin(), b.end());
        };
        append(forged_header, record(zero.id, zero.house, EventType::Destruct));
        std::vector<uint8_t> forged_side = record(two.id, two.house, EventType::FrameInfo);
        append(forged_side, record(two.id, zero.house, EventType::Destruct));
        append(forged_side, record(zero.id, two.house, EventType::Destruct));
        harness.Network().Inject(2, 1, forged_header);
        harness.Network().Inject(2, 1, forged_side);
    };
    harness.Run(30);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(harness.At(i).world.executed.empty()) << i;
        EXPECT_TRUE(harness.At(i).boxes.empty()) << i;
    }
    EXPECT_EQ(harness.At(0).checks, harness.At(1).checks);
}

TEST(Lockstep, DifferentGamesBringUpTheOutOfSyncBoxWithBothChoices) {
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        LockstepHarness harness(2, 3);
        harness.At(1).world.AddUnit(MakeTarget(TargetKind::Unit, 50), 2, 0x10001000);  // only here
        harness.At(0).box_answer = answer;
        harness.At(1).box_answer = answer;
        harness.Run(100);
        for (int i = 0; i < 2; ++i) {
            Machine& m = harness.At(i);
            ASSERT_FALSE(m.boxes.empty());
            EXPECT_EQ(m.boxes.front(), lockstep_text::kOutOfSync);
            if (answer == 1) {
                EXPECT_LT(m.checks.size(), 10u);  // the game ended
            } else {
                // The other player is dropped without a message and the game goes on alone.
                EXPECT_EQ(m.left, (std::vector<std::pair<int, int>>{{harness.At(1 - i).id, -1}}));
                EXPECT_EQ(m.checks.size(), 100u);
            }
        }
    }
}

TEST(Lockstep, AnotherScenarioEndsTheFirstSynchronisation) {
    LockstepHarness harness(2, 2);
    harness.With(1, [] { ScenarioCheck ^= 1; });
    harness.Run(20);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(harness.At(i).boxes, std::vector<int>{lockstep_text::kScenarioDiffers});
        EXPECT_EQ(harness.At(i).checks.size(), 1u);
    }
}

TEST(Lockstep, NobodyAnsweringTheFirstSynchronisationTimesOut) {
    for (uint8_t game_type : {uint8_t{2}, uint8_t{3}}) {
        SCOPED_TRACE(game_type);
        LockstepHarness harness(2, game_type);
        harness.At(1).running = false;
        harness.Run(5);
        Machine& m = harness.At(0);
        EXPECT_EQ(m.boxes, std::vector<int>{lockstep_text::kNoResponse});
        EXPECT_EQ(m.checks.size(), 1u);
        EXPECT_GT(m.clock, 3600u);
        EXPECT_LT(m.clock, 3700u);
        if (game_type == 3) {
            // The network's box comes up after 180 ticks and counts the seconds down.
            ASSERT_FALSE(m.wait_boxes.empty());
            EXPECT_EQ(m.wait_boxes.front(), "0 draw 0 56");
            EXPECT_EQ(m.wait_boxes.back(), "0 update 0 0");
        } else {
            EXPECT_TRUE(m.wait_boxes.empty());
        }
    }
}

TEST(Lockstep, ASerialPeerUsingThisMachinesIdEndsTheGame) {
    LockstepHarness harness(2, 2);
    harness.At(1).on_frame = [&harness](Machine&) {
        if (GameFrame != 3) return;
        GameEvent event;
        event.SetType(EventType::FrameInfo);
        event.SetSender(harness.At(0).id);
        harness.Network().Inject(1, 0, std::vector<uint8_t>(event.bytes, event.bytes + 13));
    };
    harness.Run(20);
    EXPECT_EQ(harness.At(0).boxes, std::vector<int>{lockstep_text::kNoResponse});
}

// A hostile player's records, each behind a FRAMEINFO that is its own and true (it claims the
// frame before the one the sender has reached, whose check every machine holds): each is refused and
// counted on arrival, and the game goes on in step, nothing of it executed.
TEST(Lockstep, RecordsAPeerMayNotSendAreRefusedAndCountedAndTheGameGoesOn) {
    LockstepHarness harness(3, 3);
    uint32_t special_before = 0;
    harness.With(0, [&] { special_before = SpecialOptions; });
    struct Forged {
        const char* what;
        EventType type;
        int frame_offset;   // from the frame the event would be stamped for
        uint8_t head_lead;  // 0: the sender's own lead
        int refused;
    };
    const Forged forged[] = {
        {"an ANIMATION", EventType::Animation, 0, 0, 1},
        {"a SPECIAL from another than the host", EventType::Special, 0, 0, 1},
        {"a RESPONSE_TIME from another than the host", EventType::ResponseTime, 0, 0, 1},
        {"a FRAMEINFO among the events", EventType::FrameInfo, 0, 0, 1},
        {"a DESTRUCT for a past frame", EventType::Destruct, -8, 0, 1},
        {"a DESTRUCT for a far frame", EventType::Destruct, 1000, 0, 1},
        {"a head with a lead of 200, and its DESTRUCT", EventType::Destruct, 0, 200, 2},
    };
    harness.At(1).on_frame = [&](Machine& m) {
        LockstepHarness::RandomOrders(m);
        if (GameFrame < 20 || GameFrame >= 20 + static_cast<uint32_t>(std::size(forged))) return;
        const Forged& f = forged[GameFrame - 20];
        const uint8_t lead = f.head_lead ? f.head_lead : static_cast<uint8_t>(FrameLead);
        GameEvent info;
        info.SetType(EventType::FrameInfo);
        info.SetFrameAndHouse(GameFrame - 1 + lead, m.house);
        info.SetSender(m.id);
        info.PutU32(event_field::kCheck, GameCheckHistory[(GameFrame - 1) % kGameCheckHistorySize]);
        info.PutU16(event_field::kCommandCount, SentCommandCount);
        info.PutU8(event_field::kLead, lead);
        GameEvent event;
        MakeEvent(event, f.type);
        event.PutU32(kEventData, 0xFFFFFFFF);
        event.PutU8(event_field::kLead, 20);
        event.SetFrameAndHouse(
            static_cast<uint32_t>(static_cast<int>(GameFrame) + FrameLead + f.frame_offset), m.house);
        event.SetSender(m.id);
        std::vector<uint8_t> packet(info.bytes, info.bytes + kEventSize);
        packet.insert(packet.end(), event.bytes, event.bytes + kEventSize);
        harness.Network().Inject(1, 0, packet);
        harness.Network().Inject(1, 2, packet);
    };
    constexpr int kFrames = 300;
    harness.Run(kFrames);
    int refused = 0;
    for (const Forged& f : forged) refused += f.refused;
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        harness.With(i, [&] {
            EXPECT_EQ(RefusedRecords, static_cast<uint32_t>(refused));
            EXPECT_EQ(SpecialOptions, special_before);
        });
    }
    harness.With(1, [] { EXPECT_EQ(RefusedRecords, 0u); });
    // The host's own RESPONSE_TIME set one lead everywhere.
    int32_t host_lead = 0;
    harness.With(0, [&] { host_lead = FrameLead; });
    for (int i = 1; i < 3; ++i) harness.With(i, [&] { EXPECT_EQ(FrameLead, host_lead); });
    ExpectSameGame(harness, kFrames);
    for (const std::string& line : harness.At(0).world.executed)
        EXPECT_EQ(line.find("destruct"), std::string::npos) << line;
}

// SPECIAL and RESPONSE_TIME are the host's: from it they reach every machine, a lead outside the
// game's excepted.
TEST(Lockstep, TheHostsSpecialAndResponseTimeAreTakenAndALeadOutsideTheGamesIsNot) {
    LockstepHarness harness(2, 3);
    for (int i = 0; i < 2; ++i) harness.At(i).on_frame = nullptr;
    harness.At(0).on_frame = [](Machine&) {
        GameEvent event;
        if (GameFrame == 10) AddToOutgoing(MakeSpecialEvent(event, 0x40));
        for (const auto& [frame, lead] : {std::pair{20u, 7}, std::pair{40u, 200}}) {
            if (GameFrame != frame) continue;
            MakeEvent(event, EventType::ResponseTime).PutU8(event_field::kLead, static_cast<uint8_t>(lead));
            AddToOutgoing(event);
        }
    };
    harness.Run(80);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        harness.With(i, [] { EXPECT_EQ(FrameLead, 7); });
        EXPECT_TRUE(harness.At(i).boxes.empty());
    }
    harness.With(1, [] {
        EXPECT_EQ(SpecialOptions & 0x40, 0x40u);
        EXPECT_EQ(RefusedRecords, 1u);  // the lead of 200
    });
    EXPECT_EQ(harness.At(0).checks, harness.At(1).checks);
}

// Two of three peers fall silent: the first of them in the connection order, and the last. After
// 900 ticks the slowest blocking one goes, the measure starts again, and after another 900 the other;
// the healthy peer between them stays.
TEST(Lockstep, SilentNetworkPeersAreDroppedOneByOneAndTheHealthyOneStays) {
    LockstepHarness harness(4, 3);
    harness.At(1).keep_running = [](Machine&) { return GameFrame < 50; };
    harness.At(3).keep_running = [](Machine&) { return GameFrame < 50; };
    harness.Run(400);
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        Machine& m = harness.At(i);
        EXPECT_EQ(m.left, (std::vector<std::pair<int, int>>{{harness.At(1).id, 1}, {harness.At(3).id, 1}}));
        EXPECT_EQ(m.checks.size(), 400u);
        ASSERT_FALSE(m.wait_boxes.empty());
        // The box names the first silent peer in this machine's connection order (machine 1).
        const std::string named = i == 0 ? "1 draw 0 " : "1 draw 1 ";
        EXPECT_EQ(m.wait_boxes.front().rfind(named, 0), 0u) << m.wait_boxes.front();
    }
    EXPECT_EQ(harness.At(0).checks, harness.At(2).checks);
    EXPECT_EQ(harness.At(0).world.executed, harness.At(2).world.executed);
}

std::vector<std::string> ChatLines;

// The serial link's own packets: a chat line goes to the message list in the sender's colour; a
// sign-off removes the player.
TEST(Lockstep, SerialChatAndSignOffPackets) {
    ChatLines.clear();
    LockstepHarness harness(2, 2);
    harness.At(0).on_frame = [&harness](Machine&) {
        SetFrontEndEntry(&FrontEndServices::text,
                         [](int32_t n) { return n == lockstep_text::kChat ? "%s: %s %x" : ""; });
        SetFrontEndEntry(&FrontEndServices::add_message,
                         [](const char* text, int32_t color, int32_t style, int32_t ticks) {
                             ChatLines.push_back(std::string(text) + "|" + std::to_string(color) + "|" +
                                                 std::to_string(style) + "|" + std::to_string(ticks));
                         });
        if (GameFrame != 5 && GameFrame != 9) return;
        std::vector<uint8_t> packet(80, 0);
        packet[0] = GameFrame == 5 ? 104 : 102;
        std::memcpy(&packet[1], "Ann", 3);
        packet[18] = harness.At(1).id;
        std::memcpy(&packet[46], "go north", 8);
        packet[74] = 0x30;
        harness.Network().Inject(1, 0, packet);
    };
    harness.Run(40);
    Machine& m = harness.At(0);
    EXPECT_EQ(ChatLines, std::vector<std::string>{"Ann: go north %x|3|16454|600"});
    EXPECT_EQ(m.left, (std::vector<std::pair<int, int>>{{harness.At(1).id, 0}}));
}

// The other machine's game ends: it sends the sign-off (EXIT, every other byte zero) and is gone.
// Whichever ids the two players have (the sign-off's zero sender byte may be either's, or neither's),
// the one who stays hears that player sign off at once and plays on alone.
TEST(Lockstep, ASerialSignOffLeavesTheOtherPlayingAloneWhateverTheIds) {
    const std::vector<std::vector<uint8_t>> id_cases = {{0x10, 0x21}, {0x00, 0x21}, {0x10, 0x00}};
    for (const std::vector<uint8_t>& ids : id_cases) {
        SCOPED_TRACE(std::to_string(ids[0]) + " " + std::to_string(ids[1]));
        LockstepHarness harness(2, 2, ids);
        harness.At(1).keep_running = [&harness](Machine&) {
            if (GameFrame != 40) return true;
            std::vector<uint8_t> sign_off(kEventSize, 0);
            sign_off[0] = static_cast<uint8_t>(EventType::Exit);
            EXPECT_TRUE(IsSerialSignOff(sign_off.data(), kEventSize));
            for (int copy = 0; copy < 2; ++copy) harness.Network().Inject(1, 0, sign_off);
            return false;
        };
        harness.Run(300);
        Machine& m = harness.At(0);
        EXPECT_EQ(m.left, (std::vector<std::pair<int, int>>{{ids[1], 0}}));
        EXPECT_TRUE(m.boxes.empty());
        EXPECT_EQ(m.checks.size(), 300u);
        // No wait for the one who left: no reconnection's 900 ticks.
        EXPECT_LT(m.clock, 300u + 900u);
    }
}

TEST(Lockstep, ANetworkGameWhoseEveryPeerHasLeftGoesOnAlone) {
    LockstepHarness harness(2, 3);
    harness.At(1).keep_running = [](Machine&) { return GameFrame < 20; };
    harness.Run(300);
    Machine& m = harness.At(0);
    EXPECT_EQ(m.left, (std::vector<std::pair<int, int>>{{harness.At(1).id, 1}}));
    EXPECT_EQ(m.checks.size(), 300u);
    EXPECT_LT(m.clock, 300u + 1000u);
}

TEST(Lockstep, ASilentSerialPeerStartsTheReconnectionAndAFailedOneEndsTheGame) {
    LockstepHarness harness(2, 2);
    harness.At(1).keep_running = [](Machine&) { return GameFrame < 20; };
    harness.Run(100);
    Machine& m = harness.At(0);
    EXPECT_LT(m.checks.size(), 25u);
    EXPECT_GT(m.clock, 900u);
    EXPECT_TRUE(m.boxes.empty());
}

}  // namespace
