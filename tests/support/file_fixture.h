#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/mix_writer.h"

// Runs each test in a fresh empty directory that stands for the program's directory (the current
// drive), with disc checks off, an empty search path and no CD-ROM drive.
class FileTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Host path of a name below the test directory.
    std::string HostPath(const std::string& relative) const { return root_ + "/" + relative; }
    void MakeDirectory(const std::string& relative) const;
    void WriteHostFile(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    void WriteHostFile(const std::string& relative, const std::string& text) const;
    std::vector<uint8_t> ReadHostFile(const std::string& relative) const;
    void PackArchive(const std::string& relative, const std::vector<MixMember>& members) const;

    static std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

    std::string root_;

  private:
    std::string previous_directory_;
};
