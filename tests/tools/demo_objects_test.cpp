#include "tools/lib/demo_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/keyframe_shape.h"
#include "core/mix_archive.h"
#include "objects/anim_type.h"
#include "objects/building_type.h"
#include "objects/bullet_type.h"
#include "objects/infantry_type.h"
#include "tests/tools/built_demo_set.h"
#include "tools/lib/demo_buildings.h"
#include "tools/lib/demo_theater.h"

namespace {

// The set on disc with the game archive registered and held in memory, as the game holds it when
// it loads the type shapes at start-up.
class ObjectShapesOnDisc : public DemoArchivesOnDisc {
  protected:
    void SetUp() override { OpenArchives({"KORVALD.MIX"}, {"KORVALD.MIX"}); }
    void TearDown() override { CloseArchives(); }

    // Frame n of a member of the game archive, decoded (empty when it does not build).
    static std::vector<uint8_t> Frame(const std::string& name, int n) {
        const uint8_t* shape = RetrieveMixData(name.c_str());
        if (shape == nullptr || n < 0 || n >= KeyframeCount(shape)) return {};
        std::vector<uint8_t> pixels(static_cast<size_t>(KeyframeWidth(shape)) * KeyframeHeight(shape));
        if (BuildKeyframe(shape, MemberSize(name), static_cast<uint16_t>(n), pixels.data(), pixels.size()) ==
            0)
            return {};
        return pixels;
    }
    static int Count(const std::string& name) { return KeyframeCount(RetrieveMixData(name.c_str())); }

    static bool Drawn(const std::vector<uint8_t>& pixels) {
        return std::any_of(pixels.begin(), pixels.end(), [](uint8_t c) { return c != 0; });
    }
    static bool HasSideColours(const std::vector<uint8_t>& pixels) {
        return std::any_of(pixels.begin(), pixels.end(), [](uint8_t c) { return c >= 176 && c <= 191; });
    }
    static bool HasShadow(const std::vector<uint8_t>& pixels) {
        return std::find(pixels.begin(), pixels.end(), kShadowColour) != pixels.end();
    }

    // Every frame of a member decodes; returns the frame count.
    static int CheckEveryFrame(const std::string& name) {
        const int count = Count(name);
        for (int n = 0; n < count; ++n) EXPECT_FALSE(Frame(name, n).empty()) << name << " frame " << n;
        return count;
    }
};

const void* LoadFromArchive(const char* file) { return RetrieveMixData(file); }
int32_t FramesOf(const void* shape) { return KeyframeCount(static_cast<const uint8_t*>(shape)); }

// The frames the building drawing reaches: the animation rows' loops, the damaged looks at the
// largest loop end (or one frame for the one-damaged types) and the rubble last; the turrets' and
// the obelisk's layouts are their own.
int ExpectedBuildingFrames(const BuildingType& type) {
    if (type.id == BuildingId::kGun || type.id == BuildingId::kSam) return 128;
    if (type.id == BuildingId::kObli) return 8;
    if (type.id == BuildingId::kSilo) return 11;
    int largest = 0;
    for (const int state : {1, 2, 4, 5})
        largest = std::max(largest, type.Anim(state).first + type.Anim(state).count);
    return type.Has(BuildingTypeFlag::kOneDamaged) ? largest + 2 : 2 * largest + 1;
}

TEST_F(ObjectShapesOnDisc, EveryBuildingLoadsWithTheFramesItsDrawingReaches) {
    LoadBuildingShapes({LoadFromArchive, FramesOf});
    int buildups = 0;
    for (int id = 0; id < kBuildingTypeCount; ++id) {
        const BuildingType& type = *BuildingTypeAt(id);
        SCOPED_TRACE(type.IniName());
        const bool buildable = type.HasCombatFlag(CombatTypeFlag::kBuildable);
        if (buildable) {
            ASSERT_NE(type.icon, nullptr);
            const std::string icon = std::string(type.IniName()) + "ICON.SHP";
            EXPECT_EQ(KeyframeWidth(static_cast<const uint8_t*>(type.icon)), 32);
            EXPECT_EQ(KeyframeHeight(static_cast<const uint8_t*>(type.icon)), 24);
            // Icons are drawn as they are: the shadow colour would show as plain colour 4.
            EXPECT_FALSE(HasShadow(Frame(icon, 0)));
        }
        if (type.HasCombatFlag(CombatTypeFlag::kTheaterShape)) continue;  // comes with the theater
        ASSERT_NE(type.shape_data, nullptr);
        const std::string main = std::string(type.IniName()) + ".SHP";
        if (type.Has(BuildingTypeFlag::kWall)) {
            EXPECT_GE(Count(main), 3);  // its overlay frames serve
            EXPECT_EQ(type.buildup_shape, nullptr);
            continue;
        }
        EXPECT_EQ(CheckEveryFrame(main), ExpectedBuildingFrames(type));
        const auto* shape = static_cast<const uint8_t*>(type.shape_data);
        EXPECT_EQ(KeyframeWidth(shape), type.Width() * 24);
        EXPECT_EQ(KeyframeHeight(shape), type.Height() * 24);
        if (id == BuildingId::kV19) continue;
        const std::vector<uint8_t> whole = Frame(main, 0);
        EXPECT_TRUE(HasShadow(whole));
        if (buildable) {
            EXPECT_TRUE(HasSideColours(whole));
        }
        // Below half strength the building looks otherwise; the rubble differs from both.
        const int damaged = Count(main) / 2;
        EXPECT_NE(Frame(main, type.Has(BuildingTypeFlag::kOneDamaged) ? Count(main) - 2 : damaged), whole);
        if (id != BuildingId::kObli) {
            EXPECT_NE(Frame(main, Count(main) - 1), whole);
        }
        // A build-up for every type a side builds or a vehicle deploys: its frame count sets the rate.
        if (buildable || id == BuildingId::kFact) {
            ++buildups;
            ASSERT_NE(type.buildup_shape, nullptr);
            const int frames = CheckEveryFrame(std::string(type.IniName()) + "MAKE.SHP");
            EXPECT_EQ(type.Anim(0).count, frames);
            EXPECT_EQ(type.Anim(0).rate, 75 / frames);
            // It rises from little to the whole building.
            const std::vector<uint8_t> first = Frame(std::string(type.IniName()) + "MAKE.SHP", 0);
            const std::vector<uint8_t> last = Frame(std::string(type.IniName()) + "MAKE.SHP", frames - 1);
            EXPECT_TRUE(Drawn(first));
            EXPECT_GT(std::count(first.begin(), first.end(), 0), std::count(last.begin(), last.end(), 0));
        } else {
            EXPECT_EQ(type.buildup_shape, nullptr);
        }
    }
    EXPECT_EQ(buildups, 21);
    // The weapons factory's door: ten stages, then the same below half strength, over the factory.
    ASSERT_NE(WeaponsFactoryDoorShape, nullptr);
    EXPECT_EQ(CheckEveryFrame("WEAP2.SHP"), 20);
    EXPECT_EQ(KeyframeWidth(static_cast<const uint8_t*>(WeaponsFactoryDoorShape)), 72);
    EXPECT_NE(Frame("WEAP2.SHP", 0), Frame("WEAP2.SHP", 9));
}

TEST_F(ObjectShapesOnDisc, EveryInfantryFrameItsTableReachesIsDrawn) {
    LoadInfantryShapes();
    for (int id = 0; id < kInfantryTypeCount; ++id) {
        const InfantryType& type = *InfantryTypeAt(id);
        SCOPED_TRACE(type.IniName());
        ASSERT_NE(type.shape_data, nullptr);
        ASSERT_NE(type.icon, nullptr);
        const std::string name = std::string(type.IniName()) + ".SHP";
        const int count = Count(name);
        for (int action = 0; action < kInfantryActionCount; ++action) {
            const InfantryFrames& row = (*type.frames)[static_cast<size_t>(action)];
            for (int direction = 0; direction < 8; ++direction)
                for (int step = 0; step < std::max<int>(1, row.count); ++step) {
                    const int frame = type.FrameOf(action, step, direction);
                    ASSERT_LT(frame, count) << "action " << action;
                    EXPECT_TRUE(Drawn(Frame(name, frame))) << "action " << action << " frame " << frame;
                }
        }
        // Soldiers wear the side colours; every figure stands on its shadow.
        if (!type.IsCivilian()) {
            EXPECT_TRUE(HasSideColours(Frame(name, 0)));
        }
        EXPECT_TRUE(HasShadow(Frame(name, 0)));
        // The eight directions of the walk are eight different pictures.
        std::vector<std::vector<uint8_t>> walk;
        for (int direction = 0; direction < 8; ++direction)
            walk.push_back(Frame(name, type.FrameOf(3, 0, direction)));
        std::sort(walk.begin(), walk.end());
        EXPECT_EQ(std::unique(walk.begin(), walk.end()) - walk.begin(), 8);
    }
}

struct VehicleCase {
    const char* name;
    int frames;
    int size;
    bool turret;  // frames 32 to 63 are a turret (or dish) drawn over the body
    bool icon;
};

// The body frames 0 to 31 of every vehicle, then: turrets (32 to 63; the rocket launcher's with one
// round left and none after), the dish, the harvesting frames (32 + 4 × direction + stroke, up to the
// 67 the formula reaches), the doors (32 + stage facing north-east, 35 + stage north-west, 2 stages),
// the gunboat's 192 and the dinosaurs' walking, biting and dying.
const VehicleCase kVehicles[] = {
    {"HTNK", 64, 48, true, true},    {"MTNK", 64, 48, true, true},    {"LTNK", 64, 24, true, true},
    {"STNK", 32, 24, false, true},   {"FTNK", 32, 24, false, true},   {"VICE", 16, 24, false, false},
    {"APC", 38, 24, false, true},    {"MSAM", 64, 24, true, true},    {"JEEP", 64, 24, true, true},
    {"BGGY", 64, 24, true, true},    {"HARV", 68, 48, false, true},   {"ARTY", 32, 24, false, true},
    {"MLRS", 128, 48, true, true},   {"LST", 38, 48, false, false},   {"MHQ", 64, 24, true, true},
    {"BOAT", 192, 48, false, false}, {"MCV", 32, 48, false, true},    {"BIKE", 32, 24, false, true},
    {"TRIC", 196, 48, false, false}, {"TREX", 184, 48, false, false}, {"RAPT", 184, 48, false, false},
    {"STEG", 198, 48, false, false},
};

TEST_F(ObjectShapesOnDisc, VehiclesHaveTheirFacingsTurretsAndIcons) {
    for (const VehicleCase& vehicle : kVehicles) {
        const std::string name = std::string(vehicle.name) + ".SHP";
        SCOPED_TRACE(name);
        ASSERT_EQ(CheckEveryFrame(name), vehicle.frames);
        const uint8_t* shape = RetrieveMixData(name.c_str());
        EXPECT_EQ(KeyframeWidth(shape), vehicle.size);
        EXPECT_EQ(KeyframeHeight(shape), vehicle.size);
        EXPECT_EQ(RetrieveMixData((std::string(vehicle.name) + "ICON.SHP").c_str()) != nullptr, vehicle.icon);
        const std::vector<uint8_t> north = Frame(name, 0);
        EXPECT_TRUE(HasShadow(north));
        // The weed and the dinosaurs belong to no side; the dinosaurs walk in eight directions.
        const bool beast = vehicle.frames >= 184 || std::string(vehicle.name) == "VICE";
        if (!beast) {
            EXPECT_TRUE(HasSideColours(north));
        }
        // Turning shows: a quarter turn and a half turn are other pictures.
        EXPECT_NE(Frame(name, vehicle.frames >= 184 ? 2 : 8), north);
        EXPECT_NE(Frame(name, vehicle.frames >= 184 ? 4 : 16), north);
        if (vehicle.turret) {
            // Turrets and dishes carry no shadow of their own (the body's includes the turret's).
            EXPECT_TRUE(Drawn(Frame(name, 32)));
            EXPECT_FALSE(HasShadow(Frame(name, 32)));
            EXPECT_NE(Frame(name, 32), Frame(name, 40));
        }
    }
    // The launcher empties: full, one round left and none are three looks.
    EXPECT_NE(Frame("MLRS.SHP", 32), Frame("MLRS.SHP", 64));
    EXPECT_NE(Frame("MLRS.SHP", 64), Frame("MLRS.SHP", 96));
    // The harvester's scoop moves through its four strokes.
    EXPECT_NE(Frame("HARV.SHP", 32), Frame("HARV.SHP", 34));
    // The doors open at the facings the drawing shows them at.
    EXPECT_NE(Frame("APC.SHP", 33), Frame("APC.SHP", 28));
    EXPECT_NE(Frame("APC.SHP", 36), Frame("APC.SHP", 4));
}

TEST_F(ObjectShapesOnDisc, AircraftRotorsAndTheWake) {
    const struct {
        const char* name;
        int frames;
    } kAircraft[] = {{"TRAN", 36}, {"A10", 32}, {"HELI", 32}, {"C17", 32}, {"ORCA", 64}};
    for (const auto& craft : kAircraft) {
        const std::string name = std::string(craft.name) + ".SHP";
        SCOPED_TRACE(name);
        EXPECT_EQ(CheckEveryFrame(name), craft.frames);
        ASSERT_NE(RetrieveMixData((std::string(craft.name) + "ICON.SHP").c_str()), nullptr);
        for (const int n : {0, 8, craft.frames - 1}) {
            // The game draws the shadow itself, through the shadow table, from the same frame.
            EXPECT_FALSE(HasShadow(Frame(name, n))) << n;
            EXPECT_TRUE(Drawn(Frame(name, n))) << n;
        }
    }
    EXPECT_NE(Frame("ORCA.SHP", 0), Frame("ORCA.SHP", 32));   // fast flight
    EXPECT_NE(Frame("TRAN.SHP", 32), Frame("TRAN.SHP", 35));  // the ramp
    for (const char* rotor : {"LROTOR.SHP", "RROTOR.SHP"}) {
        ASSERT_EQ(CheckEveryFrame(rotor), 12) << rotor;
        // Drawn translucent: only the values the translucency table blends.
        for (int n = 0; n < 12; ++n)
            for (const uint8_t c : Frame(rotor, n))
                ASSERT_TRUE(c == 0 || (c >= kTranslucentFirst && c < kTranslucentFirst + kTranslucentLevels))
                    << rotor << " frame " << n << " colour " << int(c);
    }
    EXPECT_EQ(CheckEveryFrame("WAKE.SHP"), 12);
    EXPECT_NE(Frame("WAKE.SHP", 0), Frame("WAKE.SHP", 6));
}

TEST_F(ObjectShapesOnDisc, EveryAnimationReachesItsKeyFrameAndLoop) {
    LoadAnimShapes();
    for (int id = 0; id < kAnimTypeCount; ++id) {
        AnimType& type = *AnimTypeAt(id);
        SCOPED_TRACE(type.IniName());
        ASSERT_NE(type.shape_data, nullptr);
        const int count = KeyframeCount(static_cast<const uint8_t*>(type.shape_data));
        type.CompleteFrameCounts();
        EXPECT_LE(type.start_frame + type.frames, count);
        EXPECT_LE(type.loop_end, count);
        EXPECT_LT(type.loop_start, std::max(1, type.loop_end));
        if (type.key_frame > 0) {
            EXPECT_LT(type.key_frame, type.start_frame + type.frames);
        }
        const bool dinosaur = type.start_frame >= 144;
        if (type.HasAnimFlag(AnimFlag::kTranslucent) && !dinosaur) {
            // Drawn through the translucency table: only the values it blends.
            const std::string name = std::string(type.IniName()) + ".SHP";
            for (int n = 0; n < count; ++n)
                for (const uint8_t c : Frame(name, n))
                    ASSERT_TRUE(c == 0 ||
                                (c >= kTranslucentFirst && c < kTranslucentFirst + kTranslucentLevels))
                        << n;
        }
    }
}

TEST_F(ObjectShapesOnDisc, VisibleProjectilesHaveTheirFrames) {
    LoadBulletShapes();
    const struct {
        const char* name;
        int frames;
    } kProjectiles[] = {{"120mm", 1}, {"DRAGON", 32},  {"MISSILE", 32}, {"BOMBLET", 6},
                        {"BOMB", 8},  {"ATOMICUP", 1}, {"ATOMICDN", 1}};
    for (const auto& projectile : kProjectiles)
        EXPECT_EQ(CheckEveryFrame(std::string(projectile.name) + ".SHP"), projectile.frames)
            << projectile.name;
    for (int id = 0; id < kBulletTypeCount; ++id) {
        const BulletType& type = *BulletTypeAt(id);
        EXPECT_EQ(type.shape_data != nullptr, !type.HasBulletFlag(BulletFlag::kInvisible)) << type.IniName();
    }
    // The rockets point where they fly.
    EXPECT_NE(Frame("DRAGON.SHP", 0), Frame("DRAGON.SHP", 8));
}

TEST(ObjectArt, SidebarIconsFitTheStripCellAndKeepOutTheShadowColour) {
    // A tall picture and a tiny one both come out 32 × 24, scaled into the frame.
    for (const auto& [width, height] : {std::pair{72, 96}, std::pair{3, 2}}) {
        Canvas picture(width, height);
        picture.FillRect(0, 0, width, height, 180);
        picture.FillRect(0, height - 1, width, 1, kShadowColour);
        const Canvas icon = SidebarIcon(picture);
        ASSERT_EQ(icon.Width(), 32);
        ASSERT_EQ(icon.Height(), 24);
        const std::vector<uint8_t>& pixels = icon.Pixels();
        EXPECT_EQ(std::find(pixels.begin(), pixels.end(), kShadowColour), pixels.end());
        EXPECT_EQ(std::find(pixels.begin(), pixels.end(), 0), pixels.end());  // opaque
        EXPECT_GT(std::count(pixels.begin(), pixels.end(), 180), 4);
    }
}

TEST(ObjectArt, BuildUpsRiseTowardTheFinishedBuilding) {
    const std::vector<Canvas> frames = BuildupFrames("PROC");
    ASSERT_EQ(static_cast<int>(frames.size()), kBuildupFrames);
    // The last frame is the finished building, so the build-up ends where the main shape begins.
    EXPECT_EQ(frames.back().Pixels(), BuildingFrames("PROC")[0].Pixels());
    auto drawn = [](const Canvas& c) {
        int count = 0;
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x) count += c.At(x, y) != 0 && c.At(x, y) != kShadowColour;
        return count;
    };
    EXPECT_LT(drawn(frames[2]), drawn(frames[10]));
}

}  // namespace
