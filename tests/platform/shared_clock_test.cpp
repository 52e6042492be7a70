#include "platform/shared_clock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_folder.h"

namespace {

using platform::SharedClockMember;

// The clock's file lives in the test's own temporary folder.
class SharedClockTest : public RunFolderTest {
  protected:
    void SetUp() override {
        RunFolderTest::SetUp();
        path_ = dir_ + "/clock";
    }
    std::string path_;
};

TEST_F(SharedClockTest, TheTimeMovesToTheEarliestMomentOnceEveryMemberWaits) {
    ASSERT_TRUE(platform::CreateSharedClock(path_, 2));
    SharedClockMember first(path_);
    ASSERT_TRUE(first.Joined());
    std::atomic<int64_t> second_reached{-1};
    std::atomic<bool> second_joined{false};
    std::thread second_thread([&] {
        SharedClockMember second(path_);
        second_joined = second.Joined();
        // The second member waits for 30 and then for 50; it leaves after that.
        second.Wait(30);
        second_reached = second.Wait(50);
    });
    // The first waits for 10, 40 and 100: the time stops at every moment either member waits for.
    const std::vector<int64_t> reached = {first.Wait(10), first.Wait(40), first.Wait(100)};
    second_thread.join();
    EXPECT_TRUE(second_joined);
    EXPECT_EQ(reached, (std::vector<int64_t>{10, 40, 100}));
    EXPECT_EQ(second_reached, 50);
    // Alone, a member's wait ends at its own moment at once.
    EXPECT_EQ(first.Wait(500), 500);
    EXPECT_EQ(first.Time(), 500);
}

TEST_F(SharedClockTest, APassiveMemberGoesOnAtEveryMoveAndAloneAtOnce) {
    ASSERT_TRUE(platform::CreateSharedClock(path_, 2));
    SharedClockMember passive(path_);
    // No other member: nobody would move the time.
    EXPECT_FALSE(passive.WaitToLook());
    EXPECT_EQ(passive.Time(), 0);
    std::thread active_thread([&] {
        SharedClockMember active(path_);
        for (int64_t t = 100; t <= 300; t += 100) active.Wait(t);
    });
    std::vector<int64_t> seen;
    while (seen.empty() || seen.back() < 300) {
        const int64_t before = passive.Time();
        if (passive.WaitToLook() && passive.Time() != before) seen.push_back(passive.Time());
    }
    active_thread.join();
    EXPECT_EQ(seen, (std::vector<int64_t>{100, 200, 300}));
}

// The time moves only once a passive member has looked since every other member began its wait: what
// a member did before it waited, the passive member has seen before that wait ends. Here the active
// member writes the moment it is about to wait for, and the passive member notes what it sees; each
// wait's end finds that moment noted.
TEST_F(SharedClockTest, APassiveMemberLooksAtWhatTheOthersDidBeforeTheTimeMoves) {
    ASSERT_TRUE(platform::CreateSharedClock(path_, 2));
    std::atomic<int64_t> written{0}, looked_at{0};
    std::atomic<bool> done{false};
    std::thread passive_thread([&] {
        SharedClockMember passive(path_);
        while (!done) {
            looked_at = written.load();
            if (!passive.WaitToLook()) std::this_thread::yield();
        }
    });
    int unseen = 0;
    {
        SharedClockMember active(path_);
        for (int64_t t = 1; t <= 2000; ++t) {
            written = t;
            EXPECT_EQ(active.Wait(t), t);
            if (looked_at != t) ++unseen;
        }
    }
    done = true;
    passive_thread.join();
    EXPECT_EQ(unseen, 0);
}

TEST_F(SharedClockTest, AMemberThatDiesWithoutLeavingIsNoLongerWaitedFor) {
    ASSERT_TRUE(platform::CreateSharedClock(path_, 2));
    SharedClockMember survivor(path_);
    const pid_t child = fork();
    if (child == 0) {
        // Joins, and is then killed while it runs.
        SharedClockMember doomed(path_);
        if (!doomed.Joined()) _exit(1);
        for (;;) pause();
    }
    ASSERT_GT(child, 0);
    // The time waits for the second member to join and then to wait, which it never does.
    std::atomic<bool> done{false};
    std::atomic<int64_t> reached{-1};
    std::thread waiter([&] {
        reached = survivor.Wait(1000);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    waiter.join();
    EXPECT_EQ(reached, 1000);
}

TEST(SharedClock, AFileThatIsNoClockJoinsNothing) {
    SharedClockMember nobody("/nonexistent/clock");
    EXPECT_FALSE(nobody.Joined());
    EXPECT_EQ(nobody.Wait(77), 77);
    char pattern[] = "/tmp/korvald_clock_XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    // Long enough to be mapped as a clock, but written by nobody's clock.
    ASSERT_EQ(write(fd, "not a clock", 11), 11);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    close(fd);
    SharedClockMember stranger(pattern);
    EXPECT_FALSE(stranger.Joined());
    unlink(pattern);
}

}  // namespace
