/*
 * Gives each test a new temporary directory as its current one and resets the process-wide file
 * state afterwards. Relative names given to the helpers are placed below that directory, and
 * PackArchive builds its archive in memory before writing it through WriteHostFile.
 */
#include "tests/support/file_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "core/game_file.h"
#include "core/search_path.h"
#include "platform/disc.h"
#include "tools/lib/file_io.h"

void FileTest::SetUp() {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    previous_directory_ = cwd;
    // A writable array, because mkdtemp puts the chosen name into it.
    char pattern[] = "/tmp/korvald_files_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    ASSERT_EQ(chdir(root_.c_str()), 0);
    ClearSearchPath();
    platform::SetDiscDirectory("", "");
    RequiredDisc = -2;
}

void FileTest::TearDown() {
    // Every handle is closed, whether or not the test opened it, so none carries over to the next.
    for (int16_t handle = 0; handle < kFileHandleCount; ++handle) HandleClose(handle);
    ClearSearchPath();
    platform::SetDiscDirectory("", "");
    RequiredDisc = -1;
    SetRequireDiscHook(nullptr);
    EXPECT_EQ(chdir(previous_directory_.c_str()), 0);
    // With an error code remove_all reports failure without throwing, so a failed clean-up does
    // not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void FileTest::MakeDirectory(const std::string& relative) const {
    std::filesystem::create_directories(HostPath(relative));
}

void FileTest::WriteHostFile(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    ASSERT_TRUE(WriteWholeFile(HostPath(relative), bytes)) << relative;
}

void FileTest::WriteHostFile(const std::string& relative, const std::string& text) const {
    WriteHostFile(relative, Bytes(text));
}

std::vector<uint8_t> FileTest::ReadHostFile(const std::string& relative) const {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(HostPath(relative), bytes)) << relative;
    return bytes;
}

void FileTest::PackArchive(const std::string& relative, const std::vector<MixMember>& members) const {
    std::vector<uint8_t> archive;
    std::string error;
    ASSERT_TRUE(PackMixArchive(members, archive, error)) << error;
    WriteHostFile(relative, archive);
}
