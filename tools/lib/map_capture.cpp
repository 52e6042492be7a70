/*
 * Runs a scenario headless and draws its battlefield into an indexed picture. Start opens the data
 * folder, loads archives and shapes, sets up the world and reads the scenario; Step runs game
 * frames, and Draw checks the map and the theater's palette before it draws. They work on the
 * game's global world, map and theater, and the capture object itself holds only the data folder,
 * so two captures cannot keep separate worlds.
 */
#include "tools/lib/map_capture.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/mix_archive.h"
#include "core/surface.h"
#include "core/text_window.h"
#include "flow/game_flow_install.h"
#include "interface/cursor_layer.h"
#include "interface/run_files.h"
#include "interface/shape_drawing.h"
#include "objects/aircraft_type.h"
#include "objects/anim_type.h"
#include "objects/building_type.h"
#include "objects/bullet_type.h"
#include "objects/game_object.h"
#include "objects/infantry_type.h"
#include "objects/unit_type.h"
#include "tools/lib/png_palette.h"
#include "world/cell.h"
#include "world/display_layer.h"
#include "world/game_state.h"
#include "world/game_world.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/tactical_map.h"
#include "world/theater.h"

namespace {

constexpr int32_t kGridCells = 64;  // the map grid is 64 cells square

}  // namespace

// Both archives are tried even if the first is missing, and the shapes are loaded in either case;
// the caller decides whether a missing archive is an error.
const char* HoldGameArchivesAndShapes() {
    const char* missing = nullptr;
    for (const char* archive : {"LOCAL.MIX", "KORVALD.MIX"}) {
        if (!CacheMixFile(archive) && missing == nullptr) missing = archive;
    }
    LoadTypeShapes();
    return missing;
}

// Subtracting the size from 64 avoids adding two file values, which could overflow. A map 24 cells
// wide may start at column 40 at most.
bool PlayableMapFitsTheGrid(const CellMap& map) {
    return map.MapWidth() > 0 && map.MapHeight() > 0 && map.MapX() >= 0 && map.MapY() >= 0 &&
           map.MapX() <= kGridCells - map.MapWidth() && map.MapY() <= kGridCells - map.MapHeight();
}

ScenarioMapCapture::~ScenarioMapCapture() {
    // The archives close first: shapes loaded before that could still come from them.
    data_.Close();
    LoadTypeShapes();
    LoadTheaterShapes(CurrentTheater);
}

bool ScenarioMapCapture::Start(const std::string& folder, const std::string& scenario, std::string& error) {
    if (!data_.Open(folder)) {
        error = folder + ": not a data folder";
        return false;
    }
    // The local archive (fonts, cursors, the palette) and the game archive (every object's shapes).
    if (const char* missing = HoldGameArchivesAndShapes(); missing != nullptr) {
        error = folder + ": no " + missing;
        return false;
    }
    StartHeadlessWorld(&MapDisplay());
    InstallFrontEnd(FrontEndScope::MapPicture);
    std::string fault;
    if (!ReadScenarioByName(scenario, fault)) {
        error = scenario + ": " + fault;
        return false;
    }
    ClearScenarioSetupState();
    return true;
}

void ScenarioMapCapture::Step(int64_t frames) {
    for (int64_t i = 0; i < frames && !GameWinFlag && !GameLoseFlag; ++i) RunGameFrame();
}

bool ScenarioMapCapture::Draw(platform::IndexedImage& image, std::string& error) {
    if (GameMap == nullptr || GameMap->MapWidth() <= 0 || GameMap->MapHeight() <= 0) {
        error = "the scenario has no playable map";
        return false;
    }
    // The bounds come from the scenario file: a map reaching past the grid has no cells to draw.
    if (!PlayableMapFitsTheGrid(*GameMap)) {
        error = "the playable map (" + std::to_string(GameMap->MapX()) + ", " +
                std::to_string(GameMap->MapY()) + ", " + std::to_string(GameMap->MapWidth()) + " x " +
                std::to_string(GameMap->MapHeight()) + ") lies outside the 64 x 64 cells";
        return false;
    }
    // 256 colours of 3 bytes; the image maker below gets only a pointer, so the length is checked
    // here.
    if (CurrentTheaterColours.palette.size() != 768) {
        error = "the theater has no palette";
        return false;
    }
    // A map of 10 × 8 cells at 24 pixels gives 240 × 192, and the storage then takes 193 rows.
    const int32_t width = GameMap->MapWidth() * kCellPixels;
    const int32_t height = GameMap->MapHeight() * kCellPixels;
    // One row more than the picture, as the hidden page has: shimmer reads below the last row.
    std::vector<uint8_t> storage(static_cast<size_t>(width) * (height + 1), 0);
    // The page is given the storage's own memory, so the vector must not be resized until the
    // drawing is done.
    PixelBuffer page(static_cast<uint32_t>(storage.size()), width, height, storage.data());
    MapDisplay().DrawWholeMap(page);
    storage.resize(static_cast<size_t>(width) * height);
    image = MakeIndexedImage(width, height, std::move(storage), CurrentTheaterColours.palette.data());
    return true;
}
