#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/palette.h"
#include "interface/game_text.h"

class MixFile;

// What the start-up takes for the whole run: the palettes of the game screens, the archives it
// registers (each with the name it keeps) and the strings file when it is read from a loose copy. The
// program keeps them to its end; ReleaseGameArchives gives them back and leaves this as a run begins.
struct GameRunFiles {
    uint8_t* black_palette = nullptr;
    uint8_t* white_palette = nullptr;
    uint8_t* current_palette = nullptr;
    uint8_t* base_palette = nullptr;
    // The archives kept for opening again after a disc change.
    MixFile* general_mix = nullptr;
    MixFile* movies_mix = nullptr;
    MixFile* scores_mix = nullptr;
    // Every archive registered, and the names they point into.
    std::vector<MixFile*> archives;
    std::vector<std::string> archive_names;
    // A loose copy of the strings file in the program's folder; an archived one lies in its archive.
    std::vector<uint8_t> loose_strings;
};
extern GameRunFiles RunFiles;

// The palettes of the game screens, by their own names.
extern uint8_t*& BlackPalette;
extern uint8_t*& WhitePalette;
extern uint8_t*& CurrentPalette;
extern uint8_t*& BasePalette;

// Registers an archive of the run under a name it keeps (held in memory when `hold`).
MixFile* RegisterRunArchive(const char* name, bool hold);

// After a disc change: MOVIES.MIX, GENERAL.MIX and SCORES.MIX are registered again, so that they are
// read from the new disc (those not registered before stay unregistered).
void RegisterDiscArchivesAgain();

// Gives back the archives, the strings file and the palettes the start-up took, so that a start-up in
// the same process begins with none (the program itself keeps them to its end). The fonts and the
// objects' shapes taken from those archives are forgotten with them.
void ReleaseGameArchives();

// Looks every object type's shapes up in the archives registered.
void LoadTypeShapes();

// "NAME.ENG" in one static buffer, null for a null name.
const char* LanguageFileName(const char* name);

// The version suffix of this build (".22p " for 1.22, with its blank) into `buffer`; returns the
// major version, 1.
constexpr size_t kVersionSuffixSize = 8;
int VersionSuffix(char* buffer, size_t size);
