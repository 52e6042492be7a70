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
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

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
// While the main thread waits, it makes the calls that fall due; the service's thread sleeps this much
// past them, and makes them only if the main thread has not.
constexpr int64_t kMainWaitGrace = 2'000'000;
// With the window's connection watched, its events end a wait: the wait lasts to the next round, and
// without one due at most this long.
constexpr int64_t kRealWindowWaitLimitNanoseconds = 50'000'000;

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
    // The waits begun so far (WaitsBegun): a reader that found its descriptor empty knows by them
    // whether the program has waited since.
    std::atomic<uint64_t> waits_begun{0};
};

WatchedDescriptors& Watched() {
    static WatchedDescriptors* const watched = new WatchedDescriptors;
    return *watched;
}

class TimerService {
  public:
    TimerService() : mode_(ModeFromSettings()) { Restart(); }
    ~TimerService() {
        StopThread();
        for (const int fd : {timer_fd_, wake_fd_}) {
            if (fd >= 0) ::close(fd);
        }
    }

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
        Watched().waits_begun.fetch_add(1, std::memory_order_relaxed);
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
    // The watched descriptors, each once, as poll entries (room for kMostWatched): how many.
    static int WatchedPollEntries(pollfd* entries) {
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

    // Real clock: the service thread. It sleeps on a timer set for the next call, which the main
    // thread may move without waking it: while the main thread waits, that thread makes the calls as
    // they fall due and the service's thread sleeps a little past them, so that one thread, not two,
    // wakes for each round; it makes them itself while the main thread is busy.
    void StartThread() {
        if (thread_.joinable()) return;
        stop_ = false;
        changed_ = false;
        if (timer_fd_ < 0) timer_fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
        if (wake_fd_ < 0) wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        thread_ = std::thread([this] { ThreadLoop(); });
    }

    void StopThread() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard guard(wake_mutex_);
            stop_ = true;
        }
        Signal(wake_fd_);
        thread_.join();
    }

    // The registrations changed: the thread recomputes when the next call is due.
    void WakeThread() {
        {
            std::lock_guard guard(wake_mutex_);
            changed_ = true;
        }
        Signal(wake_fd_);
    }

    static void Signal(int fd) {
        const uint64_t one = 1;
        if (fd >= 0 && ::write(fd, &one, sizeof one) < 0) {
            // A counter at its limit still wakes the thread.
        }
    }
    static void Drain(int fd) {
        uint64_t count = 0;
        if (fd >= 0 && ::read(fd, &count, sizeof count) < 0) {
            // Nothing to take: the other descriptor woke the thread.
        }
    }

    // The time on the clock of the next call due (in a second when none is registered).
    int64_t NextCallTime() {
        InterruptsOff off;
        const Entry* entry = EarliestDue();
        return entry ? NextDue(*entry) : Now() + kSecond;
    }

    // Sets the service thread's timer for the clock's time `time`.
    void SetServiceTimer(int64_t time) {
        if (timer_fd_ < 0) return;
        const int64_t host = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 (real_start_ + std::chrono::nanoseconds(time)).time_since_epoch())
                                 .count();
        itimerspec when = {};
        when.it_value = {static_cast<time_t>(host / kSecond), static_cast<long>(host % kSecond)};
        if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
        ::timerfd_settime(timer_fd_, TFD_TIMER_ABSTIME, &when, nullptr);
    }

    void ThreadLoop() {
        while (true) {
            {
                std::lock_guard guard(wake_mutex_);
                if (stop_) return;
                changed_ = false;
            }
            SetServiceTimer(NextCallTime() + (main_waiting_.load() ? kMainWaitGrace : 0));
            pollfd wake[2] = {{timer_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
            ::poll(
                wake, 2,
                timer_fd_ < 0 || wake_fd_ < 0 ? static_cast<int>(kRealIdleLimitNanoseconds / 1'000'000) : -1);
            Drain(timer_fd_);
            Drain(wake_fd_);
            {
                std::lock_guard guard(wake_mutex_);
                if (stop_) return;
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
        // another machine goes on as soon as it has heard from it; with a window, its next event does.
        // A descriptor that is readable already holds what this program has not taken (see below).
        pollfd watched[kMostWatched + 1];
        int count = WatchedPollEntries(watched);
        const int window = window_descriptor_.load();
        if (window >= 0) watched[count++] = pollfd{window, POLLIN, 0};
        const int ready = count > 0 ? ::poll(watched, static_cast<nfds_t>(count), 0) : 0;
        if (ready <= 0) {
            // Window events end the wait themselves: it lasts until the next round.
            const int64_t limit = window >= 0 ? kRealWindowWaitLimitNanoseconds : kRealIdleLimitNanoseconds;
            main_waiting_ = true;
            const int64_t next_due = NextCallTime();
            SetServiceTimer(next_due + kMainWaitGrace);
            const int64_t until_round = next_due - Now();
            if (until_round > 0) {
                const int64_t wait = std::min(until_round, limit);
                const timespec most = {static_cast<time_t>(wait / kSecond),
                                       static_cast<long>(wait % kSecond)};
                ::ppoll(count > 0 ? watched : nullptr, static_cast<nfds_t>(count), &most, nullptr);
            }
            // The calls due by now, made here (none when an event ended the wait early).
            RunRealRound();
            main_waiting_ = false;
            SetServiceTimer(NextCallTime());
            return;
        }
        // Something waits already: the wait ends at once when the program has read from its
        // descriptors since it last ended a wait so, and otherwise lasts the round, so that data
        // nobody takes does not make a spin.
        if (ReadSinceLastEarlyReturn()) return;
        std::unique_lock lock(round_mutex_);
        const uint64_t seen = rounds_;
        round_done_.wait_for(lock, kRealIdleLimit, [this, seen] { return rounds_ != seen; });
    }

  public:
    void SetWindowDescriptor(int fd) { window_descriptor_ = fd; }

  private:
    std::atomic<ClockMode> mode_;
    std::atomic<int> window_descriptor_{-1};
    std::vector<Entry> entries_;  // guarded by the interrupt lock
    int last_handle_ = 0;
    std::chrono::steady_clock::time_point real_start_;
    std::atomic<int64_t> virtual_time_{0};
    std::unique_ptr<SharedClockMember> shared_;
    int64_t shared_offset_ = 0;

    std::thread thread_;
    int timer_fd_ = -1;
    int wake_fd_ = -1;
    std::atomic<bool> main_waiting_{false};
    std::mutex wake_mutex_;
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
uint64_t WaitsBegun() { return Watched().waits_begun.load(std::memory_order_relaxed); }
void WatchWaitDescriptor(int fd) {
    if (fd >= 0) TimerService::Watch(fd);
}
void ReleaseWaitDescriptor(int fd) {
    if (fd >= 0) TimerService::Release(fd);
}
int WaitDescriptorWatchers(int fd) { return TimerService::Watchers(fd); }
void WatchWindowDescriptor(int fd) { Service().SetWindowDescriptor(fd); }

}  // namespace platform
