/*
 * Checks that ExitProgram's code reaches the trap, which gives -1 without an exit, or the ended
 * process.
 */
#include "platform/process.h"

#include "tests/support/exit_trap.h"

#include <gtest/gtest.h>

TEST(Process, ExitIsTrappedByTheTestHookAndEndsTheProgramWithoutIt) {
    EXPECT_EQ(CaptureExitCode([] { platform::ExitProgram(255); }), 255);
    EXPECT_EQ(CaptureExitCode([] {}), -1);
    EXPECT_EXIT(platform::ExitProgram(3), testing::ExitedWithCode(3), "");
}
