#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A test of the game programs run as players run them: each test gets a new temporary folder `dir_`
// for its scripts, captures and logs, which goes at the test's end (kept when KORVALD_SHOW_COMMANDS is
// set, to look at).
class RunFolderTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvald_run_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (std::getenv("KORVALD_SHOW_COMMANDS") != nullptr) return;
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string dir_;
};
