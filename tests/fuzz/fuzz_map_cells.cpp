// Map input as a saved game or a scenario gives it: with a first byte below 128, 33-byte cell records
// read into the map (object slots resolved as Targets), then recomputed, checked and drawn; otherwise a
// scenario text whose TEMPLATE, OVERLAY, SMUDGE and TERRAIN sections are read into a cleared map.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/surface.h"
#include "tools/lib/icon_set_writer.h"
#include "world/cell_map.h"
#include "world/game_state.h"
#include "world/map_state.h"
#include "world/overlay.h"
#include "world/smudge.h"
#include "world/terrain.h"
#include "world/tile_template.h"

namespace {

CellMap& Map() {
    static CellMap map;
    static std::vector<uint8_t> clear;
    static std::vector<uint8_t> water;
    if (GameMap == nullptr) {
        GameMap = &map;
        map.OneTimeInit();
        IconSetSource source;
        for (int i = 0; i < 16; ++i) {
            source.pixels.insert(source.pixels.end(), 24 * 24, static_cast<uint8_t>(i + 1));
            source.map.push_back(static_cast<uint8_t>(i));
            source.transparency.push_back(static_cast<uint8_t>(i & 1));
        }
        clear = BuildIconSetImage(source);
        source.map = {0, 255, 2, 3};  // W2 with an empty icon
        water = BuildIconSetImage(source);
        SetTemplateShape(kClearTemplate, clear.data());
        SetTemplateShape(2, water.data());
        TerrainPool.SetPoolCapacity(kTerrainPoolCapacity);
        CurrentTheater = Theater::Temperate;
    }
    return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    CellMap& map = Map();
    // The map is cleared whole only after a scenario text, which may have put objects anywhere. After
    // cell records only the cells they filled, and the row of neighbours a wall update reaches, have
    // changed: clearing those keeps each input cheap.
    static bool whole_map_changed = true;
    static int32_t changed_cells = 0;
    if (whole_map_changed) {
        map.Init();
    } else {
        for (int32_t cell = 0; cell < changed_cells; ++cell)
            map.CellAt(static_cast<CellNumber>(cell)) = Cell{};
    }
    whole_map_changed = data[0] >= 128;
    changed_cells = 0;
    map.SetMapBounds(data[0] & 7, 1, 62, 62);
    ResetMapState();
    GameRunning = true;
    if (data[0] < 128) {
        const int32_t records = static_cast<int32_t>(std::min<size_t>((size - 1) / kCellRecordSize, 4096));
        for (int32_t i = 0; i < records; ++i) {
            ReadCellRecord(data + 1 + static_cast<size_t>(i) * kCellRecordSize,
                           map.CellAt(static_cast<CellNumber>(i)));
        }
        changed_cells = std::min<int32_t>(records + 65, 4096);
        map.DecodePointers();
        map.ValidateMap();
        // Only the cells the input gave are drawn and recomputed: the rest are the cleared map's, the
        // same for every input, and drawing them all would make each input cost a whole map.
        PixelView* const previous = SelectDrawSurface(&HiddenPage);
        for (int32_t cell = 0; cell < records; ++cell) {
            Cell& c = map.CellAt(static_cast<CellNumber>(cell));
            CellDraw(c, (cell >> 6) % 8 * 24, (cell & 63) % 13 * 24);
            CellRecalcLand(c);
            IsCellClear(c);
            CellWallUpdate(c);
            CellGrowthStage(c, false);
        }
        RestoreDrawSurface(previous);
        map.SeedMineralFields();
    } else {
        const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        ReadTemplates(text.c_str());
        ReadOverlays(text.c_str());
        ReadSmudges(text.c_str());
        ReadTerrains(text.c_str());
        map.ValidateMap();
    }
    GameRunning = false;
    // The map's objects go as a new scenario's start lets them go, the display layers and the logic
    // list with them: else the layers grew with every input and each removal searched them all.
    ResetMapState();
    return 0;
}
