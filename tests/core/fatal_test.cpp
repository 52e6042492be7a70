#include "core/fatal.h"

#include <gtest/gtest.h>

#include <string>

#include "core/mono_screen.h"
#include "platform/mono_adapter.h"
#include "tests/support/exit_trap.h"

namespace {

int shut_downs = 0;
void CountShutDown() { ++shut_downs; }

// The first `length` characters of the visible mono page.
std::string MonoText(int length) {
    std::string text;
    const uint8_t* cells = platform::MonoAdapterMemory();
    for (int column = 0; column < length; ++column) text += static_cast<char>(cells[column * 2]);
    return text;
}

TEST(FatalExit, ShutsDownPrintsTheFormattedTextEverywhereAndEndsWith255) {
    shut_downs = 0;
    ShutDownHook = CountShutDown;
    MonoEnabled = 1;
    testing::internal::CaptureStderr();
    const int code = CaptureExitCode([] { FatalExit("Unable to load \"%s\".", "%s%n"); });
    // One line on the error stream: the text and the exit code.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to load \"%s%n\". (exit code 255)\n");
    EXPECT_EQ(code, 255);
    EXPECT_EQ(shut_downs, 1);
    EXPECT_EQ(ShutDownHook, nullptr);  // a fatal exit during the shut-down does not shut down again
    // The mono printer got the formatted text, not the format.
    EXPECT_EQ(MonoText(22), "Unable to load \"%s%n\".");
    MonoEnabled = 0;
}

// An empty format is one of the cases: it prints nothing and still ends the program.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
TEST(QuitWithMessage, PrintsOnStandardOutputAndEndsWithTheCode) {
    struct Case {
        void (*quit)();
        const char* printed;
        int exit_code;
    };
    const Case cases[] = {
        {[] { QuitWithMessage(255, "Insufficient RAM available.\n"); }, "Insufficient RAM available.\n", 255},
        {[] { QuitWithMessage(1, "%s %d", "code", 1); }, "code 1", 1},
        {[] { QuitWithMessage(3, ""); }, "", 3},
        {[] { QuitWithMessage(0, nullptr); }, "", 0},
        {[] { QuitWithMessage(0x1FF, "x"); }, "x", 0xFF},  // only the low 8 bits reach the host
    };
    for (const Case& c : cases) {
        shut_downs = 0;
        ShutDownHook = CountShutDown;
        testing::internal::CaptureStdout();
        const int code = CaptureExitCode(c.quit);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(code, c.exit_code);
        EXPECT_EQ(shut_downs, 1);
    }
}
#pragma GCC diagnostic pop

TEST(QuitWithMessage, EndsTheProcess) {
    EXPECT_EXIT(QuitWithMessage(7, "bye %d", 7), testing::ExitedWithCode(7), "");
    EXPECT_EXIT(FatalExit("fatal %d", 1), testing::ExitedWithCode(255), "fatal 1");
}

}  // namespace
