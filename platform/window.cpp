#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/png_file.h"
#include "platform/process.h"
#include "platform/rgba_pixels.h"
#include "platform/settings.h"
#include "platform/timer_service.h"
#include "platform/vga.h"
#include "platform/window_events.h"
#include "platform/window_system.h"

namespace platform {
namespace {

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 200;

struct Presentation {
    bool started = false;
    bool headless = true;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    std::vector<uint32_t> rgba;
    std::chrono::steady_clock::time_point lastPresent;
    std::chrono::nanoseconds interval{16666667};
    // The last look at the window system's queue (on the real clock it is looked at once a
    // millisecond at most: the game reads its input many times in a row).
    std::chrono::steady_clock::time_point lastPoll;
    // What was presented last: the frame, the DAC and the start offset, to skip presenting it again.
    std::vector<uint8_t> shown;
    bool exposed = true;
    // The pointer: outside the window since it left, and its last place in the window.
    bool pointerOutside = false;
    int pointerX = 0;
    int pointerY = 0;
    // The last frame shown in a graphics mode, kept for the capture at the program's end (which comes
    // after the video mode is given back): its size, pixels (start offset applied) and DAC.
    bool keepForExit = false;
    int keptWidth = 0;
    int keptHeight = 0;
    std::vector<uint8_t> kept;
    uint8_t keptDac[768] = {};
};

Presentation& State() {
    static Presentation state;
    return state;
}

// True when the frame, the DAC or the start offset differ from what was presented last (or the
// window was uncovered or resized); remembers the new state.
bool FrameChanged(Presentation& p) {
    const int width = FrameWidth();
    const int height = FrameHeight();
    const size_t pixels = static_cast<size_t>(width) * height;
    const uint8_t* frame = FramePixels();
    std::vector<uint8_t> state(pixels + 768 + 12);
    if (frame != nullptr && pixels > 0) std::memcpy(state.data(), frame, pixels);
    std::memcpy(state.data() + pixels, DacEntries(), 768);
    const uint32_t header[3] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                PresentationOffset()};
    std::memcpy(state.data() + pixels + 768, header, sizeof header);
    if (!p.exposed && state == p.shown) return false;
    p.shown.swap(state);
    p.exposed = false;
    return true;
}

uint8_t EightBit(uint8_t six) { return static_cast<uint8_t>((six << 2) | (six >> 4)); }

bool DisplayAvailable() {
    if (Setting("VIDEO") == "headless") return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// The display drivers the environment names. Left to itself the video library falls back to drawing
// into memory when the display does not answer (a server starting up or resetting, for one), and the
// game would run where nobody can see it; a driver the player names himself is used as named.
void NameDisplayDrivers() {
    const char* named = std::getenv("SDL_VIDEODRIVER");
    if (named != nullptr && *named != 0) return;
    std::string drivers;
    if (std::getenv("DISPLAY") != nullptr) drivers = "x11";
    if (std::getenv("WAYLAND_DISPLAY") != nullptr) drivers += drivers.empty() ? "wayland" : ",wayland";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

bool OpenWindow(Presentation& p) {
    NameDisplayDrivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const int scale = static_cast<int>(SettingNumber("SCALE", 3));
    const int factor = scale >= 1 && scale <= 10 ? scale : 3;
    // 320 × 200 shown on a 4:3 screen: the rows are 1.2 times as tall as the pixels are wide.
    p.window = SDL_CreateWindow("Korvald", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                kPictureWidth * factor, 240 * factor, SDL_WINDOW_RESIZABLE);
    if (!p.window) return false;
    // The picture is small: scaled on the processor and handed to the window system as it stands, it
    // costs less than through a graphics library, which without a graphics card draws it on the
    // processor as well, with threads of its own. A renderer the player names is used as named.
    const char* renderer = std::getenv("SDL_RENDER_DRIVER");
    if (renderer == nullptr || *renderer == 0) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    p.renderer = SDL_CreateRenderer(p.window, -1, 0);
    if (!p.renderer) return false;
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
        p.interval = std::chrono::nanoseconds(1000000000 / mode.refresh_rate);
    }
    SDL_ShowCursor(SDL_DISABLE);  // the game draws its own cursor
    WatchWindowDescriptor(WindowSystemDescriptor(p.window));
    return true;
}

// Where the picture stands in an area of `w` × `h`: the largest 4:3 rectangle, centred, with black
// bars on the other two sides.
SDL_Rect PictureRect(int w, int h) {
    w = w > 0 ? w : 1;
    h = h > 0 ? h : 1;
    SDL_Rect rect{0, 0, w, h};
    if (static_cast<int64_t>(w) * 3 > static_cast<int64_t>(h) * 4) {
        rect.w = h * 4 / 3;
        rect.x = (w - rect.w) / 2;
    } else {
        rect.h = w * 3 / 4;
        rect.y = (h - rect.h) / 2;
    }
    return rect;
}

// A window position in pixels of the 320 × 200 picture. A point on a bar beside the picture stands at
// the picture's edge. Outside the window (a drag beyond it, or the pointer gone), the game's pointer
// stays one pixel inside the screen's border, where the map does not scroll: the mouse the game was
// made for never leaves the screen, and a pointer that did would scroll the map to its far edge.
void PicturePosition(const Presentation& p, int wx, int wy, int& x, int& y) {
    int w = 1, h = 1;
    SDL_GetWindowSize(p.window, &w, &h);
    const SDL_Rect rect = PictureRect(w, h);
    const bool outside = p.pointerOutside || wx < 0 || wy < 0 || wx >= w || wy >= h;
    x = static_cast<int>(static_cast<int64_t>(wx - rect.x) * kPictureWidth / rect.w);
    y = static_cast<int>(static_cast<int64_t>(wy - rect.y) * kPictureHeight / rect.h);
    if (wx < rect.x) x = -1;
    if (wy < rect.y) y = -1;
    const int inset = outside ? 1 : 0;
    x = std::clamp(x, inset, kPictureWidth - 1 - inset);
    y = std::clamp(y, inset, kPictureHeight - 1 - inset);
}

// The pointer left the window: the game's pointer is parked where it crossed, off the border.
void ParkPointer(Presentation& p) {
    p.pointerOutside = true;
    WindowEvent event{WindowEventKind::MouseMove};
    PicturePosition(p, p.pointerX, p.pointerY, event.x, event.y);
    DispatchWindowEvent(event);
}

MouseButton ButtonOf(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return MouseButton::Left;
        case SDL_BUTTON_RIGHT: return MouseButton::Right;
        case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
        default: return MouseButton::None;
    }
}

void PresentIfDue() {
    Presentation& p = State();
    if (!p.window) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - p.lastPresent < p.interval) return;
    p.lastPresent = now;
    // Nothing changed on the screen since the last presentation: the window keeps its picture.
    if (!FrameChanged(p)) return;
    PresentFrame();
}

// True when the window system's queue is to be read at this pump. On the real clock a reading of keys
// and mouse pumps each time, a loop of the game many times in a row, and each look costs a call to
// the system: one look a millisecond sees every event as soon. Another clock runs the game as fast as
// it can, and events are seen at the next pump.
bool PollDue(Presentation& p) {
    if (CurrentClockMode() != ClockMode::Real) return true;
    constexpr auto kPollInterval = std::chrono::milliseconds(1);
    const auto now = std::chrono::steady_clock::now();
    if (now - p.lastPoll < kPollInterval) return false;
    p.lastPoll = now;
    return true;
}

void PollWindow() {
    Presentation& p = State();
    if (!p.window) return;
    if (!PollDue(p)) {
        PresentIfDue();
        return;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        WindowEvent event{WindowEventKind::KeyDown};
        switch (e.type) {
            case SDL_QUIT: RequestQuit(); continue;
            case SDL_WINDOWEVENT:
                p.exposed = true;
                if (e.window.event == SDL_WINDOWEVENT_LEAVE) ParkPointer(p);
                if (e.window.event == SDL_WINDOWEVENT_ENTER) p.pointerOutside = false;
                continue;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                event.kind = e.type == SDL_KEYDOWN ? WindowEventKind::KeyDown : WindowEventKind::KeyUp;
                event.scancode = e.key.keysym.scancode;
                event.repeat = e.key.repeat != 0;
                break;
            case SDL_MOUSEMOTION:
                event.kind = WindowEventKind::MouseMove;
                p.pointerX = e.motion.x;
                p.pointerY = e.motion.y;
                PicturePosition(p, e.motion.x, e.motion.y, event.x, event.y);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                event.kind = e.type == SDL_MOUSEBUTTONDOWN ? WindowEventKind::MouseButtonDown
                                                           : WindowEventKind::MouseButtonUp;
                event.button = ButtonOf(e.button.button);
                if (event.button == MouseButton::None) continue;
                PicturePosition(p, e.button.x, e.button.y, event.x, event.y);
                break;
            default: continue;
        }
        DispatchWindowEvent(event);
    }
    PresentIfDue();
}

// The frame as presented now: its pixels from the start offset on, black past the frame's end.
void PresentedPixels(int width, int height, std::vector<uint8_t>& pixels) {
    const size_t total = static_cast<size_t>(width) * height;
    const uint32_t offset = PresentationOffset();
    pixels.assign(total, 0);
    if (offset < total) std::memcpy(pixels.data(), FramePixels() + offset, total - offset);
}

bool WriteIndexedCapture(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
                         const uint8_t* dac, std::string* error) {
    IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels = pixels;
    for (int i = 0; i < 768; ++i) image.palette[i] = EightBit(dac[i]);
    image.paletteCount = 256;
    return WritePngFile(path, image, error);
}

// Runs at every pump and retrace while a capture at the end is asked for.
void KeepShownFrame() {
    Presentation& p = State();
    const int width = FrameWidth();
    const int height = FrameHeight();
    if (width == 0 || height == 0) return;
    p.keptWidth = width;
    p.keptHeight = height;
    PresentedPixels(width, height, p.kept);
    std::memcpy(p.keptDac, DacEntries(), sizeof p.keptDac);
}

// The program's end: the frame still shown, or else the last one a graphics mode showed.
void CaptureAtExit() {
    const Presentation& p = State();
    std::string error;
    bool written = false;
    if (FrameWidth() > 0 || p.keptWidth == 0) {
        written = CaptureFrameOnRequest(&error);
    } else {
        written =
            WriteIndexedCapture(Setting("CAPTURE"), p.keptWidth, p.keptHeight, p.kept, p.keptDac, &error);
    }
    if (!written) std::fprintf(stderr, "KORVALD_CAPTURE: %s\n", error.c_str());
}

void RetraceInWindow() {
    PresentIfDue();
    if (State().keepForExit) KeepShownFrame();
}

}  // namespace

bool WindowOpen() { return State().window != nullptr; }

bool VideoHeadless() {
    const Presentation& p = State();
    return p.started ? p.headless : !DisplayAvailable();
}

void StartPresentation() {
    Presentation& p = State();
    if (p.started) return;
    p.started = true;
    p.headless = !DisplayAvailable();
    if (!p.headless && !OpenWindow(p)) {
        // A display is named but refuses the window: the player would otherwise wait on a game that
        // runs where nobody can see it.
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr) display = std::getenv("WAYLAND_DISPLAY");
        std::fprintf(stderr,
                     "No window could be opened on the display %s: %s\n"
                     "KORVALD_VIDEO=headless runs the game without one.\n",
                     display != nullptr ? display : "", SDL_GetError());
        ExitProgram(1);
    }
    UseVirtualRetrace(p.headless);
    if (!Setting("CAPTURE").empty()) {
        std::atexit(CaptureAtExit);
        p.keepForExit = true;
        AddPumpHook(KeepShownFrame);
        if (p.headless) SetRetraceHook(KeepShownFrame);
    }
    if (p.headless) return;
    AddPumpHook(PollWindow);
    SetRetraceHook(RetraceInWindow);
}

void PresentFrame() {
    Presentation& p = State();
    if (!p.window) return;
    p.lastPresent = std::chrono::steady_clock::now();
    int width = FrameWidth();
    int height = FrameHeight();
    const uint8_t* frame = FramePixels();
    if (width == 0 || height == 0) {
        width = kPictureWidth;  // nothing to show: black
        height = kPictureHeight;
        frame = nullptr;
    }
    if (!p.texture || p.textureWidth != width || p.textureHeight != height) {
        if (p.texture) SDL_DestroyTexture(p.texture);
        p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      width, height);
        p.textureWidth = width;
        p.textureHeight = height;
        if (!p.texture) return;
    }
    p.rgba.assign(static_cast<size_t>(width) * height, 0xFF000000u);
    if (frame) FrameToRgba(frame, width, height, PresentationOffset(), DacEntries(), p.rgba.data());
    SDL_UpdateTexture(p.texture, nullptr, p.rgba.data(), width * 4);
    int w = 1, h = 1;
    if (SDL_GetRendererOutputSize(p.renderer, &w, &h) != 0) SDL_GetWindowSize(p.window, &w, &h);
    const SDL_Rect rect = PictureRect(w, h);
    // The bars beside the picture, where there are any (the picture covers everything else).
    if (rect.x != 0 || rect.y != 0 || rect.w != w || rect.h != h) {
        SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
        SDL_RenderClear(p.renderer);
    }
    SDL_RenderCopy(p.renderer, p.texture, nullptr, &rect);
    SDL_RenderPresent(p.renderer);
}

void FrameToRgba(const uint8_t* frame, int width, int height, uint32_t offset, const uint8_t* dac,
                 uint32_t* out) {
    const size_t total = static_cast<size_t>(width) * height;
    const size_t shown = offset < total ? total - offset : 0;
    IndexedToRgba(frame + (offset < total ? offset : 0), shown, dac, out, BestRgbaForm());
    for (size_t i = shown; i < total; ++i) out[i] = 0xFF000000u;
}

bool CaptureFrame(const std::string& path, std::string* error) {
    const int width = FrameWidth();
    const int height = FrameHeight();
    if (width == 0 || height == 0) {
        if (error) *error = "no picture to capture in this video mode";
        return false;
    }
    std::vector<uint8_t> pixels;
    PresentedPixels(width, height, pixels);
    return WriteIndexedCapture(path, width, height, pixels, DacEntries(), error);
}

bool CaptureFrameOnRequest(std::string* error) {
    const std::string path = Setting("CAPTURE");
    if (path.empty()) {
        if (error) *error = "KORVALD_CAPTURE is not set";
        return false;
    }
    return CaptureFrame(path, error);
}

}  // namespace platform
