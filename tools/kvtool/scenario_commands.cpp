// kvtool scenario: scenario files from a description, a summary of one, and the headless run.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/kvtool/kvtool.h"
#include "tools/lib/file_io.h"
#include "tools/lib/scenario_runner.h"
#include "tools/lib/scenario_writer.h"

namespace {

// "NAME.INI" or "NAME" gives "NAME".
std::string BaseOf(const std::string& path) {
    // The test is strict, so a bare ".INI" with nothing before it comes back whole, while "A.INI"
    // gives "A". Only all-upper and all-lower endings are cut: "A.Ini" stays as it is.
    if (path.size() > 4) {
        const std::string tail = path.substr(path.size() - 4);
        if (tail == ".INI" || tail == ".ini") return path.substr(0, path.size() - 4);
    }
    return path;
}

int ScenarioEncode(std::span<const char* const> args) {
    if (args.size() != 2) return 2;
    std::vector<uint8_t> source;
    if (!ReadWholeFile(args[0], source)) return KvtoolFail("cannot read %s", args[0]);
    ScenarioFiles files;
    std::string error;
    // The view borrows the bytes of `source`, so that vector has to stay alive and unchanged for
    // the length of the call.
    if (!EncodeScenario(std::string_view(reinterpret_cast<const char*>(source.data()), source.size()), files,
                        error)) {
        return KvtoolFail("%s: %s", args[0], error.c_str());
    }
    // Writing starts only after the whole description has encoded, so a bad description leaves
    // earlier output files alone. The output name goes through BaseOf, which makes "OUT" and
    // "OUT.INI" mean the same base.
    if (!WriteScenarioFiles(files, BaseOf(args[1]), error)) return KvtoolFail("%s", error.c_str());
    return 0;
}

int ScenarioInfo(std::span<const char* const> args) {
    if (args.size() != 1) return 2;
    const std::string base = BaseOf(args[0]);
    std::vector<uint8_t> ini;
    if (!ReadWholeFile(base + ".INI", ini)) return KvtoolFail("cannot read %s.INI", base.c_str());
    std::vector<uint8_t> binary;
    // A missing .BIN is not an error here: the summary is then made from the .INI alone, with a
    // null pointer in place of the binary.
    const bool has_binary = ReadWholeFile(base + ".BIN", binary);
    const std::string text =
        DescribeScenario(std::string(ini.begin(), ini.end()), has_binary ? &binary : nullptr);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int ScenarioRun(std::span<const char* const> args) { return RunScenarioCommand(args); }

const KvtoolCommand kEncode("scenario", "encode", "DESCRIPTION OUT_BASENAME", ScenarioEncode);
const KvtoolCommand kInfo("scenario", "info", "SCENARIO.INI", ScenarioInfo);
const KvtoolCommand kRun("scenario", "run", kScenarioRunUsage, ScenarioRun);

}  // namespace
