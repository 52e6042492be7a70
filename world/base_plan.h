#pragma once

#include <cstdint>

#include "core/vector.h"
#include "objects/coordinate.h"
#include "objects/record_stream.h"

class GameObject;

// The buildings of the computer's base with their places, read from [Base]. The computer side builds
// the first planned building that is not standing and puts it where the plan says, so a base that
// loses buildings rebuilds them in their old places.

struct BasePlanNode {
    int8_t type = -1;           // BuildingType id, -1 for a name that no type has
    Coordinate coordinate = 0;  // where a building placed there stands

    bool operator==(const BasePlanNode&) const = default;
};
inline bool BaseNodesEqual(const BasePlanNode& a, const BasePlanNode& b) { return a == b; }
inline bool BaseNodesDiffer(const BasePlanNode& a, const BasePlanNode& b) { return !(a == b); }

constexpr uint32_t kBasePlanTag = 29;
constexpr uint32_t kBasePlanNodeBytes = 5;
constexpr int32_t kBasePlanGrowth = 10;
// The most nodes a plan holds, read from a scenario or loaded from a saved game.
constexpr int32_t kBasePlanMaxNodes = 1000;

struct BasePlan {
    BasePlan() { nodes.SetStep(kBasePlanGrowth); }
    ~BasePlan() { Clear(); }

    // Count 0 and the storage freed; the flag keeps its value.
    void Clear() { nodes.Clear(); }
    int32_t Count() const { return nodes.Count(); }

    GrowingVector<BasePlanNode> nodes;
    uint8_t player_is_good_guy = 0;  // kept in saved games; no rule reads it
};

// The game's plan is TheBasePlan (world/plans_state.h).

// The flag from [BASIC] Player, then "Count" nodes (at most kBasePlanMaxNodes) from [Base] keys "000",
// "001", ...; reading stops at the first missing key.
void ReadBasePlan(BasePlan& plan, const char* ini_text);
// The saved-game block: u32 tag 29, u8 flag, u32 count, then 5 bytes a node (type, coordinate).
bool SaveBasePlan(const BasePlan& plan, RecordStream& stream);
// False on a wrong tag, a short read or more nodes than a plan holds (kBasePlanMaxNodes, counting those
// already there, checked before any node is read); the nodes read are appended.
bool LoadBasePlan(BasePlan& plan, RecordStream& stream);
// The building of the node's type standing at the node's coordinate, null none (and for a node off
// the map).
GameObject* BuildingOnBaseNode(const BasePlan& plan, int32_t index);
bool IsBaseNodeBuilt(const BasePlan& plan, int32_t index);
// The first node of the type (any for -1) whose building is not standing; null when all stand.
const BasePlanNode* NextBasePlanNode(const BasePlan& plan, int32_t type);
// Removes the first node of a building type; nothing when there is none.
void RemoveBasePlanNodeOfType(BasePlan& plan, int32_t type);
