// kvtool scenario capture: a scenario's whole battlefield drawn into a PNG.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/kvtool/command_arguments.h"
#include "tools/kvtool/kvtool.h"
#include "tools/lib/map_capture.h"

namespace {

constexpr const char* kUsage = "SCENARIO OUT.png [--data=DIR] [--frames=N]";

// Exit codes: 0 written, 1 a scenario that cannot be read or a picture that cannot be drawn or
// written, 2 bad arguments (kvtool then prints the usage).
int ScenarioCapture(std::span<const char* const> args) {
    const CommandArguments arguments(args);
    if (arguments.positional.size() != 2 || arguments.positional[0].empty() ||
        arguments.positional[1].empty())
        return 2;
    for (const std::string& option : arguments.options) {
        if (option.rfind("--data=", 0) != 0 && option.rfind("--frames=", 0) != 0) return 2;
    }
    int64_t frames = 0;
    if (arguments.Has("frames") && !ParseCount(arguments.Text("frames"), frames, 0)) return 2;
    // An empty folder means the program's own, as for the runner.
    const std::string data = arguments.Text("data");
    const std::string folder = data.empty() ? ProgramFolder() : data;
    // The picture is named from where the command was started.
    std::error_code failed;
    const std::string out = std::filesystem::absolute(arguments.positional[1], failed).string();
    if (failed) {
        std::fprintf(stderr, "kvtool: %s: %s\n", arguments.positional[1].c_str(), failed.message().c_str());
        return 1;
    }

    ScenarioMapCapture capture;
    std::string error;
    platform::IndexedImage image;
    if (!capture.Start(folder, arguments.positional[0], error)) {
        std::fprintf(stderr, "kvtool: %s\n", error.c_str());
        return 1;
    }
    capture.Step(frames);
    if (!capture.Draw(image, error)) {
        std::fprintf(stderr, "kvtool: %s: %s\n", arguments.positional[0].c_str(), error.c_str());
        return 1;
    }
    if (!platform::WritePngFile(out, image, &error)) {
        std::fprintf(stderr, "kvtool: %s: %s\n", arguments.positional[1].c_str(), error.c_str());
        return 1;
    }
    return 0;
}

const KvtoolCommand kCapture("scenario", "capture", kUsage, ScenarioCapture);

}  // namespace
