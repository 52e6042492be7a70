// The include graph of the sources: every include points down the layers (platform, core, the
// engines media and net side by side, the simulation world and objects, the front end's interface,
// the multiplayer games above it and the program's flow above both, the programs and launchers, the
// tools), no library includes the tools or the tests, and inside every library no two modules (a
// header with its source) reach each other, so the order of the modules can be read from their
// includes; the object classes among themselves stand in one order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kFolders[] = {"platform",  "core",        "media", "net",      "world",    "objects",
                                "interface", "multiplayer", "flow",  "programs", "launcher", "tools/lib"};

int LayerOf(const std::string& folder) {
    if (folder == "platform") return 0;
    if (folder == "core") return 1;
    if (folder == "media" || folder == "net") return 2;
    if (folder == "world" || folder == "objects") return 3;
    if (folder == "interface") return 4;
    if (folder == "multiplayer") return 5;
    if (folder == "flow") return 6;
    if (folder == "programs" || folder == "launcher") return 7;
    return 8;
}

// "core/video_mode" and the like: the module each file of the folders includes, by module.
std::map<std::string, std::set<std::string>> IncludeGraph() {
    std::map<std::string, std::set<std::string>> graph;
    const fs::path root = KORVALD_SOURCE_DIR;
    for (const char* folder : kFolders) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".h" && extension != ".cpp") continue;
            const std::string module = std::string(folder) + "/" + entry.path().stem().string();
            auto& includes = graph[module];
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) {
                const std::string prefix = "#include \"";
                if (line.rfind(prefix, 0) != 0) continue;
                const size_t end = line.find(".h\"", prefix.size());
                if (end == std::string::npos) continue;
                const std::string target = line.substr(prefix.size(), end - prefix.size());
                if (target != module) includes.insert(target);
            }
        }
    }
    return graph;
}

std::string FolderOf(const std::string& module) {
    if (module.rfind("tools/lib/", 0) == 0) return "tools/lib";
    return module.substr(0, module.find('/'));
}

// The folders whose modules are ordered: none reaches another of its own folder back. The lower
// folders among them never include the higher ones, so a cycle found stays within one folder, within
// the simulation's two or within the front end's three.
bool ModulesOrdered(const std::string& folder) {
    return folder == "platform" || folder == "core" || folder == "media" || folder == "net" ||
           folder == "world" || folder == "objects" || folder == "interface" || folder == "multiplayer" ||
           folder == "flow";
}

}  // namespace

TEST(IncludeLayers, EveryIncludePointsDownTheLayers) {
    const auto graph = IncludeGraph();
    ASSERT_FALSE(graph.empty());
    for (const auto& [module, includes] : graph) {
        const std::string from = FolderOf(module);
        for (const std::string& target : includes) {
            const std::string to = FolderOf(target);
            if (to == "tests" || to == "tools" || to == "tools/lib") {
                // The tools and the tests stand above every library: only they may reach each other.
                EXPECT_EQ(from, "tools/lib") << module << " includes " << target;
                continue;
            }
            EXPECT_LE(LayerOf(to), LayerOf(from)) << module << " includes " << target;
            if (LayerOf(to) == 2 && LayerOf(from) == 2) {
                EXPECT_EQ(to, from) << module << " includes " << target;
            }
        }
    }
}

TEST(IncludeLayers, NoTwoModulesOfAnOrderedLibraryReachEachOther) {
    const auto graph = IncludeGraph();
    // Depth-first search for a back edge among the modules of the ordered folders.
    std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> path;
    std::string cycle;
    std::function<void(const std::string&)> visit = [&](const std::string& module) {
        state[module] = 1;
        path.push_back(module);
        const auto found = graph.find(module);
        if (found != graph.end()) {
            for (const std::string& target : found->second) {
                if (!ModulesOrdered(FolderOf(target)) || !cycle.empty()) continue;
                if (state[target] == 1) {
                    for (auto at = std::find(path.begin(), path.end(), target); at != path.end(); ++at)
                        cycle += *at + " -> ";
                    cycle += target;
                } else if (state[target] == 0) {
                    visit(target);
                }
            }
        }
        path.pop_back();
        state[module] = 2;
    };
    for (const auto& [module, includes] : graph) {
        if (ModulesOrdered(FolderOf(module)) && state[module] == 0) visit(module);
    }
    EXPECT_EQ(cycle, "");
}

TEST(IncludeLayers, EachObjectClassIncludesOnlyTheClassesBelowIt) {
    // The concrete classes and the levels they derive from, bottom to top: what a class does to an
    // object of a class above it stands in a source above both.
    const std::vector<std::string> classes = {
        "objects/combat_object",   "objects/path_find",      "objects/mobile_object", "objects/factory",
        "objects/tracked_vehicle", "objects/turret_vehicle", "objects/aircraft",      "objects/unit",
        "objects/infantry",        "objects/building"};
    const auto graph = IncludeGraph();
    for (size_t i = 0; i < classes.size(); ++i) {
        const auto found = graph.find(classes[i]);
        ASSERT_NE(found, graph.end()) << classes[i];
        for (size_t above = i + 1; above < classes.size(); ++above)
            EXPECT_EQ(found->second.count(classes[above]), 0u)
                << classes[i] << " includes " << classes[above];
    }
}
