// kvtool map: the map file "<scenario>.BIN" from and to its text grid, and info.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tools/kvtool/kvtool.h"
#include "tools/lib/cell_map_writer.h"
#include "tools/lib/file_io.h"

namespace {

// Prints its own failure message, so callers just return 1. The comma expressions drop the exit
// code from KvtoolFail and yield false.
bool ReadMap(const char* path, CellMapGrid& grid) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes)) return KvtoolFail("cannot read %s", path), false;
    if (!ReadCellMapBinary(bytes, grid, error)) return KvtoolFail("%s: %s", path, error.c_str()), false;
    return true;
}

int MapEncode(std::span<const char* const> args) {
    if (args.size() != 2) return 2;
    std::vector<uint8_t> source;
    if (!ReadWholeFile(args[0], source)) return KvtoolFail("cannot read %s", args[0]);
    CellMapGrid grid;
    std::string error;
    // The text is a view over source with an explicit size, so the file needs no terminator, but
    // source must outlive the call.
    if (!ParseCellMapText(std::string_view(reinterpret_cast<const char*>(source.data()), source.size()), grid,
                          error)) {
        return KvtoolFail("%s: %s", args[0], error.c_str());
    }
    if (!WriteWholeFile(args[1], WriteCellMapBinary(grid))) return KvtoolFail("cannot write %s", args[1]);
    return 0;
}

int MapDecode(std::span<const char* const> args) {
    if (args.size() != 1) return 2;
    CellMapGrid grid;
    if (!ReadMap(args[0], grid)) return 1;
    const std::string text = FormatCellMapText(grid);
    // The length comes from the string. A failed write is not checked here because main flushes
    // stdout and turns the error into exit code 1.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int MapInfo(std::span<const char* const> args) {
    if (args.size() != 1) return 2;
    CellMapGrid grid;
    if (!ReadMap(args[0], grid)) return 1;
    // The map is ordered by id, so the templates are listed in ascending order.
    std::map<int, int> uses;
    for (const uint8_t id : grid.templates) ++uses[id];
    // Id 255 stands for a cell without a template: with 4000 such cells, 4096 - 4000 = 96 are
    // reported. When 255 does not occur, 0 is subtracted.
    std::printf("cells with a template: %d of 4096\n", 4096 - (uses.count(255) ? uses[255] : 0));
    std::printf("check value: 0x%08X\n", CellMapCheck(grid));
    for (const auto& [id, count] : uses) {
        if (id != 255) std::printf("template %d: %d cells\n", id, count);
    }
    return 0;
}

const KvtoolCommand kEncode("map", "encode", "IN.txt OUT.BIN", MapEncode);
const KvtoolCommand kDecode("map", "decode", "IN.BIN", MapDecode);
const KvtoolCommand kInfo("map", "info", "IN.BIN", MapInfo);

}  // namespace
