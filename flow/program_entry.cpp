#include "flow/program_entry.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/dos_file.h"
#include "core/fatal.h"
#include "core/file_error_prompt.h"
#include "core/game_build.h"
#include "core/ini_profile.h"
#include "core/keyboard.h"
#include "core/memory.h"
#include "core/mouse.h"
#include "core/palette.h"
#include "core/processor.h"
#include "core/special_options.h"
#include "core/surface.h"
#include "core/timer.h"
#include "core/video_mode.h"
#include "flow/main_loop.h"
#include "flow/program_loop.h"
#include "interface/background_work.h"
#include "interface/check_log.h"
#include "interface/command_line.h"
#include "interface/key_wait.h"
#include "interface/movie_calls.h"
#include "interface/run_files.h"
#include "media/sound_game_hooks.h"
#include "media/sound_system.h"
#include "platform/dos_files.h"
#include "platform/end_signals.h"
#include "platform/process.h"
#include "platform/timer_service.h"
#include "platform/window_events.h"
#include "world/game_state.h"

namespace {

constexpr int32_t kSampleRate = 22050;
constexpr int32_t kCursorWidth = 32;
constexpr int32_t kCursorHeight = 24;
constexpr uint64_t kMegabyte = 1048576;
// Room for the PlayIntro line (and its section) the start may add to the settings text.
constexpr size_t kSettingsRoom = 64;

// The game's palette once the start-up has made it; until then the display's own.
const uint8_t* MessagePalette() { return CurrentPalette != nullptr ? CurrentPalette : PaletteShadow; }

// From here on a file that cannot be opened or read is shown to the player, who may put it back and
// retry, or end the program.
void InstallFilePrompt() {
    InstallFileErrorPrompt();
    InstallFileErrorPromptServices({.message_palette = MessagePalette});
}

}  // namespace

std::string ProgramFolderOf(const char* path) {
    if (path == nullptr) return ".";
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    const bool dos = std::strlen(path) >= 2 && path[1] == ':';
    const char* end = backslash != nullptr && (slash == nullptr || backslash > slash) ? backslash : slash;
    std::string folder = end != nullptr ? std::string(path, static_cast<size_t>(end - path)) : std::string();
    if (dos) {
        // Drive letter alone, or a folder on it; the letter in either case.
        if (folder.empty()) folder = std::string(path, 2);
        if (folder.size() == 2) folder += "\\";
        std::string host;
        return platform::ResolveDosName(folder.c_str(), host) ? host : std::string(".");
    }
    if (end == path) return "/";
    return folder.empty() ? std::string(".") : folder;
}

namespace {

void ReadSound(const std::vector<char>& text) {
    SoundSettings settings{};
    ReadSoundSettings(text.data(), settings);
    if (NoDigitalSoundFlag != 0) {
        SoundStart(0, -1, -1, -1, kSampleRate, 8, 5, false);
    } else {
        const int32_t players = CpuClass() >= 5 ? 5 : 3;
        SoundStart(static_cast<uint32_t>(settings.card), settings.port, settings.irq, settings.dma,
                   kSampleRate, settings.bits_per_sample, players, settings.reverse != 0);
        SoundStartedFlag = true;
    }
    LogProgramService("+sound");
}

// The settings file, ended by a zero byte; false when it holds nothing to read.
bool LoadSettingsText(std::vector<char>& text) { return SettingsReadable(ReadSettingsText(text, 0)); }

// Where the program was started from, given back at the end.
class SavedLocation {
  public:
    SavedLocation() : folder_(platform::HostWorkingDirectory()) {}
    void Restore() const { platform::ChangeHostDirectory(folder_); }

  private:
    std::string folder_;
};

// What the program's end needs of the run of ProgramMain: the folder to give back, and whether the
// close request is being carried out. QuitEndsProgram sets it as the run begins.
struct ProgramRunEnd {
    const SavedLocation* start_location = nullptr;
    bool ending_on_quit = false;
};
ProgramRunEnd RunEnd;

// The end after the program loop: the screen cleared, the video mode given back, the check log
// closed, the mouse, sound, keyboard and timer removed in that order, and the start's folder given
// back.
void EndProgram() {
    DrawRoutineTable.clear(ScreenSurface, 0);
    VideoModeSet(-1);
    LogProgramService("video restored");
    MemErrorHandler = AbortWithMessage;
    ShutDownHook = nullptr;
    CloseFrameCheckLog();
    if (MousePresent) RemoveMouse();
    StopSound();
    RemoveKeyboard();
    StopTimer();
    if (RunEnd.start_location != nullptr) RunEnd.start_location->Restore();
}

// The window's close request, or the host's end signal: the program ends now, from whatever screen,
// dialog or movie it shows, as it ends after the program loop (a network or serial game being played
// is left as the program loop leaves it first). Saved games, the hall of fame and the settings are
// each written whole through a temporary file, and the request comes only while the game waits, never
// while it writes one of them.
void EndOnQuitRequest(const platform::WindowEvent& event) {
    if (event.kind != platform::WindowEventKind::Quit || RunEnd.ending_on_quit) return;
    RunEnd.ending_on_quit = true;
    // Closed while a fatal message waits for the player: the end the message announced.
    const FatalEndPending* const fatal = FatalEndPending::Current();
    const int code = fatal != nullptr ? fatal->Code() : kExitNormal;
    const std::string reason = fatal != nullptr && fatal->Text() != nullptr ? fatal->Text() : "";
    EndRunningGameSession();
    EndProgram();
    if (fatal != nullptr) ReportFatalEnd(code, reason.c_str());
    platform::ExitProgram(code);
}

// For the run of ProgramMain: the folder to give back, and the close request heard.
class QuitEndsProgram {
  public:
    explicit QuitEndsProgram(const SavedLocation& saved) { RunEnd = ProgramRunEnd{&saved, false}; }
    ~QuitEndsProgram() {
        platform::RestoreEndSignals();
        platform::RemoveWindowEventSink(EndOnQuitRequest);
        RunEnd.start_location = nullptr;
    }
    QuitEndsProgram(const QuitEndsProgram&) = delete;
    QuitEndsProgram& operator=(const QuitEndsProgram&) = delete;
    void Listen() const {
        ListenForQuit();
        platform::AddWindowEventSink(EndOnQuitRequest);
        platform::CatchEndSignals();
    }
};

}  // namespace

uint64_t RequiredDiskSpace() { return (GameBuild::AtLeast(GameVersion::V120) ? 3 : 8) * kMegabyte; }

uint64_t FreeDiskSpace() { return platform::DiskFreeBytes(platform::kCurrentDrive); }

bool ReadAndMarkSettings(int32_t& slow_palette) {
    std::vector<char> text;
    slow_palette = 1;
    const SettingsRead read = ReadSettingsText(text, 0);
    if (!SettingsReadable(read)) return true;
    const size_t size = text.size() - 1;
    char intro[4];
    ProfileGetString("Intro", "PlayIntro", "Yes", intro, sizeof intro, text.data());
    const bool request = strcasecmp(intro, "No") != 0;
    // 1.07 has no SlowPalette key.
    if (!GameBuild::Is107()) slow_palette = ProfileGetInt("Options", "SlowPalette", 1, text.data());

    if (!SettingsWritable(read)) return request;
    std::vector<char> marked(text);
    marked.resize(size + kSettingsRoom + 1, 0);
    if (ProfilePutString("Intro", "PlayIntro", "No", marked.data(), marked.size()) == 0) return request;
    const size_t length = std::strlen(marked.data());
    if (length != size || std::memcmp(marked.data(), text.data(), size) != 0) {
        platform::ReplaceFileWhole(kSettingsFileName, marked.data(), static_cast<uint32_t>(length));
    }
    return request;
}

int ProgramMain(int argc, char** argv) {
    if (MemLargestFree() < kRequiredMemory) {
        std::printf("Insufficient RAM available.\n");
        return kExitShort;
    }
    ResetFrontEndRun();
    const SavedLocation saved;
    const QuitEndsProgram quit_ends(saved);
    platform::ChangeHostDirectory(ProgramFolderOf(argc > 0 ? argv[0] : nullptr));
    if (!ParseCommandLine(argc, argv)) {
        saved.Restore();
        return kExitNormal;
    }
    InstallFilePrompt();
    StartTimer();
    DosFile settings(kSettingsFileName);
    InstallKeyboard();
    quit_ends.Listen();

    if (FreeDiskSpace() < RequiredDiskSpace()) {
        // The message ends in its own full stop: the line gets no second one.
        std::printf("%s\n", "Insufficient Disk Space to run Vortaxis.");
        std::printf("You must have %d megabytes of free disk space.",
                    static_cast<int>(RequiredDiskSpace() / kMegabyte));
        std::printf("\n");
        WaitForAnyKey();
        RemoveKeyboard();
        StopTimer();
        saved.Restore();
        return kExitShort;
    }
    if (!settings.IsAvailable()) {
        std::puts("Run SETUP program first.");
        std::puts("");
        WaitForAnyKey();
        RemoveKeyboard();
        StopTimer();
        saved.Restore();
        return kExitNormal;
    }
    std::vector<char> text;
    if (!LoadSettingsText(text)) text.assign(1, 0);
    ReadSound(text);

    PicturePalette = static_cast<uint8_t*>(MemAllocate(kPaletteBytes, kMemClear));
    if (!SpecialOptionOn(kSpecialIntroRequest)) {
        SetDisplayPalette(PicturePalette);
        VideoModeSet(kVideoMode13);
    }
    MousePresent = MouseInstall(kCursorWidth, kCursorHeight);
    if (MousePresent) LogProgramService("+mouse");

    int32_t slow_palette = 1;
    if (ReadAndMarkSettings(slow_palette)) {
        // In 1.20 and older PlayIntro can only switch the intro off: the intro switch alone asks for it.
        if (GameBuild::AtLeast(GameVersion::V122)) SpecialOptions |= kSpecialIntroRequest;
    } else {
        SpecialOptions &= ~kSpecialIntroRequest;
    }
    SlowPaletteFlag = slow_palette;

    // The first run's intro plays whole: no Esc breaks it off until something allows that again.
    if (SpecialOptionOn(kSpecialIntroRequest)) MovieEscapeAllowed = 0;
    OpenFrameCheckLog();
    ShutDownHook = ShutDown;
    MemErrorHandler = ExitWithMessage;
    RunGame(argc, argv);

    EndProgram();
    return kExitNormal;
}
