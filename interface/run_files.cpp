/*
 * Keeps the archives and palettes of a run in RunFiles and frees them together. Archives join its
 * list through RegisterRunArchive, and ReleaseGameArchives empties it, after which LoadTypeShapes
 * must look the shapes up again. Small helpers build a language file name and the version text.
 */
#include "interface/run_files.h"

#include <cstdio>
#include <vector>

#include "core/font.h"
#include "core/game_build.h"
#include "core/memory.h"
#include "core/mix_archive.h"
#include "interface/game_text.h"
#include "interface/text_print.h"
#include "objects/aircraft_type.h"
#include "objects/anim_type.h"
#include "objects/building_type.h"
#include "objects/bullet_type.h"
#include "objects/game_object.h"
#include "objects/infantry_type.h"
#include "objects/unit_type.h"

GameRunFiles RunFiles;
// These are references to the members of RunFiles, so the reset in ReleaseGameArchives reaches
// them too.
uint8_t*& BlackPalette = RunFiles.black_palette;
uint8_t*& WhitePalette = RunFiles.white_palette;
uint8_t*& CurrentPalette = RunFiles.current_palette;
uint8_t*& BasePalette = RunFiles.base_palette;

MixFile* RegisterRunArchive(const char* name, bool hold) {
    // The archive keeps the name pointer it is given, so every name lives as long as the archive.
    RunFiles.archive_names.reserve(64);
    // A growing vector would move its strings and change the address of short names; the space
    // reserved above prevents that for up to 64 names.
    RunFiles.archive_names.emplace_back(name);
    MixFile* archive = new MixFile(RunFiles.archive_names.back().c_str());
    RunFiles.archives.push_back(archive);
    if (hold) archive->Cache();
    return archive;
}

void ReleaseGameArchives() {
    SetGameStrings({});
    ForgetGameFonts();
    for (MixFile* archive : RunFiles.archives) delete archive;
    for (uint8_t* palette : {BlackPalette, WhitePalette, CurrentPalette, BasePalette}) MemRelease(palette);
    // Must follow the deletes, as it destroys the names the archives point to.
    RunFiles = GameRunFiles{};
    // Looked up again, the shapes come from the archives still held, or are null.
    LoadTypeShapes();
}

namespace {

// Takes an archive the start-up registered out of the run's list and registers it again.
void RegisterAgain(MixFile*& archive, const char* name) {
    if (archive == nullptr) return;
    // Leaving the list before the delete keeps ReleaseGameArchives from deleting the archive a
    // second time.
    std::erase(RunFiles.archives, archive);
    delete archive;
    archive = RegisterRunArchive(name, false);
}

}  // namespace

void LoadTypeShapes() {
    LoadSelectionShapes();
    LoadBuildingShapes(ArchivedBuildingShapes());
    LoadBulletShapes();
    LoadUnitShapes();
    LoadInfantryShapes();
    LoadAnimShapes();
    LoadAircraftShapes();
}

void RegisterDiscArchivesAgain() {
    RegisterAgain(RunFiles.movies_mix, "MOVIES.MIX");
    RegisterAgain(RunFiles.general_mix, "GENERAL.MIX");
    RegisterAgain(RunFiles.scores_mix, "SCORES.MIX");
}

const char* LanguageFileName(const char* name) {
    // Each call overwrites the same buffer. It holds names of up to 11 characters with ".ENG" and
    // the terminator; longer results are cut.
    static char buffer[16];
    if (name == nullptr) return nullptr;
    std::snprintf(buffer, sizeof buffer, "%s.ENG", name);
    return buffer;
}

int VersionSuffix(char* buffer, size_t size) {
    // Stays in use for a version that none of the cases match.
    const char* suffix = ".22p ";
    switch (GameBuild::Version()) {
        case GameVersion::V122: suffix = ".22p "; break;
        case GameVersion::V120: suffix = ".20 "; break;
        case GameVersion::V119: suffix = ".19p "; break;
        case GameVersion::V118: suffix = ".18p"; break;
        case GameVersion::V107: suffix = ".07"; break;
    }
    // The text is cut to fit and still terminated: a size of 4 gives ".22".
    if (buffer != nullptr && size > 0) std::snprintf(buffer, size, "%s", suffix);
    return 1;
}
