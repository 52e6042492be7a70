/*
 * Decides what a click would do for this object, once for a click on another object and once for a
 * click on a cell. Both answers come from a chain of tests in which the first match wins, so the
 * order of the tests sets the priority between the modifier keys, attacking, selecting and moving.
 * Nothing is changed here; the answer is only a code.
 */
#include "core/keyboard.h"
#include "core/special_options.h"
#include "objects/bullet.h"
#include "objects/combat_object.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/overlay.h"

bool CombatObject::KeyHeld(int32_t left, int32_t right) {
    return KeyIsDown(static_cast<uint16_t>(left)) || KeyIsDown(static_cast<uint16_t>(right));
}

MouseAction::Code CombatObject::ActionOnObject(GameObject* object) const {
    if (object == nullptr) return MouseAction::kNone;
    const bool mine = IsOwnedByPlayer();
    if (object == this && SelectedList.Count() == 1 && mine) return MouseAction::kSelf;

    const bool alt = KeyHeld(kKeyLeftAlt, kKeyRightAlt);
    const bool ctrl = KeyHeld(kKeyLeftCtrl, kKeyRightCtrl);
    const bool shift = KeyHeld(kKeyLeftShift, kKeyRightShift);
    if (mine) {
        if (ctrl && alt && IsPlayerControllable() && CanOrderAttack()) return MouseAction::kAreaGuard;
        if (alt && IsPlayerControllable()) return MouseAction::kMove;
    }
    // Comes after the Alt tests, so for a controllable object Alt with Shift moves instead of
    // toggling.
    if (shift && mine && !object->IsArriving()) return MouseAction::kToggleSelect;
    if (mine) {
        const bool hostile = ctrl || !HousesAllied(object->Owner(), owner);
        const bool terrain_shot =
            SpecialOptionOn(kSpecialTreeTarget) && object->Kind() == ObjectKind::Terrain;
        const bool aimable = ctrl || object->TypeOf()->HasFlag(ObjectTypeFlag::kTargetable) || terrain_shot;
        // An object that is not player controllable gets the attack action only for what its first
        // weapon already reaches.
        if (hostile && aimable && (IsPlayerControllable() || InRangeOfObject(object, 0)))
            return MouseAction::kAttack;
    }
    // Keeps a click on a foreign object that failed the attack test from selecting it while an
    // armed object of the player's is asking.
    if (IsArmed() && mine && object->Owner() != owner) return MouseAction::kNone;
    const bool arriving_own = object->Owner() == LocalPlayerHouseId() && object->IsArriving();
    if (object->TypeOf()->HasFlag(ObjectTypeFlag::kSelectable) && !object->IsSelected() && !arriving_own) {
        return MouseAction::kSelect;
    }
    return MouseAction::kNone;
}

MouseAction::Code CombatObject::ActionOnCell(CellNumber cell) const {
    const bool alt = KeyHeld(kKeyLeftAlt, kKeyRightAlt);
    const bool ctrl = KeyHeld(kKeyLeftCtrl, kKeyRightCtrl);
    const bool shift = KeyHeld(kKeyLeftShift, kKeyRightShift);
    const bool building = Kind() == ObjectKind::Building;
    if (ctrl && alt && !building && IsPlayerControllable() && CanOrderAttack())
        return MouseAction::kAreaGuard;

    if (IsOwnedByPlayer() && CombatTypeOf()->HasPrimaryWeapon() && GameMap != nullptr && CellOnMap(cell)) {
        const Cell& here = GameMap->CellAt(cell);
        const OverlayTypeRow* overlay = OverlayRowOf(here.overlay);
        const bool aimable =
            ctrl || building || (overlay != nullptr && (overlay->objectFlags & kOverlayTargetable) != 0);
        // Bare ground passes; an overlay must be a wall that the first weapon's warhead can break.
        bool breakable = overlay == nullptr;
        if (overlay != nullptr && (overlay->flags & kOverlayWall) != 0) {
            ProjectileTraits traits;
            const WeaponInfo* w = CombatTypeOf()->Weapon(0);
            ProjectileTraitsOf(w->projectile, traits);
            breakable = WarheadBreaksWall(traits.warhead, (overlay->flags & kOverlayWooden) != 0);
        }
        if (aimable && breakable && (IsPlayerControllable() || InRangeOfTarget(CellToTarget(cell), 0))) {
            return MouseAction::kAttack;
        }
    }
    if (!IsOwnedByPlayer() || !IsPlayerControllable()) return MouseAction::kNone;
    // Shift asks for a move without looking at the terrain; otherwise a CanEnterCell answer of 2
    // or more refuses it.
    if (shift || static_cast<int32_t>(CanEnterCell(cell, -1)) < 2) return MouseAction::kMove;
    return MouseAction::kNoMove;
}
