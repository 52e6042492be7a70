#include "tools/lib/map_capture.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/mix_archive.h"
#include "core/surface.h"
#include "core/text_window.h"
#include "interface/shape_drawing.h"
#include "objects/aircraft_type.h"
#include "objects/anim_type.h"
#include "objects/building_type.h"
#include "objects/bullet_type.h"
#include "objects/combat_hooks.h"
#include "objects/game_object.h"
#include "objects/infantry_type.h"
#include "objects/object_hooks.h"
#include "objects/unit_type.h"
#include "tools/lib/png_palette.h"
#include "world/cell.h"
#include "world/display_layer.h"
#include "world/game_state.h"
#include "world/game_world.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/map_hooks.h"

namespace {

constexpr int32_t kCellPixels = 24;
constexpr int32_t kGridCells = 64;  // the map grid is 64 cells square

// The table sizes, in the order of kTheaterTableNames.
constexpr size_t kTheaterTableSizes[10] = {256, 256, 256, 1280, 3328, 512, 1280, 512, 256, 256};

const uint8_t* HouseRemap(int32_t id, bool special) {
    const House* house = id >= 0 && id < kHouseTypeCount ? HouseAt(id) : nullptr;
    return house != nullptr ? HouseColorRemap(*house, true, special) : nullptr;
}

CaptureTacticalMap& CaptureMap() {
    static CaptureTacticalMap map;
    return map;
}

}  // namespace

const char* const kTheaterTableNames[10] = {"GREEN", "YELLOW", "RED",   "MOUSE", "TRANS",
                                            "WHITE", "SHADOW", "UNITS", "SHADE", "LIGHT"};

TheaterColours CurrentTheaterColours;

bool LoadTheaterColours(Theater theater, TheaterColours& colours) {
    colours = TheaterColours{};
    if (theater == Theater::None) return false;
    const TheaterRow& row = TheaterTable[static_cast<int>(theater)];
    char name[24];
    std::snprintf(name, sizeof name, "%s.MIX", row.archive);
    if (!CacheMixFile(name)) return false;
    const auto member = [](const char* file, size_t wanted) {
        const uint8_t* data = nullptr;
        int32_t size = 0;
        if (!LocateMixEntry(file, &data, nullptr, nullptr, &size) || data == nullptr || size < 0 ||
            static_cast<size_t>(size) < wanted)
            return std::vector<uint8_t>();
        return std::vector<uint8_t>(data, data + wanted);
    };
    std::snprintf(name, sizeof name, "%s.PAL", row.archive);
    colours.palette = member(name, 768);
    for (size_t i = 0; i < std::size(kTheaterTableNames); ++i) {
        std::snprintf(name, sizeof name, "%.1s%s.MRF", row.archive, kTheaterTableNames[i]);
        colours.tables.push_back(member(name, kTheaterTableSizes[i]));
    }
    return true;
}

const uint8_t* TheaterColourTable(const TheaterColours& colours, const char* name) {
    if (name == nullptr) return nullptr;
    for (size_t i = 0; i < colours.tables.size(); ++i) {
        if (strcasecmp(kTheaterTableNames[i], name) == 0)
            return colours.tables[i].empty() ? nullptr : colours.tables[i].data();
    }
    return nullptr;
}

void InstallShapeDrawingHooks() {
    InstallShapeDrawing();
    MapHooks.fadeTable = [](const char* name) { return TheaterColourTable(CurrentTheaterColours, name); };
    MapHooks.houseRemap = [](int8_t house) { return HouseRemap(house, false); };
    MapHooks.flagShape = [] { return RetrieveMixData("FLAGFLY.SHP"); };
    CombatHooks.fade_table = [](const char* name) { return TheaterColourTable(CurrentTheaterColours, name); };
    CombatHooks.house_remap = HouseRemap;
}

void LoadObjectTypeShapes() {
    LoadSelectionShapes();
    LoadBuildingShapes(ArchivedBuildingShapes());
    TheaterHooks.theater_building_shapes = [](Theater theater) {
        LoadTheaterBuildingShapes(ArchivedBuildingShapes(), theater);
    };
    LoadBulletShapes();
    LoadUnitShapes();
    LoadInfantryShapes();
    LoadAnimShapes();
    LoadAircraftShapes();
}

bool CoordToViewPixel(Coordinate coord, Coordinate view, int32_t width, int32_t height, int32_t& x,
                      int32_t& y) {
    // Coordinate 0 is no place at all, not the map's top-left corner.
    if (coord == 0) return false;
    // Both positions are snapped to whole pixels first, so that an object and the cells under it
    // round alike.
    const auto pixels = [](int32_t leptons) { return (leptons * kCellPixels + 128) / 256; };
    const auto snapped = [&](int32_t leptons) { return (pixels(leptons) * 256 + 12) / kCellPixels; };
    const int32_t dx = snapped(CoordX(coord)) - snapped(CoordX(view)) + 512;
    const int32_t dy = snapped(CoordY(coord)) - snapped(CoordY(view)) + 512;
    if (static_cast<uint32_t>(dx) > static_cast<uint32_t>(width + 1024) ||
        static_cast<uint32_t>(dy) > static_cast<uint32_t>(height + 1024))
        return false;
    x = pixels(dx) - 48;
    y = pixels(dy) - 48;
    return true;
}

void CaptureTacticalMap::LoadTheater(int32_t theater) {
    TacticalMap::LoadTheater(theater);
    LoadTheaterColours(static_cast<Theater>(theater), CurrentTheaterColours);
}

namespace {

// The view the object drawing converts coordinates against while the whole map is drawn.
struct WholeMapView {
    Coordinate corner = 0;
    int32_t width = 0;
    int32_t height = 0;
};
WholeMapView DrawnView;

}  // namespace

bool PlayableMapFitsTheGrid(const CellMap& map) {
    return map.MapWidth() > 0 && map.MapHeight() > 0 && map.MapX() >= 0 && map.MapY() >= 0 &&
           map.MapX() <= kGridCells - map.MapWidth() && map.MapY() <= kGridCells - map.MapHeight();
}

void DrawWholeMap(PixelView& page) {
    if (GameMap == nullptr || !PlayableMapFitsTheGrid(*GameMap)) return;
    const CellMap& map = *GameMap;
    // The tactical window becomes the whole page for the drawing, and is put back afterwards.
    const TextWindow window = TextWindows[kTacticalWindow];
    SetTextWindowRect(kTacticalWindow, 0, 0, page.Width(), page.Height());
    PixelView* const previous = SelectDrawSurface(&page);

    for (int32_t row = 0; row < map.MapHeight(); ++row) {
        for (int32_t column = 0; column < map.MapWidth(); ++column) {
            const CellNumber cell =
                static_cast<CellNumber>((map.MapY() + row) * kGridCells + map.MapX() + column);
            CellDraw(map.CellAt(cell), row * kCellPixels, column * kCellPixels);
        }
    }

    DrawnView = {MakeCoord(static_cast<uint32_t>(map.MapX() * 256), static_cast<uint32_t>(map.MapY() * 256)),
                 map.MapWidth() * 256, map.MapHeight() * 256};
    const auto hook = ObjectHooks.coord_to_pixel;
    ObjectHooks.coord_to_pixel = [](Coordinate coord, int32_t& x, int32_t& y) {
        return CoordToViewPixel(coord, DrawnView.corner, DrawnView.width, DrawnView.height, x, y);
    };
    for (DisplayLayer& layer : DisplayLayers) {
        for (int32_t i = 0; i < layer.Count(); ++i) layer[i]->Render(true);
    }
    ObjectHooks.coord_to_pixel = hook;

    RestoreDrawSurface(previous);
    TextWindows[kTacticalWindow] = window;
}

bool ScenarioMapCapture::Start(const std::string& folder, const std::string& scenario, std::string& error) {
    if (!data_.Open(folder)) {
        error = folder + ": not a data folder";
        return false;
    }
    // The archives the game holds in memory from its start: the local one (fonts, cursors, the
    // palette) and the game archive (every object's shapes).
    for (const char* archive : {"LOCAL.MIX", "KORVALD.MIX"}) {
        if (!CacheMixFile(archive)) {
            error = folder + ": no " + archive;
            return false;
        }
    }
    StartHeadlessWorld(&CaptureMap());
    InstallShapeDrawingHooks();
    LoadObjectTypeShapes();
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
    if (CurrentTheaterColours.palette.size() != 768) {
        error = "the theater has no palette";
        return false;
    }
    const int32_t width = GameMap->MapWidth() * kCellPixels;
    const int32_t height = GameMap->MapHeight() * kCellPixels;
    // One row more than the picture, as the hidden page has: shimmer reads below the last row.
    std::vector<uint8_t> storage(static_cast<size_t>(width) * (height + 1), 0);
    PixelBuffer page(static_cast<uint32_t>(storage.size()), width, height, storage.data());
    DrawWholeMap(page);
    storage.resize(static_cast<size_t>(width) * height);
    image = MakeIndexedImage(width, height, std::move(storage), CurrentTheaterColours.palette.data());
    return true;
}
