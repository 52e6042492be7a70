// kvtool scenario capture: a scenario's whole battlefield drawn into a PNG.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/kvtool/command_arguments.h"
#include "tools/kvtool/kvtool.h"
#include "tools/lib/map_capture.h"

namespace {

constexpr const char* kUsage = "SCENARIO OUT.png [--data=DIR] [--frames=N]";

// Exit codes: 0 written, 1 a scenario that cannot be read or a picture that cannot be drawn or
// written, 2 bad arguments (kvtool then prints the usage).
int ScenarioCapture(std::span<const char* const> args) {
    const CommandArguments arguments(args);
    if (arguments.positional.size() != 2) return 2;
    for (const std::string& option : arguments.options) {
        if (option.rfind("--data=", 0) != 0 && option.rfind("--frames=", 0) != 0) return 2;
    }
    int64_t frames = 0;
    if (arguments.Has("frames")) {
        const std::string text = arguments.Text("frames");
        char* end = nullptr;
        frames = std::strtoll(text.c_str(), &end, 10);
        if (text.empty() || *end != 0 || frames < 0) return 2;
    }
    const std::string folder = arguments.Has("data") ? arguments.Text("data") : ProgramFolder();
    // The picture is named from where the command was started.
    const std::string out = std::filesystem::absolute(arguments.positional[1]).string();

    ScenarioMapCapture capture;
    std::string error;
    platform::IndexedImage image;
    if (!capture.Start(folder, arguments.positional[0], error)) {
        std::fprintf(stderr, "kvtool: %s\n", error.c_str());
        return 1;
    }
    capture.Step(frames);
    if (!capture.Draw(image, error) || !platform::WritePngFile(out, image, &error)) {
        std::fprintf(stderr, "kvtool: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

const KvtoolCommand kCapture("scenario", "capture", kUsage, ScenarioCapture);

}  // namespace
