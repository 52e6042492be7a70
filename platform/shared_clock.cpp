#include "platform/shared_clock.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

namespace platform {

namespace {

constexpr uint32_t kMagic = 0x4B534332;  // "KSC2": the layout with the passive members' looks
constexpr int kSlots = 16;
constexpr long kPollNanoseconds = 5'000'000;  // how often a waiting member looks for ended ones
constexpr int64_t kJoinPatience = 30'000'000'000;

enum SlotState : int32_t { kFree = 0, kRunning = 1, kWaiting = 2 };

int64_t RealNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void FutexWait(uint32_t* word, uint32_t seen) {
    const timespec most = {0, kPollNanoseconds};
    syscall(SYS_futex, word, FUTEX_WAIT, seen, &most, nullptr, 0);
}

void FutexWakeAll(uint32_t* word) { syscall(SYS_futex, word, FUTEX_WAKE, INT32_MAX, nullptr, nullptr, 0); }

// A mutex that works between processes and tells the next locker when its holder died.
bool InitRobustMutex(pthread_mutex_t* mutex) {
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0) return false;
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    const bool made = pthread_mutex_init(mutex, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    return made;
}

}  // namespace

struct SharedClockMember::Page {
    uint32_t magic;
    uint32_t generation;  // counts the moves of the time; waiters sleep on it
    pthread_mutex_t lock;
    int64_t time;
    int32_t expected;  // members to wait for before the time moves
    int32_t joined;    // members that have joined so far
    uint32_t waits;    // counts the waits that members waiting for a moment have begun
    struct Slot {
        int32_t state;
        int64_t until;
        uint32_t looked;  // a passive member's: `waits` when it last went on to look
        // Held by the member for as long as it lives: a lock that reports its owner dead shows a
        // member that ended without leaving.
        pthread_mutex_t alive;
    } slots[kSlots];
};

bool CreateSharedClock(const std::string& path, int members) {
    using Page = SharedClockMember::Page;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool made = ftruncate(fd, sizeof(Page)) == 0;
    void* map = made ? mmap(nullptr, sizeof(Page), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    close(fd);
    if (map == MAP_FAILED) return false;
    Page* page = static_cast<Page*>(map);
    std::memset(page, 0, sizeof(Page));
    made = InitRobustMutex(&page->lock);
    for (Page::Slot& slot : page->slots) made = made && InitRobustMutex(&slot.alive);
    page->expected = members;
    __atomic_store_n(&page->magic, made ? kMagic : 0, __ATOMIC_RELEASE);
    munmap(map, sizeof(Page));
    return made;
}

SharedClockMember::SharedClockMember(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    void* map = MAP_FAILED;
    if (lseek(fd, 0, SEEK_END) >= static_cast<off_t>(sizeof(Page)))
        map = mmap(nullptr, sizeof(Page), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return;
    page_ = static_cast<Page*>(map);
    if (__atomic_load_n(&page_->magic, __ATOMIC_ACQUIRE) != kMagic) {
        munmap(map, sizeof(Page));
        page_ = nullptr;
        return;
    }
    join_deadline_ = RealNow() + kJoinPatience;
    Lock();
    for (int i = 0; i < kSlots && slot_ < 0; ++i) {
        Page::Slot& slot = page_->slots[i];
        if (slot.state != kFree) continue;
        // A slot given up by a member that died is taken over once its lock is made consistent.
        const int locked = pthread_mutex_trylock(&slot.alive);
        if (locked == EOWNERDEAD) pthread_mutex_consistent(&slot.alive);
        if (locked != 0 && locked != EOWNERDEAD) continue;
        slot.state = kRunning;
        slot_ = i;
        ++page_->joined;
    }
    Unlock();
}

SharedClockMember::~SharedClockMember() {
    if (page_ == nullptr) return;
    if (slot_ >= 0) {
        Lock();
        page_->slots[slot_].state = kFree;
        pthread_mutex_unlock(&page_->slots[slot_].alive);
        MoveOnWhenAllWait();
        Unlock();
    }
    munmap(page_, sizeof(Page));
}

void SharedClockMember::Lock() {
    // A member that died holding the lock left the page as it was between two whole updates.
    if (pthread_mutex_lock(&page_->lock) == EOWNERDEAD) pthread_mutex_consistent(&page_->lock);
}

void SharedClockMember::Unlock() { pthread_mutex_unlock(&page_->lock); }

int64_t SharedClockMember::Time() {
    if (!Joined()) return 0;
    Lock();
    const int64_t time = page_->time;
    Unlock();
    return time;
}

// With the lock held: once every member waits, the time moves to the earliest moment one waits for.
void SharedClockMember::MoveOnWhenAllWait() {
    if (page_->joined < page_->expected && RealNow() < join_deadline_) return;
    int64_t earliest = kPassive;
    for (const Page::Slot& slot : page_->slots) {
        if (slot.state == kRunning) return;
        if (slot.state == kWaiting && slot.until < earliest) earliest = slot.until;
    }
    if (earliest == kPassive || earliest <= page_->time) return;
    // A passive member that has not looked since the last of the others began to wait looks first
    // (what that one did just before it waited is not yet looked at): it runs again, the time stays.
    bool looks = false;
    for (Page::Slot& slot : page_->slots) {
        if (slot.state == kWaiting && slot.until == kPassive && slot.looked != page_->waits) {
            slot.state = kRunning;
            looks = true;
        }
    }
    if (!looks) {
        page_->time = earliest;
        // A passive member sees every move: until it has, it counts as running and holds the time.
        for (Page::Slot& slot : page_->slots) {
            if (slot.state == kWaiting && slot.until == kPassive) slot.state = kRunning;
        }
    }
    __atomic_add_fetch(&page_->generation, 1, __ATOMIC_RELEASE);
    FutexWakeAll(&page_->generation);
}

// With the lock held: whether a member runs or waits for a moment (a passive member alone cannot move
// the time, so it does not wait for that).
bool SharedClockMember::AnyActiveMember() const {
    for (const Page::Slot& slot : page_->slots) {
        if (slot.state == kRunning && &slot != &page_->slots[slot_]) return true;
        if (slot.state == kWaiting && slot.until != kPassive) return true;
    }
    return false;
}

// With the lock held: the members that ended without leaving are waited for no longer.
void SharedClockMember::ForgetEndedMembers() {
    for (int i = 0; i < kSlots; ++i) {
        Page::Slot& slot = page_->slots[i];
        if (i == slot_ || slot.state == kFree) continue;
        const int locked = pthread_mutex_trylock(&slot.alive);
        if (locked == EBUSY) continue;
        if (locked == EOWNERDEAD) pthread_mutex_consistent(&slot.alive);
        pthread_mutex_unlock(&slot.alive);
        slot.state = kFree;
    }
}

// With the lock held: lets it go until the page changes (or a member may have ended), then takes it
// again and forgets the members that ended meanwhile.
void SharedClockMember::SleepUntilChanged() {
    const uint32_t seen = __atomic_load_n(&page_->generation, __ATOMIC_ACQUIRE);
    Unlock();
    FutexWait(&page_->generation, seen);
    Lock();
    ForgetEndedMembers();
}

int64_t SharedClockMember::Wait(int64_t until) {
    if (!Joined()) return until;
    Lock();
    Page::Slot& me = page_->slots[slot_];
    me.until = until;
    me.state = kWaiting;
    ++page_->waits;
    for (;;) {
        MoveOnWhenAllWait();
        if (page_->time >= until) break;
        SleepUntilChanged();
    }
    me.state = kRunning;
    const int64_t time = page_->time;
    Unlock();
    return time;
}

bool SharedClockMember::WaitToLook() {
    if (!Joined()) return false;
    Lock();
    Page::Slot& me = page_->slots[slot_];
    me.until = kPassive;
    me.state = kWaiting;
    bool look = true;
    for (;;) {
        MoveOnWhenAllWait();
        // A move, or a look before one, makes this member run again.
        if (me.state == kRunning) break;
        if (!AnyActiveMember()) {
            look = false;
            break;
        }
        SleepUntilChanged();
    }
    me.state = kRunning;
    // What the others did before the waits begun so far is looked at after this: the time moves past
    // them without another look.
    me.looked = page_->waits;
    Unlock();
    return look;
}

}  // namespace platform
