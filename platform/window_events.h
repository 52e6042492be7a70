#pragma once

// The main thread's event pump. The window (when there is one) turns its key and mouse events into
// `WindowEvent`s and hands them to every sink; the keyboard and mouse stand-ins are sinks. Scripted
// input dispatches the same events from a pump hook. Everything here runs on the main thread: the game
// pumps whenever it reads input or waits.

namespace platform {

enum class WindowEventKind { KeyDown, KeyUp, MouseMove, MouseButtonDown, MouseButtonUp, Quit };

enum class MouseButton { None = 0, Left = 1, Right = 2, Middle = 3 };

struct WindowEvent {
    WindowEventKind kind;
    int scancode = 0;     // KeyDown and KeyUp: the USB HID usage id of the key (as SDL numbers them)
    bool repeat = false;  // KeyDown: the host's auto-repeat
    int x = 0;            // mouse events: position in screen pixels of the 320 by 200 picture
    int y = 0;
    MouseButton button = MouseButton::None;
};

using WindowEventSink = void (*)(const WindowEvent& event);
using PumpHook = void (*)();

// Sinks receive every event in the order they were added; adding one twice has no effect.
void AddWindowEventSink(WindowEventSink sink);
void RemoveWindowEventSink(WindowEventSink sink);
// The number of sinks added (the window ends the program on a close when nobody listens).
int WindowEventSinkCount();

// Hooks run on every pump, in the order they were added (the window's own event poll is one).
void AddPumpHook(PumpHook hook);
void RemovePumpHook(PumpHook hook);

// Gives one event to every sink.
void DispatchWindowEvent(const WindowEvent& event);

// The request to end the program (the window's close, or the host's end signal): a Quit event to
// every sink; without a sink the program ends at once with exit code 0.
void RequestQuit();

// Runs every pump hook once. Re-entrant calls (a sink that waits) return at once.
void PumpWindowEvents();

}  // namespace platform
