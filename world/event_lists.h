#pragma once

#include <cstdint>

#include "world/game_event.h"

// The two rings through which every command passes: the outgoing list, where new commands wait to be
// sent (or, in single play, moved on at once), and the do list, from which events are executed when
// their frame comes. Indexes wrap with a mask; an executed event keeps its slot in the do list, with
// its executed flag set, until it reaches the head.
template <int N>
class EventRing {
    static_assert((N & (N - 1)) == 0, "the ring size is a power of two");

  public:
    static constexpr int kCapacity = N;

    int32_t Count() const { return count_; }
    int32_t Head() const { return head_; }
    int32_t Tail() const { return tail_; }
    bool Full() const { return count_ >= N; }
    bool Empty() const { return count_ == 0; }

    // The i-th entry counted from the head (0 the oldest).
    GameEvent& At(int32_t i) { return events_[(head_ + i) & (N - 1)]; }
    const GameEvent& At(int32_t i) const { return events_[(head_ + i) & (N - 1)]; }

    // Copies the event to the tail; false, and nothing stored, when the ring is full.
    bool Add(const GameEvent& event) {
        if (Full()) return false;
        events_[tail_] = event;
        tail_ = (tail_ + 1) & (N - 1);
        ++count_;
        return true;
    }
    // Drops the head entry; nothing when empty.
    void RemoveHead() {
        if (Empty()) return;
        head_ = (head_ + 1) & (N - 1);
        --count_;
    }
    // Count, head and tail 0, every record a default event.
    void Reset() {
        count_ = head_ = tail_ = 0;
        for (GameEvent& event : events_) event = GameEvent();
    }

  private:
    int32_t count_ = 0;
    int32_t head_ = 0;
    int32_t tail_ = 0;
    GameEvent events_[N];
};

constexpr int kOutgoingEventCapacity = 64;
constexpr int kDoEventCapacity = 512;

// The two rings of the play of a game (HACKING.md, "The lifetimes of the game's state"): in the game a
// start from the menu empties them (ResetEventQueues), and nothing else does; the scenario runner
// empties them as its run begins. The names callers use stand for the members.
struct EventLists {
    EventRing<kOutgoingEventCapacity> outgoing;
    EventRing<kDoEventCapacity> do_list;
};
extern EventLists TheEventLists;

inline EventRing<kOutgoingEventCapacity>& OutgoingEventList = TheEventLists.outgoing;
inline EventRing<kDoEventCapacity>& DoEventList = TheEventLists.do_list;

// Appends to a ring; a full ring drops the event, writes the queue-full line on the debug screen and
// answers false.
bool AddToOutgoing(const GameEvent& event);
bool AddToDoList(const GameEvent& event);

// Build the event with the makers and append it to the outgoing list; false when the list is full.
bool QueueEvent(const GameEvent& event);
bool QueueMegaMissionEvent(uint16_t object, uint8_t mission, uint16_t target, uint16_t destination);
bool QueueOptionsEvent();
bool QueueExitEvent();

// Writes a FRAMEINFO (frame GameFrame + delay, GameCheck, the command count, delay) and then moves up
// to `most` events from the head of the outgoing list while 13 more bytes fit in `size`: each is
// stamped for GameFrame + delay with the player's side and id, its executed flag cleared, and a copy
// appended to the local do list. When the do list is full packing stops and the event stays. Returns
// the length written; 0 when not even the FRAMEINFO fits.
int PackOutgoingEvents(uint8_t* buffer, int size, int32_t delay, uint16_t command_count, int most);

// Appends every whole 13-byte record of the packet but FRAMESYNCs (the FRAMEINFO header included) to
// the do list, executed flags cleared. Returns the number added, or -1 at once when the do list is
// full.
int UnpackIncomingEvents(const uint8_t* packet, int length);

// Single play: every event of the outgoing list moves to the do list, in order, its executed flag
// cleared.
void MoveOutgoingToDoList();

// Executes the do-list entries whose frame has come and that are not yet executed, in do-list order,
// and marks them executed. The single-player step and the playback of a single-player recording.
void ExecuteDueEvents();

// Drops head entries of the do list while they are marked executed.
void RemoveExecutedHead();

// Both rings back to their start-up state (the game start empties them).
void ResetEventQueues();
