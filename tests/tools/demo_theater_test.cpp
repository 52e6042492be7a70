#include "tools/lib/demo_theater.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/icon_set.h"
#include "core/keyframe_shape.h"
#include "core/mix_archive.h"
#include "core/search_path.h"
#include "platform/disc.h"
#include "tests/tools/built_demo_set.h"
#include "tools/lib/demo_theater_art.h"
#include "world/overlay.h"
#include "world/smudge.h"
#include "world/terrain.h"
#include "world/tile_template.h"

namespace {

bool InTheater(uint8_t theaters, Theater theater) { return theaters & TheaterBit(theater); }

struct TheaterCase {
    Theater theater;
    const char* extension;  // with its dot
    const char* palette;
    int templates;
    int terrain;
};
constexpr TheaterCase kTheaters[] = {{Theater::Temperate, ".TEM", "TEMPERAT.PAL", 142, 22},
                                     {Theater::Desert, ".DES", "DESERT.PAL", 166, 12},
                                     {Theater::Winter, ".WIN", "WINTER.PAL", 140, 22},
                                     {Theater::Jungle, ".JUN", "JUNGLE.PAL", 1, 0}};

// The set written to a fresh folder, with the game's main archive and one theater archive
// registered and held in memory as the game holds them while a scenario of that theater plays (the
// game never registers two: names of different theaters may share an archive id).
class TheaterOnDisc : public DemoArchivesOnDisc {
  protected:
    void SetUp() override { OpenArchives({"KORVALD.MIX"}, {"KORVALD.MIX"}); }
    void TearDown() override {
        LoadTemplateShapes(Theater::None);
        LoadOverlayShapes(Theater::None);
        theater_.reset();
        CloseArchives();
    }

    void UseTheater(const TheaterCase& theater) {
        LoadTemplateShapes(Theater::None);
        LoadOverlayShapes(Theater::None);
        theater_.reset();
        const std::string archive =
            std::string(theater.palette).substr(0, std::string(theater.palette).find('.')) + ".MIX";
        theater_ = std::make_unique<MixFile>(archive.c_str());
        ASSERT_TRUE(theater_->Cache()) << archive;
    }

    std::unique_ptr<MixFile> theater_;

    // Every frame of a keyframe member builds; returns its frame count (0 when it is missing).
    static int CheckFrames(const std::string& name, int width, int height) {
        const uint8_t* shape = RetrieveMixData(name.c_str());
        if (shape == nullptr) return 0;
        EXPECT_EQ(KeyframeWidth(shape), width) << name;
        EXPECT_EQ(KeyframeHeight(shape), height) << name;
        std::vector<uint8_t> frame(KeyframeWidth(shape) * KeyframeHeight(shape));
        for (int n = 0; n < KeyframeCount(shape); ++n)
            EXPECT_GT(
                BuildKeyframe(shape, MemberSize(name), static_cast<uint16_t>(n), frame.data(), frame.size()),
                0u)
                << name << " frame " << n;
        return KeyframeCount(shape);
    }
};

TEST_F(TheaterOnDisc, EveryTemplateOfEachTheaterLoadsWithACompleteLandMap) {
    for (const TheaterCase& theater : kTheaters) {
        SCOPED_TRACE(theater.extension);
        UseTheater(theater);
        LoadTemplateShapes(theater.theater);
        int count = 0;
        for (int id = 0; id < kTemplateTypeCount; ++id) {
            const TemplateTypeRow& row = TemplateTypeTable[id];
            const uint8_t* set = TemplateShape(static_cast<uint8_t>(id));
            if (!InTheater(row.theaters, theater.theater)) {
                EXPECT_EQ(set, nullptr) << row.name;
                continue;
            }
            SCOPED_TRACE(row.name);
            ++count;
            ASSERT_NE(set, nullptr);
            EXPECT_EQ(IconSetIconWidth(set), 24);
            EXPECT_EQ(IconSetIconHeight(set), 24);
            // The clear template's 16 icons are its 4 × 4 repeating pattern.
            const int positions = id == kClearTemplate ? 16 : row.width * row.height;
            ASSERT_EQ(IconSetIconCount(set), positions);
            const uint8_t* map = IconSetMap(set);
            for (int i = 0; i < positions; ++i) {
                if (i < row.width * row.height) {
                    EXPECT_FALSE(TemplateIconIsEmpty(static_cast<uint8_t>(id), static_cast<uint8_t>(i))) << i;
                }
                EXPECT_LT(map[i], positions) << i;
            }
            // Ground icons are opaque: no pixel is the transparent 0 or the shadow colour.
            const uint8_t* pixels = IconSetPixels(set);
            int bad = 0;
            for (int i = 0; i < positions * 24 * 24; ++i) bad += pixels[i] == 0 || pixels[i] == 4;
            EXPECT_EQ(bad, 0);
        }
        EXPECT_EQ(count, theater.templates);
        EXPECT_EQ(MemberSize(theater.palette), 768);
    }
}

TEST_F(TheaterOnDisc, EachTheaterHasItsOwnGroundColours) {
    // The clear ground every cell without a template shows, counted by ramp: temperate grass, desert
    // sand, winter snow, jungle green; the radar samples these pixels.
    struct Expect {
        const char* name;
        int first, last;  // the ramp most of the ground is drawn in
    };
    const Expect grounds[] = {
        {"CLEAR1.TEM", 72, 79}, {"CLEAR1.DES", 64, 71}, {"CLEAR1.WIN", 144, 151}, {"CLEAR1.JUN", 80, 95}};
    for (size_t t = 0; t < 4; ++t) {
        const Expect& expect = grounds[t];
        UseTheater(kTheaters[t]);
        const uint8_t* set = RetrieveMixData(expect.name);
        ASSERT_NE(set, nullptr) << expect.name;
        int inside = 0;
        for (int i = 0; i < 16 * 576; ++i)
            inside += IconSetPixels(set)[i] >= expect.first && IconSetPixels(set)[i] <= expect.last;
        EXPECT_GT(inside, 16 * 576 * 3 / 4) << expect.name;
    }
    // A template the theaters share is the same piece in other colours: its land does not move.
    UseTheater(kTheaters[1]);
    LoadTemplateShapes(Theater::Desert);
    const uint8_t road = TemplateTypeFromName("D01");
    ASSERT_NE(TemplateShape(road), nullptr);
    std::vector<uint8_t> desert(IconSetPixels(TemplateShape(road)), IconSetPixels(TemplateShape(road)) + 576);
    UseTheater(kTheaters[0]);
    LoadTemplateShapes(Theater::Temperate);
    std::vector<uint8_t> temperate(IconSetPixels(TemplateShape(road)),
                                   IconSetPixels(TemplateShape(road)) + 576);
    EXPECT_NE(desert, temperate);
    int sameEdges = 0;
    for (int i = 0; i < 576; ++i)
        sameEdges += (desert[i] >= 152 && desert[i] <= 156) == (temperate[i] >= 152 && temperate[i] <= 156);
    EXPECT_EQ(sameEdges, 576);  // the road lies where it lay
}

TEST_F(TheaterOnDisc, WaterIconsShowWaterWhereTheRadarSamplesThem) {
    // The radar shows a cell by its icon's samples: a template's water icons must read as water and
    // its clear icons as ground, whatever the art does at the borders.
    UseTheater(kTheaters[0]);
    LoadTemplateShapes(Theater::Temperate);
    auto isWater = [](uint8_t c) { return (c >= 200 && c <= 206) || (c >= 32 && c <= 38) || c == 146; };
    for (const char* name : {"W1", "W2", "RV05", "SH1"}) {
        SCOPED_TRACE(name);
        const uint8_t id = TemplateTypeFromName(name);
        const uint8_t* set = TemplateShape(id);
        ASSERT_NE(set, nullptr);
        for (int i = 0; i < IconSetIconCount(set); ++i) {
            if (TemplateLand(id, static_cast<uint8_t>(i)) != LandType::Water || std::string(name) == "RV05")
                continue;
            const uint8_t* icon = IconSetPixels(set) + IconSetMap(set)[i] * 576;
            EXPECT_TRUE(isWater(icon[12 * 24 + 12])) << i;
        }
    }
    const uint8_t* clear = TemplateShape(kClearTemplate);
    for (int i = 0; i < 16 * 576; i += 97) EXPECT_FALSE(isWater(IconSetPixels(clear)[i])) << i;
}

TEST_F(TheaterOnDisc, TerrainSmudgesAndMineralsHaveTheFramesTheMapDraws) {
    for (const TheaterCase& theater : kTheaters) {
        UseTheater(theater);
        const std::string extension = theater.extension;
        int terrainCount = 0;
        for (const TerrainTypeRow& row : TerrainTypeTable) {
            if (!InTheater(row.theaters, theater.theater)) continue;
            ++terrainCount;
            SCOPED_TRACE(row.name + extension);
            int width = 1, height = 1;
            for (const auto* list : {&row.occupies, &row.overlaps})
                for (const int16_t offset : *list) {
                    if (offset == kCellListEnd) break;
                    width = std::max(width, offset % 64 + 1);
                    height = std::max(height, offset / 64 + 1);
                }
            const int frames = CheckFrames(std::string(row.name) + extension, width * 24, height * 24);
            // Blossom trees open over frames 1 to 22 and release to 30; trees crumble after frame 1.
            const int least = (row.flags & kTerrainBlossoms) ? 31 : row.flammable ? 3 : 1;
            EXPECT_GE(frames, least);
            // Lit from one side, they cast a shadow in the shadow colour; nothing of theirs takes a side's
            // colour.
            const std::string name = std::string(row.name) + extension;
            std::vector<uint8_t> first(width * 24 * height * 24);
            BuildKeyframe(RetrieveMixData(name.c_str()), MemberSize(name), 0, first.data(), first.size());
            EXPECT_NE(std::count(first.begin(), first.end(), kShadowColour), 0);
            EXPECT_EQ(
                std::count_if(first.begin(), first.end(), [](uint8_t c) { return c >= 176 && c <= 191; }), 0);
        }
        EXPECT_EQ(terrainCount, theater.terrain) << extension;
        for (const SmudgeTypeRow& row : SmudgeTypeTable) {
            SCOPED_TRACE(row.name + extension);
            const int frames = CheckFrames(std::string(row.name) + extension, 24, 24);
            if (row.flags & kSmudgeBib) {
                EXPECT_EQ(frames, row.width * row.height);
            } else {
                EXPECT_GE(frames, (row.flags & kSmudgeCrater) ? kMaxCraterDepth + 1 : 1);
            }
        }
        for (int n = 1; n <= 12; ++n)
            EXPECT_EQ(CheckFrames("KR" + std::to_string(n) + extension, 24, 24), 12) << n << extension;
    }
}

TEST_F(TheaterOnDisc, CivilianBuildingsHaveTheirLooksAtTheirSizes) {
    for (const TheaterCase& theater : kTheaters) {
        UseTheater(theater);
        for (int number = 1; number <= 37; ++number) {
            char name[16];
            std::snprintf(name, sizeof name, number == 19 ? "V%02d.SHP" : "V%02d%s", number,
                          theater.extension);
            int width = 1, height = 1;
            CivilianSize(number, width, height);
            // Whole, damaged, rubble; V20 to V23 loop three frames of each look, V19 fourteen.
            const int expect = number == 19 ? 29 : (number >= 20 && number <= 23) ? 7 : 3;
            EXPECT_EQ(CheckFrames(name, width * 24, height * 24), expect) << name;
        }
    }
    // The overlay reader finds V12 to V18 and the mineral in each theater too.
    for (const TheaterCase& theater : kTheaters) {
        UseTheater(theater);
        LoadOverlayShapes(theater.theater);
        for (int id = 6; id <= 26; ++id)
            if (OverlayTypeTable[id].flags & (kOverlayTheater | kOverlayMineral)) {
                EXPECT_NE(OverlayShape(id), nullptr) << OverlayTypeTable[id].name << theater.extension;
            }
    }
}

TEST_F(TheaterOnDisc, SharedOverlaysHaveAFrameForEveryConnectionAndDamageStage) {
    struct Expect {
        const char* name;
        int frames;
    };
    const Expect overlays[] = {{"CONC.SHP", 12}, {"SBAG.SHP", 16},  {"CYCL.SHP", 32}, {"BRIK.SHP", 48},
                               {"BARB.SHP", 16}, {"WOOD.SHP", 16},  {"ROAD.SHP", 2},  {"SQUISH.SHP", 1},
                               {"FPLS.SHP", 1},  {"WCRATE.SHP", 1}, {"SCRATE.SHP", 1}};
    for (const Expect& expect : overlays)
        EXPECT_EQ(CheckFrames(expect.name, 24, 24), expect.frames) << expect.name;
    // A wall's frames differ by connection: the lone post and the crossing are not the same picture.
    const uint8_t* wall = RetrieveMixData("BRIK.SHP");
    std::vector<uint8_t> lone(576), crossing(576);
    BuildKeyframe(wall, MemberSize("BRIK.SHP"), 0, lone.data(), lone.size());
    BuildKeyframe(wall, MemberSize("BRIK.SHP"), 15, crossing.data(), crossing.size());
    EXPECT_NE(lone, crossing);
}

TEST_F(TheaterOnDisc, ColourTablesHaveTheirSizesAndIndexTheArtsGhostValues) {
    struct Expect {
        const char* name;
        int32_t size;
    };
    const Expect tables[] = {{"GREEN.MRF", 256},   {"YELLOW.MRF", 256}, {"RED.MRF", 256},
                             {"MOUSE.MRF", 1280},  {"TRANS.MRF", 3328}, {"WHITE.MRF", 512},
                             {"SHADOW.MRF", 1280}, {"UNITS.MRF", 512},  {"SHADE.MRF", 256},
                             {"LIGHT.MRF", 256},   {"CLOCK.MRF", 512}};
    for (const TheaterCase& theater : kTheaters) {
        UseTheater(theater);
        for (const Expect& expect : tables)
            EXPECT_EQ(MemberSize(theater.palette[0] + std::string(expect.name)), expect.size)
                << theater.palette[0] << expect.name;
    }
    UseTheater(kTheaters[0]);
    const uint8_t* palette = RetrieveMixData("TEMPERAT.PAL");
    ASSERT_NE(palette, nullptr);
    auto brightness = [&](uint8_t c) { return palette[c * 3] + palette[c * 3 + 1] + palette[c * 3 + 2]; };
    // The shadow pixel of every object darkens what lies below it; nothing else is a ghost colour.
    const uint8_t* units = RetrieveMixData("TUNITS.MRF");
    for (int c = 0; c < 256; ++c) EXPECT_EQ(units[c], c == kShadowColour ? 0 : 255) << c;
    for (int c = 1; c < 240; c += 7)
        EXPECT_LE(brightness(units[256 + c]), brightness(static_cast<uint8_t>(c))) << c;
    // The shroud edge levels index four tables, each darker than the one before.
    const uint8_t* shadow = RetrieveMixData("TSHADOW.MRF");
    for (int level = 0; level < 4; ++level) EXPECT_EQ(shadow[kShroudLevels[level]], level);
    EXPECT_EQ(shadow[kShroudSolid], 255);
    for (int level = 1; level < 4; ++level)
        EXPECT_LE(brightness(shadow[256 + level * 256 + 75]),
                  brightness(shadow[256 + (level - 1) * 256 + 75]));
    EXPECT_EQ(RetrieveMixData("TCLOCK.MRF")[kClockShade], 0);
    const uint8_t* trans = RetrieveMixData("TTRANS.MRF");
    for (int k = 0; k < kTranslucentLevels; ++k) EXPECT_EQ(trans[kTranslucentFirst + k], k);
    const uint8_t* light = RetrieveMixData("TLIGHT.MRF");
    for (int c = 0; c < 256; ++c) EXPECT_EQ(light[c], c);
}

}  // namespace
