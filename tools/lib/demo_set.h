#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/demo_art.h"

// The demo data set: every file the game reads, made from the sources in tools/data and the drawing
// code of tools/lib.
//
// The set is one table (demo_set.cpp, DemoSetTable): each row is an output file, a MIX archive or a
// loose file, with the folder it goes to and, for an archive, its members, each with the generator
// that makes its bytes. Adding a file to the set, or a whole archive, is one row or one member in
// that table.
//
// Folders: the program directory (the game's C: drive) holds KORVALD.INI and LOCAL.MIX, the archives
// registered before the data path is known; DATA/ below it holds the other archives and is the data
// path the game is started with. SCORES.MIX stays out of the program directory, where the scan for
// SC*.MIX would take it for a scenario archive.

using DemoBytes = std::vector<uint8_t>;

// A generator: the bytes of the member `name`; false with a message when it cannot make them.
using DemoMaker = bool (*)(const DemoContext& context, const std::string& name, DemoBytes& out,
                           std::string& error);

struct DemoMember {
    std::string name;
    DemoMaker make;
};

enum class DemoFolder { kProgram, kData };

struct DemoOutput {
    std::string name;  // "LOCAL.MIX", "KORVALD.INI", ...
    DemoFolder folder;
    bool archive;  // a MIX archive of the members, or a loose file made by its one member
    std::vector<DemoMember> members;
};

const std::vector<DemoOutput>& DemoSetTable();

constexpr const char* kDemoDataFolder = "DATA";

// The scenarios in GENERAL.MIX (NAME.INI and NAME.BIN each), made from tools/data/scenarios/NAME.txt:
// the first mission of each side, a multiplayer map and a large battle.
constexpr const char* kDemoScenarios[] = {"SCG01EA", "SCB01EA", "SCM01EA", "SCG20EA"};

// Reads the sources of tools/data (palette.txt, texts.txt, fonts/small.txt and fonts/large.txt).
bool LoadDemoContext(const std::string& sourceDir, DemoContext& context, std::string& error);

// One built file: its path below the output folder ("LOCAL.MIX", "DATA/GENERAL.MIX") and bytes.
struct DemoFile {
    std::string path;
    DemoBytes bytes;
};

// Makes every output of the table in table order; false with a message naming the member that failed.
bool BuildDemoFiles(const DemoContext& context, std::vector<DemoFile>& files, std::string& error);
// The output's path below the output folder ("LOCAL.MIX", "DATA/GENERAL.MIX").
std::string DemoFilePath(const DemoOutput& output);
// Makes the one output at `index` of the table, as BuildDemoFiles makes each: every member of it, then
// the archive of them (or the loose file); false with a message naming the member that failed. No
// member depends on another, so the members may be made apart (MakeDemoMember) and packed together
// (PackDemoFile, the members' bytes in table order).
bool BuildDemoFile(const DemoContext& context, size_t index, DemoFile& file, std::string& error);
bool MakeDemoMember(const DemoContext& context, size_t index, size_t member, DemoBytes& bytes,
                    std::string& error);
bool PackDemoFile(size_t index, std::vector<DemoBytes> members, DemoFile& file, std::string& error);

// Makes the set and writes it below `outDir` (creating DATA/); each file is written to a temporary
// file and renamed into place.
bool WriteDemoSet(const std::string& sourceDir, const std::string& outDir, std::string& error);
