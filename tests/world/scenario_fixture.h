/*
 * Runs a test inside a new temporary folder that is also the working directory, so scenario files
 * written by bare name are found there by the game's reader. SetUp remembers the old directory,
 * enters the new one, resets the search path, disc and game globals, and only then installs the
 * world. TearDown goes back before it deletes the folder.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/game_file.h"
#include "core/random.h"
#include "core/search_path.h"
#include "platform/disc.h"
#include "tools/lib/file_io.h"
#include "tools/lib/scenario_writer.h"
#include "world/game_state.h"
#include "world/game_world.h"
#include "world/scenario.h"

// A fresh folder that stands for the program's directory, holding scenarios written by the scenario
// writer from descriptions, and a world installed as the game starts it.
class ScenarioFolder : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/korvald_scenario_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previous_ = cwd;
        ASSERT_EQ(chdir(root_.c_str()), 0);
        ClearSearchPath();
        platform::SetDiscDirectory("", "");
        RequiredDisc = -2;
        GameType = GameMode::Single;
        GameFrame = 0;
        GameRunning = true;
        SeedRandomNumbers(1);
        InstallGameWorld();
    }
    void TearDown() override {
        EXPECT_EQ(chdir(previous_.c_str()), 0);
        // The error_code overload reports a failed removal here instead of throwing out of
        // TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
        RequiredDisc = -1;
    }

    // Writes NAME.INI (and NAME.BIN) from a description.
    void WriteScenario(const std::string& name, const std::string& description) {
        ScenarioFiles files;
        std::string error;
        ASSERT_TRUE(EncodeScenario(description, files, error)) << error;
        ASSERT_TRUE(WriteScenarioFiles(files, name, error)) << error;
    }
    void WriteText(const std::string& name, const std::string& text) {
        ASSERT_TRUE(WriteWholeFile(name, std::vector<uint8_t>(text.begin(), text.end())));
    }

    std::string root_;
    std::string previous_;
};
