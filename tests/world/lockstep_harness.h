#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "world/event_execute.h"
#include "world/event_queue.h"
#include "world/lockstep.h"
#include "world/lockstep_transport.h"
#include "world_fakes.h"

// Several machines of one multiplayer game in one test process. Each machine runs its frames on its
// own thread, but only one thread runs at a time: a machine hands the turn on whenever its frame
// step waits and after every frame, so a run is repeatable. At each hand-over the machine's share of
// the simulation's globals is saved and the next machine's restored, so every machine has its own
// queues, frame counter, random generator and world. The machines talk over an in-process network
// that can delay, reorder and lose packets and cut connections.

class LoopbackNetwork;

// A small deterministic world: a few units per side that walk toward their destinations, a step
// of the library generator's numbers each frame, and a log of every order executed.
class SimWorld : public FakeEventWorld {
  public:
    struct Unit {
        int owner = 0;
        Coordinate coord = 0;
        Coordinate destination = 0;
    };
    std::map<Target, Unit> units;
    std::vector<std::string> executed;

    void AddUnit(Target target, int owner, Coordinate coord);
    void Tick();
    void StepCheck(uint32_t* check) const;

    bool IsLiveCombatObject(Target t) override { return units.count(t) != 0; }
    bool ObjectExists(Target t) override { return units.count(t) != 0; }
    HouseSlot OwnerOf(Target t) override {
        return units.count(t) ? static_cast<HouseSlot>(units[t].owner) : HouseSlot::kNone;
    }
    ObjectKind KindOf(Target) override { return ObjectKind::Unit; }
    bool IsTethered(Target) override { return false; }
    bool IsOffMap(Target) override { return false; }
    bool IsInTeam(Target) override { return false; }
    bool PlayerAlliedWith(Target) override { return false; }
    void AssignDestination(Target t, Target destination) override;
    void ScheduleHouseDestruction(HouseSlot house) override;
    void PlayExitSpeech() override;
};

struct SavedGlobals;

struct Machine {
    int index = 0;
    uint8_t id = 0;
    uint8_t house = 0;
    SimWorld world;
    std::unique_ptr<LockstepTransport> transport;
    MemoryRecording recording;
    std::unique_ptr<SavedGlobals> saved;
    uint32_t clock = 0;
    std::mt19937 orders;
    bool done = false;
    bool running = true;  // false: the machine hangs silently and never takes its turn again

    // What the machine saw: its game check at every frame, the message boxes and waiting boxes by
    // text number, the players it was told have left (id, reason).
    std::vector<uint32_t> checks;
    std::vector<int> boxes;
    std::vector<std::string> wait_boxes;
    std::vector<std::pair<int, int>> left;
    int box_answer = 0;
    int reconnect_answer = 0;

    // Called at the start of every frame with the machine's globals in place; by default it orders
    // one of its own units to a random cell on about a third of the frames.
    std::function<void(Machine&)> on_frame;
    // Called before each frame; return false to make the machine hang from that frame on.
    std::function<bool(Machine&)> keep_running;
};

class LockstepHarness {
  public:
    // `count` machines in a game of `game_type` (2 null-modem, 3 IPX); every player's side has three
    // units. Machine 0 is the host. `ids` gives the machines' player ids (by default 10h, 21h, ...).
    LockstepHarness(int count, uint8_t game_type, std::vector<uint8_t> ids = {});
    ~LockstepHarness();

    LoopbackNetwork& Network() { return *network_; }
    Machine& At(int index) { return *machines_[static_cast<size_t>(index)]; }
    int Count() const { return static_cast<int>(machines_.size()); }

    // Runs every machine for up to `frames` frames (or until its game ends).
    void Run(int frames);

    // The default orders of a machine: a MEGAMISSION for one of its units on about a third of its
    // frames, from its own random sequence.
    static void RandomOrders(Machine& machine);

    // Runs `body` with machine `index`'s globals in place (between runs).
    void With(int index, const std::function<void()>& body);

  private:
    friend void HarnessYield();
    void Yield(Machine& me);
    void Finish(Machine& me);
    void PassTurn(int from);
    void WaitTurn(Machine& me, std::unique_lock<std::mutex>& lock);
    void MachineThread(Machine& me, int frames);

    std::unique_ptr<LoopbackNetwork> network_;
    std::vector<std::unique_ptr<Machine>> machines_;
    std::mutex mutex_;
    std::condition_variable turn_changed_;
    int turn_ = -1;
    uint64_t passes_ = 0;
};

// An in-process network: one inbox per machine, a delay and jitter in hand-over rounds, loss of
// unacknowledged packets, and connections that can be cut.
class LoopbackNetwork {
  public:
    struct Packet {
        int from = 0;
        std::vector<uint8_t> data;
        uint64_t due = 0;
        bool ack = false;
    };

    explicit LoopbackNetwork(int machines);

    void Send(int from, int to, const uint8_t* data, int length, bool ack);
    bool Receive(int to, std::vector<uint8_t>* data, int* from);
    // Puts a packet straight into a machine's inbox, as if it came from `from`.
    void Inject(int from, int to, std::vector<uint8_t> data);
    int Pending(int from) const;

    uint64_t round = 0;
    int delay = 1;
    int jitter = 0;
    int loss_percent = 0;  // of packets that ask no acknowledgement
    std::vector<std::vector<bool>> linked;

  private:
    std::vector<std::vector<Packet>> inboxes_;
    std::mt19937 random_{12345};
};

// A connection set of one machine over the loopback network: one peer for a serial game, every
// other machine in order for a network game.
class LoopbackTransport : public LockstepTransport {
  public:
    LoopbackTransport(LoopbackNetwork& network, Machine& self, std::vector<Machine*> peers, bool serial);

    void Send(const uint8_t* data, int length, bool ack) override;
    bool Receive(uint8_t* buffer, int capacity, int* length, uint8_t* from) override;
    void Service() override {}
    int ConnectionCount() override;
    int ConnectionIdAt(int index) override;
    int ResponseTime() override { return response_time; }
    void SetTiming(int retry_delay, int max_retries, int timeout) override;
    void ResetResponseTimes() override { ++resets; }
    int PendingSends() override;
    int MaxMessageLength() override { return serial_ ? 512 : 533; }
    bool Reconnect() override;
    void PlayerLeft(uint8_t id, int reason) override;

    int response_time = 0;
    int forced_pending = -1;  // when 0 or more, PendingSends answers this
    int resets = 0;
    std::vector<std::string> timings;
    std::vector<int> sent_lengths;

  private:
    LoopbackNetwork& network_;
    Machine& self_;
    std::vector<Machine*> peers_;
    bool serial_;
};
