/*
 * Runs several copies of a lockstep game in one process, one thread per machine, though just the
 * thread holding the turn may touch the simulation's globals. A machine takes up its saved
 * globals, plays until it yields, stores them again and hands the turn on, so a waiting loop in
 * one machine lets the others progress. Packets travel through an in-memory network whose time is
 * counted in completed rounds of turns, not in seconds. Tests set up machines through With, call
 * Run for a number of frames and then compare what each machine recorded.
 */
#include "lockstep_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/random.h"
#include "core/timer.h"
#include "tests/support/front_end_entry.h"
#include "world/game_check.h"
#include "world/game_session.h"
#include "world/recording.h"
#include "world/world_text.h"

// Everything of the simulation's globals that belongs to one machine.
struct SavedGlobals {
    EventRing<kOutgoingEventCapacity> outgoing;
    EventRing<kDoEventCapacity> do_list;
    uint32_t game_frame = 0;
    GameMode game_type = GameMode::Single;
    bool in_progress = true;
    uint8_t dialog = 0;
    uint32_t special = 0;
    uint8_t house = 0;
    uint8_t id = 0;
    int32_t player_count = 0;
    uint8_t ids[kMaxPlayers] = {};
    uint8_t houses[kMaxPlayers] = {};
    int32_t record_on = 0;
    int32_t playback_on = 0;
    int32_t lead = 3;
    PeerProgress peers[kMaxPeers];
    uint16_t sent = 0;
    bool in_sync = true;
    uint32_t refused = 0;
    uint32_t check = 0;
    uint32_t history[kGameCheckHistorySize] = {};
    uint32_t scenario_check = 0;
    uint32_t random_state = 0;
    // These three pointers are borrowed. The world, transport and recording belong to the Machine,
    // which must therefore stay at the same address between Save and Restore.
    EventWorld* world = nullptr;
    LockstepTransport* transport = nullptr;
    RecordingStream* stream = nullptr;
};

namespace {

// Each machine thread has its own copy, so the hooks, which receive no context argument, can find
// the machine they act for. It is null outside Enter and the end of a turn.
thread_local Machine* Current = nullptr;
bool Aborting = false;
LockstepHarness* ActiveHarness = nullptr;

// Save and Restore must list the same globals. One missing from either would carry over from the
// machine that ran before, and the machines would affect each other by a path other than the
// network.
void Save(SavedGlobals& s) {
    s.outgoing = OutgoingEventList;
    s.do_list = DoEventList;
    s.game_frame = GameFrame;
    s.game_type = GameType;
    s.in_progress = GameRunning;
    s.dialog = DialogRequest;
    s.special = SpecialOptions;
    s.house = PlayerHouseIndex;
    s.id = PlayerId;
    s.player_count = PlayerCount;
    std::memcpy(s.ids, PlayerIds, sizeof s.ids);
    std::memcpy(s.houses, PlayerHouseOfIndex, sizeof s.houses);
    s.record_on = RecordOn;
    s.playback_on = PlaybackOn;
    s.lead = FrameLead;
    std::copy(std::begin(PeerProgressList), std::end(PeerProgressList), s.peers);
    s.sent = SentCommandCount;
    s.in_sync = ScenarioInSync;
    s.refused = RefusedRecords;
    s.check = GameCheck;
    std::memcpy(s.history, GameCheckHistory, sizeof s.history);
    s.scenario_check = ScenarioCheck;
    s.random_state = RandomLibraryState;
    s.world = CurrentEventWorld();
    s.transport = CurrentLockstepTransport();
    s.stream = CurrentRecordingStream();
}

void Restore(const SavedGlobals& s) {
    OutgoingEventList = s.outgoing;
    DoEventList = s.do_list;
    GameFrame = s.game_frame;
    GameType = s.game_type;
    GameRunning = s.in_progress;
    DialogRequest = s.dialog;
    SpecialOptions = s.special;
    PlayerHouseIndex = s.house;
    PlayerId = s.id;
    PlayerCount = s.player_count;
    std::memcpy(PlayerIds, s.ids, sizeof s.ids);
    std::memcpy(PlayerHouseOfIndex, s.houses, sizeof s.houses);
    RecordOn = s.record_on;
    PlaybackOn = s.playback_on;
    FrameLead = s.lead;
    std::copy(std::begin(s.peers), std::end(s.peers), PeerProgressList);
    SentCommandCount = s.sent;
    ScenarioInSync = s.in_sync;
    RefusedRecords = s.refused;
    GameCheck = s.check;
    std::memcpy(GameCheckHistory, s.history, sizeof s.history);
    ScenarioCheck = s.scenario_check;
    RandomLibraryState = s.random_state;
    SetEventWorld(s.world);
    SetLockstepTransport(s.transport);
    SetRecordingStream(s.stream);
}

// The game check hook is a plain function without an object, so the world is looked up through
// Current. With no machine entered, the check value stays as it was.
void StepCurrentWorld(uint32_t* check) {
    if (Current) Current->world.StepCheck(check);
}

// Takes up a machine's globals; the world's clock reads the machine's own, which only its passes move.
void Enter(Machine& machine) {
    Restore(*machine.saved);
    Current = &machine;
    // The clock is set stopped, so real time never reaches the simulation. Timeouts therefore
    // depend on the number of yields alone and not on how fast the host runs.
    TickClock.Set(static_cast<int32_t>(machine.clock), false);
}

int32_t HookMessageBox(int32_t text, int32_t, int32_t) {
    Current->boxes.push_back(text);
    return Current->box_answer;
}

// Each call is kept as one line of text that a test can compare, so mode 1 with draw set, slowest
// 2 and 5 seconds gives "1 draw 2 5".
void HookWaitBox(int32_t mode, bool draw, int32_t slowest, int32_t seconds) {
    Current->wait_boxes.push_back(std::to_string(mode) + (draw ? " draw " : " update ") +
                                  std::to_string(slowest) + " " + std::to_string(seconds));
}

}  // namespace

// Does nothing unless a machine is entered and Run is active, so code called through With can
// reach the background entry without waiting for a turn nobody would hand back.
void HarnessYield() {
    if (Current && ActiveHarness) ActiveHarness->Yield(*Current);
}

// ------------------------------------------------------------------------------------------------

void SimWorld::AddUnit(Target target, int owner, Coordinate coord) { units[target] = {owner, coord, coord}; }

void SimWorld::Tick() {
    for (auto& [target, unit] : units) {
        // One number is drawn per unit even if it has already arrived, so the count of draws in a
        // frame depends on the number of units and not on their positions. The step is 16, 32 or
        // 48.
        const int step = RandomBetween(1, 3) * 16;
        const int x = CoordX(unit.coord), dx = CoordX(unit.destination);
        const int y = CoordY(unit.coord), dy = CoordY(unit.destination);
        // The clamp stops a unit exactly on its destination: from 100 towards 110 with step 16,
        // min(116, 110) gives 110. Once there, the other branch picks max(94, 110) and it stays
        // put.
        const int nx = x < dx ? std::min(x + step, dx) : std::max(x - step, dx);
        const int ny = y < dy ? std::min(y + step, dy) : std::max(y - step, dy);
        unit.coord = MakeCoord(static_cast<uint32_t>(nx), static_cast<uint32_t>(ny));
    }
}

void SimWorld::StepCheck(uint32_t* check) const {
    // Adding the target ties a position to its unit, so a unit in the wrong place shows up in the
    // check even if another unit's position would match.
    for (const auto& [target, unit] : units) CrcStep(check, unit.coord + target);
}

void SimWorld::AssignDestination(Target t, Target destination) {
    // The frame is part of the entry, so two machines' logs agree only if they ran the same order
    // in the same frame. Unit 5 sent to target 9 in frame 12 reads "F12 5 -> 9".
    executed.push_back("F" + std::to_string(GameFrame) + " " + std::to_string(t) + " -> " +
                       std::to_string(destination));
    // Orders to anything but a cell are logged, but leave the unit's destination unchanged.
    if (TargetKindOf(destination) == TargetKind::Cell)
        units[t].destination = CellToCoord(static_cast<CellNumber>(TargetIndexOf(destination)));
}

void SimWorld::ScheduleHouseDestruction(HouseSlot house) {
    executed.push_back("F" + std::to_string(GameFrame) + " destruct " + std::to_string(SlotNumber(house)));
}

void SimWorld::PlayExitSpeech() { executed.push_back("F" + std::to_string(GameFrame) + " exit"); }

// ------------------------------------------------------------------------------------------------

LoopbackNetwork::LoopbackNetwork(int machines)
    : linked(static_cast<size_t>(machines), std::vector<bool>(static_cast<size_t>(machines), true)),
      inboxes_(static_cast<size_t>(machines)) {}

// Links are directional, and a cut one drops even packets sent with ack. Random loss spares those,
// so they stand for traffic that does get through, late at worst.
void LoopbackNetwork::Send(int from, int to, const uint8_t* data, int length, bool ack) {
    if (!linked[static_cast<size_t>(from)][static_cast<size_t>(to)]) return;
    if (!ack && loss_percent > 0 && static_cast<int>(random_() % 100) < loss_percent) return;
    Packet packet;
    packet.from = from;
    packet.data.assign(data, data + length);
    // With round 10, delay 2 and jitter 3 the packet falls due in round 12 to 15. Jitter is drawn
    // per packet, so a later packet can overtake an earlier one.
    packet.due = round + static_cast<uint64_t>(delay) +
                 (jitter > 0 ? random_() % static_cast<uint32_t>(jitter + 1) : 0);
    packet.ack = ack;
    inboxes_[static_cast<size_t>(to)].push_back(std::move(packet));
}

// Takes the first packet in queue order that is due, not the one due earliest, and skips over
// those still under way. Data and sender are written only when it returns true.
bool LoopbackNetwork::Receive(int to, std::vector<uint8_t>* data, int* from) {
    auto& inbox = inboxes_[static_cast<size_t>(to)];
    for (auto it = inbox.begin(); it != inbox.end(); ++it) {
        if (it->due > round) continue;
        // The link is tested again on arrival, so cutting it also loses packets already under way.
        // The erase invalidates the iterator, hence the fresh search.
        if (!linked[static_cast<size_t>(it->from)][static_cast<size_t>(to)]) {
            inbox.erase(it);
            return Receive(to, data, from);
        }
        *data = std::move(it->data);
        *from = it->from;
        inbox.erase(it);
        return true;
    }
    return false;
}

// Puts a packet at the head of the inbox, due at once, without loss or delay. Receive still tests
// the link from the given sender.
void LoopbackNetwork::Inject(int from, int to, std::vector<uint8_t> data) {
    Packet packet;
    packet.from = from;
    packet.data = std::move(data);
    packet.due = round;
    inboxes_[static_cast<size_t>(to)].insert(inboxes_[static_cast<size_t>(to)].begin(), std::move(packet));
}

// An ack packet counts as pending until the receiver takes it or it is discarded on a cut link, so
// one message to two peers counts twice at first.
int LoopbackNetwork::Pending(int from) const {
    int pending = 0;
    for (const auto& inbox : inboxes_) {
        for (const Packet& packet : inbox) pending += packet.from == from && packet.ack;
    }
    return pending;
}

// ------------------------------------------------------------------------------------------------

LoopbackTransport::LoopbackTransport(LoopbackNetwork& network, Machine& self, std::vector<Machine*> peers,
                                     bool serial)
    : network_(network), self_(self), peers_(std::move(peers)), serial_(serial) {}

// The length is noted once per call, while each peer gets its own packet with its own chance of
// loss and its own delay.
void LoopbackTransport::Send(const uint8_t* data, int length, bool ack) {
    sent_lengths.push_back(length);
    for (Machine* peer : peers_) network_.Send(self_.index, peer->index, data, length, ack);
}

bool LoopbackTransport::Receive(uint8_t* buffer, int capacity, int* length, uint8_t* from) {
    std::vector<uint8_t> data;
    int sender = 0;
    while (network_.Receive(self_.index, &data, &sender)) {
        auto peer =
            std::find_if(peers_.begin(), peers_.end(), [&](Machine* m) { return m->index == sender; });
        // The packet is already out of the inbox here, so skipping it drops it for good and the
        // loop tries the next one.
        if (peer == peers_.end()) continue;  // a connection already deleted
        *length = std::min(static_cast<int>(data.size()), capacity);
        std::memcpy(buffer, data.data(), static_cast<size_t>(*length));
        *from = (*peer)->id;
        return true;
    }
    return false;
}

int LoopbackTransport::ConnectionCount() {
    // A serial game reports a single connection however many peers there are, and none once the
    // last has left.
    if (serial_) return peers_.empty() ? 0 : 1;
    return static_cast<int>(peers_.size());
}

int LoopbackTransport::ConnectionIdAt(int index) {
    if (index < 0 || index >= static_cast<int>(peers_.size())) return -1;
    return peers_[static_cast<size_t>(index)]->id;
}

void LoopbackTransport::SetTiming(int retry_delay, int max_retries, int timeout) {
    timings.push_back(std::to_string(retry_delay) + " " + std::to_string(max_retries) + " " +
                      std::to_string(timeout));
}

int LoopbackTransport::PendingSends() {
    // A negative forced_pending means the real count. Zero is a valid override and reports that
    // nothing is outstanding.
    return forced_pending >= 0 ? forced_pending : network_.Pending(self_.index);
}

bool LoopbackTransport::Reconnect() { return self_.reconnect_answer != 0; }

void LoopbackTransport::PlayerLeft(uint8_t id, int reason) {
    self_.left.emplace_back(id, reason);
    // The peer goes first, so nothing more is sent to it and its late packets are dropped by
    // Receive, even if the player list no longer holds the id.
    peers_.erase(std::remove_if(peers_.begin(), peers_.end(), [&](Machine* m) { return m->id == id; }),
                 peers_.end());
    const int index = PlayerIndexOfId(id);
    if (index < 0) return;
    // Both arrays shift together to keep each id beside its house: ids A, B, C without B become A,
    // C with a count of 2. This edits the live globals, so the owning machine must be the one
    // entered.
    for (int i = index; i + 1 < PlayerCount; ++i) {
        PlayerIds[i] = PlayerIds[i + 1];
        PlayerHouseOfIndex[i] = PlayerHouseOfIndex[i + 1];
    }
    --PlayerCount;
}

// ------------------------------------------------------------------------------------------------

LockstepHarness::LockstepHarness(int count, uint8_t game_type, std::vector<uint8_t> ids)
    : network_(new LoopbackNetwork(count)) {
    ResetWorldState();
    for (int i = 0; i < count; ++i) {
        auto machine = std::make_unique<Machine>();
        machine->index = i;
        // Machines without a given id get 0x10, 0x21, 0x32 and so on, which differ from their
        // indexes, so code that mixes up the two is noticed.
        machine->id = i < static_cast<int>(ids.size()) ? ids[static_cast<size_t>(i)]
                                                       : static_cast<uint8_t>(0x10 * (i + 1) + i);
        machine->house = static_cast<uint8_t>(i + 1);
        // Orders come from a separate generator, seeded differently per machine. Drawing them from
        // the simulation's random numbers would put the machines out of step.
        machine->orders.seed(static_cast<uint32_t>(1000 + i));
        machine->on_frame = RandomOrders;
        machines_.push_back(std::move(machine));
    }
    // A second pass is needed because each transport and player list refers to all the machines,
    // which must exist by then.
    for (auto& machine : machines_) {
        std::vector<Machine*> peers;
        for (auto& other : machines_) {
            if (other != machine) peers.push_back(other.get());
        }
        machine->transport = std::make_unique<LoopbackTransport>(*network_, *machine, peers, game_type != 3);
        // Every world holds the units of all players, placed alike. Machine 1 owns units 4, 5 and
        // 6, which belong to house 2 and start at cells 906, 910 and 914.
        for (int i = 0; i < count; ++i) {
            for (int k = 0; k < 3; ++k) {
                machine->world.AddUnit(MakeTarget(TargetKind::Unit, static_cast<uint32_t>(4 * i + k)), i + 1,
                                       CellToCoord(static_cast<CellNumber>(64 * (10 + 4 * i) + 10 + 4 * k)));
            }
        }
        machine->world.house_count = count + 1;

        // Each machine's globals are built live from a clean state and then captured by Save. The
        // seed and scenario check are the same for all, so the machines start in step.
        ResetWorldState();
        GameType = static_cast<GameMode>(game_type);
        PlayerHouseIndex = machine->house;
        PlayerId = machine->id;
        PlayerCount = count;
        for (int i = 0; i < count; ++i) {
            PlayerIds[i] = machines_[static_cast<size_t>(i)]->id;
            PlayerHouseOfIndex[i] = machines_[static_cast<size_t>(i)]->house;
        }
        SeedRandomNumbers(777);
        ScenarioCheck = 0x5CE7A210;
        SetEventWorld(&machine->world);
        SetLockstepTransport(machine->transport.get());
        SetRecordingStream(&machine->recording);
        machine->saved = std::make_unique<SavedGlobals>();
        Save(*machine->saved);
    }
    ResetWorldState();
}

LockstepHarness::~LockstepHarness() { ResetWorldState(); }

// Gives an order on about one call in three, always to one of the machine's own three units. It
// only queues the event, which ProcessEventQueue handles later in the frame.
void LockstepHarness::RandomOrders(Machine& machine) {
    if (machine.orders() % 3 != 0) return;
    const Target unit =
        MakeTarget(TargetKind::Unit, static_cast<uint32_t>(4 * machine.index) + machine.orders() % 3);
    const Target cell = CellToTarget(static_cast<CellNumber>(machine.orders() % 4096));
    QueueMegaMissionEvent(unit, 3, 0, cell);
}

// Runs the body on the calling thread with this machine's globals in place and keeps what it
// changed. Call it only outside Run, because the final reset would wipe the globals of the machine
// whose turn it is.
void LockstepHarness::With(int index, const std::function<void()>& body) {
    Machine& machine = At(index);
    Enter(machine);
    body();
    Save(*machine.saved);
    Current = nullptr;
    ResetWorldState();
}

void LockstepHarness::WaitTurn(Machine& me, std::unique_lock<std::mutex>& lock) {
    turn_changed_.wait(lock, [&] { return turn_ == me.index; });
}

// The caller must hold mutex_. The search ends at the caller itself, so a lone machine gets its
// turn back.
void LockstepHarness::PassTurn(int from) {
    const int count = Count();
    for (int step = 1; step <= count; ++step) {
        const int next = (from + step) % count;
        Machine& machine = At(next);
        if (!machine.done && machine.running) {
            // Reaching an index no higher than the caller's means the order has wrapped: with
            // three machines 2 to 0 counts a round, 0 to 1 does not. A lone machine wraps each
            // time, so delayed packets still fall due.
            if (next <= from) ++network_->round;  // a hand-over round is complete
            turn_ = next;
            turn_changed_.notify_all();
            return;
        }
    }
    // No machine can run any more, and -1 matches no index.
    turn_ = -1;
    turn_changed_.notify_all();
}

// Reached after each frame and from the background entry inside waiting loops. The globals must be
// saved before the turn is passed, since the next machine overwrites them.
void LockstepHarness::Yield(Machine& me) {
    Save(*me.saved);
    ++me.clock;
    std::unique_lock<std::mutex> lock(mutex_);
    // A run that never ends is a failure of the test, not a hang of the suite: every wait is
    // answered with Esc from then on.
    if (++passes_ > 4'000'000) Aborting = true;
    PassTurn(me.index);
    // If the caller was marked as not running and no other machine is left, it takes the turn
    // back, or it would wait forever.
    if (turn_ == -1) turn_ = me.index;
    WaitTurn(me, lock);
    // From here the turn alone guards the globals. Keeping the mutex while playing would block
    // this thread at its own next Yield.
    lock.unlock();
    Enter(me);
}

void LockstepHarness::Finish(Machine& me) {
    Save(*me.saved);
    std::unique_lock<std::mutex> lock(mutex_);
    me.done = true;
    PassTurn(me.index);
}

void LockstepHarness::MachineThread(Machine& me, int frames) {
    {
        // Nothing of the simulation may be touched before the first turn, as another machine may
        // already be playing.
        std::unique_lock<std::mutex> lock(mutex_);
        WaitTurn(me, lock);
    }
    Enter(me);
    // GameRunning is this machine's own value, because Yield has restored its globals before the
    // test is made.
    for (int frame = 0; frame < frames && GameRunning; ++frame) {
        if (me.keep_running && !me.keep_running(me)) {
            // The machine falls silent: it keeps its turn away from nobody and is never resumed.
            Save(*me.saved);
            std::unique_lock<std::mutex> lock(mutex_);
            // Clearing running outlasts this Run, so later runs leave the machine out. Finish sets
            // only done, which the next Run clears.
            me.running = false;
            me.done = true;
            PassTurn(me.index);
            Current = nullptr;
            return;
        }
        if (me.on_frame) me.on_frame(me);
        me.world.Tick();
        ProcessEventQueue();
        // The check is stored before the frame number moves on, one entry per frame played, so
        // equal positions in two machines' lists can be compared.
        me.checks.push_back(GameCheck);
        ++GameFrame;
        Yield(me);
    }
    Finish(me);
    Current = nullptr;
}

void LockstepHarness::Run(int frames) {
    ResetWorldState();
    ActiveHarness = this;
    // Every Enter overwrites the shared clock, so its time and running state are kept here and put
    // back at the end.
    const int32_t tick_clock = TickClock.Time();
    const bool tick_clock_running = TickClock.Running();
    SetFrontEndEntry(&FrontEndServices::background, HarnessYield);
    SetFrontEndEntry(&FrontEndServices::message_box, HookMessageBox);
    SetFrontEndEntry(&FrontEndServices::wait_box, HookWaitBox);
    SetFrontEndEntry(&FrontEndServices::escape_pressed, [] { return Aborting; });
    SetGameCheckObjectsHook(StepCurrentWorld);
    // Machines continue from their saved globals, so a second Run plays further frames rather than
    // starting over.
    for (auto& machine : machines_) machine->done = !machine->running;

    std::vector<std::thread> threads;
    {
        // The lowest running machine starts. The turn is set before any thread exists, and each
        // thread tests it on arrival, so a turn given to one not yet started is not lost.
        std::unique_lock<std::mutex> lock(mutex_);
        turn_ = -1;
        for (auto& machine : machines_) {
            if (!machine->done) {
                turn_ = machine->index;
                break;
            }
        }
    }
    for (auto& machine : machines_) {
        // The pointer is copied into the lambda because the loop variable refers to the next
        // machine by the time the thread may read it.
        if (!machine->done)
            threads.emplace_back([this, m = machine.get(), frames] { MachineThread(*m, frames); });
    }
    turn_changed_.notify_all();
    // The globals and the harness pointer may be reset only after all threads have ended.
    for (std::thread& thread : threads) thread.join();
    ActiveHarness = nullptr;
    ResetWorldState();
    TickClock.Set(tick_clock, tick_clock_running);
    EXPECT_FALSE(Aborting) << "the machines never finished";
    Aborting = false;
}
