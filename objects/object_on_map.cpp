#include "core/random.h"
#include "core/special_options.h"
#include "objects/damage_scale.h"
#include "objects/game_object.h"
#include "objects/object_pool.h"
#include "objects/target_pools.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/display_layer.h"
#include "world/front_end_services.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/map_arrival.h"
#include "world/trigger.h"

// What a game object does on the map: its marking, placing and removal, its drawing, the damage it
// takes, its selection and its nudges, and the placing of an object near a cell. It stands above the
// map and the triggers, so that the game object itself (objects/game_object.cpp) stands below them.

// ---------------------------------------------------------------------------------------------------
// The object level

void GameObject::MarkForRedraw() {
    if (HasFlag(ObjectFlag::kRedraw)) return;
    flags |= ObjectFlag::kRedraw;
    FrontEnd().display_changed(DisplayPart::TacticalMap);
}

bool GameObject::MarkOnMap(MarkMode mode) {
    if (IsOffMap() || !IsActive()) return false;
    const CellNumber cell = CoordToCell(coord);
    const bool single_play = GameType == GameMode::Single;
    switch (mode) {
        case MarkMode::Changed:
            if (HasFlag(ObjectFlag::kRedraw) || !IsMarked()) return false;
            MarkForRedraw();
            return true;
        case MarkMode::LiftOverlap:
            if (!IsMarked()) return false;
            GameMap->LiftOverlapFootprint(this, cell);
            MarkForRedraw();
            return true;
        case MarkMode::PutOverlap:
            if (!IsMarked()) return false;
            GameMap->PutOverlapFootprint(this, cell);
            MarkForRedraw();
            return true;
        case MarkMode::Put:
            if (IsMarked()) return false;
            if (IsCombatObject() && single_play) AdjustThreatAroundCell(cell, ThreatValue(), Owner());
            flags |= ObjectFlag::kMarked;
            MarkForRedraw();
            return true;
        case MarkMode::Lift:
            if (!IsMarked()) return false;
            if (IsCombatObject() && single_play) AdjustThreatAroundCell(cell, -ThreatValue(), Owner());
            flags &= static_cast<uint8_t>(~ObjectFlag::kMarked);
            return true;
    }
    return false;
}

bool GameObject::RemoveFromMap() {
    if (!GameRunning || IsOffMap()) return false;
    Unselect();
    DetachAll(true);
    MarkOnMap(MarkMode::Lift);
    // Overlap marks the lift left (an aircraft in the air keeps those it put while flying) go too: no
    // cell may name an object that is off the map, nor one about to be freed.
    if (overlap_marks.Count() > 0) GameMap->LiftOverlapFootprint(this, CoordToCell(coord));
    const int32_t layer = Layer();
    if (layer != -1) RemoveFromDisplayLayer(layer, *this);
    if (TypeOf()->HasFlag(ObjectTypeFlag::kRunsAI)) ObjectLogicList.Delete(this);
    ClearDiscovered();
    flags |= ObjectFlag::kOffMap;
    flags &= static_cast<uint8_t>(~ObjectFlag::kRedraw);
    return true;
}

bool GameObject::PlaceOnMap(Coordinate place, Facing /*facing*/) {
    // 1. Only from off the map, while a game runs.
    if (!GameRunning || !IsOffMap() || IsMarked()) return false;
    // 2. The cell test, unless placement is forced.
    if (ForcedPlacement == 0 && CanEnterCell(CoordToCell(place), -1) != PassResult::Free) return false;
    // 3.
    flags &= static_cast<uint8_t>(~(ObjectFlag::kRedraw | ObjectFlag::kOffMap));
    coord = TypeOf()->FixupCoord(place);
    // 4. A failure here leaves the object with its off-map flag cleared.
    if (!MarkOnMap(MarkMode::Put)) return false;
    // 5. Inactive objects were refused by MarkOnMap above, so every object placed joins the lists.
    if (!IsActive()) return true;
    const int32_t layer = Layer();
    if (layer != -1) SubmitToDisplayLayer(layer, *this);
    if (TypeOf()->HasFlag(ObjectTypeFlag::kRunsAI)) ObjectLogicList.Add(this);
    return true;
}

void GameObject::DetachAll(bool all) {
    if (all || Owner() != LocalPlayerHouse()) Unselect();
    BroadcastDetach(AsTarget(), all);
}

bool GameObject::Render(bool forced) {
    // 1.
    const Coordinate anchor = RenderCoord();
    // 2.
    if (!PlayerDefeatedInMultiplayer()) {
        if (!forced && !HasFlag(ObjectFlag::kRedraw)) return false;
        if (!IsMarked() || IsOffMap()) return false;
    }
    // 3.
    flags &= static_cast<uint8_t>(~ObjectFlag::kRedraw);
    // 4. The planned path of a selected unit or infantry, as a development aid.
    const ObjectKind kind = Kind();
    if (SpecialOptionOn(kSpecialShowPaths) && IsSelected() &&
        (kind == ObjectKind::Unit || kind == ObjectKind::Infantry)) {
        FrontEnd().draw_planned_path(*this);
    }
    // 5.
    int32_t x = 0;
    int32_t y = 0;
    if (!FrontEnd().coord_to_pixel(anchor, x, y)) return false;
    Draw(x, y, 2);
    return true;
}

DamageResult GameObject::TakeDamage(int32_t& damage, int32_t distance, int32_t warhead, GameObject* source) {
    const ObjectType* type = TypeOf();
    // 1.
    if (strength == 0 || damage == 0 || type->HasFlag(ObjectTypeFlag::kIndestructible))
        return DamageResult::None;
    // 2.
    damage = ModifyDamage(damage, warhead, type->armour, distance);
    if (damage == 0) return DamageResult::None;
    // 3.
    DamageResult result = DamageResult::Damaged;
    const int32_t half = type->max_strength >> 1;
    if (damage >= strength) {
        damage = strength;
    } else if (strength >= half && strength - damage < half) {
        result = DamageResult::BelowHalf;
    }
    // 4.
    strength = static_cast<uint16_t>(strength - damage);
    if (strength == 0) {
        RecordKill(source);
        result = DamageResult::Destroyed;
        DetachAll(true);
    } else if (strength == 1) {
        result = DamageResult::LastPoint;
    }
    // 5.
    if (source != nullptr && trigger != nullptr && result != DamageResult::Destroyed) {
        TripObjectTrigger(*trigger, *this, TriggerEventId::Attacked);
    }
    // 6.
    if (IsSelected()) MarkOnMap(MarkMode::Changed);
    return result;
}

bool SelectRefusedWhilePlacing(GameVersion build) {
    return static_cast<int>(build) >= static_cast<int>(GameVersion::V119);
}

bool GameObject::Select(VoiceReply /*reply*/) {
    const ObjectType* type = TypeOf();
    // 1.
    if (IsSelected() || !type->HasFlag(ObjectTypeFlag::kSelectable)) return false;
    // 2. Still being delivered onto the map.
    if (IsPlayerControllable() && IsCombatObject() && IsArriving()) return false;
    // 3.
    if (PendingPlacement != nullptr && SelectRefusedWhilePlacing(GameBuild::Version())) return false;
    // 4. A selection belongs to one side, the local player's.
    if (SelectedList.Count() > 0) {
        const HouseId first_owner = SelectedList[0]->Owner();
        if (first_owner != Owner() || first_owner != LocalPlayerHouse()) UnselectAll();
    }
    // 5.
    if (type->SelectsFirst()) {
        SelectedList.AddHead(this);
    } else {
        SelectedList.Add(this);
    }
    // 6. The overlap list of a selected object may differ.
    MarkOnMap(MarkMode::LiftOverlap);
    flags |= ObjectFlag::kSelected;
    MarkOnMap(MarkMode::PutOverlap);
    return true;
}

void GameObject::Unselect() {
    if (!IsSelected()) return;
    SelectedList.Delete(this);
    MarkOnMap(MarkMode::LiftOverlap);
    flags &= static_cast<uint8_t>(~ObjectFlag::kSelected);
    MarkOnMap(MarkMode::PutOverlap);
}

RadioMessage GameObject::ReceiveRadio(RadioObject* /*from*/, RadioMessage message, int32_t* /*parameter*/) {
    if (message == RadioMessage::WeBumped) {
        MarkOnMap(MarkMode::Changed);
        return RadioMessage::Roger;
    }
    return RadioMessage::Static;
}

bool GameObject::NudgeToAdjacentCell(int32_t direction) {
    MarkOnMap(MarkMode::Lift);
    const Coordinate neighbour = AdjacentCoord(direction, coord);
    if (CanEnterCell(CoordToCell(neighbour), -1) == PassResult::Free) coord = neighbour;
    return MarkOnMap(MarkMode::Put);
}

// ---------------------------------------------------------------------------------------------------
// Selection and placing

void UnselectAll() {
    while (SelectedList.Count() > 0) {
        GameObject* object = SelectedList[0];
        const int32_t before = SelectedList.Count();
        object->Unselect();
        if (SelectedList.Count() == before) SelectedList.DeleteAt(0);  // listed but not flagged selected
    }
}

namespace {

bool CellAccepts(GameObject* object, int32_t cell) {
    const Cell& target = GameMap->CellAt(static_cast<CellNumber>(cell));
    const GameObject* there = CellObjectNearPoint(target, 0, 0);
    if (there != nullptr && !(there->IsInfantry() && object->IsInfantry())) return false;
    return object->PlaceOnMap(CellToCoord(static_cast<CellNumber>(cell)), 0);
}

}  // namespace

bool PlaceNearCell(GameObject* object, int32_t cell) {
    if (object == nullptr || GameMap == nullptr) return false;
    if (GameMap->InMapBounds(cell) && CellAccepts(object, cell)) return true;
    for (int32_t d = 1; d < 32; ++d) {
        int32_t direction = RandomBetween(0, 7);
        for (int32_t pass = 0; pass < 2; ++pass) {
            for (int32_t i = 0; i < 8; ++i) {
                int32_t candidate = CellInDirection(cell, direction, d);
                if (pass == 1) candidate = JitterCell(candidate, 1);
                direction = (direction + 1) & 7;
                if (candidate == cell) continue;
                if (CellAccepts(object, candidate)) return true;
            }
        }
    }
    return false;
}
