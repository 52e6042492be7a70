#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct RunnerOutput {
    int status = -1;
    std::string out;
    std::string err;
};

RunnerOutput RunScenario(const std::string& arguments) {
    RunnerOutput run;
    const std::string err_file =
        fs::temp_directory_path() / ("korvald_run_" + std::to_string(getpid()) + ".err");
    const std::string command = std::string(KORVALD_KVTOOL) + " scenario run " + arguments + " 2>" + err_file;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char chunk[512];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.out.append(chunk, got);
    const int wait = pclose(pipe);
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    std::ifstream err(err_file);
    std::stringstream text;
    text << err.rdbuf();
    run.err = text.str();
    fs::remove(err_file);
    return run;
}

const std::string kBattle = std::string(KORVALD_TEST_SCENARIOS) + "/BATTLE.INI";

// The number after `word` in the summary line.
int SummaryCount(const std::string& out, const std::string& word) {
    const size_t line = out.find("SUMMARY ");
    const size_t at = out.find(" " + word + " ", line);
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + word.size() + 2);
}

int ObjectCount(const std::string& out) {
    return SummaryCount(out, "infantry") + SummaryCount(out, "units") + SummaryCount(out, "buildings");
}

// The newest change to the sources the run depends on: two builds compare their lines only when
// they were made from the same sources.
long long SourceStamp() {
    long long newest = 0;
    for (const char* folder : {"core", "media", "net", "world", "objects", "tools/lib", "tools/kvtool"}) {
        std::error_code failed;
        for (const auto& entry : fs::directory_iterator(fs::path(KORVALD_SOURCE_DIR) / folder, failed)) {
            const long long stamp = entry.last_write_time(failed).time_since_epoch().count();
            if (!failed && stamp > newest) newest = stamp;
        }
    }
    return newest;
}

TEST(ScenarioRun, TwoRunsPrintTheSameLines) {
    const RunnerOutput first = RunScenario(kBattle + " --frames 500 --every 50");
    ASSERT_EQ(first.status, 0) << first.err;
    const RunnerOutput second = RunScenario(kBattle + " --frames=500 --every=50");
    EXPECT_EQ(first.out, second.out);
    // Frames 0, 50, ..., 500 and the summary.
    int lines = 0;
    for (const char c : first.out) lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, 12);
    EXPECT_EQ(first.out.rfind("0 ", 0), 0u);
    EXPECT_NE(first.out.find("\n500 "), std::string::npos);
}

// Each build keeps its lines beside it; a build made from the same sources must print the same
// ones (a difference means undefined behaviour or an uninitialised read).
TEST(ScenarioRun, EveryBuildPrintsTheSameLines) {
    const std::string arguments = " --frames 800 --every 40";
    const RunnerOutput run = RunScenario(kBattle + arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string stamp = std::to_string(SourceStamp()) + arguments;
    const fs::path own(KORVALD_BUILD_DIR);
    {
        std::ofstream file(own / "scenario_run_lines.txt");
        file << stamp << "\n" << run.out;
    }
    int compared = 0;
    for (const char* other : {"build/release", "build/sanitize"}) {
        const fs::path path = fs::path(KORVALD_SOURCE_DIR) / other / "scenario_run_lines.txt";
        std::error_code failed;
        if (fs::equivalent(path.parent_path(), own, failed) || !fs::exists(path)) continue;
        std::ifstream file(path);
        std::string their_stamp;
        std::getline(file, their_stamp);
        if (their_stamp != stamp) continue;  // made from other sources
        std::stringstream lines;
        lines << file.rdbuf();
        EXPECT_EQ(lines.str(), run.out) << "differs from " << path;
        ++compared;
    }
    if (compared == 0) GTEST_SKIP() << "no other build of these sources has run yet";
}

// A run loaded from a save made at frame F prints, from F on, what the run that made it printed: the
// game checks and the hash of the whole game saved every 10 frames. The loaded run plays on the same
// data folder (with the demo set's archives the object types' shapes are loaded, and with them the
// buildings' and the animations' frame counts): the battle by path, in a folder with no archives, and a
// large demo mission with every side run by the computer, saved while its animations play.
TEST(ScenarioRun, ARunFromASavedGameGoesOnExactlyAsTheOneThatSavedIt) {
    struct Case {
        std::string scenario;  // what the saving run plays, with its options
        std::string folder;    // the data folder both runs play on
        int save_frame;
        int last_frame;
    };
    const std::string demo = KORVALD_BUILT_DEMO;
    const Case cases[] = {
        {kBattle, KORVALD_TEST_SCENARIOS, 300, 600},
        {"SCG20EA --all-computer --data " + demo, demo, 300, 400},
    };
    const std::string save =
        (fs::temp_directory_path() / ("korvald_run_" + std::to_string(getpid()) + ".sav")).string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        const std::string lines = " --frames " + std::to_string(c.last_frame) + " --every 10 --hash-saves 10";
        const RunnerOutput whole =
            RunScenario(c.scenario + lines + " --save " + std::to_string(c.save_frame) + ":" + save);
        ASSERT_EQ(whole.status, 0) << whole.err;
        ASSERT_TRUE(fs::exists(save));
        const RunnerOutput loaded = RunScenario("--load " + save + " --data " + c.folder + lines);
        ASSERT_EQ(loaded.status, 0) << loaded.err;
        const size_t from = whole.out.find("\n" + std::to_string(c.save_frame) + " ");
        ASSERT_NE(from, std::string::npos);
        EXPECT_EQ(loaded.out, whole.out.substr(from + 1));
        EXPECT_NE(loaded.out.find("\nSAVE " + std::to_string(c.last_frame) + " "), std::string::npos);
    }

    // A damaged save is refused with exit code 1 and one line.
    {
        std::ofstream cut(save, std::ios::binary | std::ios::trunc);
        cut << "not a saved game";
    }
    const RunnerOutput refused = RunScenario("--load " + save);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(save), std::string::npos);
    fs::remove(save);
}

TEST(ScenarioRun, ALongBattleEndsWithFewerObjects) {
    const RunnerOutput start = RunScenario(kBattle + " --frames 0");
    ASSERT_EQ(start.status, 0) << start.err;
    const RunnerOutput end = RunScenario(kBattle + " --frames 5000 --every 1000 --all-computer");
    ASSERT_EQ(end.status, 0) << end.err;
    EXPECT_GT(ObjectCount(start.out), 90);
    EXPECT_LT(ObjectCount(end.out), ObjectCount(start.out));
    EXPECT_NE(end.out.find(" result "), std::string::npos);
}

TEST(ScenarioRun, UnreadableInputEndsWithOneAndBadArgumentsWithTwo) {
    const RunnerOutput missing = RunScenario("/nonexistent/SCG01EA.INI");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("/nonexistent/SCG01EA.INI"), std::string::npos);
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1);

    const fs::path folder = fs::temp_directory_path() / ("korvald_noside_" + std::to_string(getpid()));
    fs::create_directories(folder);
    {
        std::ofstream ini(folder / "SCG01EA.INI");
        ini << "[Basic]\r\nPlayer=Nobody\r\n";
    }
    const RunnerOutput no_side = RunScenario((folder / "SCG01EA.INI").string());
    EXPECT_EQ(no_side.status, 1);
    EXPECT_NE(no_side.err.find("SCG01EA.INI"), std::string::npos);
    fs::remove_all(folder);

    for (const char* bad : {"", "--frames 10", "A.INI B.INI", "A.INI --frames -3", "A.INI --every 0",
                            "A.INI --save 10", "A.INI --frobnicate", "A.INI --frames"}) {
        const RunnerOutput run = RunScenario(bad);
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_NE(run.err.find("usage"), std::string::npos) << bad;
    }
}

}  // namespace
