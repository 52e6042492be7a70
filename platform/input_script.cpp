/*
 * Reads a text of timed keyboard, mouse, quit and capture actions and feeds them to the window
 * code as if a user had made them. ParseInputScript turns the lines into events in tick order;
 * PlayInputScript stores these and adds PlayDue as a pump hook, which sends off those whose tick
 * has come. The script, its position and its clock are shared at file level, so one script plays
 * at a time. A tickSource that is set marks a script as installed until StopInputScript.
 */
#include "platform/input_script.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/process.h"
#include "platform/settings.h"
#include "platform/window.h"

namespace platform {
namespace {

struct KeyName {
    const char* name;
    int usage;
};

// Names must be in lower case, because ScriptKeyUsage lowers the word before it compares. Letters
// and digits are worked out there and are not listed.
constexpr KeyName kKeyNames[] = {
    {"enter", 40},      {"escape", 41},   {"backspace", 42},   {"tab", 43},          {"space", 44},
    {"minus", 45},      {"equals", 46},   {"leftbracket", 47}, {"rightbracket", 48}, {"backslash", 49},
    {"semicolon", 51},  {"quote", 52},    {"grave", 53},       {"comma", 54},        {"period", 55},
    {"slash", 56},      {"capslock", 57}, {"f1", 58},          {"f2", 59},           {"f3", 60},
    {"f4", 61},         {"f5", 62},       {"f6", 63},          {"f7", 64},           {"f8", 65},
    {"f9", 66},         {"f10", 67},      {"f11", 68},         {"f12", 69},          {"printscreen", 70},
    {"scrolllock", 71}, {"pause", 72},    {"insert", 73},      {"home", 74},         {"pageup", 75},
    {"delete", 76},     {"end", 77},      {"pagedown", 78},    {"right", 79},        {"left", 80},
    {"down", 81},       {"up", 82},       {"numlock", 83},     {"kpdivide", 84},     {"kpmultiply", 85},
    {"kpminus", 86},    {"kpplus", 87},   {"kpenter", 88},     {"kp1", 89},          {"kp2", 90},
    {"kp3", 91},        {"kp4", 92},      {"kp5", 93},         {"kp6", 94},          {"kp7", 95},
    {"kp8", 96},        {"kp9", 97},      {"kp0", 98},         {"kpperiod", 99},     {"lctrl", 224},
    {"lshift", 225},    {"lalt", 226},    {"rctrl", 228},      {"rshift", 229},      {"ralt", 230},
};

std::vector<ScriptEvent> pending;
// Index of the first event not yet played. Played events stay in `pending`, and the index does not
// pass its size.
size_t next = 0;
TickSource tickSource = nullptr;

void PlayDue() {
    if (tickSource == nullptr) return;
    // Read once per pump: after a long gap all events due by then play in one go, in script order.
    const uint32_t now = tickSource();
    // Take each event off before dispatching it: a sink may pump again.
    while (next < pending.size() && pending[next].tick <= now) {
        const ScriptEvent& event = pending[next++];
        // A file name marks a capture, and the entry's window event is then ignored.
        if (!event.capture.empty()) {
            std::string error;
            // In a window the picture is shown first, so that the file holds what the window shows.
            PresentFrame();
            // A picture that cannot be written is reported, and the script goes on.
            if (!CaptureFrame(event.capture, &error))
                std::fprintf(stderr, "capture %s: %s\n", event.capture.c_str(), error.c_str());
        } else {
            DispatchWindowEvent(event.event);
        }
    }
}

// Takes plain digits, so a sign or a decimal point is refused. At most nine digits (999999999) are
// allowed, which keeps stoll from throwing and lets the result fit the 32-bit ticks and int
// positions it is cast to. `value` is left alone on failure.
bool ParseNumber(const std::string& word, int64_t& value) {
    if (word.empty()) return false;
    for (const char c : word) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    if (word.size() > 9) return false;
    value = std::stoll(word);
    return true;
}

bool ParseButton(const std::string& word, MouseButton& button) {
    if (word == "left")
        button = MouseButton::Left;
    else if (word == "right")
        button = MouseButton::Right;
    else
        return false;
    return true;
}

std::string Lower(std::string text) {
    // The cast matters: tolower is undefined for negative char values.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// One line's events; false with the reason in `fault`.
bool ParseLine(const std::string& line, std::vector<ScriptEvent>& events, uint32_t& lastTick,
               std::string& fault) {
    // Everything from the first # is a comment, so a capture's file name cannot contain one, nor a
    // space, as words are split there.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string tickWord, action;
    if (!(words >> tickWord)) return true;  // blank or comment only
    int64_t tick = 0;
    if (!ParseNumber(tickWord, tick)) {
        fault = "\"" + tickWord + "\" is not a tick";
        return false;
    }
    // PlayDue stops at the first event that is not due and so relies on rising ticks. Equal ticks
    // are allowed and play in the order written.
    if (tick < lastTick) {
        fault = "tick " + tickWord + " comes before the tick of the line above";
        return false;
    }
    lastTick = static_cast<uint32_t>(tick);
    const uint32_t at = lastTick;
    if (!(words >> action)) {
        fault = "no action";
        return false;
    }
    action = Lower(action);
    std::vector<std::string> arguments;
    std::vector<std::string> typed;  // as written: a file name keeps its letter case
    for (std::string word; words >> word;) {
        typed.push_back(word);
        arguments.push_back(Lower(word));
    }

    // The count must match exactly, so surplus words are an error too.
    const auto needs = [&](size_t count) {
        if (arguments.size() == count) return true;
        fault = "\"" + action + "\" takes " + std::to_string(count) + " argument" + (count == 1 ? "" : "s");
        return false;
    };
    const auto add = [&](WindowEvent event) { events.push_back({at, event, std::string()}); };

    if (action == "down" || action == "up" || action == "repeat" || action == "key") {
        if (!needs(1)) return false;
        const int usage = ScriptKeyUsage(arguments[0]);
        if (usage == 0) {
            fault = "unknown key \"" + arguments[0] + "\"";
            return false;
        }
        // "key" adds a press and a release on the same tick; "repeat" is a press with the repeat
        // flag set and has no release.
        if (action != "up") add({WindowEventKind::KeyDown, usage, action == "repeat"});
        if (action == "up" || action == "key") add({WindowEventKind::KeyUp, usage});
        return true;
    }
    if (action == "quit") {
        if (!needs(0)) return false;
        add({WindowEventKind::Quit});
        return true;
    }
    if (action == "capture") {
        if (!needs(1)) return false;
        // The MouseMove merely fills the field: PlayDue sees the file name first and does not
        // dispatch it.
        events.push_back({at, {WindowEventKind::MouseMove}, typed[0]});
        return true;
    }

    const bool move = action == "move";
    if (!move && action != "press" && action != "release" && action != "click") {
        fault = "unknown action \"" + action + "\"";
        return false;
    }
    // A move takes x and y; the other three take a button before them, which is why the position
    // starts at index 1 there.
    if (!needs(move ? 2 : 3)) return false;
    MouseButton button = MouseButton::None;
    if (!move && !ParseButton(arguments[0], button)) {
        fault = "unknown button \"" + arguments[0] + "\"";
        return false;
    }
    int64_t x = 0, y = 0;
    const size_t first = move ? 0 : 1;
    // Positions count from 0, so "click left 319 199" is the last one accepted. ParseNumber has
    // already ruled out negative values.
    if (!ParseNumber(arguments[first], x) || !ParseNumber(arguments[first + 1], y) || x >= 320 || y >= 200) {
        fault = "the position must be two numbers inside the 320 x 200 screen";
        return false;
    }
    WindowEvent event{move ? WindowEventKind::MouseMove : WindowEventKind::MouseButtonDown};
    event.x = static_cast<int>(x);
    event.y = static_cast<int>(y);
    event.button = button;
    // "press" gives the down event, "release" the up event and "click" both, at one position and
    // tick. A move is added here as well.
    if (action != "release") add(event);
    if (action == "release" || action == "click") {
        event.kind = WindowEventKind::MouseButtonUp;
        add(event);
    }
    return true;
}

}  // namespace

// "c" gives 4 + 2 = 6 and "3" gives 30 + 2 = 32, while "0" follows "9" at 39. Names and digits are
// tried before plain numbers, so "5" is the digit key (34), but "05" is usage 5 and "40" the same
// as "enter". 0 means unknown.
int ScriptKeyUsage(const std::string& name) {
    const std::string key = Lower(name);
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') return 4 + (key[0] - 'a');
    if (key.size() == 1 && key[0] >= '1' && key[0] <= '9') return 30 + (key[0] - '1');
    if (key == "0") return 39;
    for (const KeyName& entry : kKeyNames) {
        if (key == entry.name) return entry.usage;
    }
    int64_t usage = 0;
    if (ParseNumber(key, usage) && usage > 0 && usage < 256) return static_cast<int>(usage);
    return 0;
}

// All or nothing: a fault on any line empties `events` again. Blank and comment lines count
// towards the line number in `error`, which is not written on success.
bool ParseInputScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error) {
    events.clear();
    std::istringstream lines(text);
    uint32_t lastTick = 0;
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        std::string fault;
        if (!ParseLine(line, events, lastTick, fault)) {
            error = "line " + std::to_string(number) + ": " + fault;
            events.clear();
            return false;
        }
    }
    return true;
}

// Replaces a script that is still playing. The events must be in tick order, as ParseInputScript
// leaves them.
void PlayInputScript(std::vector<ScriptEvent> events, TickSource ticks) {
    pending = std::move(events);
    next = 0;
    tickSource = ticks;
    AddPumpHook(PlayDue);
}

void PlayInputScriptFromSetting(TickSource ticks) {
    // A script installed earlier wins, even when all its events have been played.
    if (tickSource != nullptr) return;
    const std::string path = Setting("INPUT");
    if (path.empty()) return;
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    std::vector<ScriptEvent> events;
    std::string error;
    if (!file.is_open()) {
        error = "cannot be read";
    } else if (ParseInputScript(text.str(), events, error)) {
        PlayInputScript(std::move(events), ticks);
        return;
    }
    std::fprintf(stderr, "Input script %s: %s\n", path.c_str(), error.c_str());
    // A script that was asked for but cannot be used ends the program with status 1, after the
    // reason has been printed.
    ExitProgram(1);
}

void StopInputScript() {
    RemovePumpHook(PlayDue);
    pending.clear();
    next = 0;
    // Lets PlayInputScriptFromSetting start a script again.
    tickSource = nullptr;
}

size_t InputScriptEventsLeft() { return pending.size() - next; }

}  // namespace platform
