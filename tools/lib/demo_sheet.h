#pragma once

#include <string>
#include <vector>

#include "platform/png_file.h"
#include "tools/lib/demo_set.h"

// A contact sheet of the demo set's art on one indexed picture with the set's palette: the palette,
// every font's glyphs with a sample line, the cursors, the interface shapes and the title picture.
// Everything is read back from the built files through the game's own readers, so the sheet shows
// what the game will draw.
bool DrawContactSheet(const DemoContext& context, const std::vector<DemoFile>& files,
                      platform::IndexedImage& sheet, std::string& error);
