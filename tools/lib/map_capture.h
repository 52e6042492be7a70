#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interface/shape_drawing.h"
#include "interface/tactical_map.h"
#include "interface/theater_colours.h"
#include "objects/coordinate.h"
#include "platform/png_file.h"
#include "tools/lib/scenario_runner.h"

class CellMap;

// A headless capture of a scenario's battlefield: the scenario read from the data set into the whole
// world on the game's map display object, stepped for a number of frames, and its whole playable map
// drawn by the display's tactical level into one off-screen page (24 pixels a cell, every cell shown
// as revealed), as an indexed picture with the theater's palette.

// The archives the game holds in memory from its start (LOCAL.MIX and KORVALD.MIX), where the folder
// in use has them, and every object type's shapes loaded from them, as the game loads them before its
// first scenario. Besides the pictures this sets what play takes from the shapes and their table (the
// buildings' animations, the vehicles' sizes, the animations' frame counts), so that a headless world
// plays the world the game plays. The first of the archives the folder lacks, or null.
const char* HoldGameArchivesAndShapes();

// True when the playable map is not empty and lies within the 64 x 64 cells of the grid (its bounds
// are read from the scenario file as they stand).
bool PlayableMapFitsTheGrid(const CellMap& map);

// A capture in steps, so that a caller can look at the world the picture shows.
class ScenarioMapCapture {
  public:
    ScenarioMapCapture() = default;
    // Closes the data folder's archives and loads the objects' and the theater's shapes again, so that
    // no type keeps a shape of the archives closed.
    ~ScenarioMapCapture();
    ScenarioMapCapture(const ScenarioMapCapture&) = delete;
    ScenarioMapCapture& operator=(const ScenarioMapCapture&) = delete;

    // Opens the data folder, holds the game archive in memory, installs the world on the display
    // with the drawing hooks and shapes and reads the scenario. False with a message.
    bool Start(const std::string& folder, const std::string& scenario, std::string& error);
    // Steps up to `frames` frames, stopping early at a win or loss.
    void Step(int64_t frames);
    // The playable map drawn into an indexed picture with the theater's palette.
    bool Draw(platform::IndexedImage& image, std::string& error);

  private:
    ScenarioDataFolder data_;
};
