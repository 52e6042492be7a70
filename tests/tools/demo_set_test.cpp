#include "tools/lib/demo_set.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/font.h"
#include "core/game_file.h"
#include "core/icon_set.h"
#include "core/ini_profile.h"
#include "core/keyframe_shape.h"
#include "core/memory.h"
#include "core/mix_archive.h"
#include "core/picture.h"
#include "core/search_path.h"
#include "core/shape_file.h"
#include "core/string_table.h"
#include "core/surface.h"
#include "media/sound_effects.h"
#include "platform/disc.h"
#include "tests/tools/built_demo_set.h"
#include "tools/lib/demo_art.h"
#include "tools/lib/demo_movies.h"
#include "tools/lib/demo_sheet.h"
#include "tools/lib/file_io.h"
#include "tools/lib/mix_writer.h"

namespace {

const DemoContext& Context() {
    static const DemoContext context = [] {
        DemoContext loaded;
        std::string error;
        EXPECT_TRUE(LoadDemoContext(KORVALD_DEMO_DATA, loaded, error)) << error;
        return loaded;
    }();
    return context;
}

// The set written into a fresh directory that stands for the program's directory, with DATA/ as the
// data path and no disc checks, and the archives registered in the game's order.
class DemoSetOnDisc : public DemoArchivesOnDisc {
  protected:
    void SetUp() override {
        OpenArchives({"LOCAL.MIX", "GENERAL.MIX", "KORVALD.MIX", "TRANSIT.MIX", "MOVIES.MIX", "SCORES.MIX",
                      "SOUNDS.MIX", "SPEECH.MIX"},
                     {"LOCAL.MIX", "KORVALD.MIX"});
    }
    void TearDown() override {
        FontForget();  // the fonts go with the archives
        CloseArchives();
    }
};

// The name of an archive's member by its identifier: a member of the table, or a sound the game's
// effect table names (the sound archives are each made whole by one generator), else the identifier.
std::string MemberName(const DemoOutput& output, int32_t id) {
    for (const DemoMember& member : output.members) {
        if (MixNameId(member.name.c_str()) == id) return member.name;
    }
    char name[32];
    for (int effect = 0; effect < SoundEffectCount(); ++effect) {
        for (int variation = -2; variation < 2; ++variation) {  // every extension of a response
            if (SoundEffectFileName(effect, variation, name, sizeof name) && MixNameId(name) == id)
                return name;
        }
    }
    std::snprintf(name, sizeof name, "member %08X", static_cast<uint32_t>(id));
    return name;
}

// The names of the members whose bytes differ between two builds of one archive (or that one of them
// lacks); empty where either is not an archive.
std::string DifferingMembers(const DemoOutput& output, const DemoBytes& first, const DemoBytes& second) {
    MixContents one;
    MixContents other;
    std::string error;
    if (!ReadMixContents(first, one, error) || !ReadMixContents(second, other, error)) return "";
    const auto bytesOf = [](const DemoBytes& archive, const MixContents& contents, const MixIndexEntry& row) {
        const auto start = archive.begin() + static_cast<std::ptrdiff_t>(contents.body_start + row.offset);
        return DemoBytes(start, start + static_cast<std::ptrdiff_t>(row.size));
    };
    std::string differing;
    for (const MixIndexEntry& row : one.rows) {
        const auto match = std::find_if(other.rows.begin(), other.rows.end(),
                                        [&](const MixIndexEntry& entry) { return entry.id == row.id; });
        if (match == other.rows.end() || bytesOf(first, one, row) != bytesOf(second, other, *match))
            differing += " " + MemberName(output, row.id);
    }
    for (const MixIndexEntry& row : other.rows) {
        if (std::none_of(one.rows.begin(), one.rows.end(),
                         [&](const MixIndexEntry& entry) { return entry.id == row.id; }))
            differing += " " + MemberName(output, row.id);
    }
    return differing;
}

// The files of two builds of the set, in table order, alike byte for byte; an archive that differs is
// reported with the names of the members that differ.
void ExpectSameFiles(const std::vector<DemoFile>& first, const std::vector<DemoFile>& second) {
    const std::vector<DemoOutput>& table = DemoSetTable();
    ASSERT_EQ(first.size(), second.size());
    ASSERT_EQ(first.size(), table.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].path, second[i].path);
        if (first[i].bytes == second[i].bytes) continue;
        const std::string differing = DifferingMembers(table[i], first[i].bytes, second[i].bytes);
        ADD_FAILURE() << first[i].path << " differs" << (differing.empty() ? "" : " in" + differing);
    }
}

// The set made as BuildDemoFiles makes it, member by member by four processes of their own side by
// side, each taking the next member not yet begun, and packed here in table order. False with the
// first failure's message.
bool BuildDemoFilesSideBySide(const DemoContext& context, std::vector<DemoFile>& files, std::string& error) {
    namespace fs = std::filesystem;
    files.clear();
    const std::vector<DemoOutput>& table = DemoSetTable();
    // Output and member. The loose files come first: the sound archives are made whole, each by one
    // generator, and are the longest pieces of the set, which should not begin last.
    std::vector<std::pair<size_t, size_t>> work;
    for (const bool loose : {true, false}) {
        for (size_t o = 0; o < table.size(); ++o) {
            if (table[o].archive == loose) continue;
            for (size_t m = 0; m < table[o].members.size(); ++m) work.push_back({o, m});
        }
    }
    const auto name = [](size_t output, size_t member) {
        return std::to_string(output) + "_" + std::to_string(member);
    };
    char pattern[] = "/tmp/korvald_demo_build_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return error = "no scratch folder", false;
    const std::string dir = pattern;
    void* shared =
        mmap(nullptr, sizeof(std::atomic<size_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return error = "no shared page", false;
    std::atomic<size_t>* next = new (shared) std::atomic<size_t>(0);
    std::vector<pid_t> children;
    for (int k = 0; k < 4; ++k) {
        const pid_t pid = fork();
        if (pid == 0) {
            // Each member's bytes, or the reason it failed, in a file of the scratch folder; the
            // child leaves without the test program's ends.
            for (size_t i; (i = next->fetch_add(1)) < work.size();) {
                DemoBytes bytes;
                std::string failure;
                if (!MakeDemoMember(context, work[i].first, work[i].second, bytes, failure)) {
                    WriteWholeFile(dir + "/error", std::vector<uint8_t>(failure.begin(), failure.end()));
                    _exit(1);
                }
                if (!WriteWholeFile(dir + "/" + name(work[i].first, work[i].second), bytes)) _exit(2);
            }
            _exit(0);
        }
        if (pid > 0) children.push_back(pid);
    }
    bool made = !children.empty();
    for (const pid_t pid : children) {
        int status = 0;
        made = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && made;
    }
    munmap(shared, sizeof(std::atomic<size_t>));
    std::vector<uint8_t> failure;
    if (!made) {
        error = ReadWholeFile(dir + "/error", failure) ? std::string(failure.begin(), failure.end())
                                                       : "a building process failed";
    }
    for (size_t o = 0; made && o < table.size(); ++o) {
        std::vector<DemoBytes> members(table[o].members.size());
        for (size_t m = 0; made && m < members.size(); ++m) {
            made = ReadWholeFile(dir + "/" + name(o, m), members[m]);
            if (!made) error = "no bytes of " + table[o].name + " " + table[o].members[m].name;
        }
        DemoFile file;
        made = made && PackDemoFile(o, std::move(members), file, error);
        files.push_back(std::move(file));
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    if (!made) files.clear();
    return made;
}

// The set made here, member by member by processes side by side, is the set kvtool wrote into the
// build folder, byte for byte. The optimised build also makes it a second time in this process, whole,
// from sources read again; under the sanitizers, where a whole build of the set takes more than a
// minute, the comparison with the set on disc (kvtool's whole build) checks that path. This process
// draws from the C library's generator first, which the builders and the speakers it starts inherit.
TEST(DemoSet, TwoBuildsAreByteIdentical) {
    for (int i = 0; i < 3; ++i) static_cast<void>(std::rand());
    std::vector<DemoFile> first;
    std::string error;
    ASSERT_TRUE(BuildDemoFilesSideBySide(Context(), first, error)) << error;
    std::vector<DemoFile> shipped;
    const bool built = ReadBuiltDemoFiles(shipped);
    if (built) ExpectSameFiles(shipped, first);
    if (built && kSanitizedBuild) return;
    std::vector<DemoFile> second;
    DemoContext reloaded;
    ASSERT_TRUE(LoadDemoContext(KORVALD_DEMO_DATA, reloaded, error)) << error;
    ASSERT_TRUE(BuildDemoFiles(reloaded, second, error)) << error;
    ExpectSameFiles(first, second);
}

TEST(DemoSet, OutputsAndTheMembersOfEachArchiveAreNamedOnce) {
    std::set<std::string> outputs;
    for (const DemoOutput& output : DemoSetTable()) {
        EXPECT_TRUE(outputs.insert(output.name).second) << output.name;
        if (!output.archive) {
            EXPECT_EQ(output.members.size(), 1u) << output.name;
        }
        // A name may stand in two archives (the start-up palette and the theater's), once in each.
        std::set<int32_t> ids;
        for (const DemoMember& member : output.members) {
            EXPECT_TRUE(ids.insert(MixNameId(member.name.c_str())).second)
                << output.name << " " << member.name;
            EXPECT_NE(member.make, nullptr) << member.name;
        }
        // The scan for SC*.MIX in the program directory must not find the music archive.
        if (output.folder == DemoFolder::kProgram) {
            EXPECT_NE(output.name.rfind("SC", 0), 0u) << output.name;
        }
    }
}

// Drawn from the set the build made (the same bytes, as the test above checks), or from one made here
// when that set is not there.
TEST(DemoSet, TheContactSheetShowsTheArtInTheSetsPalette) {
    std::vector<DemoFile> files;
    std::string error;
    if (!ReadBuiltDemoFiles(files)) {
        ASSERT_TRUE(BuildDemoFiles(Context(), files, error)) << error;
    }
    platform::IndexedImage sheet;
    ASSERT_TRUE(DrawContactSheet(Context(), files, sheet, error)) << error;
    EXPECT_EQ(sheet.width, 1280);
    EXPECT_GT(sheet.height, 400);
    // Colours widened from 6 to 8 bits: white stays white.
    EXPECT_EQ(sheet.palette[15 * 3], Context().palette[15 * 3] * 255 / 63);
    bool used[256] = {};
    for (const uint8_t pixel : sheet.pixels) used[pixel] = true;
    // The palette strip alone shows every entry.
    EXPECT_GT(std::count(std::begin(used), std::end(used), true), 200);
    // A set without one of the files the sheet reads is refused by name.
    files.erase(files.begin() + 1);
    EXPECT_FALSE(DrawContactSheet(Context(), files, sheet, error));
    EXPECT_NE(error.find("LOCAL.MIX"), std::string::npos) << error;
}

TEST(DemoSet, AMissingSourceIsNamedInTheError) {
    DemoContext context;
    std::string error;
    EXPECT_FALSE(LoadDemoContext("/nonexistent/source", context, error));
    EXPECT_NE(error.find("palette.txt"), std::string::npos) << error;
}

TEST_F(DemoSetOnDisc, TheSettingsFileStartsAtTheMenuWithSound) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(root_ + "/KORVALD.INI", bytes));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[bytes.size() - 2], '\r');
    EXPECT_EQ(bytes.back(), '\n');
    const std::string text(bytes.begin(), bytes.end());
    char value[32];
    ProfileGetString("Intro", "PlayIntro", "", value, sizeof value, text.c_str());
    EXPECT_STREQ(value, "No");
    EXPECT_EQ(ProfileGetHex("Sound", "Card", text.c_str()), 1);
    EXPECT_EQ(ProfileGetInt("Options", "GameSpeed", -1, text.c_str()), 4);
    EXPECT_EQ(ProfileGetInt("Options", "Volume", -1, text.c_str()), 160);
    ProfileGetString("Language", "Language", "", value, sizeof value, text.c_str());
    EXPECT_STREQ(value, "EN");
}

TEST_F(DemoSetOnDisc, ArchivesRegisterWithTheMembersTheStartNeeds) {
    for (const auto& archive : archives_) {
        EXPECT_TRUE(archive->IsRegistered()) << archive->Path();
    }
    const char* const cached[] = {
        "6point.fnt",   "8point.fnt",   "3point.fnt",   "LED.FNT",     "VCR.FNT",     "GRAD6FNT.FNT",
        "SCOREFNT.FNT", "MOUSE.SHP",    "TEMPERAT.PAL", "KORVALD.ENG", "OPTIONS.SHP", "BTN-UP.SHP",
        "BTN-DN.SHP",   "BTN-PLUS.SHP", "BTN-MINS.SHP", "BTN-ST.SHP",  "BTN-PL.SHP",  "TRANS.ICN",
        "SHADOW.SHP",   "STRIP.SHP",    "STRIPUP.SHP",  "STRIPDN.SHP", "CLOCK.SHP",   "POWER.SHP",
        "TABS.SHP",     "SELECT.SHP",   "PIPS.SHP",     "RADAR.KEL"};
    for (const char* name : cached) {
        EXPECT_NE(RetrieveMixData(name), nullptr) << name;
    }
    EXPECT_GT(MemberSize("TITLE.CPS"), 0);
    EXPECT_EQ(MemberSize("TEMPERAT.PAL"), 768);
    // The between-mission animations and the movies; the sound archives hold their files (below).
    for (size_t i = 3; i < archives_.size(); ++i) {
        const std::string path = archives_[i]->Path() ? archives_[i]->Path() : "";
        if (path.find("TRANSIT.MIX") != std::string::npos) {
            EXPECT_EQ(archives_[i]->Count(), static_cast<int>(DemoAnimationNames().size()));
        } else if (path.find("MOVIES.MIX") != std::string::npos) {
            EXPECT_EQ(archives_[i]->Count(), static_cast<int>(DemoMovieNames().size()));
        }
    }
    for (const char* name :
         {"CHRG226M.AUD", "AOI.VAR", "XPLOS.AUD", "ACKNO.V02", "CLOCK1.AUD", "ACCOM1.AUD"}) {
        EXPECT_GT(MemberSize(name), 0) << name;
    }
    // LOCAL.MIX is found before the data path exists; the rest only through it.
    EXPECT_TRUE(std::filesystem::exists(root_ + "/LOCAL.MIX"));
    EXPECT_TRUE(std::filesystem::exists(root_ + "/DATA/GENERAL.MIX"));
    EXPECT_FALSE(std::filesystem::exists(root_ + "/SCORES.MIX"));
}

TEST_F(DemoSetOnDisc, FontsHaveEveryPrintedCharacterAndTheValuesTheirStylesMap) {
    struct Expect {
        const char* name;
        int height;
        std::set<int> values;  // the glyph values the font may hold besides 0
        int maxWidth;
    };
    const Expect fonts[] = {
        {"6point.fnt", 8, {1, 2}, 0},
        {"8point.fnt", 10, {1, 2}, 0},
        {"GRAD6FNT.FNT", 8, {2, 11, 12, 13, 14, 15}, 0},  // a blank row below the letters
        {"VCR.FNT", 20, {1, 3}, 0},
        {"SCOREFNT.FNT", 6, {14}, 6},  // coloured through entry 14 of the score screens' maps
        {"3point.fnt", 6, {1}, 0},
        {"LED.FNT", 7, {1, 2}, 0},
    };
    for (const Expect& expect : fonts) {
        SCOPED_TRACE(expect.name);
        const uint8_t* font = RetrieveMixData(expect.name);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(FontInfoHeight(font), expect.height);
        for (int code = 32; code < 256; ++code) {
            const FontGlyph glyph = FontGetGlyph(font, static_cast<uint8_t>(code));
            if (code == 127) continue;  // the delete code is never printed
            EXPECT_GT(glyph.width, 0) << code;
            if (expect.maxWidth) {
                EXPECT_LE(glyph.width, expect.maxWidth) << code;
            }
            for (int row = 0; row < glyph.glyphRows; ++row) {
                for (uint32_t x = 0; x < glyph.width; ++x) {
                    const uint8_t byte = glyph.data[row * GlyphRowBytes(glyph.width) + x / 2];
                    const int value = x % 2 ? byte >> 4 : byte & 15;
                    if (value) {
                        EXPECT_TRUE(expect.values.count(value)) << "code " << code << " value " << value;
                    }
                }
            }
        }
        EXPECT_EQ(FontGetGlyph(font, 'A').glyphRows > 0, true);
        EXPECT_EQ(FontGetGlyph(font, 10).width, 0);
    }
    // The score font's letters stay inside 5 × 5.
    const uint8_t* score = RetrieveMixData("SCOREFNT.FNT");
    for (int code = 'A'; code <= 'Z'; ++code) {
        const FontGlyph glyph = FontGetGlyph(score, static_cast<uint8_t>(code));
        EXPECT_LE(glyph.blankRows + glyph.glyphRows, 5) << code;
    }
}

TEST_F(DemoSetOnDisc, FontsDrawThroughTheTextBlitter) {
    PixelBuffer page(64, 24);
    std::fill(page.Offset(), page.Offset() + 64 * 24, 0);
    FontSelect(RetrieveMixData("8point.fnt"));
    ASSERT_NE(TextBlitter(page, "Kel", 0, 0, 15, 0), nullptr);
    int inked = 0;
    for (int i = 0; i < 64 * 24; ++i) inked += page.Offset()[i] == 15;
    EXPECT_GT(inked, 20);
    // An accented letter is its base letter with a mark above: more ink, the base's shape kept.
    EXPECT_GT(FontTextWidth("\x82"), 0);  // é
    const FontGlyph plain = FontGetGlyph(CurrentFont, 'e');
    const FontGlyph accented = FontGetGlyph(CurrentFont, 0x82);
    EXPECT_LT(accented.blankRows, plain.blankRows);
    EXPECT_EQ(accented.blankRows + accented.glyphRows, plain.blankRows + plain.glyphRows);
}

// The numbers every screen prints, and the printf conversions each must carry (none for the rest).
struct TextRange {
    int first;
    int last;
};

constexpr TextRange kTextNumbers[] = {
    {5, 5},     {10, 10},   {18, 19},   {22, 23},   {25, 28},   {33, 38},   {45, 47},   {49, 72},
    {75, 79},   {81, 179},  {181, 183}, {185, 210}, {214, 252}, {254, 335}, {337, 337}, {500, 600},
    {611, 639}, {641, 651}, {655, 656}, {659, 675}, {677, 677}, {679, 692}, {696, 708}, {711, 720},
};

struct Conversions {
    int number;
    const char* expected;  // the conversion letters in order
};

constexpr Conversions kFormats[] = {
    {277, "s"},  {278, "s"},  {293, "s"},  {296, "s"}, {297, "s"},  {298, "s"},  {666, "s"}, {686, "s"},
    {337, "ss"}, {673, "ss"}, {674, "ss"}, {668, "d"}, {688, "ds"}, {592, "dd"}, {593, "d"},
};

std::string ConversionsOf(const char* text) {
    std::string letters;
    for (const char* p = text; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::string("0123456789-+ #.").find(*p) != std::string::npos) ++p;
        letters.push_back(*p);
        if (!*p) break;
    }
    return letters;
}

TEST_F(DemoSetOnDisc, EveryNumberedTextIsThereWithItsArguments) {
    const uint8_t* table = RetrieveMixData("KORVALD.ENG");
    ASSERT_NE(table, nullptr);
    const std::span<const uint8_t> strings(table, static_cast<size_t>(MemberSize("KORVALD.ENG")));
    EXPECT_EQ((table[0] | table[1] << 8) / 2, 721);  // entries 0 to 720
    EXPECT_STREQ(StringTableEntry(strings, 0), "");
    int count = 0;
    for (const TextRange& range : kTextNumbers) {
        for (int n = range.first; n <= range.last; ++n) {
            const char* text = StringTableEntry(strings, n);
            ++count;
            EXPECT_GT(std::strlen(text), 0u) << n;
            std::string expected;
            for (const Conversions& format : kFormats)
                if (format.number == n) expected = format.expected;
            EXPECT_EQ(ConversionsOf(text), expected) << n << ": " << text;
        }
    }
    EXPECT_EQ(count, 496);
}

TEST_F(DemoSetOnDisc, TextsFitTheButtonsTheyLabel) {
    const uint8_t* table = RetrieveMixData("KORVALD.ENG");
    const std::span<const uint8_t> strings(table, static_cast<size_t>(MemberSize("KORVALD.ENG")));
    struct Fit {
        int number;
        const char* font;
        int spacing;  // the character spacing of the print style
        int width;
    };
    const Fit fits[] = {
        {5, "6point.fnt", -2, 20},      {612, "6point.fnt", -2, 20},    {10, "6point.fnt", -2, 32},
        {241, "GRAD6FNT.FNT", -2, 30},  {242, "GRAD6FNT.FNT", -2, 30},  {64, "GRAD6FNT.FNT", -2, 63},
        {25, "GRAD6FNT.FNT", -2, 125},  {26, "GRAD6FNT.FNT", -2, 125},  {53, "GRAD6FNT.FNT", -2, 125},
        {210, "GRAD6FNT.FNT", -2, 125}, {711, "GRAD6FNT.FNT", -2, 125}, {61, "GRAD6FNT.FNT", -2, 90},
        {636, "GRAD6FNT.FNT", -2, 90},  {56, "GRAD6FNT.FNT", -2, 40},
    };
    for (const Fit& fit : fits) {
        FontSelect(RetrieveMixData(fit.font));
        FontCharSpacing = static_cast<int16_t>(fit.spacing);
        EXPECT_LE(FontTextWidth(StringTableEntry(strings, fit.number)), fit.width) << fit.number;
    }
    FontCharSpacing = 0;
}

TEST_F(DemoSetOnDisc, CursorsUnpackWithTheirHotSpotsInside) {
    const uint8_t* file = RetrieveMixData("MOUSE.SHP");
    ASSERT_NE(file, nullptr);
    const size_t size = static_cast<size_t>(MemberSize("MOUSE.SHP"));
    ASSERT_EQ(ShapeCount(file), 178);
    std::vector<uint8_t> scratch(4096);
    for (int n = 0; n < 178; ++n) {
        const uint8_t* shape = ShapeFromFile(file, size, n);
        ASSERT_NE(shape, nullptr) << n;
        const size_t unpacked = UnpackShape(shape, file + size - shape, scratch.data(), scratch.size());
        ASSERT_GT(unpacked, 0u) << n;
        EXPECT_LE(ShapeWidth(scratch.data()), 32) << n;
        EXPECT_LE(ShapeHeight(scratch.data()), 24) << n;
    }
    // Rows with the hot spot at (15, 12) are drawn round it; the scroll arrows end on theirs.
    struct HotSpot {
        int frame, x, y;
    };
    const HotSpot spots[] = {{10, 15, 12}, {18, 15, 12}, {62, 15, 12}, {153, 15, 12},
                             {1, 15, 0},   {3, 29, 12},  {4, 29, 23},  {6, 0, 23},
                             {7, 0, 13},   {8, 0, 0},    {133, 29, 23}};
    for (const HotSpot& spot : spots) {
        const uint8_t* shape = ShapeFromFile(file, size, spot.frame);
        const size_t unpacked = UnpackShape(shape, file + size - shape, scratch.data(), scratch.size());
        const int width = ShapeWidth(scratch.data());
        const int height = ShapeHeight(scratch.data());
        ASSERT_GT(width, spot.x) << spot.frame;
        ASSERT_GT(height, spot.y) << spot.frame;
        if (spot.x != 15) {  // a tip: the pixel under the hot spot is drawn
            std::vector<uint8_t> pixels(width * height);
            ASSERT_TRUE(ExpandShapePixels(scratch.data(), unpacked, pixels.data(), pixels.size()));
            int nearest = 99;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (pixels[y * width + x])
                        nearest = std::min(nearest, std::abs(x - spot.x) + std::abs(y - spot.y));
            EXPECT_LE(nearest, 1) << spot.frame;
        }
    }
}

TEST_F(DemoSetOnDisc, InterfaceShapesHaveTheFramesTheScreensDraw) {
    struct Frames {
        const char* name;
        int count;
        int width;  // 0: any
        int height;
    };
    const Frames shapes[] = {
        {"OPTIONS.SHP", 18, 0, 0},  {"BTN-UP.SHP", 3, 0, 0},    {"BTN-DN.SHP", 3, 0, 0},
        {"BTN-PLUS.SHP", 3, 0, 0},  {"BTN-MINS.SHP", 3, 5, 0},  {"BTN-ST.SHP", 3, 0, 0},
        {"BTN-PL.SHP", 3, 0, 0},    {"STRIP.SHP", 1, 32, 24},   {"STRIPUP.SHP", 3, 0, 0},
        {"STRIPDN.SHP", 3, 0, 0},   {"CLOCK.SHP", 109, 32, 24}, {"POWER.SHP", 1, 8, 0},
        {"TABS.SHP", 1, 80, 7},     {"SELECT.SHP", 3, 0, 0},    {"PIPS.SHP", 8, 0, 0},
        {"SHADOW.SHP", 12, 24, 24}, {"RADAR.KEL", 42, 0, 0},    {"RADAR.ZUR", 42, 0, 0},
        {"RADAR.CIV", 42, 0, 0},    {"RADAR.JP", 42, 0, 0},     {"RADAR.MP1", 42, 0, 0},
        {"RADAR.MP6", 42, 0, 0},    {"IONICON.SHP", 1, 32, 24},
    };
    for (const Frames& expect : shapes) {
        SCOPED_TRACE(expect.name);
        const uint8_t* shape = RetrieveMixData(expect.name);
        ASSERT_NE(shape, nullptr);
        EXPECT_GE(KeyframeCount(shape), expect.count);
        if (expect.width) {
            EXPECT_EQ(KeyframeWidth(shape), expect.width);
        }
        if (expect.height) {
            EXPECT_EQ(KeyframeHeight(shape), expect.height);
        }
        std::vector<uint8_t> frame(KeyframeWidth(shape) * KeyframeHeight(shape));
        for (int n = 0; n < KeyframeCount(shape); ++n)
            EXPECT_GT(BuildKeyframe(shape, MemberSize(expect.name), static_cast<uint16_t>(n), frame.data(),
                                    frame.size()),
                      0u)
                << n;
    }
    const uint8_t* icons = RetrieveMixData("TRANS.ICN");
    EXPECT_EQ(IconSetIconWidth(icons), 24);
    EXPECT_EQ(IconSetIconHeight(icons), 24);
    EXPECT_GE(IconSetIconCount(icons), 3);
}

TEST_F(DemoSetOnDisc, TheTitlePictureLoadsWithThePalette) {
    MemoryBlock work(70000);
    MemoryBlock picture(64000);
    uint8_t palette[768] = {};
    ASSERT_EQ(CpsLoad("TITLE.CPS", work, picture, palette), 64000u);
    // One palette layout: the title's is the temperate theater's but for the radar's clear land.
    const uint8_t* temperate = RetrieveMixData("TEMPERAT.PAL");
    ASSERT_NE(temperate, nullptr);
    for (int entry = 0; entry < 256; ++entry) {
        if (entry == kRadarClearLand) continue;
        EXPECT_EQ(std::memcmp(palette + entry * 3, temperate + entry * 3, 3), 0) << entry;
    }
    std::set<uint8_t> colours;
    const uint8_t* pixels = static_cast<const uint8_t*>(picture.Pointer());
    for (int i = 0; i < 64000; ++i) colours.insert(pixels[i]);
    EXPECT_GT(colours.size(), 20u);
    EXPECT_EQ(colours.count(4), 0u);  // the shadow value belongs to shapes only
}

}  // namespace
