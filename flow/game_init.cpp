/*
 * Brings the game from installed drivers to a state in which the menus can run, one step after
 * another with no way back: a step that cannot succeed ends the program instead of returning an
 * error. InitGame sets the order, and each helper leans on what earlier ones left in global state,
 * chiefly the archive list, RunFiles, RequiredDisc and the shared palettes. LOCAL.MIX comes first
 * because fonts and texts lie in it, and without them no message box can explain a later failure.
 * Then the data disc or data path is settled, the remaining archives are registered from it and
 * checked, and only after that do the movie, the title and the world's installation follow.
 */
#include "flow/game_init.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/fatal.h"
#include "core/font.h"
#include "core/game_build.h"
#include "core/game_file.h"
#include "core/keyboard.h"
#include "core/memory.h"
#include "core/mix_archive.h"
#include "core/mono_screen.h"
#include "core/mouse.h"
#include "core/picture.h"
#include "core/search_path.h"
#include "core/special_options.h"
#include "core/string_table.h"
#include "core/surface.h"
#include "core/video_mode.h"
#include "flow/game_flow_install.h"
#include "flow/game_selection.h"
#include "interface/background_work.h"
#include "interface/command_line.h"
#include "interface/cursor_layer.h"
#include "interface/display_steps.h"
#include "interface/game_text.h"
#include "interface/message_box.h"
#include "interface/movie_calls.h"
#include "interface/multiplayer_score.h"
#include "interface/multiplayer_settings.h"
#include "interface/program_messages.h"
#include "interface/program_services.h"
#include "interface/text_print.h"
#include "media/music_themes.h"
#include "media/sound_effects.h"
#include "media/sound_game_hooks.h"
#include "media/sound_system.h"
#include "platform/dos_files.h"
#include "platform/process.h"
#include "world/game_world.h"
#include "world/house_type.h"
#include "world/scenario_start.h"
#include "world/world_state.h"

namespace {

constexpr int32_t kMouseScratchSize = 20000;
constexpr int32_t kTextRetry = 37;
constexpr int32_t kTextLeave = 27;
constexpr int32_t kTextDriveNotReady = 687;
constexpr int32_t kTextNoCdDrive = 689;
// Results of SetSearchPath that FindDataDisc handles as failures; any other result counts as a
// usable drive.
constexpr int kNoCdDrive = 1;
constexpr int kDriveNotReady = 2;

// Frame 0 of the cursor shapes: a u16 count, then u32 offsets counted from byte 2.
void SetFirstCursor() {
    const uint8_t* shapes = RetrieveMixData("MOUSE.SHP");
    if (shapes == nullptr) return;
    const uint16_t count = ReadLittle16(shapes);
    if (count == 0) return;
    const uint32_t first = ReadLittle32(shapes + 2);
    // The size is the distance to the next frame's offset: offsets 10 and 50 give 40 bytes
    // starting at shapes + 12. A file with a single frame has no next offset, so the size passed
    // on is 0.
    const uint32_t next = count > 1 ? ReadLittle32(shapes + 6) : first;
    const size_t size = next > first ? next - first : 0;
    MouseSetShape(0, 0, shapes + 2 + first, size);
}

// Stops at a hide count of 1, not 0, so the pointer is still hidden afterwards; the loop near the
// end of InitGame takes the count down to 0.
void ShowMouseFully() {
    while (MouseHideCount() > 1) MouseShow();
}

void AllocatePalettes() {
    BlackPalette = static_cast<uint8_t*>(MemAllocate(kPaletteBytes, kMemClear | kMemDos));
    CurrentPalette = static_cast<uint8_t*>(MemAllocate(kPaletteBytes, kMemClear | kMemDos));
    BasePalette = static_cast<uint8_t*>(MemAllocate(kPaletteBytes, kMemClear | kMemDos));
    WhitePalette = static_cast<uint8_t*>(MemAllocate(kPaletteBytes, kMemClear | kMemDos));
    // 63 is the highest value of a VGA colour component, which has six bits, so every entry
    // becomes full white.
    std::memset(WhitePalette, 63, kPaletteBytes);
    const bool intro = SpecialOptionOn(kSpecialIntroRequest);
    // The all-1 palette first, so that the black one reaches every colour register.
    std::memset(BlackPalette, 1, kPaletteBytes);
    if (!intro) SetDisplayPalette(BlackPalette);
    std::memset(BlackPalette, 0, kPaletteBytes);
    if (!intro) {
        SetDisplayPalette(BlackPalette);
        DrawRoutineTable.clear(ScreenSurface, 0);
    }
    // CurrentPalette is still all zeros here, because LoadGamePalette runs later, so this sets
    // black too; it is the only palette call made here when the intro was requested.
    SetDisplayPalette(CurrentPalette);
}

// A loose strings file in place of the archived one wins. Its bytes are kept in RunFiles, so the
// span handed to SetGameStrings stays valid after this function returns.
void LoadStrings() {
    const char* name = LanguageFileName("KORVALD");
    RunFiles.loose_strings.clear();
    DosFile loose(name);
    if (loose.IsAvailable()) {
        const int32_t size = loose.Size();
        if (size > 0) {
            RunFiles.loose_strings.resize(static_cast<size_t>(size));
            // A short read empties the buffer, so a partly read file is treated as absent and the
            // archives are searched instead.
            if (loose.Read(RunFiles.loose_strings.data(), size) != size) RunFiles.loose_strings.clear();
        }
        loose.Close();
    }
    if (!RunFiles.loose_strings.empty()) {
        SetGameStrings(std::span<const uint8_t>(RunFiles.loose_strings));
        return;
    }
    // Starts from an empty set, which remains if no archive below holds the file.
    SetGameStrings({});
    for (MixFile* archive = FirstMixFile(); archive != nullptr; archive = archive->Next()) {
        // The strings are used in place from the archive's body, so only an archive held in memory
        // will do, and the entry must lie wholly inside that body.
        if (!archive->IsCached()) continue;
        const MixIndexEntry* entry = archive->FindEntry(MixNameId(name));
        if (entry == nullptr || !MixEntryInBody(*entry, static_cast<uint32_t>(archive->BodySize()))) continue;
        SetGameStrings(std::span<const uint8_t>(archive->Body() + entry->offset, entry->size));
        return;
    }
}

// Needs the buffers from AllocatePalettes. The refusal boxes show CurrentPalette, so until this
// has run they would be drawn in black; without the file the palette stays as it was.
void LoadGamePalette() {
    const uint8_t* palette = RetrieveMixData("TEMPERAT.PAL");
    if (palette != nullptr) std::memcpy(CurrentPalette, palette, kPaletteBytes);
}

// Does not return, which is why callers put no break or return after it.
[[noreturn]] void EndStart(int32_t code, const char* why = nullptr) {
    ShutDown();
    ReportFatalEnd(code, why);
    platform::ExitProgram(code);
}

// An archive the game cannot run without is not there: the player is told which, in the message box
// when the fonts and texts are up (they lie in LOCAL.MIX), else on the console, and the program ends
// as after the other fatal errors of the start.
[[noreturn]] void RefuseMissingArchive(const char* name) {
    char text[300];
    const SearchPathEntry* path = SearchPathHead();
    if (std::strcmp(name, "LOCAL.MIX") == 0) {
        std::snprintf(text, sizeof text, "%s is missing from the game's folder.", name);
    } else if (RequiredDisc == -2 && path != nullptr) {
        std::string shown = path->prefix;
        // Drops the closing backslash for display, so "D:\DATA\" reads "D:\DATA"; the length test
        // keeps a path that is just "\" from becoming empty.
        if (shown.size() > 1 && shown.back() == '\\') shown.pop_back();
        std::snprintf(text, sizeof text, "%s is missing: the data path %s holds no data set.", name,
                      shown.c_str());
    } else {
        std::snprintf(text, sizeof text, "%s is missing from the data disc.", name);
    }
    // The box needs a label for its button, so a missing or empty text sends the message to the
    // console instead.
    if (MessageBoxCanShow() && GameText(kTextRetry) != nullptr && GameText(kTextRetry)[0] != 0) {
        SetDisplayPalette(CurrentPalette);
        MouseShow();
        // Stands only while the box is up and is gone before EndStart; text is declared outside
        // this block and so outlives it.
        const FatalEndPending pending(kExitShort, text);
        ProgramMessageBox(text, kTextRetry, 0);
    } else {
        std::printf("%s\n", text);
    }
    EndStart(kExitShort, text);
}

// The archives of the data set the game cannot start without: their scenarios, rules and pictures.
void RequireDataArchives() {
    for (const char* name : {"GENERAL.MIX", "KORVALD.MIX"}) {
        bool found = false;
        for (const MixFile* archive = FirstMixFile(); archive != nullptr; archive = archive->Next()) {
            const char* path = archive->Path();
            // Only the part after the last slash, backslash or colon is compared, without regard
            // to case: "D:\DATA\General.mix" matches GENERAL.MIX.
            const char* base = path;
            for (const char* c = path; *c != 0; ++c) {
                if (*c == '/' || *c == '\\' || *c == ':') base = c + 1;
            }
            found = found || strcasecmp(base, name) == 0;
        }
        if (!found) RefuseMissingArchive(name);
    }
}

// InitGame holds this back until fonts, strings and palette are loaded, since the box is drawn
// with them.
void RefuseWithoutMouse() {
    SetDisplayPalette(CurrentPalette);
    const FatalEndPending pending(1, nullptr);
    ProgramMessageBox("Vortaxis is unable to detect your mouse driver.", kTextRetry, 0);
    EndStart(1);
}

// Without -CD the data disc is the first CD-ROM drive: its root joins the search path.
void FindDataDisc() {
    // A search path that is already set replaces the disc: no drive is looked for and no disc is
    // asked for.
    if (SearchPathHead() != nullptr) {
        RequiredDisc = -2;
        return;
    }
    for (;;) {
        int result = SetSearchPath("?:\\");
        // The search path reports a drive that is there but not ready as "nothing added" when it is the
        // only entry; the drive list tells the two apart.
        if (result == kNoCdDrive && FirstCdDrive() != 0) result = kDriveNotReady;
        switch (result) {
            case kNoCdDrive:
                SetDisplayPalette(CurrentPalette);
                MouseShow();
                {
                    const FatalEndPending pending(kExitShort, nullptr);
                    ProgramMessageBox(GameText(kTextNoCdDrive), kTextRetry, 0);
                }
                EndStart(kExitShort);
            case kDriveNotReady:
                SetDisplayPalette(CurrentPalette);
                MouseShow();
                // An answer of 1 is the second button, which leaves; any other answer hides the
                // pointer again, to balance the MouseShow above, and tries the drives once more.
                if (ProgramMessageBox(GameText(kTextDriveNotReady), kTextRetry, kTextLeave) == 1)
                    EndStart(255);
                MouseHide();
                continue;
            default:
                MouseShow();
                if (RequestDisc(-1) == 0) EndStart(255);
                MouseHide();
                RequiredDisc = -1;
                return;
        }
    }
}

void RegisterArchives() {
    for (const std::string& name : platform::FindCurrentFiles("SC", ".MIX"))
        RegisterRunArchive(name.c_str(), true);
    // 1.07 knows no SS archives.
    if (!GameBuild::Is107()) {
        for (const std::string& name : platform::FindCurrentFiles("SS", ".MIX"))
            RegisterRunArchive(name.c_str(), false);
    }
    if (RunFiles.general_mix != nullptr) {
        // Taken off the list before it is deleted, so that the list keeps no pointer to a
        // destroyed archive.
        std::erase(RunFiles.archives, RunFiles.general_mix);
        delete RunFiles.general_mix;
    }
    RunFiles.general_mix = RegisterRunArchive("GENERAL.MIX", false);
    RegisterRunArchive("KORVALD.MIX", false);
    RegisterRunArchive("TRANSIT.MIX", false);
    // From this version on, a GENERAL.MIX that failed to register gets a second attempt.
    const bool newer = GameBuild::AtLeast(GameVersion::V120);
    if (newer && !RunFiles.general_mix->IsRegistered())
        RunFiles.general_mix = RegisterRunArchive("GENERAL.MIX", false);
    if (RunFiles.movies_mix == nullptr) RunFiles.movies_mix = RegisterRunArchive("MOVIES.MIX", false);
    MusicReady = true;
    if (newer && RunFiles.scores_mix == nullptr) {
        RunFiles.scores_mix = RegisterRunArchive("SCORES.MIX", false);
        // The scan follows the registration of SCORES.MIX so that the themes inside it can be
        // found.
        TheThemePlayer.ScanThemeFiles();
    }
    GameFile speech("SPEECH.MIX");
    if (speech.IsAvailable()) RegisterRunArchive("SPEECH.MIX", false);
    RegisterRunArchive("SOUNDS.MIX", false);
}

void ShowTitle() {
    const bool intro = SpecialOptionOn(kSpecialIntroRequest);
    ResetPaletteShadow();
    if (!intro) {
        MemoryBlock work(64000);
        // Wraps the hidden page's own storage, so the picture is unpacked straight into it without
        // a further copy.
        MemoryBlock page(HiddenPage.Offset(), static_cast<int32_t>(HiddenPage.StorageSize()));
        PictureLoad("TITLE.CPS", work, page, PicturePalette);
        PrintVersionOnTitle();
    }
    // With the intro requested no MouseShow follows, which leaves the hide count one higher; the
    // closing loop in InitGame makes up for it.
    MouseHide();
    WaitVerticalRetrace(DetectRetraceSense());
    if (!intro) {
        SetDisplayPalette(PicturePalette);
        CopyHiddenPageToScreen();
        MouseShow();
    }
}

void HoldLateArchives() {
    CacheMixFile("KORVALD.MIX");
    // Sound effects take up memory only when there is a sound card and digital sound has not been
    // turned off.
    if (SoundCardId != 0 && NoDigitalSoundFlag == 0) {
        CacheMixFile("SOUNDS.MIX");
        if (SpecialOptionOn(kSpecialChildSounds)) RegisterRunArchive("ZOUNDS.MIX", true);
    }
}

}  // namespace

// Returns true or not at all, since failures leave through EndStart; the arguments are not used.
bool InitGame(int, char**) {
    SizeObjectPools();
    KeyFlagsClear(0x0DEE);
    KeyQueueClear();
    // Static because the mouse code goes on using the buffer after this function returns.
    static uint8_t* scratch = static_cast<uint8_t*>(MemAllocate(kMouseScratchSize, kMemClear));
    MouseSetScratch(scratch, kMouseScratchSize);

    // LOCAL.MIX belongs to the game's own folder, so the disc requirement is lifted while it is
    // opened and then put back for FindDataDisc to settle.
    const int32_t disc = RequiredDisc;
    RequiredDisc = -2;
    const MixFile* local = RegisterRunArchive("LOCAL.MIX", true);
    RequiredDisc = disc;
    if (!local->IsRegistered()) RefuseMissingArchive("LOCAL.MIX");

    LoadGameFonts();
    // A missing mouse is only passed over here; the refusal waits until a message box can be
    // shown.
    if (MousePresent) {
        SetFirstCursor();
        ShowMouseFully();
    }
    AllocatePalettes();
    LoadStrings();
    LoadGamePalette();
    if (!MousePresent) RefuseWithoutMouse();
    SetRequireDiscHook(RequireDisc);
    FindDataDisc();
    RegisterArchives();
    // Must follow RegisterArchives, as it looks through the list of archives that were registered.
    RequireDataArchives();
    ConfigureMoviePlayer();
    if (!SpecialOptionOn(kSpecialIntroRequest)) PlayIntro(true);
    ShowTitle();
    BackgroundCallback();
    HoldLateArchives();
    BackgroundCallback();
    MonoClear();
    BackgroundCallback();

    InstallGameServices();
    Options.ApplyScoreVolume();
    LoadTypeShapes();
    // The bonus missions show the Special side in colours of its own.
    RecolorSpecialHouse(SpecialOptions, BonusMissionMode);
    AllocateSpeechBuffer();
    BackgroundCallback();
    MapDisplay().SetDefaultCursor(kCursorArrow, false);
    // The front end that follows (the main menu, the side choice, the setup dialogs) draws the
    // pointer: the count left at 1 by the start would keep it hidden until a first mission.
    while (MouseHideCount() > 0) MouseShow();
    BackgroundCallback();
    MultiplayerGamesPlayed = 0;
    MultiplayerScoreRound = 0;
    ReadMultiScenarioNames();
    ResetMultiplayerScores();
    // The title's colours become both the current and the base palette, replacing those
    // LoadGamePalette put in.
    std::memcpy(CurrentPalette, PicturePalette, kPaletteBytes);
    std::memcpy(BasePalette, PicturePalette, kPaletteBytes);
    SetDisplayPalette(CurrentPalette);
    LoadOptions();
    return true;
}
