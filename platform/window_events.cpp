#include "platform/window_events.h"

#include <algorithm>
#include <vector>

#include "platform/process.h"

namespace platform {
namespace {

std::vector<WindowEventSink>& Sinks() {
    static std::vector<WindowEventSink> sinks;
    return sinks;
}

std::vector<PumpHook>& Hooks() {
    static std::vector<PumpHook> hooks;
    return hooks;
}

template <typename T>
void AddOnce(std::vector<T>& list, T item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <typename T>
void RemoveItem(std::vector<T>& list, T item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

bool pumping = false;

}  // namespace

void AddWindowEventSink(WindowEventSink sink) { AddOnce(Sinks(), sink); }
void RemoveWindowEventSink(WindowEventSink sink) { RemoveItem(Sinks(), sink); }
int WindowEventSinkCount() { return static_cast<int>(Sinks().size()); }
void AddPumpHook(PumpHook hook) { AddOnce(Hooks(), hook); }
void RemovePumpHook(PumpHook hook) { RemoveItem(Hooks(), hook); }

void DispatchWindowEvent(const WindowEvent& event) {
    const std::vector<WindowEventSink> sinks = Sinks();  // a sink may remove itself
    for (const WindowEventSink sink : sinks) sink(event);
}

void RequestQuit() {
    if (WindowEventSinkCount() == 0) ExitProgram(0);
    DispatchWindowEvent(WindowEvent{WindowEventKind::Quit});
}

void PumpWindowEvents() {
    if (pumping) return;
    pumping = true;
    // The hooks as they stand now (a hook may add or remove hooks), copied into room kept from pump to
    // pump: the game pumps at every wait, and nothing re-enters while one pump runs.
    static std::vector<PumpHook> hooks;
    hooks.assign(Hooks().begin(), Hooks().end());
    for (const PumpHook hook : hooks) hook();
    pumping = false;
}

}  // namespace platform
