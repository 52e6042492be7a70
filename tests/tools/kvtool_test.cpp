#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/tools/run_kvtool.h"

namespace {

// A command line that names no command prints the usage, with every command, and exits with 2; a
// known command with too few arguments prints its own usage line and exits with 2 as well.
TEST(Kvtool, CommandLinesThatNameNoCommandPrintTheUsageAndExitWithTwo) {
    for (const char* arguments : {"", "mix", "nosuchformat info", "mix nosuchverb", "--help"}) {
        const KvtoolRun run = RunKvtool(arguments);
        EXPECT_EQ(run.status, 2) << "kvtool " << arguments;
        EXPECT_EQ(run.output.rfind("usage: kvtool FORMAT VERB ARGS...\n", 0), 0u) << run.output;
        EXPECT_NE(run.output.find("kvtool mix pack "), std::string::npos) << run.output;
    }
    const KvtoolRun missing = RunKvtool("mix extract");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("usage: kvtool mix extract "), std::string::npos) << missing.output;
    EXPECT_EQ(RunKvtool("mix id GENERAL.MIX").status, 0);
}

}  // namespace
