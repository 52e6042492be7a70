/*
 * Keeps the list of buildings planned for a base: fills it from ini text, saves and loads it as a
 * binary record, and finds what is still to be built. Whether a node is built is not stored but
 * looked up on the map at each call, so a node whose building is gone from its cell comes up again
 * in NextBasePlanNode. That search asks BuildingOnBaseNode, which compares the objects of the
 * node's cell with the node. Reading and loading both append to the nodes the plan already has.
 */
#include "world/base_plan.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ini_profile.h"
#include "objects/combat_type.h"
#include "objects/game_object.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/house_type.h"

// The building type table's name look-up. Its header and the side types' header both name the side
// ids, so the one function this file needs of it is declared here.
int32_t BuildingTypeFromName(const char* name);

namespace {

constexpr int32_t kBaseValueLength = 127;

// The cell of a coordinate, -1 when its cell lies off the 64 x 64 map.
int32_t MapCellOf(Coordinate coord) {
    // The bits above the low eight give the cell: x 0x0A80 and y 0x0200 are column 10 and row 2,
    // so cell 2 * 64 + 10 = 138.
    const uint32_t column = CoordX(coord) >> 8;
    const uint32_t row = CoordY(coord) >> 8;
    if (column >= 64 || row >= 64) return -1;
    return static_cast<int32_t>(row * 64 + column);
}

// Takes null, so a cell's slots can be passed as they are. The whole coordinate must match, not
// just the cell, and the kind is tested first because the cast relies on it.
bool StandsOnNode(const GameObject* object, const BasePlanNode& node) {
    if (object == nullptr || !object->IsActive() || object->coord != node.coordinate) return false;
    if (object->Kind() != ObjectKind::Building) return false;
    // A building's type is a combat type.
    return static_cast<const CombatType*>(object->TypeOf())->id == node.type;
}

}  // namespace

void ReadBasePlan(BasePlan& plan, const char* ini_text) {
    char value[kBaseValueLength + 1];
    ProfileGetString("BASIC", "Player", "GoodGuy", value, sizeof value, ini_text);
    plan.player_is_good_guy = HouseTypeFromName(value) == HouseId::kGoodGuy ? 1 : 0;
    const int32_t count = ProfileGetInt("Base", "Count", 0, ini_text);
    // A missing or negative Count reads no nodes, and a null from the look-up ends the list early.
    for (int32_t i = 0; i < count && i < kBasePlanMaxNodes; ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "%03d", static_cast<int>(i));
        if (ProfileGetString("Base", key, "", value, sizeof value, ini_text) == nullptr) break;
        // Cutting at the comma leaves the name in the buffer and the number behind it:
        // "NAME,12345" gives the type called NAME at coordinate 12345. Without a comma the
        // coordinate is 0.
        char* comma = std::strchr(value, ',');
        if (comma != nullptr) *comma = '\0';
        BasePlanNode node;
        node.type = static_cast<int8_t>(BuildingTypeFromName(value));
        node.coordinate = comma != nullptr ? static_cast<Coordinate>(std::strtol(comma + 1, nullptr, 10)) : 0;
        plan.nodes.Add(node);
    }
}

// LoadBasePlan reads the same order back: tag, flag byte, count, then a type byte and a 32-bit
// coordinate per node. Both must change together.
bool SaveBasePlan(const BasePlan& plan, RecordStream& stream) {
    if (!stream.WriteU32(kBasePlanTag) || !stream.WriteAll(&plan.player_is_good_guy, 1)) return false;
    if (!stream.WriteU32(static_cast<uint32_t>(plan.Count()))) return false;
    for (int32_t i = 0; i < plan.Count(); ++i) {
        const BasePlanNode& node = plan.nodes[static_cast<uint32_t>(i)];
        uint8_t bytes[kBasePlanNodeBytes];
        RecordWriter writer(bytes, sizeof bytes);
        writer.Put8(static_cast<uint8_t>(node.type));
        writer.Put32(node.coordinate);
        if (!stream.WriteAll(bytes, sizeof bytes)) return false;
    }
    return true;
}

bool LoadBasePlan(BasePlan& plan, RecordStream& stream) {
    uint32_t tag = 0;
    uint32_t count = 0;
    uint8_t flag = 0;
    if (!stream.ReadU32(tag) || tag != kBasePlanTag || !stream.ReadAll(&flag, 1)) return false;
    if (!stream.ReadU32(count)) return false;
    // Compared with the room left, before the plan is touched. A failure further down leaves the
    // new flag and the nodes read so far in the plan.
    if (count > static_cast<uint32_t>(kBasePlanMaxNodes - plan.Count())) return false;
    plan.player_is_good_guy = flag;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t bytes[kBasePlanNodeBytes];
        if (!stream.ReadAll(bytes, sizeof bytes)) return false;
        RecordReader reader(bytes, sizeof bytes);
        BasePlanNode node;
        // The signed cast restores negative types: -1 is saved as 0xFF and comes back as -1.
        node.type = static_cast<int8_t>(reader.Get8());
        node.coordinate = reader.Get32();
        if (!plan.nodes.Add(node)) return false;
    }
    return true;
}

GameObject* BuildingOnBaseNode(const BasePlan& plan, int32_t index) {
    if (index < 0 || index >= plan.Count() || GameMap == nullptr) return nullptr;
    const BasePlanNode& node = plan.nodes[static_cast<uint32_t>(index)];
    const int32_t cell = MapCellOf(node.coordinate);
    if (cell < 0 || node.type < 0) return nullptr;
    const Cell& place = GameMap->CellAt(static_cast<CellNumber>(cell));
    GameObject* occupier = CellBuildingOccupier(place);
    if (StandsOnNode(occupier, node)) return occupier;
    // The building may be listed in this cell as an overlapper and not as its occupier.
    for (GameObject* overlapper : place.overlappers) {
        if (StandsOnNode(overlapper, node)) return overlapper;
    }
    return nullptr;
}

bool IsBaseNodeBuilt(const BasePlan& plan, int32_t index) {
    return BuildingOnBaseNode(plan, index) != nullptr;
}

// Plan order is building order: with types 3, 5, 3 and only the first built, type -1 (any) gives
// the second node and type 3 the third. The result points into the plan, so do not keep it across
// changes to the nodes. Without a map no node counts as built.
const BasePlanNode* NextBasePlanNode(const BasePlan& plan, int32_t type) {
    for (int32_t i = 0; i < plan.Count(); ++i) {
        const BasePlanNode& node = plan.nodes[static_cast<uint32_t>(i)];
        // A node of a type no building has can never be built: passing over it keeps the rest of
        // the plan going.
        if (node.type < 0 || MapCellOf(node.coordinate) < 0) continue;
        if (type != -1 && node.type != type) continue;
        if (!IsBaseNodeBuilt(plan, i)) return &node;
    }
    return nullptr;
}

// Removes the first match only; further nodes of the type stay planned.
void RemoveBasePlanNodeOfType(BasePlan& plan, int32_t type) {
    for (int32_t i = 0; i < plan.nodes.Count(); ++i) {
        if (plan.nodes[i].type == type) {
            plan.nodes.DeleteAt(i);
            return;
        }
    }
}
