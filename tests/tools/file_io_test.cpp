/*
 * Writes five bytes to a file in the temporary folder, reads them back unchanged, then expects
 * failure for the removed file and for a path in a missing folder.
 */
#include "tools/lib/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FileIo, WritesThenReadsBackAndRefusesMissingFiles) {
    const std::string path = (std::filesystem::temp_directory_path() / "korvald_file_io_test.bin").string();
    const std::vector<uint8_t> bytes = {0, 1, 2, 255, 254};
    ASSERT_TRUE(WriteWholeFile(path, bytes));
    std::vector<uint8_t> back;
    ASSERT_TRUE(ReadWholeFile(path, back));
    EXPECT_EQ(back, bytes);
    std::filesystem::remove(path);
    EXPECT_FALSE(ReadWholeFile(path, back));
    EXPECT_FALSE(WriteWholeFile("/nonexistent-dir/x.bin", bytes));
}
