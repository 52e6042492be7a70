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

int DemoSheet(std::span<const char* const> args) {
    const CommandArguments arguments(args);
    if (arguments.positional.size() != 1) return 2;
    std::string error;
    DemoContext context;
    std::vector<DemoFile> files;
    platform::IndexedImage sheet;
    if (!LoadDemoContext(SourceDir(arguments), context, error) || !BuildDemoFiles(context, files, error) ||
        !DrawContactSheet(context, files, sheet, error) ||
        !platform::WritePngFile(arguments.positional[0], sheet, &error)) {
        return KvtoolFail("%s", error.c_str());
    }
    return 0;
}

const KvtoolCommand kBuild("demo", "build", "OUT_DIR [--data=SOURCE_DIR]", DemoBuild);
const KvtoolCommand kSheet("demo", "sheet", "OUT.png [--data=SOURCE_DIR]", DemoSheet);

}  // namespace
