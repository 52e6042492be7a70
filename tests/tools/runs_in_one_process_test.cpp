#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/built_demo_set.h"
#include "tests/tools/run_kvtool.h"

// A scenario played after another in the same process: what the first left behind must reach
// neither the second's game nor its saved games.

namespace {

class RunsInOneProcess : public DemoArchivesOnDisc {
  protected:
    // `kvtool scenario run NAME OPTIONS` in this process; its printed lines.
    static std::string Run(const std::string& name, const std::string& options) {
        return RunScenarioInProcess(name, root_, options);
    }
};

// The second of two runs prints the checks of every frame and the hash of a save every 100 frames as
// a run in a process of its own does. The mineral growth gathers its cells in two lists that a saved
// game holds whole, so that a scenario's first save held the cells the last scenario gathered.
TEST_F(RunsInOneProcess, TheSecondRunPlaysAndSavesAsARunOfItsOwn) {
    const std::string options = " --frames 300 --every 1 --all-computer --hash-saves 100";
    const struct {
        const char* first;
        const char* second;
    } cases[] = {{"SCG01EA", "SCG01EA"}, {"SCB01EA", "SCG01EA"}, {"SCM01EA", "SCB01EA"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        const KvtoolRun own =
            RunKvtool("scenario run " + std::string(c.second) + " --data " + root_ + options);
        ASSERT_EQ(own.status, 0) << own.output;
        Run(c.first, options);
        EXPECT_EQ(Run(c.second, options), own.output);
    }
}

}  // namespace
