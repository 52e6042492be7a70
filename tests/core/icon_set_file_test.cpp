#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/icon_set.h"
#include "tests/support/file_fixture.h"
#include "tools/lib/icon_set_writer.h"

namespace {

IconSetSource TwoIcons() {
    IconSetSource source;
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 24 * 24; ++i) source.pixels.push_back(static_cast<uint8_t>(k * 100 + i % 90));
    source.map = {1, 0, 255};
    source.transparency = {0, 1};
    return source;
}

}  // namespace

class IconSetFileTest : public FileTest {};

TEST_F(IconSetFileTest, LoadsTheFileIntoTheImageLayout) {
    const IconSetSource source = TwoIcons();
    WriteHostFile("TWO.TEM", BuildIconSetFile(source));
    uint8_t* loaded = IconSetLoad("TWO.TEM", nullptr, 0);
    ASSERT_NE(loaded, nullptr);
    const std::vector<uint8_t> expected = BuildIconSetImage(source);
    ASSERT_EQ(LastIconSetSize, expected.size());
    EXPECT_EQ(loaded[6], 1);  // owned
    std::vector<uint8_t> image(loaded, loaded + LastIconSetSize);
    image[6] = 0;
    EXPECT_EQ(image, expected);
    IconSetFree(loaded);

    std::vector<uint8_t> buffer(expected.size() + 10, 0xEE);
    uint8_t* inPlace = IconSetLoad("TWO.TEM", buffer.data(), static_cast<uint32_t>(buffer.size()));
    ASSERT_EQ(inPlace, buffer.data());
    EXPECT_EQ(IconSetSize(inPlace), buffer.size());
    EXPECT_EQ(inPlace[6], 0);
    IconSetFree(inPlace);  // not owned: left alone
    EXPECT_EQ(IconSetIconCount(inPlace), 3);

    // Without a map the count is the number of stored icons.
    IconSetSource unmapped = source;
    unmapped.map.clear();
    WriteHostFile("PLAIN.TEM", BuildIconSetFile(unmapped));
    uint8_t* plain = IconSetLoad("PLAIN.TEM", nullptr, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(IconSetIconCount(plain), 2);
    IconSetFree(plain);
}

TEST_F(IconSetFileTest, RefusesWhatItCannotHold) {
    const IconSetSource source = TwoIcons();
    const std::vector<uint8_t> file = BuildIconSetFile(source);
    WriteHostFile("TWO.TEM", file);
    std::vector<uint8_t> small(100);
    EXPECT_EQ(IconSetLoad("TWO.TEM", small.data(), 100), nullptr);
    EXPECT_EQ(IconSetLoad("MISSING.TEM", nullptr, 0), nullptr);

    std::vector<uint8_t> otherForm = file;
    std::memcpy(otherForm.data() + 8, "ILBM", 4);
    WriteHostFile("ILBM.TEM", otherForm);
    EXPECT_EQ(IconSetLoad("ILBM.TEM", nullptr, 0), nullptr);

    IconSetSource beyond = source;
    beyond.map = {1, 0, 2, 7};  // icon 2 is below the count of 4 but not stored
    WriteHostFile("BEYOND.TEM", BuildIconSetFile(beyond));
    EXPECT_EQ(IconSetLoad("BEYOND.TEM", nullptr, 0), nullptr);

    IconSetSource noFlags = source;
    noFlags.transparency = {0};
    WriteHostFile("NOFLAGS.TEM", BuildIconSetFile(noFlags));
    EXPECT_EQ(IconSetLoad("NOFLAGS.TEM", nullptr, 0), nullptr);

    // Only sets of one byte a pixel are drawn: a set that gives another depth would count its icons
    // by that depth while the stamps read a byte a pixel, past the stored pixels.
    for (const uint8_t depth : {uint8_t{1}, uint8_t{4}, uint8_t{16}, uint8_t{0}}) {
        std::vector<uint8_t> deep = file;
        const auto tag = std::search(deep.begin(), deep.end(), std::begin("SINF"), std::begin("SINF") + 4);
        ASSERT_NE(tag, deep.end());
        deep[static_cast<size_t>(tag - deep.begin()) + 8 + 3] = depth;
        WriteHostFile("DEEP.TEM", deep);
        EXPECT_EQ(IconSetLoad("DEEP.TEM", nullptr, 0), nullptr) << int{depth};
    }

    // A map chunk whose length claims more than the file holds: refused at once, however large the
    // claim, and a claim only a little too long (the map cut short) as well.
    for (const uint32_t claim : {0x2B000002u, 5u}) {
        std::vector<uint8_t> cut = BuildIconSetFile(source);
        const auto tag = std::search(cut.begin(), cut.end(), std::begin("MAP "), std::begin("MAP ") + 4);
        ASSERT_NE(tag, cut.end());
        const size_t at = static_cast<size_t>(tag - cut.begin()) + 4;
        for (int i = 0; i < 4; ++i) cut[at + i] = static_cast<uint8_t>(claim >> (24 - 8 * i));
        cut.resize(std::min(cut.size(), at + 4 + 3));
        WriteHostFile("CUT.TEM", cut);
        EXPECT_EQ(IconSetLoad("CUT.TEM", nullptr, 0), nullptr) << claim;
    }
}
