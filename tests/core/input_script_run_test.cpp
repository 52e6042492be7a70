/*
 * Runs a separate input probe program on scripted keys and clicks and checks what it prints and
 * how it ends. RunProbe writes the script to a file, names that file in the environment and
 * collects the output. The virtual clock lets the ticks be compared exactly.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Runs the input probe headless on the virtual clock with the script, and returns what it printed.
std::string RunProbe(const std::string& script, int& status) {
    // One file a test: CTest runs the tests of this program side by side.
    const std::string path =
        testing::TempDir() + testing::UnitTest::GetInstance()->current_test_info()->name() + ".input";
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the probe starts.
    std::ofstream(path) << script;
    const std::string command = "KORVALD_INPUT='" + path +
                                "' KORVALD_CLOCK=virtual KORVALD_VIDEO=headless '" + KORVALD_INPUT_PROBE +
                                "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (pipe != nullptr && std::fgets(buffer, sizeof(buffer), pipe) != nullptr) output += buffer;
    // pclose gives a wait status, not the exit code, so a nonzero code has to be taken out with
    // WEXITSTATUS.
    status = pipe != nullptr ? pclose(pipe) : -1;
    return output;
}

TEST(ScriptedInput, HeadlessProgramGetsTheKeysAndClicksAtTheirTicks) {
    const std::string script =
        "10 key a\n"
        "20 down lshift\n"
        "25 key b\n"
        "30 up lshift\n"
        "40 click left 100 50\n"
        "41 move 200 100\n"
        "55 press right 319 199\n"
        "56 release right 318 198\n"
        "70 key up\n"
        "90 key escape\n";
    int status = 0;
    // Each line gives the tick and the code in hex. Key releases and the plain move print nothing;
    // 841 is the button code 41 with the release bit 0x800.
    EXPECT_EQ(RunProbe(script, status),
              "10 1f\n"
              "20 2c\n"
              "25 132\n"
              "40 41 100 50\n"
              "40 841 100 50\n"
              "55 42 319 199\n"
              "56 842 318 198\n"
              "70 60\n"
              "90 6e\n");
    EXPECT_EQ(status, 0);
}

TEST(ScriptedInput, BadScriptEndsTheRunWithItsLine) {
    int status = 0;
    const std::string output = RunProbe("10 key a\n5 key b\n", status);
    EXPECT_NE(output.find("line 2: tick 5 comes before the tick of the line above"), std::string::npos)
        << output;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
