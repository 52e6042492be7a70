#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/mix_archive.h"
#include "core/random.h"
#include "media/sound_effects.h"
#include "media/sound_game_hooks.h"
#include "media/sound_stream.h"
#include "media/sound_system.h"
#include "objects/aircraft.h"
#include "objects/aircraft_type.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/building_type.h"
#include "objects/bullet.h"
#include "objects/cargo_hold.h"
#include "objects/factory.h"
#include "objects/game_sound.h"
#include "objects/infantry.h"
#include "objects/infantry_type.h"
#include "objects/unit.h"
#include "objects/unit_type.h"
#include "platform/settings.h"
#include "platform/sound_kit.h"
#include "tests/tools/built_demo_set.h"
#include "tests/tools/multiplayer_start.h"
#include "tools/lib/scenario_runner.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/crate.h"
#include "world/event_execute.h"
#include "world/event_queue.h"
#include "world/game_event.h"
#include "world/game_state.h"
#include "world/game_world.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/logic_pass.h"
#include "world/map_arrival.h"
#include "world/overlay.h"
#include "world/reinforce.h"
#include "world/scenario.h"
#include "world/scenario_start.h"
#include "world/special_weapon.h"
#include "world/tactical_map.h"
#include "world/team_type.h"

// The behaviours of the world that need its sides, its objects and its map together, shown in the
// world exactly as the game starts it: the demo scenarios read after the real install sequence, with
// nothing of the world standing in for another part.

namespace {

class WiredWorld : public DemoArchivesOnDisc {
  protected:
    void TearDown() override {
        if (!previous_.empty()) CloseArchives();
        folder_.reset();
        GameRunning = false;
        EndTestSession();  // a multiplayer start's settings go with the test
        DemoArchivesOnDisc::TearDown();
    }

    // A single-player demo mission started as the headless runner starts it.
    void StartSinglePlayer(const char* name) {
        folder_ = std::make_unique<ScenarioDataFolder>();
        ASSERT_TRUE(folder_->Open(root_));
        StartHeadlessWorld(nullptr);
        std::string fault;
        ASSERT_TRUE(ReadScenarioByName(name, fault)) << fault;
        ClearScenarioSetupState();
        ASSERT_NE(PlayerHouse, nullptr);
    }

    std::unique_ptr<ScenarioDataFolder> folder_;

    // The multiplayer map with two players, bases on, as the multiplayer setup leaves it.
    void StartMultiplayer() {
        OpenArchives({"GENERAL.MIX", "TEMPERAT.MIX"}, {});
        GameFrame = 0;
        ResetEventQueues();
        StartTwoPlayerNetworkGame();
        ASSERT_TRUE(ReadScenarioFile("SCM01EA"));
        ScenarioSetupDepth = 0;
        ASSERT_NE(PlayerHouse, nullptr);
    }

    // A unit of the player's side standing on the map.
    static Unit* PlayerUnit() {
        for (int32_t i = 0; i < UnitPool.LiveCount(); ++i) {
            Unit* unit = UnitPool.LiveObjectAt(i);
            if (unit->owner == PlayerHouse->Id() && unit->CombatTypeOf()->id != UnitTypeId::kBaseVehicle)
                return unit;
        }
        return nullptr;
    }
};

int32_t CountOf(HouseId side, bool infantry) {
    int32_t count = 0;
    if (infantry) {
        for (int32_t i = 0; i < InfantryPool.LiveCount(); ++i)
            count += InfantryPool.LiveObjectAt(i)->owner == side;
    } else {
        for (int32_t i = 0; i < UnitPool.LiveCount(); ++i) count += UnitPool.LiveObjectAt(i)->owner == side;
    }
    return count;
}

// The first seed from which the crate draw gives the outcome; -1 when none of the first thousand does.
int32_t SeedFor(CrateOutcome outcome, HouseId house, const GameObject* taker) {
    for (int32_t seed = 0; seed < 1000; ++seed) {
        SeedRandomNumbers(static_cast<uint32_t>(seed));
        if (ChooseCrateOutcome(house, taker) == outcome) return seed;
    }
    return -1;
}

}  // namespace

// A wooden crate taken by the player's unit gives what its draw says, each outcome doing its work on
// the sides, the objects and the map; the last crate taken starts the timer of new crates.
TEST_F(WiredWorld, EveryCrateOutcomeDoesItsWork) {
    StartMultiplayer();
    House& player = *PlayerHouse;
    const HouseId side = player.Id();
    Unit* taker = PlayerUnit();
    ASSERT_NE(taker, nullptr);
    // Each crate lies on a free cell near the taker, where what it gives can stand.
    auto free_cell = [&]() -> Cell& {
        for (int32_t step = 2; step < 40; ++step) {
            Cell& next = GameMap->CellAt(static_cast<CellNumber>(CoordToCell(taker->coord) + step));
            if (CellFirstOccupier(next) == nullptr && next.overlay == kNoOverlay) return next;
        }
        return GameMap->CellAt(CoordToCell(taker->coord));
    };

    struct Case {
        CrateOutcome outcome;
        const char* what;
    };
    const Case cases[] = {
        {CrateOutcome::Cloak, "cloaking"},  // first, while the crate lies within three cells
        {CrateOutcome::Unit, "a unit"},
        {CrateOutcome::IonCannon, "ion cannon"},
        {CrateOutcome::NuclearMissile, "missile"},
        {CrateOutcome::Airstrike, "airstrike"},
        {CrateOutcome::Heal, "healing"},
        {CrateOutcome::Squad, "a squad"},
        {CrateOutcome::Visceroid, "visceroid"},
        {CrateOutcome::Reveal, "the map revealed"},
        {CrateOutcome::Darkness, "darkness"},
        {CrateOutcome::Napalm, "napalm"},
        {CrateOutcome::NuclearBlast, "nuclear blast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t seed = SeedFor(c.outcome, side, taker);
        ASSERT_GE(seed, 0);
        const int32_t units = CountOf(side, false);
        const int32_t infantry = CountOf(side, true);
        const int32_t special_units = CountOf(HouseId::kSpecial, false);
        const int32_t anims = AnimPool.LiveCount();
        const bool heal = c.outcome == CrateOutcome::Heal;
        taker->strength = heal ? 10 : taker->CombatTypeOf()->max_strength;
        taker->SetCombatFlag(CombatFlag::kCloakable, false);
        CrateCount = 2;
        Cell& cell = free_cell();
        const CellNumber where = CellNumberOf(cell);
        cell.overlay = kOverlayWoodCrate;
        cell.overlayData = 0;
        SeedRandomNumbers(static_cast<uint32_t>(seed));
        CellPickUpCrate(cell, taker);
        EXPECT_EQ(cell.overlay, kNoOverlay);
        switch (c.outcome) {
            case CrateOutcome::Unit: EXPECT_EQ(CountOf(side, false), units + 1); break;
            case CrateOutcome::IonCannon: EXPECT_TRUE(player.IonCannon().IsPresent()); break;
            case CrateOutcome::NuclearMissile: EXPECT_TRUE(player.NuclearMissile().IsPresent()); break;
            case CrateOutcome::Airstrike: EXPECT_TRUE(player.Airstrike().IsPresent()); break;
            case CrateOutcome::Heal: EXPECT_EQ(taker->strength, taker->CombatTypeOf()->max_strength); break;
            case CrateOutcome::Cloak: EXPECT_TRUE(taker->HasCombatFlag(CombatFlag::kCloakable)); break;
            case CrateOutcome::Squad: EXPECT_GT(CountOf(side, true), infantry); break;
            case CrateOutcome::Visceroid:
                EXPECT_EQ(CountOf(HouseId::kSpecial, false), special_units + 1);
                break;
            case CrateOutcome::Reveal: EXPECT_TRUE(player.Has(HouseFlag::kMapRevealed)); break;
            case CrateOutcome::Darkness:
                EXPECT_EQ(GameMap->CellAt(where).flags & kCellMapped, kCellMapped);  // seen again at once
                break;
            default: EXPECT_GT(AnimPool.LiveCount(), anims); break;
        }
    }
    CrateCount = 100;
    // The explosions hurt the taker too: 400 is more than the strength it has left.
    {
        const int32_t seed = SeedFor(CrateOutcome::Explosions, side, taker);
        ASSERT_GE(seed, 0);
        taker->strength = 100;
        const int32_t units = CountOf(side, false);
        const int32_t anims = AnimPool.LiveCount();
        Cell& cell = free_cell();
        cell.overlay = kOverlayWoodCrate;
        SeedRandomNumbers(static_cast<uint32_t>(seed));
        CellPickUpCrate(cell, taker);
        EXPECT_GE(AnimPool.LiveCount(), anims + 5);
        EXPECT_EQ(CountOf(side, false), units - 1);
    }
    taker = PlayerUnit();
    ASSERT_NE(taker, nullptr);

    // In single play every wooden crate is money.
    GameType = GameMode::Single;
    const int32_t money = MoneyOnHand(player);
    Cell& cell = free_cell();
    cell.overlay = kOverlayWoodCrate;
    CellPickUpCrate(cell, taker);
    EXPECT_EQ(MoneyOnHand(player), money + 2000);
    GameType = GameMode::Ipx;

    // The last crate on the map taken: new ones drop from the next frame on.
    EXPECT_FALSE(CrateDrops.running);
    CrateCount = 1;
    cell.overlay = kOverlayWoodCrate;
    CellPickUpCrate(cell, taker);
    EXPECT_TRUE(CrateDrops.running);
}

namespace {

std::vector<GameSoundCall>& Heard() {
    static std::vector<GameSoundCall> calls;
    return calls;
}

// The loudness of one channel of the captured frames (0 left, 1 right).
int64_t Energy(const std::vector<int16_t>& frames, size_t channel, size_t from) {
    int64_t sum = 0;
    for (size_t i = from * 2 + channel; i < frames.size(); i += 2)
        sum += frames[i] < 0 ? -frames[i] : frames[i];
    return sum;
}

}  // namespace

// A battle's effects reach the sound engine on the capture device, placed by the map: in the view
// an effect plays centred at full volume, far to the east of the view quieter and on the right.
TEST_F(WiredWorld, ABattlesSoundsReachTheEngineAtTheirPlace) {
    StartSinglePlayer("SCG20EA");
    platform::SetSetting("SOUND", "capture");
    platform::SetSetting("SOUND_CAPTURE", root_ + "/CAPTURE.WAV");
    ASSERT_EQ(SoundStart(0xE001, -1, -1, -1, 22050, 16, 8, false), 1);
    SoundStartedFlag = true;
    ASSERT_TRUE(CacheMixFile("SOUNDS.MIX"));
    Heard().clear();
    RecordGameSounds([](const GameSoundCall& call) { Heard().push_back(call); });

    const int32_t frames = kSanitizedBuild ? 300 : 1000;
    size_t effects = 0;
    for (int32_t frame = 0; frame < frames; ++frame) {
        RunGameFrame();
        SoundService();
    }
    for (const GameSoundCall& call : Heard()) effects += call.kind == GameSoundKind::Effect && call.id >= 0;
    EXPECT_GT(effects, 0u) << "the battle made no sound";

    // Where the map places an effect.
    const TacticalMapBase& view = HeadlessTacticalMap();
    const CellNumber corner = view.ViewTopLeftCell();
    const Coordinate inside = CellToCoord(corner);
    const Coordinate east = CellToCoord(static_cast<CellNumber>(corner + view.ViewWidth() / 256 + 20));
    int32_t volume = 0;
    int32_t pan = 0;
    EffectPlacement(inside, &volume, &pan);
    EXPECT_EQ(pan, 0);
    const int32_t full = volume;
    EffectPlacement(east, &volume, &pan);
    EXPECT_LT(volume, full);
    EXPECT_GT(pan, 0);

    // And what the capture device receives: the eastern effect louder on the right.
    platform::SoundMixNow(4000);
    const size_t start = platform::SoundCapturedFrames().size() / 2;
    const int32_t effect = SoundEffectIdOf("XPLOBIG4");
    ASSERT_GE(effect, 0);
    PlaySoundAt(effect, east);
    platform::SoundMixNow(4000);
    const std::vector<int16_t> captured = platform::SoundCapturedFrames();
    EXPECT_GT(Energy(captured, 1, start), Energy(captured, 0, start) * 2);

    RecordGameSounds(nullptr);
    SoundStartedFlag = false;
    SoundStop();
    platform::SetSetting("SOUND", "");
    platform::SetSetting("SOUND_CAPTURE", "");
}

namespace {

// The first building of a type owned by a side, null none.
Building* BuildingOf(HouseId side, int8_t type) {
    for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) {
        Building* building = BuildingPool.LiveObjectAt(i);
        if (building->owner == side && building->CombatTypeOf()->id == type) return building;
    }
    return nullptr;
}

}  // namespace

// A building knocked below half its strength catches fire, and the fires burn out in the logic pass;
// a destroyed one explodes in fireballs over its cells.
TEST_F(WiredWorld, DamagedBuildingsBurnAndDestroyedOnesExplode) {
    StartSinglePlayer("SCG01EA");
    Building* yard = BuildingOf(PlayerHouse->Id(), BuildingId::kFact);
    ASSERT_NE(yard, nullptr);
    const int32_t anims = AnimPool.LiveCount();
    // Just above half, then a hit that takes it below (armour softens the warhead's damage).
    yard->strength = static_cast<uint16_t>(yard->CombatTypeOf()->max_strength / 2 + 5);
    int32_t damage = 100;
    ASSERT_EQ(yard->TakeDamage(damage, 0, 0, nullptr), DamageResult::BelowHalf);
    EXPECT_GT(AnimPool.LiveCount(), anims) << "no fire";
    // The fires run in the logic pass and burn out.
    for (int32_t frame = 0; frame < 300; ++frame) RunGameFrame();
    EXPECT_EQ(AnimPool.LiveCount(), anims);

    Building* other = BuildingOf(PlayerHouse->Id(), BuildingId::kPyle);
    ASSERT_NE(other, nullptr);
    const int32_t before = AnimPool.LiveCount();
    int32_t all = 10000;
    ASSERT_EQ(other->TakeDamage(all, 0, 0, nullptr), DamageResult::Destroyed);
    EXPECT_GT(AnimPool.LiveCount(), before) << "no explosion";
}

// Every vehicle, soldier and aircraft counts toward its side's live units, and a computer side at
// its MaxUnit picks nothing more to train or build.
TEST_F(WiredWorld, LiveUnitsAreCountedAndMaxUnitHolds) {
    StartSinglePlayer("SCG20EA");
    for (int32_t side : {0, 1}) {
        SCOPED_TRACE(side);
        House* house = HouseAt(HouseIdOf(side));
        ASSERT_NE(house, nullptr);
        int32_t mobiles = 0;
        for (int32_t i = 0; i < InfantryPool.LiveCount(); ++i)
            mobiles += IndexOf(InfantryPool.LiveObjectAt(i)->owner) == side;
        for (int32_t i = 0; i < UnitPool.LiveCount(); ++i)
            mobiles += IndexOf(UnitPool.LiveObjectAt(i)->owner) == side;
        for (int32_t i = 0; i < AircraftPool.LiveCount(); ++i)
            mobiles += IndexOf(AircraftPool.LiveObjectAt(i)->owner) == side;
        EXPECT_GT(mobiles, 0);
        EXPECT_EQ(house->LiveUnits(), mobiles);
    }
    House& computer = *HouseAt(HouseId::kBadGuy);
    ASSERT_FALSE(computer.IsHuman());
    computer.SetMaxUnit(computer.LiveUnits());
    EXPECT_EQ(PickAiProduction(computer, static_cast<int32_t>(ObjectKind::InfantryType)), -1);
    EXPECT_EQ(PickAiProduction(computer, static_cast<int32_t>(ObjectKind::UnitType)), -1);
}

// The player's finished soldier leaves the barracks when placed, and a finished building is put
// down at a cell next to the base.
TEST_F(WiredWorld, ThePlayersProductsArePlaced) {
    StartSinglePlayer("SCG01EA");
    House& side = *PlayerHouse;
    const int32_t soldier_kind = static_cast<int32_t>(ObjectKind::InfantryType);
    // The side's production slot of a kind finishes its product: the product, null when it did not.
    auto finish = [&](int32_t kind) -> GameObject* {
        const int32_t slot = ProductionSlotOf(kind);
        for (int32_t frame = 0; frame < 5000; ++frame) {
            const Factory* factory =
                side.FactoryIndex(slot) >= 0 ? FactoryPool.ObjectAtIndex(side.FactoryIndex(slot)) : nullptr;
            if (factory == nullptr) return nullptr;
            if (FactoryHasCompleted(*factory)) return FactoryProduct(*factory);
            RunGameFrame();
        }
        return nullptr;
    };
    ASSERT_EQ(StartProduction(side, 0, soldier_kind), 0);  // E1
    GameObject* soldier = finish(soldier_kind);
    ASSERT_NE(soldier, nullptr);
    EXPECT_TRUE(soldier->IsOffMap());
    EXPECT_EQ(PlaceFinishedObject(side, static_cast<CellNumber>(-1), soldier_kind), 1);
    EXPECT_FALSE(soldier->IsOffMap());
    EXPECT_EQ(side.FactoryIndex(ProductionSlotOf(soldier_kind)), -1);

    const int32_t building_kind = static_cast<int32_t>(ObjectKind::BuildingType);
    ASSERT_EQ(StartProduction(side, BuildingId::kSilo, building_kind), 0);
    GameObject* silo = finish(building_kind);
    ASSERT_NE(silo, nullptr);
    const Building* yard = BuildingOf(side.Id(), BuildingId::kFact);
    ASSERT_NE(yard, nullptr);
    const CellNumber corner = CoordToCell(yard->coord);
    bool placed = false;
    for (int32_t row = -3; row <= 4 && !placed; ++row) {
        for (int32_t column = -3; column <= 4 && !placed; ++column) {
            const CellNumber cell = static_cast<CellNumber>(corner + row * 64 + column);
            placed = PlaceFinishedObject(side, cell, building_kind) == 1 && !silo->IsOffMap();
        }
    }
    EXPECT_TRUE(placed);
    EXPECT_EQ(side.FactoryIndex(ProductionSlotOf(building_kind)), -1);
}

// The ion cannon's charge, fired, blasts the cell for its side; the multiplayer missile without a
// temple falls from the top edge of the map.
TEST_F(WiredWorld, TheIonCannonBlastsAndTheMissileFlies) {
    StartMultiplayer();
    House& side = *PlayerHouse;
    const CellNumber cell = static_cast<CellNumber>(30 * 64 + 30);
    EnableCharge(side.IonCannon(), true, false, false);
    ForceChargeReady(side.IonCannon(), false);
    const int32_t anims = AnimPool.LiveCount();
    EXPECT_EQ(FireSpecialWeapon(side, cell, kIonCannon), 1);
    ASSERT_EQ(AnimPool.LiveCount(), anims + 1);
    const Anim* blast = AnimPool.LiveObjectAt(AnimPool.LiveCount() - 1);
    EXPECT_EQ(CoordToCell(blast->coord), cell);
    EXPECT_EQ(blast->owner, side.Id());

    EnableCharge(side.NuclearMissile(), true, false, false);
    ForceChargeReady(side.NuclearMissile(), false);
    const int32_t bullets = BulletPool.LiveCount();
    EXPECT_EQ(FireSpecialWeapon(side, cell, kNuclearMissile), 1);
    ASSERT_EQ(BulletPool.LiveCount(), bullets + 1);
    const Bullet* missile = BulletPool.LiveObjectAt(BulletPool.LiveCount() - 1);
    EXPECT_EQ(missile->target, CellToTarget(cell));
    EXPECT_FALSE(side.NuclearMissile().IsPresent());  // one shot, spent
}

// The player's temple launches the nuclear missile at the cell; the airstrike sends its bombers (three
// at the highest levels) to hunt the cell.
TEST_F(WiredWorld, TheTempleLaunchesTheMissileAndTheAirstrikeSendsItsBombers) {
    StartSinglePlayer("SCG01EA");
    House& side = *PlayerHouse;
    const CellNumber cell = static_cast<CellNumber>(30 * 64 + 30);
    const Building* yard = BuildingOf(side.Id(), BuildingId::kFact);
    ASSERT_NE(yard, nullptr);
    auto* temple = static_cast<Building*>(BuildingTypeAt(BuildingId::kTmpl)->CreateObject(side.Id()));
    ASSERT_NE(temple, nullptr);
    const CellNumber corner = CoordToCell(yard->coord);
    bool placed = false;
    for (int32_t row = -6; row <= 6 && !placed; ++row) {
        for (int32_t column = -6; column <= 6 && !placed; ++column)
            placed = temple->PlaceOnMap(CellToCoord(static_cast<CellNumber>(corner + row * 64 + column)), 0);
    }
    ASSERT_TRUE(placed);
    EnableCharge(side.NuclearMissile(), true, false, false);
    ForceChargeReady(side.NuclearMissile(), false);
    EXPECT_EQ(FireSpecialWeapon(side, cell, kNuclearMissile), 1);
    EXPECT_EQ(temple->GetMission(), Mission::Missile);
    EXPECT_EQ(side.NukeCell(), cell);
    EXPECT_FALSE(side.NuclearMissile().IsPresent());

    BuildLevel = 13;
    EnableCharge(side.Airstrike(), false, false, false);
    ForceChargeReady(side.Airstrike(), false);
    const int32_t before = AircraftPool.LiveCount();
    EXPECT_EQ(FireSpecialWeapon(side, cell, kAirstrike), 1);
    ASSERT_EQ(AircraftPool.LiveCount(), before + 3);
    for (int32_t i = before; i < before + 3; ++i) {
        const Aircraft* bomber = AircraftPool.LiveObjectAt(i);
        EXPECT_EQ(bomber->owner, side.Id());
        EXPECT_EQ(bomber->CombatTypeOf()->id, AircraftId::kBomber);
        EXPECT_EQ(bomber->GetMission(), Mission::Hunt);
        EXPECT_EQ(bomber->target, CellToTarget(cell));
    }
}

// Aircraft sent in without a team: a fixed-wing type hunts on its own at once, a helicopter flies
// to its entry cell.
TEST_F(WiredWorld, ArrivingAircraftWithoutATeamHuntOrFlyIn) {
    StartSinglePlayer("SCG01EA");
    House& side = *HouseAt(HouseId::kBadGuy);
    side.SetEdge(static_cast<uint8_t>(EdgeSource::North));
    struct Case {
        int32_t type;
        Mission mission;
    };
    const Case cases[] = {{AircraftId::kBomber, Mission::Hunt}, {AircraftId::kHelicopter, Mission::Move}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TeamType* type = AllocateTeamType();
        ASSERT_NE(type, nullptr);
        type->house = side.Id();
        type->mission_count = 0;
        type->member_count = 1;
        type->members[0] = AircraftTypeAt(c.type);
        type->member_counts[0] = 1;
        side.SetEdge(static_cast<uint8_t>(EdgeSource::Air));
        const int32_t before = AircraftPool.LiveCount();
        EXPECT_TRUE(DeliverReinforcements(type));
        ASSERT_EQ(AircraftPool.LiveCount(), before + 1);
        const Aircraft* arrived = AircraftPool.LiveObjectAt(AircraftPool.LiveCount() - 1);
        EXPECT_EQ(arrived->CombatTypeOf()->id, c.type);
        EXPECT_EQ(arrived->GetMission(), c.mission);
    }
}

// A landing ship with passengers and nowhere to go heads for the beach the map gives its side: the
// top of a strip of water that reaches the bottom edge of the map.
TEST_F(WiredWorld, ALandingShipHeadsForTheBeach) {
    StartSinglePlayer("SCG01EA");
    const int32_t bottom = GameMap->MapY() + GameMap->MapHeight();
    const int32_t left = GameMap->MapX() + GameMap->MapWidth() / 2;
    for (int32_t column = left; column < left + 3; ++column) {
        for (int32_t row = bottom - 4; row <= bottom; ++row) {
            Cell& cell = GameMap->CellAt(static_cast<CellNumber>(row * 64 + column));
            cell.land = row >= bottom - 2 ? LandType::Water : LandType::Clear;
            cell.overlay = kNoOverlay;
        }
    }
    Unit* ship = CreateUnit(UnitTypeId::kLandingCraft, PlayerHouse->Id());
    ASSERT_NE(ship, nullptr);
    CargoAttach(ship->cargo, CreateInfantry(0, PlayerHouse->Id()));
    ++ForcedPlacement;
    ASSERT_TRUE(ship->PlaceOnMap(CellToCoord(static_cast<CellNumber>((bottom - 8) * 64 + left - 6)), 0));
    --ForcedPlacement;
    ship->destination = kNoTarget;
    ship->HeadForBeach();
    // Whichever beach the search takes (the map has water of its own), it is land with water below it
    // all the way down to the map's bottom edge.
    ASSERT_TRUE(TargetIsSet(ship->destination));
    const CellNumber beach = TargetToCellNumber(ship->destination);
    EXPECT_NE(CellLandType(GameMap->CellAt(beach)), LandType::Water);
    for (int32_t row = beach / 64 + 1; row <= bottom; ++row) {
        EXPECT_EQ(CellLandType(GameMap->CellAt(static_cast<CellNumber>(row * 64 + (beach & 63)))),
                  LandType::Water)
            << row;
    }
}

// The factory search with permission checked follows the side's build rules: the player's barracks
// trains the rifleman of the first mission, but not a soldier of a later mission's level.
TEST_F(WiredWorld, FactoriesBuildOnlyWhatTheSidesRulesAllow) {
    StartSinglePlayer("SCG01EA");
    const HouseId side = PlayerHouse->Id();
    const InfantryType& rifleman = *InfantryTypeAt(InfantryId::kE1);
    Building* barracks = rifleman.FindFactory(side, false, true);
    ASSERT_NE(barracks, nullptr);
    EXPECT_EQ(rifleman.FindFactory(side, true, true), barracks);
    int32_t later = -1;
    for (int32_t id = 0; id < kInfantryTypeCount && later < 0; ++id) {
        const InfantryType& type = *InfantryTypeAt(id);
        if (type.scenario_level > BuildLevel && type.FindFactory(side, false, true) == barracks) later = id;
    }
    ASSERT_GE(later, 0);
    EXPECT_EQ(InfantryTypeAt(later)->FindFactory(side, true, true), nullptr);
}

// Capture the flag: a side's flag handed to a vehicle is carried by it, and dropped again when the
// side plants it elsewhere.
TEST_F(WiredWorld, TheFlagIsCarriedAndDropped) {
    StartMultiplayer();
    Unit* carrier = PlayerUnit();
    ASSERT_NE(carrier, nullptr);
    House* other = nullptr;
    for (int32_t i = 0; i < HousePool.LiveCount() && other == nullptr; ++i) {
        House* house = HousePool.LiveObjectAt(i);
        if (house != PlayerHouse) other = house;
    }
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(HandFlagToUnit(*other, false, carrier));
    EXPECT_TRUE(carrier->CarriesFlag());
    EXPECT_EQ(carrier->carried_flag, other->Id());
    EXPECT_EQ(other->FlagLocation(), carrier->AsTarget());
    const CellNumber cell = CoordToCell(carrier->coord);
    ASSERT_TRUE(PlantHouseFlag(*other, false, cell));
    EXPECT_FALSE(carrier->CarriesFlag());
    EXPECT_EQ(TargetKindOf(other->FlagLocation()), TargetKind::Cell);
}

// The EXIT event says its line before the game stops.
TEST_F(WiredWorld, LeavingTheGameSaysSo) {
    StartSinglePlayer("SCG01EA");
    Heard().clear();
    RecordGameSounds([](const GameSoundCall& call) { Heard().push_back(call); });
    GameRunning = true;
    GameEvent event;
    ExecuteEvent(MakeEvent(event, EventType::Exit));
    RecordGameSounds(nullptr);
    EXPECT_FALSE(GameRunning);
    ASSERT_EQ(Heard().size(), 1u);
    EXPECT_EQ(Heard()[0].kind, GameSoundKind::Speech);
    EXPECT_EQ(Heard()[0].id, 11);
}

// In a multiplayer game of a late enough level the creature side now and then gets a creature
// somewhere on the map.
TEST_F(WiredWorld, ACreatureAppearsForTheCreatureSide) {
    StartMultiplayer();
    House* creatures = HouseAt(HouseId::kSpecial);
    ASSERT_NE(creatures, nullptr);
    BuildLevel = 7;
    auto count = [] {
        int32_t n = 0;
        for (int32_t i = 0; i < UnitPool.LiveCount(); ++i) {
            const Unit* unit = UnitPool.LiveObjectAt(i);
            n += unit->owner == HouseId::kSpecial && unit->CombatTypeOf()->id == UnitTypeId::kMineralVehicle;
        }
        return n;
    };
    const int32_t before = count();
    // One chance in a thousand and one at each of the side's AI steps: try seeds until it comes.
    for (uint32_t seed = 0; seed < 5000 && count() == before; ++seed) {
        SeedRandomNumbers(seed);
        creatures->SetAiStep(0);
        RunHouseAI(*creatures);
    }
    ASSERT_EQ(count(), before + 1);
    const Unit* creature = nullptr;
    for (int32_t i = 0; i < UnitPool.LiveCount(); ++i) {
        if (UnitPool.LiveObjectAt(i)->owner == HouseId::kSpecial) creature = UnitPool.LiveObjectAt(i);
    }
    ASSERT_NE(creature, nullptr);
    EXPECT_FALSE(creature->IsOffMap());
    EXPECT_TRUE(GameMap->InMapBounds(CoordToCell(creature->coord)));
}

// A bonus mission is read as the game reads it behind its hidden switch: at the build level of that
// mode, whatever its file says; the next campaign mission is read without it again.
TEST_F(WiredWorld, TheBonusMissionsAreReadInBonusMode) {
    StartSinglePlayer("SCJ01EA");
    EXPECT_TRUE(BonusMissionMode);
    EXPECT_EQ(BuildLevel, 98);
    folder_.reset();
    StartSinglePlayer("SCG03EA");
    EXPECT_FALSE(BonusMissionMode);
    EXPECT_EQ(BuildLevel, 3);
}
