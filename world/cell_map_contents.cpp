#include <bit>
#include <cstdio>

#include "core/game_file.h"
#include "core/random.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/overlay.h"
#include "world/tile_template.h"

// What the cell map does with what stands above it: the reveal for the local player's side, a side's
// threat in a region, the ground file's templates and the crate dropped on a free cell. The rest of the
// map (world/cell_map.cpp) stands below the overlays, the templates and the sides.

namespace {

// The scenario check takes the map bytes as signed values.
void StepCheck(uint32_t& check, uint8_t byte) {
    check = std::rotl(check, 1) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(byte)));
}

}  // namespace

void RevealAroundForPlayer(CellNumber cell, int32_t radius) {
    if (GameMap != nullptr) GameMap->RevealAround(false, radius, cell);
}

int32_t RegionThreat(HouseId house, CellNumber cell) {
    const House* side = HouseAt(house);
    const int32_t region = RegionOfCell(cell);
    ApplyPendingThreat();
    const int32_t threat = side != nullptr && region >= 0 && region < kThreatRegions * kThreatRegions
                               ? side->Threat()[region]
                               : 0;
    if (threat == 0 && CellOnMap(cell) && (GameMap->CellAt(cell).flags & kCellVisible)) return 1;
    return threat;
}

bool CellMap::RevealCell(CellNumber cell, HouseId house) {
    if (!CellOnMap(cell) || house != LocalPlayerHouse()) return false;
    Cell& revealed = CellAt(cell);
    if (revealed.flags & kCellMapped) return false;
    revealed.flags |= kCellMapped | kCellVisible;
    CellRedraw(revealed, false);
    return true;
}

void CellMap::RevealAround(bool incremental, int32_t radius, CellNumber cell) {
    if (!InMapBounds(cell) || radius <= 0 || radius > 10) return;
    const int32_t first = incremental && radius > 1 ? RevealRingEnd[radius - 2] : 0;
    const int32_t end = RevealRingEnd[radius];
    const HouseId house = LocalPlayerHouse();
    for (int32_t i = first; i < end; ++i) {
        const int32_t target = cell + RevealOffsets[i];
        if (!CellOnMap(target)) continue;
        // An offset that runs past the map's side lands at the other side of a neighbouring row, at
        // least 64 - 10 columns off; every other lies at its ring's distance, within the radius.
        const int32_t columnDifference = (target & 63) - (cell & 63);
        if (columnDifference > radius || columnDifference < -radius) continue;
        if (CellAt(static_cast<CellNumber>(target)).flags & kCellMapped) continue;
        RevealCell(static_cast<CellNumber>(target), house);
    }
}

bool CellMap::ReadMapBinary(uint32_t& check, const char* name) {
    char fileName[64];
    std::snprintf(fileName, sizeof fileName, "%s.BIN", name);
    GameFile file(fileName);
    if (!file.IsAvailable() || !file.Open(FileRights::Read)) return false;
    int32_t cells = 0;
    for (; cells < kMapCellCount; ++cells) {
        uint8_t record[2];
        if (file.Read(record, 2) != 2) break;
        uint8_t templateType = record[0];
        uint8_t icon = record[1];
        if (templateType != kClearTemplate && templateType != kNoTemplate &&
            TemplateIconMarkedEmpty(templateType, icon)) {
            templateType = kNoTemplate;
            icon = 0;
        }
        Cell& cell = CellAt(static_cast<CellNumber>(cells));
        cell.templateType = templateType;
        cell.icon = icon;
        CellRecalcLand(cell);
        StepCheck(check, templateType);
        StepCheck(check, icon);
    }
    file.Close();
    return cells == kMapCellCount;
}

bool CellMap::DropRandomCrate() {
    const int32_t savedDepth = ScenarioSetupDepth;
    ScenarioSetupDepth = 0;
    bool dropped = false;
    for (int tries = 0; tries < 100 && !dropped; ++tries) {
        const int32_t column = RandomBetween(mapX_, mapX_ + mapWidth_ - 1);
        const int32_t row = RandomBetween(mapY_, mapY_ + mapHeight_ - 1);
        const int32_t number = row * 64 + column;
        if (!CellOnMap(number)) continue;
        Cell& cell = CellAt(static_cast<CellNumber>(number));
        if (!IsCellClear(cell) || cell.overlay != kNoOverlay) continue;
        cell.overlay = kOverlayWoodCrate;
        cell.overlayData = 0;
        CellRedraw(cell, false);
        dropped = true;
    }
    ScenarioSetupDepth = savedDepth;
    return dropped;
}
