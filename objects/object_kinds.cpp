#include <cstring>
#include <type_traits>

#include "core/debug_check.h"
#include "objects/aircraft.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/factory.h"
#include "objects/game_object.h"
#include "objects/infantry.h"
#include "objects/live_objects.h"
#include "objects/object_pool.h"
#include "objects/objects_state.h"
#include "objects/target.h"
#include "objects/unit.h"
#include "world/team.h"

// What the objects level does with every one of its classes at once: the pools' making and their reset,
// and the word to every live object that a target is gone. It stands above the classes themselves, so
// that the game object and the objects' state below them need none of them.

ObjectsState::ObjectsState()
    : units(TargetKind::Unit),
      infantry(TargetKind::Infantry),
      bullets(TargetKind::Projectile),
      buildings(TargetKind::Building),
      anims(TargetKind::Animation),
      aircraft(TargetKind::Aircraft) {}

ObjectsState::~ObjectsState() = default;

void ResetObjectsState() {
    TheObjects.selected.Clear();
    TheObjects.anims.ResetPool();
    TheObjects.buildings.ResetPool();
    TheObjects.bullets.ResetPool();
    TheObjects.infantry.ResetPool();
    TheObjects.factories.ResetPool();
    TheObjects.units.ResetPool();
    TheObjects.aircraft.ResetPool();
    TheObjects.forced_placement = 0;
    TheObjects.pending_placement = nullptr;
}

namespace {

// False only where the class's DetachTarget would change nothing: none of the fields it compares with
// the target holds it, and (for a detach of everything) the object holds no pointer it would have to
// ask the target of. A field that a DetachTarget comes to compare must be added here as well; the
// debug build checks every object skipped.
template <typename T>
inline bool MayNameTarget(const T& object, Target target, bool all) {
    if constexpr (std::is_same_v<T, Bullet>) {
        return object.firer != nullptr || (all && object.target == target);
    } else if constexpr (std::is_same_v<T, Anim>) {
        return all && object.Attached() != nullptr;
    } else {
        static_assert(std::is_base_of_v<CombatObject, T>);
        bool named = object.target == target || object.suspended_target == target ||
                     (all && object.contact != nullptr);
        if constexpr (std::is_base_of_v<MobileUnit, T>) {
            named = named || object.home_target == target || object.destination == target ||
                    object.suspended_destination == target;
        }
        if constexpr (std::is_same_v<T, Building>) named = named || object.demolisher == target;
        return named;
    }
}

// The debug build's guard of the skip: the full DetachTarget of an object skipped must leave every
// byte of it as it was.
template <typename T>
void CheckSkippedDetach([[maybe_unused]] T& object, [[maybe_unused]] Target target,
                        [[maybe_unused]] bool all) {
    DebugCheck("BroadcastDetach skipped an object its detach changes", [&] {
        unsigned char before[sizeof(T)];
        std::memcpy(before, static_cast<const void*>(&object), sizeof(T));
        object.T::DetachTarget(target, all);
        return std::memcmp(before, static_cast<const void*>(&object), sizeof(T)) == 0;
    });
}

// Tells every live object of one pool kind that a target is gone: the game's own pool of the class by
// a direct call (only to the objects that may name it), else whatever pool answers for the kind.
template <typename T>
void DetachFromPool(const TypedPool<T>& pool, TargetKind kind, Target target, bool all) {
    const bool typed = ForEachWantedInGamePool(
        pool, kind, [&](const T& object) { return MayNameTarget(object, target, all); },
        [&](T& object) { object.T::DetachTarget(target, all); },
        [&](T& object) { CheckSkippedDetach(object, target, all); });
    if (typed) return;
    const ObjectPool* any = PoolOfKind(kind);
    if (any == nullptr) return;
    for (int32_t i = 0; i < any->LiveCount(); ++i) {
        GameObject* object = any->LiveMapObjectAt(i);
        if (object != nullptr) object->DetachTarget(target, all);
    }
}

}  // namespace

void BroadcastDetach(Target target, bool all) {
    if (!TargetIsSet(target)) return;
    // The sides keep no target of their own to forget (their part of the broadcast does nothing); the
    // teams come first.
    DetachFromEveryTeam(target);
    DetachFromPool(UnitPool, TargetKind::Unit, target, all);
    DetachFromPool(InfantryPool, TargetKind::Infantry, target, all);
    DetachFromPool(AircraftPool, TargetKind::Aircraft, target, all);
    DetachFromPool(BuildingPool, TargetKind::Building, target, all);
    DetachFromPool(BulletPool, TargetKind::Projectile, target, all);
    DetachFromPool(AnimPool, TargetKind::Animation, target, all);
}

