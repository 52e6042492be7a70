/*
 * Checks the input script parser, its key names and its playback through the window event pump.
 * Script text becomes a list of events with ticks, and Describe turns each into a short string, so
 * a whole run is compared as a list of strings. The playback test sets a clock of its own, clears
 * the record, adds a sink and then pumps. The script and the sink are taken down at the end, so
 * that later tests are not fed by them.
 */
#include "platform/input_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window_events.h"

namespace {

using platform::MouseButton;
using platform::WindowEventKind;

// Leaves out the tick, which the callers put in front. Keys show as their number, so a key written
// in either case gives the same text.
std::string Describe(const platform::WindowEvent& event) {
    switch (event.kind) {
        case WindowEventKind::KeyDown:
            return (event.repeat ? "repeat " : "down ") + std::to_string(event.scancode);
        case WindowEventKind::KeyUp: return "up " + std::to_string(event.scancode);
        case WindowEventKind::MouseMove:
            return "move " + std::to_string(event.x) + "," + std::to_string(event.y);
        case WindowEventKind::MouseButtonDown:
        case WindowEventKind::MouseButtonUp:
            // Two words are enough for the buttons, since the parser refuses "middle" as an
            // unknown button.
            return std::string(event.kind == WindowEventKind::MouseButtonDown ? "press " : "release ") +
                   (event.button == MouseButton::Left ? "left " : "right ") + std::to_string(event.x) + "," +
                   std::to_string(event.y);
        case WindowEventKind::Quit: return "quit";
    }
    // Reached by a value that no case above names; without it the function would run off its end
    // with no string to return.
    return "?";
}

// Expects valid text. A refusal is a non-fatal failure that shows the parser's message, so the
// caller's own comparison still runs.
std::vector<std::string> Parsed(const std::string& text) {
    std::vector<platform::ScriptEvent> events;
    std::string error;
    EXPECT_TRUE(platform::ParseInputScript(text, events, error)) << error;
    std::vector<std::string> out;
    for (const platform::ScriptEvent& e : events)
        out.push_back(std::to_string(e.tick) + " " + Describe(e.event));
    return out;
}

TEST(InputScript, ParsesEveryAction) {
    const std::string script =
        "# a comment line\n"
        "\n"
        "0 down LShift\n"
        "0 key a        # typed at once\n"
        "5 up lshift\n"
        "6 repeat 7\n"
        "10 key escape\n"
        "10 key 229\n"
        "12 move 319 199\n"
        "20 click right 10 20\n"
        "21 press left 0 0\n"
        "22 release left 5 6\n"
        "30 quit\n";
    // Each key or click line becomes two events of the same tick, down before up, so 11 action
    // lines give 15 events. The 7 after repeat names the digit key, usage 36, while 229 is itself
    // the usage.
    EXPECT_EQ(Parsed(script),
              (std::vector<std::string>{"0 down 225", "0 down 4", "0 up 4", "5 up 225", "6 repeat 36",
                                        "10 down 41", "10 up 41", "10 down 229", "10 up 229",
                                        "12 move 319,199", "20 press right 10,20", "20 release right 10,20",
                                        "21 press left 0,0", "22 release left 5,6", "30 quit"}));
}

TEST(InputScript, KeyNames) {
    EXPECT_EQ(platform::ScriptKeyUsage("Z"), 29);
    EXPECT_EQ(platform::ScriptKeyUsage("1"), 30);
    // The HID usages run from 1 to 9 and then 0, so "0" is 30 + 9 = 39.
    EXPECT_EQ(platform::ScriptKeyUsage("0"), 39);
    EXPECT_EQ(platform::ScriptKeyUsage("F10"), 67);
    EXPECT_EQ(platform::ScriptKeyUsage("up"), 82);
    EXPECT_EQ(platform::ScriptKeyUsage("kp8"), 96);
    EXPECT_EQ(platform::ScriptKeyUsage("enter"), 40);
    EXPECT_EQ(platform::ScriptKeyUsage("nosuchkey"), 0);
    // A number past 255 is answered with 0, as an unknown name is.
    EXPECT_EQ(platform::ScriptKeyUsage("256"), 0);
}

TEST(InputScript, BadLinesAreRefusedWithTheirLineNumber) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"x key a", "line 1: \"x\" is not a tick"},
        {"-1 key a", "line 1: \"-1\" is not a tick"},
        {"5 key a\n3 key b", "line 2: tick 3 comes before the tick of the line above"},
        {"1", "line 1: no action"},
        {"1 jump", "line 1: unknown action \"jump\""},
        {"1 key", "line 1: \"key\" takes 1 argument"},
        {"1 key a b", "line 1: \"key\" takes 1 argument"},
        {"1 down blah", "line 1: unknown key \"blah\""},
        {"1 move 5", "line 1: \"move\" takes 2 arguments"},
        {"1 click middle 1 1", "line 1: unknown button \"middle\""},
        {"1 click left 320 0", "line 1: the position must be two numbers inside the 320 x 200 screen"},
        {"1 move 0 -2", "line 1: the position must be two numbers inside the 320 x 200 screen"},
        {"1 quit now", "line 1: \"quit\" takes 0 arguments"},
        {"99999999999 key a", "line 1: \"99999999999\" is not a tick"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<platform::ScriptEvent> events;
        std::string error;
        EXPECT_FALSE(platform::ParseInputScript(c.text, events, error));
        EXPECT_EQ(error, c.error);
        // In the case of the falling ticks the first line is good, yet its events are not handed
        // back either.
        EXPECT_TRUE(events.empty());
    }
}

// The clock is read by both the player and Record, so a recorded tick is the one the event was
// played at.
uint32_t fakeTicks = 0;
std::vector<std::string> seen;
void Record(const platform::WindowEvent& event) {
    seen.push_back(std::to_string(fakeTicks) + " " + Describe(event));
}

TEST(InputScript, PlaysEachEventWhenItsTickHasCome) {
    std::vector<platform::ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(platform::ParseInputScript("2 key a\n2 move 1 2\n5 click left 3 4\n", events, error));
    fakeTicks = 0;
    seen.clear();
    platform::AddWindowEventSink(Record);
    platform::PlayInputScript(events, [] { return fakeTicks; });
    // Nothing is due at ticks 0 and 1, three events come at 2 and the click's two at 5. Ticks 6
    // and 7 would show an event played twice.
    for (fakeTicks = 0; fakeTicks < 8; ++fakeTicks) platform::PumpWindowEvents();
    EXPECT_EQ(seen, (std::vector<std::string>{"2 down 4", "2 up 4", "2 move 1,2", "5 press left 3,4",
                                              "5 release left 3,4"}));
    EXPECT_EQ(platform::InputScriptEventsLeft(), 0u);
    platform::StopInputScript();
    platform::RemoveWindowEventSink(Record);
}

}  // namespace
