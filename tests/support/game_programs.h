#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// Game programs run as players run them, each a process of its own in a folder of its own (the
// program and its settings file copied, since both are written; the data linked), headless, with the
// settings given, its input script and its check log. The folders live below a new temporary
// directory that goes when the object does (unless KORVALD_SHOW_COMMANDS is set, to look at).
class GamePrograms {
  public:
    // `build` is the build folder that holds GAME.122 and the demo data set.
    explicit GamePrograms(std::string build);
    ~GamePrograms();
    GamePrograms(const GamePrograms&) = delete;
    GamePrograms& operator=(const GamePrograms&) = delete;

    // Starts a program with the settings ("NAME=value") and the input script; its index. `program`
    // names the game image of the build folder to run, `arguments` follow the data path. The
    // program's own KORVALD.INI is the build's without sound (SilentSettings, unless `with_sound`); the text
    // `settings_file_tail` is added to its end, and its game speed is set when one is given (0 the
    // fastest).
    int Start(const std::vector<std::string>& settings, const std::string& script,
              const std::string& program = "GAME.122", const std::vector<std::string>& arguments = {},
              const std::string& settings_file_tail = "", int game_speed = -1);
    // The same for GAME.122 at the game speed given.
    int Start(const std::vector<std::string>& settings, const std::string& script, int game_speed);
    // The folder the program runs in (its C: drive: saved games and the settings file go there).
    const std::string& Folder(int i) const { return programs_[static_cast<size_t>(i)].folder; }
    // The folder the next Start runs its program in, made now so that files (a saved game to load) can
    // be put there first.
    std::string NextFolder() const;
    // A clock for the programs of one network game and `members` members in all (the programs and
    // any relay of the test), made in the temporary directory: the KORVALD_CLOCK value that names it.
    std::string SharedClock(int members);
    // The settings of a network machine: its address, the peers', the port they all use, and the
    // clock.
    static std::vector<std::string> NetworkSettings(const std::string& address, const std::string& peers,
                                                    int port, const char* clock = "virtual");

    // Waits for every program's end, at most `seconds` in all; false when one had to be killed.
    bool WaitAll(int seconds);
    void Kill(int i);
    // Stops a running program as a machine under heavy load stops it, or lets it go on.
    void Pause(int i, bool paused);

    // The settings file of the programs started next is made read-only.
    bool read_only_settings = false;
    // The programs started next keep the build's settings file as it is, digital sound on (through the
    // null device headless); the scripts of such a program are timed for a game with sound.
    bool with_sound = false;
    // Captures of their scripts (host paths) at which the programs started next stop until the test
    // lets them go on: a capture writes its picture to a temporary file named for the process first,
    // which is made a named pipe for the program before it begins, so that the capture waits in the
    // opening of it until the test reads it (Release). Meanwhile the test looks at what the program
    // has done so far, or sends it a signal.
    std::vector<std::string> held_captures;
    // Waits, at most `seconds`, until program i stands at its held capture; false when it ended or
    // the time ran out.
    bool WaitUntilHeld(int i, const std::string& capture, double seconds);
    // Lets program i go on from its held capture: the picture it wrote there.
    std::string Release(int i, const std::string& capture);
    void Signal(int i, int signal);
    // Waits, at most `seconds`, for program i's end; false when it still runs (it is left running).
    bool WaitFor(int i, double seconds);

    const std::string& Log(int i) const { return programs_[static_cast<size_t>(i)].log; }
    std::string Output(int i) const;
    int Code(int i) const { return programs_[static_cast<size_t>(i)].code; }
    // The processor time (user and system) the ended program used, in seconds.
    double CpuSeconds(int i) const { return programs_[static_cast<size_t>(i)].cpu; }
    int Count() const { return static_cast<int>(programs_.size()); }

  private:
    struct Program {
        std::string folder, log;
        pid_t pid = -1;
        int code = -1;
        double cpu = 0;
    };
    void Reap(Program& program, int status, double cpu);
    // True when the program has ended (and is reaped now).
    bool Reaped(Program& program);

    std::string build_;
    std::string dir_;
    std::vector<Program> programs_;
    int clocks_ = 0;
};

// Waits, at most `seconds`, until the main thread of the process stands in the opening of a file (a
// held capture's pipe): seen there five looks in a row. False when it ended or the time ran out.
bool WaitUntilOpening(pid_t pid, double seconds);

// The lines of an input script that open the main menu's multiplayer game.
std::string MultiplayerMenuScript();
// The lines of an input script that open the main menu's multiplayer game, the serial game of the
// game-type dialog, then the serial menu's button at `menu_y` (46 dials, 57 answers a call, 68 plays
// over the null-modem cable).
std::string SerialMenuScript(int menu_y);
// The lines of an input script that take a machine from the game-type dialog at tick `at` into a
// network game: the host starts a new game and, at `start`, the game; a joiner types its name and joins
// the first game it sees (trying again while it sees none, until tick `last_join`).
std::string NetworkSetupScript(const char* joiner_name, int at, int start, int last_join);
// The same from the join dialog on, for a machine that comes to it without the game-type dialog (the
// next round after a network game); its lines are timed from `at` as those of NetworkSetupScript.
std::string NetworkDialogScript(const char* joiner_name, int at, int start, int last_join);
// The input script of a machine of a network game, on ticks of its own clock. Every machine opens the
// main menu's multiplayer game and the network game; the host (joiner name null) starts a new game
// and, at `start`, the game; a joiner types its name and joins the first game it sees (trying again
// while it sees none, until tick `last_join`). Everybody leaves at `quit`.
std::string NetworkGameScript(const char* joiner_name, int start, int quit, int last_join = 3000);

// The build's settings file with digital sound turned off. The demo set's own turns it on; a game with
// sound waits where its sounds take time (the side choice for its spoken line, every movie for its
// sound to play out), so the scripts timed by a silent game run the game with these.
std::string SilentSettings(const std::string& build);

// A folder `dir`/`name` for a game program of the build folder to run in as a player's: the program
// and its settings file copied (both are written), the data linked. `settings` replaces the settings
// file's text when given; without it the settings are the build's without sound (SilentSettings).
// The program's path.
std::string MakeGameFolder(const std::string& build, const std::string& dir, const std::string& name,
                           const std::string& program = "GAME.122", const std::string& settings = "");

// The lines of a player who clicks a dialog's text field at (x, y) at `tick` and edits what it shows:
// `erase` Backspaces, then the keys of `typed`.
void AddEdit(std::vector<std::pair<int, std::string>>& lines, int tick, int x, int y, int erase,
             const std::string& typed);

// The lines of an input script (tick, action) in the order of their ticks, those of one tick as given.
std::string OrderedScript(std::vector<std::pair<int, std::string>> lines);
// The (tick, action) lines of a script's text, as OrderedScript takes them.
std::vector<std::pair<int, std::string>> LinesOfScript(const std::string& script);

std::string ReadTextFile(const std::string& path);
// The frame lines of a check log ("FRAME CHECK"), without its notes.
std::vector<std::string> FrameLines(const std::string& path);
std::vector<std::string> FileLines(const std::string& path);
