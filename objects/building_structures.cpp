/*
 * Turns the STRUCTURES section of a scenario text into buildings standing on the map. Each value
 * is split at commas into house, type, strength, cell, facing and an optional trigger name, and a
 * line whose house, type or cell cannot be used is skipped while the others go on. Strength and
 * trigger are set after placement, because placing can fail or turn a wall into an overlay.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "objects/building.h"
#include "world/house_type.h"
#include "world/section_keys.h"
#include "world/trigger.h"

namespace {

// The comma-separated fields of a value.
std::vector<std::string> SplitFields(const std::string& value) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : value) {
        if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else {
            field.push_back(c);
        }
    }
    // The last field has no comma after it, so it is added here; an empty value thus gives one
    // empty field.
    fields.push_back(field);
    return fields;
}

int32_t NumberOf(const std::vector<std::string>& fields, size_t i) {
    return i < fields.size() ? static_cast<int32_t>(std::atol(fields[i].c_str())) : 0;
}

}  // namespace

void ReadStructures(const char* scenario_text) {
    if (scenario_text == nullptr) return;
    for (const SectionLine& line : ReadSectionLines("STRUCTURES", scenario_text, "\r\n")) {
        const std::vector<std::string> fields = SplitFields(line.value);
        if (fields.size() < 2) continue;
        const HouseId house = HouseTypeFromName(fields[0].c_str());
        const int32_t type_id = BuildingTypeFromName(fields[1].c_str());
        if (house == HouseId::kNone || type_id < 0) continue;
        const int32_t cell = NumberOf(fields, 3);
        // A cell off the map would wrap the coordinate and put the building elsewhere.
        if (!CellOnMap(cell)) continue;
        Building* building = new Building(type_id, house);
        if (building == nullptr) continue;
        // Fetched before placement, so the wall test below need not touch a building that is
        // already gone.
        const BuildingType* type = building->Type();
        // A cell is 256 units wide and a map row holds 64: cell 130 is column 2, row 2, centre
        // 640, 640.
        const Coordinate centre = MakeCoord(static_cast<uint32_t>((cell % 64) * 256 + 128),
                                            static_cast<uint32_t>((cell / 64) * 256 + 128));
        const Facing facing = static_cast<Facing>(NumberOf(fields, 4));
        if (!building->PlaceOnMap(centre, facing)) {
            delete building;
            continue;
        }
        // A wall became an overlay and its building is gone.
        if (type->Has(BuildingTypeFlag::kWall) || !building->IsLive()) continue;
        int32_t fraction = NumberOf(fields, 2);
        fraction = fraction < 0 ? 0 : fraction > 256 ? 256 : fraction;
        // 256 means full strength and 128 rounds to nearest: 128 of 400 gives 200.
        building->strength = static_cast<uint16_t>((fraction * type->max_strength + 128) / 256);
        if (fields.size() > 5) {
            if (Trigger* trigger = FindTriggerByName(fields[5].c_str())) {
                building->trigger = trigger;
                ++trigger->holders;
            }
        }
    }
}
