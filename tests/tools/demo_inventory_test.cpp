// Walks the game's own tables and finds every file they name in the demo set, the way the game
// looks for it: type shapes and sound effects in the archives held in memory, theater files in the
// theater's archive, speech and themes through the file search.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/game_file.h"
#include "core/mix_archive.h"
#include "core/special_options.h"
#include "media/music_themes.h"
#include "media/sound_effects.h"
#include "objects/aircraft_type.h"
#include "objects/anim_type.h"
#include "objects/building_type.h"
#include "objects/bullet_type.h"
#include "objects/infantry_type.h"
#include "objects/unit_type.h"
#include "tests/tools/built_demo_set.h"
#include "world/game_state.h"
#include "world/overlay.h"
#include "world/smudge.h"
#include "world/tactical_map.h"
#include "world/terrain.h"
#include "world/theater.h"
#include "world/tile_template.h"

namespace {

// The archives registered in the game's order, those the game holds in memory cached.
class InventoryOnDisc : public DemoArchivesOnDisc {
  protected:
    void SetUp() override {
        // The second list is a subset of the first: only these four are cached. The
        // RetrieveMixData checks below look in memory, so a shape or sound that sat only in an
        // uncached archive such as GENERAL.MIX would count as missing.
        OpenArchives({"LOCAL.MIX", "GENERAL.MIX", "KORVALD.MIX", "TRANSIT.MIX", "MOVIES.MIX", "SCORES.MIX",
                      "SPEECH.MIX", "SOUNDS.MIX", "ZOUNDS.MIX"},
                     {"LOCAL.MIX", "KORVALD.MIX", "SOUNDS.MIX", "ZOUNDS.MIX"});
    }
    // Runs after a failed ASSERT too, when the theater test returns before its own cleanup. The
    // shapes are dropped before the archive they were loaded from is destroyed.
    void TearDown() override {
        LoadTheaterShapes(Theater::None);
        LoadSmudgeShapes(Theater::None);
        theater_.reset();
        CloseArchives();
    }

    // Kept in the fixture, not in the test body, so that an early return cannot destroy the
    // archive before TearDown has dropped its shapes. Null outside the theater test.
    std::unique_ptr<MixFile> theater_;
};

// Goes through the file search, so unlike RetrieveMixData it also finds members of archives that
// are open but not cached.
bool Available(const std::string& name) { return GameFile(name.c_str()).IsAvailable(); }

// Each family is loaded first and its type table walked afterwards. The checks are EXPECTs, so one
// run reports all the missing files instead of stopping at the first.
TEST_F(InventoryOnDisc, EveryTypeFindsItsShapesIconsAndBuildUps) {
    // The creatures are loaded only in the bonus missions: load as those do.
    const uint32_t options = SpecialOptions;
    const bool bonus = BonusMissionMode;
    // Both globals are changed only around LoadUnitShapes and put back at once, so the later loads
    // and other tests in the process see the old settings.
    SpecialOptions |= kSpecialBonusMissions;
    BonusMissionMode = true;
    LoadUnitShapes();
    SpecialOptions = options;
    BonusMissionMode = bonus;
    for (int id = 0; id < kUnitTypeCount; ++id) {
        const UnitType& type = *UnitTypeAt(id);
        EXPECT_NE(type.shape_data, nullptr) << type.IniName();
        // A unit that cannot be built may lack an icon; its shape is still required.
        if (type.HasCombatFlag(CombatTypeFlag::kBuildable)) {
            EXPECT_NE(type.icon, nullptr) << type.IniName();
        }
    }
    LoadAircraftShapes();
    // No buildable test here or for infantry: each of these types needs both shape and icon.
    for (int id = 0; id < kAircraftTypeCount; ++id) {
        EXPECT_NE(AircraftTypeAt(id)->shape_data, nullptr) << AircraftTypeAt(id)->IniName();
        EXPECT_NE(AircraftTypeAt(id)->icon, nullptr) << AircraftTypeAt(id)->IniName();
    }
    LoadInfantryShapes();
    for (int id = 0; id < kInfantryTypeCount; ++id) {
        EXPECT_NE(InfantryTypeAt(id)->shape_data, nullptr) << InfantryTypeAt(id)->IniName();
        EXPECT_NE(InfantryTypeAt(id)->icon, nullptr) << InfantryTypeAt(id)->IniName();
    }
    LoadBuildingShapes(ArchivedBuildingShapes());
    for (int id = 0; id < kBuildingTypeCount; ++id) {
        // The range test relies on the ids from kV01 to kV37 being consecutive.
        const BuildingType& type = *BuildingTypeAt(id);
        // The civilian buildings but V19 take their shape from the theater (below).
        const bool civilian = id >= BuildingId::kV01 && id <= BuildingId::kV37 && id != BuildingId::kV19;
        if (!civilian) {
            EXPECT_NE(type.shape_data, nullptr) << type.IniName();
        }
        // Placed after the shape check, so a building that cannot be built still has to have its
        // shape but is excused from icon and build-up.
        if (!type.HasCombatFlag(CombatTypeFlag::kBuildable)) continue;
        EXPECT_NE(type.icon, nullptr) << type.IniName();
        // Walls become overlays at once; everything else that is built goes up (and is sold) by its
        // build-up, and so does the yard a base vehicle deploys into.
        if (!type.Has(BuildingTypeFlag::kWall)) {
            EXPECT_NE(type.buildup_shape, nullptr) << type.IniName();
        }
    }
    // Checked outside the loop so that it holds even if the yard is not flagged as buildable.
    EXPECT_NE(BuildingTypeAt(BuildingId::kFact)->buildup_shape, nullptr);
    LoadAnimShapes();
    for (int id = 0; id < kAnimTypeCount; ++id) EXPECT_NE(AnimTypeAt(id)->shape_data, nullptr) << id;
    LoadBulletShapes();
    for (int id = 0; id < kBulletTypeCount; ++id) {
        const BulletType& type = *BulletTypeAt(id);
        // Works both ways: a visible bullet without a shape fails, and so does an invisible one
        // that has a shape.
        EXPECT_EQ(type.shape_data != nullptr, !type.HasBulletFlag(BulletFlag::kInvisible)) << type.IniName();
    }
    // The type loops above do not check these files, so they are looked up by full name.
    for (const char* name : {"FLAGFLY.SHP", "WAKE.SHP", "LROTOR.SHP", "RROTOR.SHP", "WEAP2.SHP", "RADAR.KEL",
                             "RADAR.ZUR", "RADAR.CIV", "RADAR.JP", "RADAR.MP1", "RADAR.MP2", "RADAR.MP3",
                             "RADAR.MP4", "RADAR.MP5", "RADAR.MP6"})
        EXPECT_NE(RetrieveMixData(name), nullptr) << name;
}

TEST_F(InventoryOnDisc, EveryTheaterFindsEveryFileItsMasksName) {
    // The index serves both as the Theater value and as the row in TheaterTable, so the two must
    // keep the same order.
    for (int index = 0; index < 4; ++index) {
        const Theater theater = static_cast<Theater>(index);
        const std::string root = TheaterTable[index].archive;
        SCOPED_TRACE(root);
        LoadTheaterShapes(Theater::None);
        theater_ = std::make_unique<MixFile>((root + ".MIX").c_str());
        // The lookups below need the archive in memory. A failure here ends the whole test, so the
        // remaining theaters are not tried.
        ASSERT_TRUE(theater_->Cache());
        LoadTheaterShapes(theater);
        LoadSmudgeShapes(theater);
        LoadTheaterBuildingShapes(ArchivedBuildingShapes(), theater);
        const uint8_t bit = TheaterBit(theater);
        // Compared in both directions: a template whose mask lacks this theater's bit must have no
        // shape, not merely be skipped.
        for (int id = 0; id < kTemplateTypeCount; ++id)
            EXPECT_EQ(TemplateShape(static_cast<uint8_t>(id)) != nullptr,
                      (TemplateTypeTable[id].theaters & bit) != 0)
                << TemplateTypeTable[id].name;
        for (int id = 0; id < kTerrainTypeCount; ++id) {
            // One-way, unlike the templates: terrain not meant for this theater is not checked at
            // all.
            if (TerrainTypeTable[id].theaters & bit) {
                EXPECT_NE(TerrainTypeAt(static_cast<int8_t>(id))->shape_data, nullptr)
                    << TerrainTypeTable[id].name;
            }
        }
        // Overlays and smudges are checked without a mask, so each one needs a shape in all four
        // theaters.
        for (int id = 0; id < kOverlayTypeCount; ++id) EXPECT_NE(OverlayShape(id), nullptr) << id;
        for (int id = 0; id < kSmudgeTypeCount; ++id)
            EXPECT_NE(SmudgeShape(static_cast<int8_t>(id)), nullptr) << id;
        // V19 has one shape for every theater, in the main archive.
        for (int id = BuildingId::kV01; id <= BuildingId::kV37; ++id) {
            if (id != BuildingId::kV19) {
                EXPECT_NE(BuildingTypeAt(id)->shape_data, nullptr) << BuildingTypeAt(id)->IniName();
            }
        }
        EXPECT_NE(RetrieveMixData((root + ".PAL").c_str()), nullptr);
        // The table names take only the first letter of the archive's name: TEMPERAT gives
        // TGREEN.MRF, TYELLOW.MRF and so on.
        for (const char* table : {"GREEN", "YELLOW", "RED", "MOUSE", "TRANS", "WHITE", "SHADOW", "UNITS",
                                  "SHADE", "LIGHT", "CLOCK"})
            EXPECT_TRUE(Available(root.substr(0, 1) + table + ".MRF")) << table;
        // Shapes go first and the archive last, leaving nothing of this theater loaded when the
        // next pass opens its own.
        LoadTheaterShapes(Theater::None);
        LoadSmudgeShapes(Theater::None);
        LoadTheaterBuildingShapes(ArchivedBuildingShapes(), Theater::None);
        theater_.reset();
    }
}

TEST_F(InventoryOnDisc, EveryEffectSpeechLineAndThemeIsThere) {
    // Effects only from the archives held in memory; the child sounds from the hidden archive.
    for (const GameVersion version : {GameVersion::V122, GameVersion::V120, GameVersion::V107}) {
        // The count and the rows both depend on the version, so the same version must be passed to
        // both calls.
        for (int id = 0; id < SoundEffectCount(version); ++id) {
            const SoundEffectRow& row = *SoundEffectAt(id, version);
            const std::string name = row.name;
            if (row.kind == EffectKind::Responses) {
                // Responses are stored as four files, .V00 to .V03, and have no .AUD to look for,
                // hence the continue.
                for (int variant = 0; variant < 4; ++variant)
                    EXPECT_NE(RetrieveMixData((name + ".V0" + std::to_string(variant)).c_str()), nullptr)
                        << name;
                continue;
            }
            EXPECT_NE(RetrieveMixData((name + ".AUD").c_str()), nullptr) << name;
            // A child sound needs both files, the .AUD checked above and the .JUV.
            if (row.kind == EffectKind::Child) {
                EXPECT_NE(RetrieveMixData((name + ".JUV").c_str()), nullptr) << name;
            }
        }
    }
    for (int id = 0; id < kSpeechCount; ++id) {
        EXPECT_TRUE(Available(std::string(SpeechTable[id]) + ".AUD")) << SpeechTable[id];
        // The whole line has to fit the speech buffer; a file of exactly kSpeechBufferSize still
        // passes.
        EXPECT_LE(MemberSize(std::string(SpeechTable[id]) + ".AUD"), kSpeechBufferSize) << SpeechTable[id];
    }
    const ThemePlayer themes(GameVersion::V122);
    for (int theme = 0; theme < themes.ThemeCount(); ++theme) {
        const ThemeInfo& row = *themes.Row(static_cast<ThemeId>(theme));
        EXPECT_TRUE(Available(std::string(row.name) + ".AUD")) << row.name;
        // The variant is an extra file beside the .AUD, not a replacement for it.
        if (row.variant) {
            EXPECT_TRUE(Available(std::string(row.name) + ".VAR")) << row.name;
        }
    }
}

}  // namespace
