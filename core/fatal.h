#pragma once

// Ending the program from deep inside the library. Both exits first run the shut-down routine that
// the program's main sets (it restores the video mode and removes the input, sound and timer
// handlers), then end the program through platform::ExitProgram.

using ShutDownRoutine = void (*)();

// Run by FatalExit and QuitWithMessage before they print; null (the start) runs nothing. It is cleared
// before it runs, so a fatal exit during the shut-down does not start it again.
extern ShutDownRoutine ShutDownHook;

// Shuts down, prints the formatted message on the standard error stream and on the monochrome debug
// screen (when that is on), and ends the program with exit code 255.
[[noreturn]] void FatalExit(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shuts down, prints the formatted message (at most 255 characters) on the standard output when the
// format is given and not empty, and ends the program with `code` (its low 8 bits reach the host).
[[noreturn]] void QuitWithMessage(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes the text as one line on the standard error stream, its line ends and other control
// characters made blanks, so that a script or a terminal user of a run without a window sees what the
// game showed or why it ended.
void ReportLine(const char* text);

// The line of a fatal end: the text ("The game ends." when null or empty) and the exit code.
void ReportFatalEnd(int code, const char* text);

// While one lives, the program is on its way to a fatal end that first shows the player why (a message
// box, a wait for a key): the window's close request ends the program with the same code and reason
// as the end that follows the box, not as a normal end. They nest; the innermost holds.
class FatalEndPending {
  public:
    FatalEndPending(int code, const char* text);
    ~FatalEndPending();
    FatalEndPending(const FatalEndPending&) = delete;
    FatalEndPending& operator=(const FatalEndPending&) = delete;

    // The innermost pending end, null when none.
    static const FatalEndPending* Current();
    int Code() const { return code_; }
    const char* Text() const { return text_; }

  private:
    int code_;
    const char* text_;
    const FatalEndPending* outer_;
};

// Does nothing; the game selection calls it once.
void NoOperation();
