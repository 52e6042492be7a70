/*
 * Runs several network machines in one process for the set-up tests. A machine goes from Setup,
 * which opens its join dialog, to Host if it is to host, and Round then steps the dialogs. Time
 * stands still except in Round and ServiceAll, which each advance the shared clock by one tick.
 */
#include "tests/multiplayer/net_machines.h"

#include <gtest/gtest.h>

void RecordingScreen::AddMessage(const char* text, int32_t color, int32_t style, int32_t ticks) {
    lines.push_back({text, color, style, ticks});
}

const char* RecordingScreen::Text(int32_t number) {
    switch (number) {
        case net_text::kChatLine: return "%s: %s";
        case net_text::kPlayerLost: return "%s was lost";
        case net_text::kPlayerSignedOff: return "%s left";
        case net_text::kLastPlayerLeft: return "alone";
        default: text_ = "T" + std::to_string(number); return text_.c_str();
    }
}

NetMachines::NetMachines(int count) : network_(count) {
    for (int i = 0; i < count; ++i) {
        auto machine = std::make_unique<Machine>();
        machine->manager = MakeGameIpxManager(network_.Driver(i));
        // A wait inside one machine calls Background, which services all the machines; without
        // that, nobody could answer while it waits.
        machine->screen = std::make_unique<RecordingScreen>([this] { ServiceAll(); });
        machine->game = std::make_unique<NetworkGame>(*machine->manager, machine->state, *machine->screen);
        EXPECT_TRUE(machine->game->StartNetwork()) << i;
        machine->manager->IpxSetTiming(30, -1, 600);
        machine->state.Connection.InNetSetup = true;
        machines_.push_back(std::move(machine));
    }
}

IpxAddress NetMachines::AddressOf(int i) {
    // The network number is the same for all machines, so the node alone tells them apart.
    const uint8_t network[4] = {};
    return IpxAddress(network, network_.Driver(i)->LocalNode());
}

void NetMachines::Setup(int i, const char* name, int32_t color, uint8_t house) {
    Machine& m = (*this)[i];
    CopyNetName(m.state.PlayerName, name);
    m.state.PreferredColor = color;
    m.state.PlayerHouse = house;
    m.join = std::make_unique<NetJoinSetup>(*m.game);
    m.join->Open();
}

void NetMachines::Host(int i) {
    Machine& m = (*this)[i];
    // Setup must have run for this machine, since its join dialog is used here. If NewGame
    // refuses, the ASSERT returns and the join dialog stays open.
    ASSERT_EQ(m.join->NewGame(), 0);
    m.join->Close();
    m.join.reset();
    m.host = std::make_unique<NetHostSetup>(*m.game);
    m.host->Open();
}

void NetMachines::Round() {
    for (auto& machine : machines_) {
        if (machine->host) {
            machine->host->Step();
        } else if (machine->join) {
            machine->join->Step();
        }
    }
    ticks_.Advance();
}

bool NetMachines::RoundsUntil(const std::function<bool()>& done, int most) {
    // The condition is tested before each round and once more after the last, so even a limit of 0
    // tests it.
    for (int i = 0; i < most; ++i) {
        if (done()) return true;
        Round();
    }
    return done();
}

void NetMachines::ServiceAll() {
    for (auto& machine : machines_) machine->manager->IpxService();
    ticks_.Advance();
}
