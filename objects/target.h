#pragma once

#include "objects/coordinate.h"

class Aircraft;
class Building;
class GameObject;
class Infantry;
class Team;
class TeamType;
class Trigger;
class Unit;

// Targets back to what they name, through the pool registered for each kind. A target whose index
// lies past its pool's capacity, or names a free slot, gives null: a target from an event, a recording
// or a saved game may outlive its object.

// The map object of a unit, infantry, building, terrain, aircraft, projectile or animation target;
// null for every other kind (cells, templates, triggers, teams and team types among them).
GameObject* TargetToObject(Target target);
// The element of one pool when the kind matches exactly, else null.
Unit* TargetToUnit(Target target);
Infantry* TargetToInfantry(Target target);
Building* TargetToBuilding(Target target);
Aircraft* TargetToAircraft(Target target);
Trigger* TargetToTrigger(Target target);
Team* TargetToTeam(Target target);
TeamType* TargetToTeamType(Target target);
// The map object of the target when it is a combat object, else null.
GameObject* TargetToCombatGameObject(Target target);

// 0 when the target is not set; a cell's centre; otherwise the object's TargetCoord (or DockingCoord),
// 0 when there is no object.
Coordinate TargetToCoord(Target target);
Coordinate TargetToDockingCoord(Target target);
// The cell of TargetToCoord (an unset target gives cell 0).
CellNumber TargetToCellNumber(Target target);

// The Target of an element of the pool registered for `kind`; 0 for null or without a pool.
Target TargetOfPoolElement(TargetKind kind, const void* element);
