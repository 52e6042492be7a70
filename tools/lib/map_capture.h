#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interface/shape_drawing.h"
#include "objects/coordinate.h"
#include "platform/png_file.h"
#include "tools/lib/scenario_runner.h"
#include "world/tactical_map.h"

class CellMap;
class PixelView;

// A headless capture of a scenario's battlefield: the scenario read from the data set into the whole
// world, stepped for a number of frames, and its whole playable map drawn through the cell and object
// drawing into one off-screen page (24 pixels a cell, every cell shown as revealed), as an indexed
// picture with the theater's palette.

// The theater's palette and colour tables, read from its archive ("TEMPERAT.PAL", "TSHADE.MRF", ...).
struct TheaterColours {
    std::vector<uint8_t> palette;              // 768 bytes of 6-bit colours, empty when the theater has none
    std::vector<std::vector<uint8_t>> tables;  // in kTheaterTableNames order, empty when missing
};
extern const char* const kTheaterTableNames[10];
// Holds the theater's archive in memory and reads its palette and tables; false when the archive is
// not registered.
bool LoadTheaterColours(Theater theater, TheaterColours& colours);
// The table by name ("SHADE", "UNITS", ...), null when missing or shorter than its size.
const uint8_t* TheaterColourTable(const TheaterColours& colours, const char* name);
// The colours the shape-drawing hooks read from: the last theater a capture map loaded.
extern TheaterColours CurrentTheaterColours;

// Fills the map's and the objects' drawing hooks (shape drawing through InstallShapeDrawing, fade tables by
// name, side colour remaps, the flag shape) with DrawShapeFrame, CurrentTheaterColours and the sides' remaps.
void InstallShapeDrawingHooks();

// The objects' one-time shape loads from the archives held in memory: selection marks, buildings
// (and their theater shapes when a theater is loaded), projectiles, vehicles, infantry, animations
// and aircraft.
void LoadObjectTypeShapes();

// The pixel position of a coordinate in a view whose top-left corner lies at `view` and whose size is
// `width` × `height` (1/256 cell): false for coordinate 0 and when it lies more than two cells outside.
bool CoordToViewPixel(Coordinate coord, Coordinate view, int32_t width, int32_t height, int32_t& x,
                      int32_t& y);

// The tactical map level the capture installs: loading a theater also holds its archive in memory
// and reads its palette and colour tables into CurrentTheaterColours.
class CaptureTacticalMap : public TacticalMap {
  public:
    void LoadTheater(int32_t theater) override;
};

// True when the playable map is not empty and lies within the 64 x 64 cells of the grid (its bounds
// are read from the scenario file as they stand).
bool PlayableMapFitsTheGrid(const CellMap& map);

// Draws every cell of the playable map, then the objects of the three draw layers in order, into
// `page`, which must be the playable map's size in pixels (24 a cell). Every cell is drawn revealed;
// nothing is drawn for a map outside the grid.
void DrawWholeMap(PixelView& page);

// A capture in steps, so that a caller can look at the world the picture shows.
class ScenarioMapCapture {
  public:
    // Opens the data folder, holds the game archive in memory, installs the world on the capture map
    // with the drawing hooks and shapes and reads the scenario. False with a message.
    bool Start(const std::string& folder, const std::string& scenario, std::string& error);
    // Steps up to `frames` frames, stopping early at a win or loss.
    void Step(int64_t frames);
    // The playable map drawn into an indexed picture with the theater's palette.
    bool Draw(platform::IndexedImage& image, std::string& error);

  private:
    ScenarioDataFolder data_;
};
