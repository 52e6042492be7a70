/*
 * Runs three real child processes against each other and judges them by their exit codes alone.
 * The parent picks free ports, builds one environment for all the children, starts each with its
 * index and the count, then polls until each has ended or the shared deadline has passed.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/net/ipx_fixture.h"

extern char** environ;

namespace {

// Three programs, each a machine of its own, find each other by broadcast on loopback and exchange
// ordered messages over private connections.
TEST(IpxProcesses, ThreeMachinesFindEachOtherAndTalk) {
    const std::string ports = "KORVALD_IPX_PORTS=" + PortList(FreeUdpPorts(3));
    std::vector<std::string> environment = {ports, "KORVALD_CLOCK=real", "KORVALD_VIDEO=headless"};
    for (char** variable = environ; *variable; ++variable) {
        const std::string text = *variable;
        // rfind from position 0 matches only a prefix, so inherited copies of these two variables
        // are left out and cannot compete with the values set above.
        if (text.rfind("KORVALD_IPX_PORTS=", 0) != 0 && text.rfind("KORVALD_CLOCK=", 0) != 0)
            environment.push_back(text);
    }
    // Pointers are taken only once the list is complete, because a later push_back could move the
    // strings.
    std::vector<char*> envp;
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);

    std::vector<pid_t> children;
    for (int i = 0; i < 3; ++i) {
        std::string program = KORVALD_IPX_PEER, index = std::to_string(i), count = "3";
        char* argv[] = {program.data(), index.data(), count.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        children.push_back(pid);
    }
    // Each gives up by itself after 15 seconds; this bound only guards against a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<int> codes(3, -1);
    for (size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        while (waitpid(children[i], &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(children[i], SIGKILL);
                waitpid(children[i], &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A child ended by a signal, SIGKILL included, counts as -1 and fails the comparison.
        codes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    EXPECT_EQ(codes, (std::vector<int>{0, 0, 0}));
}

}  // namespace
