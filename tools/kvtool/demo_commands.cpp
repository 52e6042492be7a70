/*
 * Builds the demo data set into a directory, or draws its files on a contact sheet saved as PNG.
 * Both commands take exactly one positional output path, return 2 for any other number, and find
 * their sources through the same directory lookup. The sheet is made by a chain of steps, each
 * filling the object the next one reads, and the step that fails leaves its message in a shared
 * error string for the command to print.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "platform/png_file.h"
#include "tools/kvtool/command_arguments.h"
#include "tools/kvtool/kvtool.h"
#include "tools/lib/demo_set.h"
#include "tools/lib/demo_sheet.h"

namespace {

// The sources default to the repository's tools/data; --data=DIR reads them elsewhere.
std::string SourceDir(const CommandArguments& arguments) {
    // Text gives an empty string both when the option is absent and when it is written as
    // "--data=", so either way the default directory is used.
    const std::string given = arguments.Text("data");
    return given.empty() ? std::string(KORVALD_DEMO_DATA) : given;
}

int DemoBuild(std::span<const char* const> args) {
    const CommandArguments arguments(args);
    if (arguments.positional.size() != 1) return 2;
    std::string error;
    if (!WriteDemoSet(SourceDir(arguments), arguments.positional[0], error))
        return KvtoolFail("%s", error.c_str());
    return 0;
}

// A sheet taller than a PNG may be is written as pages: OUT.png, then OUT-2.png, OUT-3.png, ...
bool WriteSheetPages(const std::string& path, const platform::IndexedImage& sheet, std::string& error) {
    constexpr int kPageRows = 8000;
    const size_t dot = path.rfind('.');
    // The page number goes in before the extension, so sheet.png continues as sheet-2.png; a path
    // without a dot gets the number at its end.
    const std::string stem = dot == std::string::npos ? path : path.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : path.substr(dot);
    // A sheet of 17000 rows gives pages starting at rows 0, 8000 and 16000, the last one 1000 rows
    // high.
    for (int top = 0, page = 1; top < sheet.height; top += kPageRows, ++page) {
        // Copying the sheet carries over its width and other fields, so that only the height and
        // the pixels need replacing. The row is widened to size_t before the multiplication, so
        // the pixel offset is not computed in int.
        platform::IndexedImage part = sheet;
        part.height = std::min(kPageRows, sheet.height - top);
        part.pixels.assign(sheet.pixels.begin() + static_cast<size_t>(top) * sheet.width,
                           sheet.pixels.begin() + static_cast<size_t>(top + part.height) * sheet.width);
        const std::string name = page == 1 ? path : stem + "-" + std::to_string(page) + extension;
        // Pages written before a failure stay on disk.
        if (!platform::WritePngFile(name, part, &error)) return false;
    }
    return true;
}

int DemoSheet(std::span<const char* const> args) {
    const CommandArguments arguments(args);
    if (arguments.positional.size() != 1) return 2;
    std::string error;
    DemoContext context;
    std::vector<DemoFile> files;
    platform::IndexedImage sheet;
    // The order matters: || stops at the first step that fails, so no later step sees a
    // half-filled context or sheet.
    if (!LoadDemoContext(SourceDir(arguments), context, error) || !BuildDemoFiles(context, files, error) ||
        !DrawContactSheet(context, files, sheet, error) ||
        !WriteSheetPages(arguments.positional[0], sheet, error)) {
        return KvtoolFail("%s", error.c_str());
    }
    return 0;
}

const KvtoolCommand kBuild("demo", "build", "OUT_DIR [--data=SOURCE_DIR]", DemoBuild);
const KvtoolCommand kSheet("demo", "sheet",
                           "OUT.png [--data=SOURCE_DIR] (a tall sheet goes on in OUT-2.png, ...)", DemoSheet);

}  // namespace
