/*
 * Exercises file access by name and by handle, for files that lie loose on the host disk and for
 * members packed in a mix archive. Each test writes its files first and then constructs the
 * archive object, after which a plain name can resolve to a member. When a name is found nowhere,
 * opening it goes through the disc request, so several tests install a hook that counts the
 * requests or decides their answer. Whether the program gets a failure value or ends depends on
 * that answer.
 */
#include "core/game_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/memory.h"
#include "core/mix_archive.h"
#include "platform/disc.h"
#include "tests/support/file_fixture.h"
#include "tests/support/exit_trap.h"

namespace {

int disc_requests = 0;
// Counts the request, then answers 1 through the comma operator, so the caller carries on as if
// the disc were there.
int CountRequestAndAccept(int) { return ++disc_requests, 1; }

}  // namespace

class GameFileTest : public FileTest {
  protected:
    // The counter is shared by the whole program run, so it is cleared before each test.
    void SetUp() override {
        FileTest::SetUp();
        disc_requests = 0;
    }
};

// The read is made on a file that was not opened: it opens the file itself and closes it again,
// hence the closing check.
TEST_F(GameFileTest, LooseFileWinsOverTheArchivedCopy) {
    PackArchive("DATA.MIX", {{"RULES.INI", Bytes("archived")}});
    WriteHostFile("RULES.INI", "loose");
    MixFile archive("DATA.MIX");
    char text[16] = {};
    GameFile file("RULES.INI");
    EXPECT_EQ(file.Read(text, sizeof text), 5);
    EXPECT_STREQ(text, "loose");
    EXPECT_FALSE(file.IsOpen());
}

// Seeks and short reads behave the same whether the member is served from memory or from its
// stretch of the archive file.
class ArchivedMemberTest : public GameFileTest, public testing::WithParamInterface<bool> {};

// The second argument of Seek is the origin: 0 the start, 1 the current position, 2 the end. Thus
// -5 from the end of 8 bytes gives 3, 10 from the start is held at 8, and -20 from position 4 is
// held at 0. From 6, a request for 100 bytes yields the last 2.
TEST_P(ArchivedMemberTest, SeeksClampToTheMemberAndReadsStopAtItsEnd) {
    const bool cached = GetParam();
    PackArchive("SEEK.MIX", {{"EIGHT.BIN", Bytes("01234567")}, {"AFTER.BIN", Bytes("sentinel")}});
    MixFile archive("SEEK.MIX");
    if (cached) archive.Cache();

    GameFile file("EIGHT.BIN");
    ASSERT_TRUE(file.Open(FileRights::Read));
    EXPECT_EQ(file.Size(), 8);
    EXPECT_EQ(file.Seek(-5, 2), 3);
    EXPECT_EQ(file.Seek(10, 0), 8);
    EXPECT_EQ(file.Seek(4, 0), 4);
    EXPECT_EQ(file.Seek(-20, 1), 0);
    EXPECT_EQ(file.Seek(6, 0), 6);
    char text[100] = {};
    EXPECT_EQ(file.Read(text, 100), 2);  // never into the next member
    EXPECT_STREQ(text, "67");
    EXPECT_EQ(file.Read(text, 100), 0);
    EXPECT_EQ(file.Write("x", 1), 0);  // archived files cannot be written
    file.Close();
    EXPECT_FALSE(file.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(CachedAndUncached, ArchivedMemberTest, testing::Bool());

// Deleting the archive after caching proves that the bytes come from memory.
TEST_F(GameFileTest, CachedMemberIsServedWithoutTheArchiveFile) {
    PackArchive("SMALL.MIX", {{"PAL.PAL", Bytes("palette")}});
    MixFile archive("SMALL.MIX");
    archive.Cache();
    ASSERT_EQ(std::remove(HostPath("SMALL.MIX").c_str()), 0);
    char text[8] = {};
    EXPECT_EQ(FileLoadInto("pal.pal", text, 7), 7);
    EXPECT_STREQ(text, "palette");
}

// Both members are open at once, and the two bytes read from the first must not shift where the
// second starts.
TEST_F(GameFileTest, ArchivedReadsOfTwoFilesInterleave) {
    PackArchive("TWO.MIX", {{"A.TXT", Bytes("aaaa")}, {"B.TXT", Bytes("bbbb")}});
    MixFile archive("TWO.MIX");
    GameFile a("A.TXT");
    GameFile b("B.TXT");
    ASSERT_TRUE(a.Open(FileRights::Read));
    ASSERT_TRUE(b.Open(FileRights::Read));
    char x[3] = {};
    char y[3] = {};
    EXPECT_EQ(a.Read(x, 2), 2);
    EXPECT_EQ(b.Read(y, 2), 2);
    EXPECT_STREQ(x, "aa");
    EXPECT_STREQ(y, "bb");
}

TEST_F(GameFileTest, TenHandlesAtMostAndClosedHandlesDoNothing) {
    WriteHostFile("ONE.BIN", "1234");
    int16_t handles[kFileHandleCount];
    for (int16_t& handle : handles) {
        handle = HandleOpen("ONE.BIN", FileRights::Read);
        EXPECT_GE(handle, 0);
    }
    EXPECT_EQ(HandleOpen("ONE.BIN", FileRights::Read), -1);
    HandleClose(handles[3]);
    // With the table full but for one slot, the new handle must take the number just closed.
    EXPECT_EQ(HandleOpen("ONE.BIN", FileRights::Read), handles[3]);
    HandleClose(handles[5]);
    char buffer[4];
    EXPECT_EQ(HandleRead(handles[5], buffer, 4), 0);
    EXPECT_EQ(HandleSize(handles[5]), 0);
    EXPECT_EQ(HandleSeek(handles[5], 2, 0), 0);
    EXPECT_EQ(HandleRead(-1, buffer, 4), 0);
    EXPECT_EQ(HandleSize(handles[0]), 4);
    EXPECT_EQ(HandleSeek(handles[0], 0, 2), 4);
    HandleClose(-1);
}

TEST_F(GameFileTest, FileExistsFindsArchivedAndLooseNamesWithoutPrompting) {
    SetRequireDiscHook(CountRequestAndAccept);
    PackArchive("DATA.MIX", {{"ARCHIVED.BIN", {1}}});
    WriteHostFile("loose.bin", "x");
    MixFile archive("DATA.MIX");
    // Restarts the count so that only the lookups below are measured.
    disc_requests = 0;
    EXPECT_TRUE(FileExists("ARCHIVED.BIN"));
    EXPECT_TRUE(FileExists("LOOSE.BIN"));
    EXPECT_FALSE(FileExists("NOWHERE.BIN"));
    EXPECT_EQ(disc_requests, 0);
}

TEST_F(GameFileTest, MissingFileWithTheDiscPresentFailsAfterTheRequest) {
    SetRequireDiscHook(CountRequestAndAccept);
    GameFile file("NOWHERE.BIN");
    EXPECT_FALSE(file.Open(FileRights::Read));
    EXPECT_EQ(disc_requests, 2);  // the first failure retries once, the second gives up
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, 4), 0);
    EXPECT_EQ(HandleOpen("NOWHERE.BIN", FileRights::Read), -1);
    EXPECT_EQ(FileLoadInto("NOWHERE.BIN", buffer, 4), 0);
}

TEST_F(GameFileTest, RefusedDiscEndsTheProgramWithCode255) {
    RequiredDisc = 0;
    // Answering 0 refuses the disc, which ends the program instead of returning -1.
    SetRequireDiscHook([](int) { return 0; });
    EXPECT_EQ(CaptureExitCode([] { HandleOpen("NOWHERE.BIN", FileRights::Read); }), 255);
}

TEST_F(GameFileTest, WithoutAPromptTheDiscRequestAsksTheDrive) {
    EXPECT_EQ(RequestDisc(-2), 1);
    EXPECT_EQ(RequestDisc(-1), 0);  // no CD-ROM drive
    MakeDirectory("cd");
    platform::SetDiscDirectory(HostPath("cd"), "KEL");
    EXPECT_EQ(RequestDisc(-1), 1);
    platform::SetDiscDirectory(HostPath("no-disc"), "KEL");
    EXPECT_EQ(RequestDisc(0), 0);
}

TEST_F(GameFileTest, WholeFileRoutinesSaveAndLoad) {
    EXPECT_EQ(FileSaveFrom("SAVED.DAT", "hello", 5), 5);
    EXPECT_EQ(ReadHostFile("SAVED.DAT"), Bytes("hello"));
    // Had the old length survived, the load below would return 5 bytes rather than 2.
    EXPECT_EQ(FileSaveFrom("SAVED.DAT", "hi", 2), 2);  // truncates
    char text[8] = {};
    EXPECT_EQ(FileLoadInto("saved.dat", text, 8), 2);
    EXPECT_STREQ(text, "hi");
}

TEST_F(GameFileTest, FileLoadNewGivesABlockOfTheFilesSize) {
    PackArchive("DATA.MIX", {{"INSIDE.BIN", Bytes("archived")}});
    MixFile archive("DATA.MIX");
    void* block = FileLoadNew("inside.bin", kMemNormal);
    ASSERT_NE(block, nullptr);
    // The block holds exactly the file's 8 bytes with no terminator, so the length is passed
    // explicitly.
    EXPECT_EQ(std::string(static_cast<const char*>(block), 8), "archived");
    MemRelease(block);
    WriteHostFile("EMPTY.BIN", "");
    MemRelease(FileLoadNew("EMPTY.BIN", kMemClear));  // asks for 0 bytes and reads nothing
    // An accepted request lets the missing file come back as null; a refusal would end the
    // program.
    SetRequireDiscHook(CountRequestAndAccept);
    EXPECT_EQ(FileLoadNew("NOWHERE.BIN", kMemNormal), nullptr);
}
