// Game events from outside: a recording played back, and lockstep packets from a peer, each executed
// against a world that accepts every order. The first byte chooses: even a recording, odd packets.
// The clock is the virtual one, so that a wait for a peer takes no real time.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/timer.h"
#include "tests/support/front_end_entry.h"
#include "platform/timer_service.h"
#include "world/event_execute.h"
#include "world/event_queue.h"
#include "world/game_check.h"
#include "world/game_session.h"
#include "world/lockstep.h"
#include "world/recording.h"
#include "world/world_text.h"

namespace {

// Every side, object and type exists; every operation does nothing.
class OpenWorld : public EventWorld {
  public:
    bool HouseExists(HouseSlot) override { return true; }
    // A house is allied with itself alone, whatever FormAlliance was told, as this world keeps no
    // state.
    bool IsAlliedWithHouse(HouseSlot house, HouseSlot other) override { return house == other; }
    void FormAlliance(HouseSlot, HouseSlot) override {}
    void BreakAlliance(HouseSlot, HouseSlot) override {}
    void ScheduleHouseDestruction(HouseSlot) override {}
    // A cell of -1 is accepted here beside cells on the map; the wall and special weapon orders
    // below must name a real cell.
    void PlaceFinishedObject(HouseSlot, CellNumber cell, ObjectKind) override {
        Check(cell == -1 || CellOnMap(cell));
    }
    // The bound of 30 is the count that TypeCount reports, so a type id beyond that count which
    // gets this far traps.
    void StartProduction(HouseSlot, int32_t type_id, ObjectKind) override {
        Check(type_id >= 0 && type_id < 30);
    }
    void HoldProduction(HouseSlot, ObjectKind) override {}
    void CancelProduction(HouseSlot, ObjectKind) override {}
    void FireSpecialWeapon(HouseSlot, CellNumber cell, int weapon) override {
        Check(CellOnMap(cell) && weapon >= 1 && weapon <= 3);
    }
    void SellWallAt(HouseSlot, CellNumber cell) override { Check(CellOnMap(cell)); }
    const char* HouseName(HouseSlot) override { return "Side"; }
    int HouseColor(HouseSlot) override { return 0; }
    int HouseTypeOf(HouseSlot house) override { return SlotNumber(house); }
    int32_t TypeCount(ObjectKind) override { return 30; }
    bool IsLiveCombatObject(Target t) override { return TargetKindOf(t) != TargetKind::Cell && t != 0; }
    bool IsLiveBuilding(Target t) override { return TargetKindOf(t) == TargetKind::Building; }
    bool ObjectExists(Target t) override { return t != 0; }
    // An object's properties are read from the target number itself, so the input picks them and
    // no object table is needed. For example, 0x33 has owner 3 and is tethered (16) and off the
    // map (32), but is neither in a team (64) nor allied with the player (128).
    ObjectKind KindOf(Target t) override { return static_cast<ObjectKind>(t >> 12); }
    HouseSlot OwnerOf(Target t) override { return static_cast<HouseSlot>(t & 15); }
    bool IsTethered(Target t) override { return t & 16; }
    bool IsOffMap(Target t) override { return t & 32; }
    bool IsInTeam(Target t) override { return t & 64; }
    bool PlayerAlliedWith(Target t) override { return t & 128; }
    void EndRadioContact(Target) override {}
    void RemoveFromTeam(Target) override {}
    void Flash(Target, int) override {}
    // The limit agrees with MissionCount, as the one in CreateAnim does with AnimTypeCount; change
    // them in pairs.
    void AssignMission(Target, int mission) override { Check(mission < 22); }
    void SetHome(Target, Target) override {}
    void AssignTarget(Target, Target) override {}
    void AssignDestination(Target, Target) override {}
    void EnterIdleMode(Target) override {}
    void Scatter(Target) override {}
    void ToggleRepair(Target) override {}
    void ToggleSell(Target) override {}
    void TogglePrimary(Target) override {}
    int MissionCount() override { return 22; }
    int AnimTypeCount() override { return 80; }
    void CreateAnim(int type, Coordinate, bool) override { Check(type < 80); }
    void SetGameSpeed(int32_t speed) override { Check(speed >= 0 && speed <= kMaxGameSpeed); }
    void PlayExitSpeech() override {}

  private:
    // A trap ends the process in every build type, which the fuzzer reports as a crash along with
    // the input.
    static void Check(bool holds) {
        if (!holds) __builtin_trap();
    }
};

// Hands out the input as the recording's contents. The bytes are borrowed and must outlive the
// stream.
class BytesRecording : public RecordingStream {
  public:
    BytesRecording(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int32_t Read(void* buffer, int32_t count) override {
        // A negative count reads nothing, and a read beyond the end returns just the bytes that
        // remain, as with a file cut short.
        const size_t n = count < 0 ? 0 : std::min(static_cast<size_t>(count), size_ - at_);
        std::memcpy(buffer, data_ + at_, n);
        at_ += n;
        return static_cast<int32_t>(n);
    }
    int32_t Write(const void*, int32_t count) override { return count; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// One peer whose packets are the input, each a length byte and that many bytes.
class BytesTransport : public LockstepTransport {
  public:
    BytesTransport(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    void Send(const uint8_t*, int, bool) override {}
    bool Receive(uint8_t* buffer, int capacity, int* length, uint8_t* from) override {
        if (at_ >= size_) return false;
        // The length byte is cut to what the input still holds and to the caller's capacity. With
        // 03 AA BB left, the packet has two bytes. The subtraction cannot wrap, since at_ is below
        // size_ here.
        const size_t n =
            std::min({static_cast<size_t>(data_[at_]), size_ - at_ - 1, static_cast<size_t>(capacity)});
        std::memcpy(buffer, data_ + at_ + 1, n);
        // The length byte is consumed even for an empty packet, so repeated calls always reach the
        // end of the input. Bytes cut off by the capacity are read next as a new length byte.
        at_ += 1 + n;
        *length = static_cast<int>(n);
        *from = 0x21;
        return true;
    }
    void Service() override {}
    int ConnectionCount() override { return connected_ ? 1 : 0; }
    // The id is the one that Receive reports as sender and that StartGame puts in PlayerIds[1];
    // the three must agree.
    int ConnectionIdAt(int index) override { return index == 0 && connected_ ? 0x21 : -1; }
    int ResponseTime() override { return 4; }
    void SetTiming(int, int, int) override {}
    void ResetResponseTimes() override {}
    int PendingSends() override { return 0; }
    int MaxMessageLength() override { return 533; }
    bool Reconnect() override { return false; }
    // After this the connection calls report no peer, and the player count matches.
    void PlayerLeft(uint8_t, int) override {
        connected_ = false;
        PlayerCount = 1;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool connected_ = true;
};

// The game state is global and outlives one input, so everything set here is set afresh; otherwise
// a result could depend on the inputs run before.
void StartGame(GameMode mode, uint32_t frame) {
    ResetEventQueues();
    GameType = mode;
    GameFrame = frame;
    GameRunning = true;
    PlayerCount = 2;
    PlayerId = 0x10;
    PlayerIds[0] = 0x10;
    PlayerIds[1] = 0x21;
    PlayerHouseOfIndex[0] = 1;
    PlayerHouseOfIndex[1] = 2;
    PlayerHouseIndex = 1;
    FrameLead = 3;
    for (PeerProgress& progress : PeerProgressList) progress = PeerProgress();
    PeerProgressList[0].frame = static_cast<int32_t>(frame) - 1;
    // Every pass of a wait moves the world's clock on, so that each wait ends.
    SetFrontEndEntry(&FrontEndServices::background, [] { TickClock.Set(TickClock.Time() + 11, false); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initializer runs once per process, at the first input, and the virtual clock then
    // stays on.
    static const bool virtual_clock = [] {
        platform::SetClockMode(platform::ClockMode::Virtual);
        return true;
    }();
    (void)virtual_clock;
    // One byte is the mode and at least one more must be there for the recording or the packets.
    if (size < 2) return 0;
    OpenWorld world;
    SetEventWorld(&world);
    const uint8_t mode = data[0];
    // Bit 0 chooses between recording and packets. For a recording, bit 1 chooses the game type,
    // so mode 0 plays back a single-player game and mode 2 a network one.
    if ((mode & 1) == 0) {
        BytesRecording recording(data + 1, size - 1);
        StartGame(mode & 2 ? GameMode::Ipx : GameMode::Single, 0);
        SetRecordingStream(&recording);
        PlaybackOn = 1;
        // The limit of 64 frames bounds the run when the recording does not stop the game.
        // GameFrame advances with the loop, since no game loop runs here to do it.
        for (int frame = 0; frame < 64 && GameRunning; ++frame, ++GameFrame) ProcessEventQueue();
        PlaybackOn = 0;
        SetRecordingStream(nullptr);
    } else {
        BytesTransport transport(data + 1, size - 1);
        // The start frame is 1 to 40, taken from the bits above bit 0: mode 3 gives 1 + 1 = 2.
        StartGame(GameMode::Ipx, 1 + (mode >> 1) % 40);
        SetLockstepTransport(&transport);
        ProcessEventQueue();
        // The transport is a local object, so the global pointer to it is cleared before the block
        // ends; the recording stream above is treated alike.
        SetLockstepTransport(nullptr);
        // The same bytes are used again as raw events, handed straight to ExecuteEvent, so event
        // handling is reached even if the packets led to no event. A tail shorter than kEventSize
        // is ignored.
        for (size_t at = 1; at + kEventSize <= size; at += kEventSize) {
            GameEvent event;
            std::memcpy(event.bytes, data + at, kEventSize);
            ExecuteEvent(event);
        }
    }
    // The world lives on this call's stack, so the pointer must be gone before the return.
    SetEventWorld(nullptr);
    // Takes out the background hook that StartGame installed, so it does not stay active after
    // this input.
    InstallFrontEndServices(NullFrontEndServices());
    return 0;
}
