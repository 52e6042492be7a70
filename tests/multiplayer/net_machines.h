#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "multiplayer/net_host.h"
#include "multiplayer/net_join.h"
#include "multiplayer/network_game.h"
#include "tests/support/loopback_machines.h"
#include "tests/support/tick_clock.h"

// The screen of a test machine: it keeps the lines and boxes it was asked to show, gives every text
// number a format of its own, and lets time pass for every machine of the test.
class RecordingScreen : public NetScreen {
  public:
    explicit RecordingScreen(std::function<void()> background) : background_(std::move(background)) {}
    void AddMessage(const char* text, int32_t color, int32_t style, int32_t ticks) override;
    void RedrawMap() override { ++redraws; }
    void Background() override { background_(); }
    const char* Text(int32_t number) override;
    void MessageBox(int32_t text, int32_t) override { boxes.push_back(text); }

    struct Line {
        std::string text;
        int32_t color, style, ticks;
    };
    std::vector<Line> lines;
    std::vector<int32_t> boxes;
    int redraws = 0;

  private:
    std::function<void()> background_;
    std::string text_;
};

// Machines of a network game in one process, each with its own IPX driver on a loopback address, its
// IPX manager, its multiplayer state and its screen, on the manual tick clock.
class NetMachines {
  public:
    explicit NetMachines(int count);

    struct Machine {
        std::unique_ptr<IpxManager> manager;
        MultiplayerState state;
        std::unique_ptr<RecordingScreen> screen;
        std::unique_ptr<NetworkGame> game;
        std::unique_ptr<NetJoinSetup> join;
        std::unique_ptr<NetHostSetup> host;
    };

    int Count() const { return static_cast<int>(machines_.size()); }
    Machine& operator[](int i) { return *machines_[static_cast<size_t>(i)]; }
    IpxAddress AddressOf(int i);
    // Names the machine's player and opens its network setup.
    void Setup(int i, const char* name, int32_t color, uint8_t house = 0);
    // Machine i hosts a game under its name.
    void Host(int i);

    // One pass of every machine's setup dialog that runs (host or join), then a tick.
    void Round();
    // Rounds until the condition holds; false when it did not within `most` rounds.
    bool RoundsUntil(const std::function<bool()>& done, int most = 600);
    // Services every manager and moves time on one tick: what a wait of any machine lets happen.
    void ServiceAll();

    uint32_t Now() const { return ticks_.Now(); }

  private:
    ManualTicks ticks_;
    LoopbackMachines network_;
    std::vector<std::unique_ptr<Machine>> machines_;
};
