#pragma once

#include <cstdint>
#include <string>

// A clock that several programs share through a file mapped into each of them: the programs of one
// test network game (and a test's own relay between them) keep one time, which moves on only when
// every member waits. A program that is slow to compute, or not scheduled at all for a while, holds
// the time for everyone, so no machine sees another fall silent because the host's processors are
// busy, and the time-outs of the game count only the time the game itself lets pass.
//
// Each member waits for a moment of its own (the next call of its timer routines); once every member
// waits, the time moves to the earliest moment any of them waits for, and those members go on. A
// passive member (a test's relay) waits for no moment: it looks at what the others did once they all
// wait, before the time moves, and again at every move. A member that ends without leaving (killed)
// is noticed within a few milliseconds and no longer waited for. Until the number of members the
// clock was made for have joined (or 30 seconds have passed), the time does not move.

namespace platform {

// Makes the clock's file at `path` for `members` members, at time 0; false when it cannot be written.
bool CreateSharedClock(const std::string& path, int members);

class SharedClockMember {
  public:
    // Joins the clock of the file; Joined() is false when the file is not a shared clock or is full.
    explicit SharedClockMember(const std::string& path);
    ~SharedClockMember();  // leaves
    SharedClockMember(const SharedClockMember&) = delete;
    SharedClockMember& operator=(const SharedClockMember&) = delete;

    bool Joined() const { return page_ != nullptr && slot_ >= 0; }
    // The clock's time in nanoseconds.
    int64_t Time();
    // Waits until the time is at least `until`; the time then. Without a clock, returns `until` at once.
    int64_t Wait(int64_t until);
    // A passive member's wait: true once it is to look again at what the other members did, which is
    // when the time has moved, and when every other member waits and this one has not looked since the
    // last of them began to (the time moves only after it has: whatever the others did before they
    // waited is looked at before any of them goes on). False at once while no other member runs or
    // waits for a moment (nobody would move the time), and without a clock.
    bool WaitToLook();

    struct Page;  // the file's layout

  private:
    static constexpr int64_t kPassive = INT64_MAX;  // the moment a passive member waits for

    void Lock();
    void Unlock();
    void MoveOnWhenAllWait();
    bool AnyActiveMember() const;
    void ForgetEndedMembers();
    void SleepUntilChanged();

    Page* page_ = nullptr;
    int slot_ = -1;
    int64_t join_deadline_ = 0;  // real time after which the members still missing are not awaited
};

}  // namespace platform
