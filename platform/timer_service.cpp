#include "platform/timer_service.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

#include <memory>

#include "platform/interrupts.h"
#include "platform/settings.h"
#include "platform/shared_clock.h"
#include "platform/window_events.h"

namespace platform {
namespace {

constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kVirtualIdleStep = 1'000'000;  // 1 ms when nothing is registered
// A wait on the real clock ends with the next round of routine calls (60 or 70 a second in play), or
// after this long when none comes sooner, so that window events are pumped often enough. Each wake-up
// costs the processor: a shorter limit kept an idle dialog near a tenth of a core busy.
constexpr auto kRealIdleLimit = std::chrono::milliseconds(8);
constexpr int64_t kRealIdleLimitNanoseconds = 8'000'000;
constexpr int64_t kRoundMargin = 200'000;

struct Entry {
    int handle;
    TimerRoutine routine;
    int rate;
    int64_t last_call;  // grid index of the last call made (or skipped)
};

// Grid index of the last boundary of `rate` at or before `time`.
int64_t GridIndexAt(int64_t time, int rate) {
    return time / kSecond * rate + time % kSecond * rate / kSecond;
}

// Time of the boundary `index` of the grid of `rate`, rounded up to the nanosecond.
int64_t GridTime(int64_t index, int rate) {
    const int64_t whole = index / rate;
    const int64_t part = index % rate;
    return whole * kSecond + (part * kSecond + rate - 1) / rate;
}

int64_t NextDue(const Entry& entry) { return GridTime(entry.last_call + 1, entry.rate); }

constexpr char kSharedPrefix[] = "shared:";

ClockMode ModeFromSettings() {
    const std::string text = Setting("CLOCK", "real");
    if (text == "virtual") return ClockMode::Virtual;
    if (text.rfind(kSharedPrefix, 0) == 0) return ClockMode::Shared;
    if (text == "manual") return ClockMode::Manual;
    return ClockMode::Real;
}

// The descriptors the waits watch, one entry for each time one was taken (two owners may hold the
// same number: one whose descriptor was closed and another that was given the number again). They
// outlive the service: an owner made before it, a network game's sockets say, releases its descriptor
// as the program's static objects are destroyed, after the service has gone.
struct WatchedDescriptors {
    std::mutex mutex;
    std::vector<int> fds;  // guarded by mutex
    // Reads from watched descriptors so far (NoteWaitDescriptorRead), and their count when a wait last
    // returned at once for a readable one.
    std::atomic<uint64_t> reads{0};
    uint64_t reads_at_early_return = 0;  // the waiting (main) thread's
};

WatchedDescriptors& Watched() {
    static WatchedDescriptors* const watched = new WatchedDescriptors;
    return *watched;
}

class TimerService {
  public:
    TimerService() : mode_(ModeFromSettings()) { Restart(); }
    ~TimerService() { StopThread(); }

    int Register(TimerRoutine routine, int rate) {
        if (!routine || rate < 1 || rate > kMaxTimerRate) return 0;
        {
            InterruptsOff off;
            const int handle = ++last_handle_;
            entries_.push_back({handle, routine, rate, GridIndexAt(Now(), rate)});
            if (mode_ == ClockMode::Real) StartThread();
            WakeThread();
            return handle;
        }
    }

    void Unregister(int handle) {
        InterruptsOff off;
        std::erase_if(entries_, [handle](const Entry& entry) { return entry.handle == handle; });
    }

    ClockMode Mode() const { return mode_; }

    void SetMode(ClockMode mode) {
        StopThread();
        InterruptsOff off;
        mode_ = mode;
        Restart();
        if (mode_ == ClockMode::Real && !entries_.empty()) StartThread();
    }

    int64_t Now() const {
        if (mode_ == ClockMode::Real) {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                        real_start_)
                .count();
        }
        return virtual_time_.load();
    }

    void Advance(int64_t nanoseconds) {
        if (mode_ != ClockMode::Manual || nanoseconds < 0) return;
        InterruptsOff off;
        RunUntil(virtual_time_.load() + nanoseconds);
    }

    void AdvanceTicks(int64_t count, int rate) {
        if (mode_ != ClockMode::Manual || count < 0 || rate < 1 || rate > kMaxTimerRate) return;
        InterruptsOff off;
        const int64_t now = virtual_time_.load();
        RunUntil(GridTime(GridIndexAt(now, rate) + count, rate));
    }

    void Idle() {
        PumpWindowEvents();
        switch (mode_) {
            case ClockMode::Real: WaitForRound(); break;
            case ClockMode::Virtual:
                WaitForDescriptor();
                AdvanceToNextEvent();
                break;
            case ClockMode::Manual: break;
            case ClockMode::Shared: AdvanceWithSharedClock(); break;
        }
    }

    static void Watch(int fd) {
        WatchedDescriptors& watched = Watched();
        std::lock_guard guard(watched.mutex);
        watched.fds.push_back(fd);
    }
    static void Release(int fd) {
        WatchedDescriptors& watched = Watched();
        std::lock_guard guard(watched.mutex);
        const auto at = std::find(watched.fds.begin(), watched.fds.end(), fd);
        if (at != watched.fds.end()) watched.fds.erase(at);
    }
    static int Watchers(int fd) {
        WatchedDescriptors& watched = Watched();
        std::lock_guard guard(watched.mutex);
        return static_cast<int>(std::count(watched.fds.begin(), watched.fds.end(), fd));
    }
    static constexpr long kDescriptorWaitNanoseconds = 250'000;
    static constexpr int kMostWatched = 8;

  private:
    // The watched descriptors, each once, as poll entries: how many.
    static int WatchedPollEntries(pollfd (&entries)[kMostWatched]) {
        WatchedDescriptors& watched = Watched();
        std::lock_guard guard(watched.mutex);
        int count = 0;
        for (const int fd : watched.fds) {
            const bool listed =
                std::any_of(entries, entries + count, [fd](const pollfd& e) { return e.fd == fd; });
            if (listed || count == kMostWatched) continue;
            entries[count++] = pollfd{fd, POLLIN, 0};
        }
        return count;
    }

    void WaitForDescriptor() {
        pollfd watched[kMostWatched];
        const int count = WatchedPollEntries(watched);
        if (count == 0) return;
        const timespec most = {0, kDescriptorWaitNanoseconds};
        ::ppoll(watched, static_cast<nfds_t>(count), &most, nullptr);
    }

    // Clock back at 0; every routine continues on the new grid from there.
    void Restart() {
        real_start_ = std::chrono::steady_clock::now();
        virtual_time_ = 0;
        for (Entry& entry : entries_) entry.last_call = 0;
    }

    // The registered entry due first (earliest registration on ties), or null.
    Entry* EarliestDue() {
        Entry* earliest = nullptr;
        for (Entry& entry : entries_) {
            if (!earliest || NextDue(entry) < NextDue(*earliest)) earliest = &entry;
        }
        return earliest;
    }

    // Runs one call of the entry due first, when it is due by `limit`. Called with interrupts off.
    // The entry is looked up again after the call: the routine may change the registrations.
    bool RunOneDue(int64_t limit) {
        Entry* entry = EarliestDue();
        if (!entry) return false;
        const int64_t due = NextDue(*entry);
        if (due > limit) return false;
        if (mode_ != ClockMode::Real) virtual_time_ = std::max(virtual_time_.load(), due);
        ++entry->last_call;
        entry->routine();
        return true;
    }

    void RunUntil(int64_t time) {
        while (RunOneDue(time)) {
        }
        virtual_time_ = std::max(virtual_time_.load(), time);
    }

    void AdvanceToNextEvent() {
        InterruptsOff off;
        if (const Entry* entry = EarliestDue()) {
            RunUntil(NextDue(*entry));
        } else {
            virtual_time_ += kVirtualIdleStep;
        }
    }

    // The shared clock is joined at the first wait, on the thread that waits (the main thread), which
    // holds the membership for the program's life. This program's time is the shared time less the
    // shared time at the join, so that it starts at 0 as on the virtual clock.
    void AdvanceWithSharedClock() {
        if (!shared_) {
            const std::string text = Setting("CLOCK", "");
            shared_ = std::make_unique<SharedClockMember>(text.substr(sizeof kSharedPrefix - 1));
            shared_offset_ = shared_->Time() - virtual_time_.load();
        }
        int64_t until;
        {
            InterruptsOff off;
            const Entry* entry = EarliestDue();
            until = entry ? NextDue(*entry) : virtual_time_.load() + kVirtualIdleStep;
        }
        const int64_t reached = shared_->Wait(until + shared_offset_) - shared_offset_;
        InterruptsOff off;
        RunUntil(reached);
    }

    // Real clock: the service thread.
    void StartThread() {
        if (thread_.joinable()) return;
        stop_ = false;
        changed_ = false;
        thread_ = std::thread([this] { ThreadLoop(); });
    }

    void StopThread() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard guard(wake_mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    // The registrations changed: the thread recomputes when the next call is due.
    void WakeThread() {
        {
            std::lock_guard guard(wake_mutex_);
            changed_ = true;
        }
        wake_.notify_all();
    }

    void ThreadLoop() {
        while (true) {
            int64_t next_due;
            {
                InterruptsOff off;
                const Entry* entry = EarliestDue();
                next_due = entry ? NextDue(*entry) : Now() + kSecond;
            }
            {
                std::unique_lock lock(wake_mutex_);
                wake_.wait_until(lock, real_start_ + std::chrono::nanoseconds(next_due),
                                 [this, next_due] { return stop_ || changed_ || Now() >= next_due; });
                if (stop_) return;
                changed_ = false;
            }
            RunRealRound();
        }
    }

    // Runs every call due by now; an entry far behind drops its backlog.
    void RunRealRound() {
        {
            InterruptsOff off;
            const int64_t now = Now();
            for (Entry& entry : entries_) {
                const int64_t due_index = GridIndexAt(now, entry.rate);
                const int64_t backlog_limit = std::max(2, entry.rate / 4);
                if (due_index - entry.last_call > backlog_limit) entry.last_call = due_index - 1;
            }
            while (RunOneDue(now)) {
            }
        }
        {
            std::lock_guard guard(round_mutex_);
            ++rounds_;
        }
        round_done_.notify_all();
    }

    // Whether the program has read from a watched descriptor since a wait last returned at once for a
    // readable one (and if so, this wait does). What is there then came after the program's last read
    // and its next pass takes it: waiting out the round instead held every peer of a network game back
    // with it, the more often the more peers there are.
    static bool ReadSinceLastEarlyReturn() {
        WatchedDescriptors& watched = Watched();
        const uint64_t reads = watched.reads.load();
        if (reads == watched.reads_at_early_return) return false;
        watched.reads_at_early_return = reads;
        return true;
    }

    void WaitForRound() {
        // With a network socket to watch, a datagram ends the wait at once, so that a game waiting for
        // another machine goes on as soon as it has heard from it. A socket that is readable already
        // holds what this program has not taken: then the wait is the plain one, never a spin.
        pollfd watched[kMostWatched];
        const int count = WatchedPollEntries(watched);
        if (count > 0 && ::poll(watched, static_cast<nfds_t>(count), 0) == 0) {
            int64_t next_due;
            {
                InterruptsOff off;
                const Entry* entry = EarliestDue();
                next_due = entry ? NextDue(*entry) : Now() + kRealIdleLimitNanoseconds;
            }
            // A round that is due already (the service thread is late) is waited for as below.
            const int64_t until_round = next_due - Now();
            if (until_round > 0) {
                // A little past the round, so that its calls have been made when the wait ends.
                const int64_t wait = std::min(until_round + kRoundMargin, kRealIdleLimitNanoseconds);
                const timespec most = {0, static_cast<long>(wait)};
                ::ppoll(watched, static_cast<nfds_t>(count), &most, nullptr);
                return;
            }
        }
        // Unless the program has read since it last found one so (ReadSinceLastEarlyReturn).
        if (count > 0 && ::poll(watched, static_cast<nfds_t>(count), 0) > 0 && ReadSinceLastEarlyReturn())
            return;
        std::unique_lock lock(round_mutex_);
        const uint64_t seen = rounds_;
        round_done_.wait_for(lock, kRealIdleLimit, [this, seen] { return rounds_ != seen; });
    }

    std::atomic<ClockMode> mode_;
    std::vector<Entry> entries_;  // guarded by the interrupt lock
    int last_handle_ = 0;
    std::chrono::steady_clock::time_point real_start_;
    std::atomic<int64_t> virtual_time_{0};
    std::unique_ptr<SharedClockMember> shared_;
    int64_t shared_offset_ = 0;

    std::thread thread_;
    std::mutex wake_mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool changed_ = false;

    std::mutex round_mutex_;
    std::condition_variable round_done_;
    uint64_t rounds_ = 0;
};

TimerService& Service() {
    static TimerService service;
    return service;
}

}  // namespace

int RegisterTimerRoutine(TimerRoutine routine, int rate) { return Service().Register(routine, rate); }
void UnregisterTimerRoutine(int handle) { Service().Unregister(handle); }
ClockMode CurrentClockMode() { return Service().Mode(); }
void SetClockMode(ClockMode mode) { Service().SetMode(mode); }
int64_t ClockTime() { return Service().Now(); }
void AdvanceClock(int64_t nanoseconds) { Service().Advance(nanoseconds); }
void AdvanceClockTicks(int64_t count, int rate) { Service().AdvanceTicks(count, rate); }
void IdleWait() { Service().Idle(); }
void NoteWaitDescriptorRead() { Watched().reads.fetch_add(1, std::memory_order_relaxed); }
void WatchWaitDescriptor(int fd) {
    if (fd >= 0) TimerService::Watch(fd);
}
void ReleaseWaitDescriptor(int fd) {
    if (fd >= 0) TimerService::Release(fd);
}
int WaitDescriptorWatchers(int fd) { return TimerService::Watchers(fd); }

}  // namespace platform
