#include "objects/objects_state.h"

#include "objects/aircraft.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "objects/factory.h"
#include "objects/infantry.h"
#include "objects/unit.h"

ObjectsState TheObjects;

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
