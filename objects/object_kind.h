#pragma once

#include <cstdint>

// The class number that each object class and each type class answers to `Kind`. A numbering of its
// own: it never converts to or from a TargetKind.
enum class ObjectKind : uint8_t {
    Infantry = 1,
    InfantryType = 2,
    Unit = 3,
    UnitType = 4,
    Aircraft = 5,
    AircraftType = 6,
    Building = 7,
    BuildingType = 8,
    Terrain = 9,
    RootType = 10,  // every type class that does not answer itself, the team type among them
    Anim = 11,
    AnimType = 12,
    Bullet = 13,
    BulletType = 14,
    Overlay = 15,
    OverlayType = 16,
    Smudge = 17,
    SmudgeType = 18,
    Team = 19,
    Template = 20,
    TileTemplateType = 21,
    TerrainType = 22,
    GameObject = 23,
};
