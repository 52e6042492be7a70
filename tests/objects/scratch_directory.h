/*
 * Moves the process into a directory of its own for the length of one test and back again, so a
 * test may use relative paths.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

// Runs a test in a fresh temporary directory, the current directory meanwhile, and removes it after.
class ScratchDirectoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previous_ = cwd;
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/korvald_scratch_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        ASSERT_EQ(chdir(root_.c_str()), 0);
    }
    void TearDown() override {
        // Leaves root_ before it is deleted.
        EXPECT_EQ(chdir(previous_.c_str()), 0);
        std::filesystem::remove_all(root_);
    }
    void WriteFile(const std::string& name, const std::string& bytes) {
        std::ofstream(root_ + "/" + name, std::ios::binary) << bytes;
    }

    std::string previous_;
    std::string root_;
};
