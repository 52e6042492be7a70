/*
 * Checks name ids, index look-up, the list of registered archives and caching. PackArchive or
 * WriteMixArchive supplies an archive, a MixFile opens and registers it, and the free functions
 * then search the registered archives by name. The list is global and a MixFile leaves it when
 * destroyed, so the archives here are short-lived objects and the order of their construction
 * decides which one a search finds. The last two tests cover failures that end the program with
 * code 255.
 */
#include "core/mix_archive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/game_file.h"
#include "tests/support/file_fixture.h"
#include "tests/support/exit_trap.h"
#include "tools/lib/mix_writer.h"

namespace {

std::vector<uint8_t> Filled(size_t size, uint8_t value) { return std::vector<uint8_t>(size, value); }

}  // namespace

// The sum is rotated left by one bit before each group of four bytes is added, low byte first, and
// a short last group is filled up with zeros. For ABCDE the first group gives 0x44434241, the
// rotation 0x88868482, and adding 0x45 for the E gives 0x888684C7.
TEST(RotAddChecksum, GivesTheWorkedValues) {
    struct Case {
        const char* text;
        uint32_t id;
    };
    // GENERAL.MIX needs a true rotation, not a shift: after two groups the sum is 0xB8E8CBE0,
    // whose top bit comes round to give 0x71D197C1, and adding 0x0058494D for the last three
    // letters gives 0x7229E10E.
    const Case cases[] = {
        {"A", 0x41}, {"ABCD", 0x44434241}, {"ABCDE", 0x888684C7}, {"GENERAL.MIX", 0x7229E10E}};
    for (const Case& c : cases) {
        EXPECT_EQ(RotAddChecksum(c.text, static_cast<int32_t>(std::string(c.text).size())), c.id) << c.text;
    }
    EXPECT_EQ(RotAddChecksum("ABC", 0), 0u);
}

TEST(RotAddChecksum, NameIdsUpperCaseOnlyLettersAndLeaveTheNameAlone) {
    const char* const constant = "general.mix";  // a read-only string must survive the look-up
    EXPECT_EQ(static_cast<uint32_t>(MixNameId(constant)), 0x7229E10Eu);
    EXPECT_STREQ(constant, "general.mix");
    // Only a to z change: the id of a name with other bytes differs from its "upper-cased" neighbour.
    EXPECT_EQ(MixNameId("a{"), MixNameId("A{"));
    // The codes of { and [ are 0x7B and 0x5B. They differ by 0x20 just as a and A do, so
    // upper-casing by clearing that bit in every byte would make these two ids equal.
    EXPECT_NE(MixNameId("a{"), MixNameId("A["));
    // Ids compare as signed numbers. An unsigned comparison would put 0x80000000 after 1, and -1
    // after 0x7FFFFFFF.
    EXPECT_EQ(CompareMixId(static_cast<int32_t>(0x80000000), 1), -1);
    EXPECT_EQ(CompareMixId(0x7FFFFFFF, 0x7FFFFFFF), 0);
    EXPECT_EQ(CompareMixId(0x7FFFFFFF, -1), 1);
}

class MixArchiveTest : public FileTest {};

TEST_F(MixArchiveTest, PackedIndexIsInSignedOrderAndEveryNameIsFound) {
    // Names of four bytes or fewer are their own id: these give the extremes of the signed order.
    const std::vector<std::string> names = {
        "\xFF\xFF\xFF\x7F", "\x80\x80\x80\x80", "\x81\x81\x81\xFF", "GENERAL.MIX",
        "MOUSE.SHP",        "GRAD6FNT.FNT",     "TEMPERAT.MIX",     "A",
        "KORVALD.ENG"};
    std::vector<MixMember> members;
    // Each member holds its own name as data, so the size found later must equal the length of the
    // name.
    for (const std::string& name : names) members.push_back({name, Bytes(name)});
    PackArchive("ORDER.MIX", members);

    MixFile archive("ORDER.MIX");
    ASSERT_EQ(archive.Count(), static_cast<int32_t>(names.size()));
    const MixIndexEntry* rows = archive.Index();
    // Strictly less also rules out two rows with the same id.
    for (int32_t i = 1; i < archive.Count(); ++i) EXPECT_LT(rows[i - 1].id, rows[i].id) << i;
    // Read low byte first, the second and third names are 0x80808080 and 0xFF818181. Both are
    // negative, so they take the first two rows, and the first name, 0x7FFFFFFF, takes the last.
    EXPECT_LT(rows[0].id, 0);
    EXPECT_LT(rows[1].id, 0);
    EXPECT_EQ(rows[archive.Count() - 1].id, 0x7FFFFFFF);
    for (const std::string& name : names) {
        int32_t size = 0;
        EXPECT_TRUE(LocateMixEntry(name.c_str(), nullptr, nullptr, nullptr, &size)) << name;
        EXPECT_EQ(size, static_cast<int32_t>(name.size()));
    }
    EXPECT_TRUE(LocateMixEntry("mouse.shp", nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(LocateMixEntry("MISSING.SHP", nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(LocateMixEntry(nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(MixArchiveTest, UncachedOffsetsCountFromTheFileAndCachedFromTheBody) {
    PackArchive("THREE.MIX",
                {{"FIRST.BIN", Filled(100, 1)}, {"SECOND.BIN", Filled(20, 2)}, {"THIRD.BIN", {3}}});
    MixFile archive("THREE.MIX");

    // Starting from a non-null value shows that the look-up writes null for an uncached archive
    // instead of leaving the variable alone.
    const uint8_t* data = reinterpret_cast<const uint8_t*>(1);
    MixFile* found = nullptr;
    int32_t offset = 0;
    int32_t size = 0;
    ASSERT_TRUE(LocateMixEntry("SECOND.BIN", &data, &found, &offset, &size));
    EXPECT_EQ(found, &archive);
    EXPECT_EQ(data, nullptr);
    // A 6-byte header and three 12-byte rows make 42 bytes in front of the body, and FIRST.BIN
    // takes the next 100: 42 + 100 = 142.
    EXPECT_EQ(offset, 142);
    EXPECT_EQ(size, 20);
    EXPECT_EQ(RetrieveMixData("SECOND.BIN"), nullptr);

    ASSERT_TRUE(archive.Cache());
    ASSERT_TRUE(LocateMixEntry("SECOND.BIN", &data, &found, &offset, &size));
    // The 42 lead bytes no longer count, so a caller has to know whether the archive is cached
    // before it uses the offset.
    EXPECT_EQ(offset, 100);
    EXPECT_EQ(data, archive.Body() + 100);
    EXPECT_EQ(RetrieveMixData("second.bin"), archive.Body() + 100);
    EXPECT_EQ(data[0], 2);
}

TEST_F(MixArchiveTest, FirstRegisteredArchiveWinsAndDestroyingItPromotesTheNext) {
    PackArchive("ONE.MIX", {{"SHARED.DAT", Bytes("one")}});
    PackArchive("TWO.MIX", {{"SHARED.DAT", Bytes("two")}, {"ONLYTWO.DAT", Bytes("2")}});
    // Held by pointer so that it can be destroyed while TWO.MIX is still registered.
    auto one = std::make_unique<MixFile>("ONE.MIX");
    MixFile two("TWO.MIX");
    MixFile* found = nullptr;
    ASSERT_TRUE(LocateMixEntry("SHARED.DAT", nullptr, &found, nullptr, nullptr));
    EXPECT_EQ(found, one.get());
    EXPECT_EQ(FirstMixFile(), one.get());

    one.reset();
    EXPECT_EQ(FirstMixFile(), &two);
    EXPECT_EQ(two.Next(), nullptr);
    EXPECT_EQ(two.Prev(), nullptr);
    ASSERT_TRUE(LocateMixEntry("SHARED.DAT", nullptr, &found, nullptr, nullptr));
    EXPECT_EQ(found, &two);
    char text[4] = {};
    EXPECT_EQ(FileLoadInto("SHARED.DAT", text, 3), 3);
    EXPECT_STREQ(text, "two");
}

TEST_F(MixArchiveTest, FindMixFileMatchesTheEndOfThePathWithoutCase) {
    MakeDirectory("disc");
    PackArchive("disc/GENERAL.MIX", {{"A", {1}}});
    PackArchive("general.mix", {{"B", {2}}});
    platform::SetDriveRoot(3, HostPath("disc"));
    MixFile on_disc("D:\\GENERAL.MIX");
    MixFile local("general.mix");
    // Both stored paths end with this name, so the archive registered first is the one returned.
    EXPECT_EQ(FindMixFile("GENERAL.MIX"), &on_disc);
    EXPECT_EQ(FindMixFile("\\general.MIX"), &on_disc);
    EXPECT_EQ(FindMixFile("NERAL.MIX"), &on_disc);
    // One character longer than the stored path, so it cannot be the end of it.
    EXPECT_EQ(FindMixFile("XD:\\GENERAL.MIX"), nullptr);
    EXPECT_TRUE(CacheMixFile("general.mix"));
    // The same match chooses what to cache: on_disc is taken, although local was opened under
    // exactly the name asked for.
    EXPECT_TRUE(on_disc.IsCached());
    EXPECT_FALSE(CacheMixFile("SCORES.MIX"));
    platform::SetDriveRoot(3, "");
}

TEST_F(MixArchiveTest, MissingArchiveStaysUnregisteredAndHoldsNothing) {
    MixFile missing("NOWHERE.MIX");
    // Construction itself succeeds without the file, so this is how a caller learns that nothing
    // was opened.
    EXPECT_FALSE(missing.IsRegistered());
    EXPECT_EQ(FirstMixFile(), nullptr);
    EXPECT_EQ(missing.Index(), nullptr);
}

TEST_F(MixArchiveTest, DamagedIndexesNeverReachOutsideTheArchive) {
    const MixIndexEntry good{MixNameId("GOOD.BIN"), 0, 4};
    // A row is id, offset in the body and size. This one ends at 2 + 10 = 12, past the 6 bytes of
    // the body.
    const MixIndexEntry past_body{MixNameId("PAST.BIN"), 2, 10};
    // In 32 bits 0xFFFFFFF0 + 0x20 wraps round to 0x10, so the end looks small although the start
    // is far outside.
    const MixIndexEntry huge{MixNameId("HUGE.BIN"), 0xFFFFFFF0u, 0x20};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool good_found;
    };
    const std::vector<uint8_t> body = {'g', 'o', 'o', 'd', 'x', 'x'};
    const Case cases[] = {
        {"header cut short", {1, 0, 6}, false},
        {"negative count", WriteMixArchive(-1, 6, {good}, body), false},
        {"count larger than the rows", WriteMixArchive(9, 6, {good}, {}), true},
        {"rows past the body", WriteMixArchive(3, 6, {good, past_body, huge}, body), true},
        {"body size larger than the file", WriteMixArchive(1, 600, {good}, body), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteHostFile("BAD.MIX", c.bytes);
        MixFile archive("BAD.MIX");
        // Even a header that makes no sense leaves the archive registered; its members are just
        // not found.
        EXPECT_TRUE(archive.IsRegistered());
        EXPECT_EQ(LocateMixEntry("GOOD.BIN", nullptr, nullptr, nullptr, nullptr), c.good_found);
        EXPECT_FALSE(LocateMixEntry("PAST.BIN", nullptr, nullptr, nullptr, nullptr));
        EXPECT_FALSE(LocateMixEntry("HUGE.BIN", nullptr, nullptr, nullptr, nullptr));
        char text[8] = {};
        const int32_t got = FileLoadInto("GOOD.BIN", text, 8);
        // Only an upper limit holds for all cases: with a count of 9, for instance, the row is
        // found but the file has no body to read its 4 bytes from.
        EXPECT_LE(got, 4);
    }
}

TEST_F(MixArchiveTest, CachingATruncatedBodyEndsWithTheCorruptMessage) {
    WriteHostFile("CUT.MIX", WriteMixArchive(1, 600, {{MixNameId("A"), 0, 4}}, Filled(10, 7)));
    MixFile archive("CUT.MIX");
    // EXPECT_EXIT runs the call in a child process and matches the pattern against its error
    // output, so the exit does not end the test program.
    EXPECT_EXIT(archive.Cache(), testing::ExitedWithCode(255),
                "Corrupt \\.MIX file \"CUT\\.MIX\"\\. Tried to read 600, but got 10\\.");
}

TEST_F(MixArchiveTest, RefusedDiscAtRegistrationEndsWithCode255) {
    PackArchive("ANY.MIX", {{"A", {1}}});
    RequiredDisc = -1;
    SetRequireDiscHook([](int) { return 0; });
    EXPECT_EQ(CaptureExitCode([] { MixFile archive("ANY.MIX"); }), 255);
    // The program ends from within the constructor, and the refused archive must not stay on the
    // list.
    EXPECT_EQ(FirstMixFile(), nullptr);
}
