#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos_files.h"

namespace {

using platform::DosError;

// Each test runs with the current drive on a fresh directory and no memory files left behind.
class MemoryFileTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvald_memory_file_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        platform::SetDriveRoot(platform::kCurrentDrive, root_);
    }
    void TearDown() override {
        platform::MapMemoryFile("BODY.BIN", nullptr, 0);
        platform::SetDriveRoot(platform::kCurrentDrive, ".");
        std::remove((root_ + "/HOST.BIN").c_str());
        rmdir(root_.c_str());
    }

    void WriteHost(const std::vector<uint8_t>& bytes) {
        FILE* file = std::fopen((root_ + "/HOST.BIN").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
    }

    std::string root_;
};

// One step of a script run on a host file and on a memory file of the same bytes: a read of `count`
// bytes, or a seek by `offset` from `whence`.
struct Step {
    bool read;
    int32_t count_or_offset;
    int whence;
};

// What a handle gives for the script: each result, its error, and the bytes read.
std::vector<int64_t> RunScript(int handle, const std::vector<Step>& script) {
    std::vector<int64_t> trace;
    for (const Step& step : script) {
        DosError error = DosError::Unknown;
        if (step.read) {
            std::vector<uint8_t> buffer(static_cast<size_t>(step.count_or_offset) + 1, 0xEE);
            const int32_t got =
                platform::DosRead(handle, buffer.data(), static_cast<uint32_t>(step.count_or_offset), error);
            trace.push_back(got);
            for (int32_t i = 0; i < got; ++i) trace.push_back(buffer[static_cast<size_t>(i)]);
            trace.push_back(buffer[static_cast<size_t>(got > 0 ? got : 0)]);  // nothing past what was read
        } else {
            trace.push_back(platform::DosSeek(handle, step.count_or_offset, step.whence, error));
        }
        trace.push_back(static_cast<int64_t>(error));
    }
    return trace;
}

TEST_F(MemoryFileTest, ReadsAndSeeksAsAHostFileOfTheSameBytes) {
    std::vector<uint8_t> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    WriteHost(bytes);
    platform::MapMemoryFile("body.bin", bytes.data(), static_cast<uint32_t>(bytes.size()));

    const std::vector<Step> script = {
        {true, 10, 0}, {false, 0, 1},  {false, 290, 0},  {true, 64, 0},  {true, 5, 0},  {false, -3, 2},
        {true, 7, 0},  {false, 20, 2}, {true, 4, 0},     {false, -1, 0}, {true, 1, 0},  {false, -400, 1},
        {false, 0, 1}, {false, 5, 3},  {false, -300, 2}, {true, 300, 0}, {false, 0, 2}, {true, 0, 0},
    };
    DosError error;
    const int host = platform::DosOpen("HOST.BIN", platform::DosOpenMode::Read, error);
    ASSERT_GE(host, 0);
    const int memory = platform::DosOpen("BODY.BIN", platform::DosOpenMode::Read, error);
    ASSERT_GE(memory, 0);
    EXPECT_EQ(RunScript(memory, script), RunScript(host, script));

    // A second handle starts at the beginning of its own; closing one leaves the other.
    const int second = platform::DosOpen("Body.Bin", platform::DosOpenMode::Read, error);
    ASSERT_GE(second, 0);
    EXPECT_NE(second, memory);
    EXPECT_TRUE(platform::DosClose(memory, error));
    uint8_t first = 0;
    EXPECT_EQ(platform::DosRead(second, &first, 1, error), 1);
    EXPECT_EQ(first, bytes[0]);
    EXPECT_TRUE(platform::DosClose(second, error));
    EXPECT_TRUE(platform::DosClose(host, error));

    // A closed memory handle is a bad file number, as a closed descriptor is.
    EXPECT_FALSE(platform::DosClose(memory, error));
    EXPECT_EQ(error, DosError::BadFileNumber);
    EXPECT_EQ(platform::DosRead(memory, &first, 1, error), -1);
    EXPECT_EQ(error, DosError::BadFileNumber);
}

TEST_F(MemoryFileTest, IsReadOnlyServedWithoutAnyDriveAndGoneWhenUnmapped) {
    const std::vector<uint8_t> bytes = {1, 2, 3};
    platform::MapMemoryFile("BODY.BIN", bytes.data(), 3);
    platform::SetDriveRoot(platform::kCurrentDrive, "");  // no directory behind the current drive

    DosError error;
    for (const auto mode : {platform::DosOpenMode::Create, platform::DosOpenMode::ReadWrite}) {
        EXPECT_EQ(platform::DosOpen("BODY.BIN", mode, error), -1);
        EXPECT_EQ(error, DosError::PermissionDenied);
    }
    EXPECT_FALSE(platform::DosRemove("BODY.BIN", error));
    EXPECT_EQ(error, DosError::PermissionDenied);

    const int handle = platform::DosOpen("BODY.BIN", platform::DosOpenMode::Read, error);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(platform::DosWrite(handle, bytes.data(), 3, error), -1);
    EXPECT_EQ(error, DosError::BadFileNumber);
    EXPECT_EQ(platform::DosSeek(handle, 0, 2, error), 3);
    EXPECT_TRUE(platform::DosClose(handle, error));

    // Mapped again, the name has the new bytes; unmapped, it is looked for on the drives.
    const std::vector<uint8_t> longer(40, 9);
    platform::MapMemoryFile("BODY.BIN", longer.data(), 40);
    const int again = platform::DosOpen("BODY.BIN", platform::DosOpenMode::Read, error);
    EXPECT_EQ(platform::DosSeek(again, 0, 2, error), 40);
    platform::DosClose(again, error);
    platform::MapMemoryFile("BODY.BIN", nullptr, 0);
    EXPECT_EQ(platform::DosOpen("BODY.BIN", platform::DosOpenMode::Read, error), -1);
    EXPECT_EQ(error, DosError::NoSuchFile);
}

}  // namespace
