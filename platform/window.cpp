#include "platform/window.h"

#include <SDL.h>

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
#include "platform/vga.h"
#include "platform/window_events.h"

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
    // What was presented last: the frame, the DAC and the start offset, to skip presenting it again.
    std::vector<uint8_t> shown;
    bool exposed = true;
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
    p.renderer = SDL_CreateRenderer(p.window, -1, 0);
    if (!p.renderer) return false;
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
        p.interval = std::chrono::nanoseconds(1000000000 / mode.refresh_rate);
    }
    SDL_ShowCursor(SDL_DISABLE);  // the game draws its own cursor
    return true;
}

// A window position in pixels of the 320 × 200 picture.
void PicturePosition(const Presentation& p, int wx, int wy, int& x, int& y) {
    int w = 1, h = 1;
    SDL_GetWindowSize(p.window, &w, &h);
    x = wx * kPictureWidth / (w > 0 ? w : 1);
    y = wy * kPictureHeight / (h > 0 ? h : 1);
    x = x < 0 ? 0 : (x >= kPictureWidth ? kPictureWidth - 1 : x);
    y = y < 0 ? 0 : (y >= kPictureHeight ? kPictureHeight - 1 : y);
}

MouseButton ButtonOf(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return MouseButton::Left;
        case SDL_BUTTON_RIGHT: return MouseButton::Right;
        case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
        default: return MouseButton::None;
    }
}

void HandleQuit() {
    // The game hears a close as its quit request when a sink listens; without one the program ends.
    if (WindowEventSinkCount() == 0) ExitProgram(0);
    WindowEvent event{WindowEventKind::Quit};
    DispatchWindowEvent(event);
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

void PollWindow() {
    Presentation& p = State();
    if (!p.window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        WindowEvent event{WindowEventKind::KeyDown};
        switch (e.type) {
            case SDL_QUIT: HandleQuit(); continue;
            case SDL_WINDOWEVENT: p.exposed = true; continue;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                event.kind = e.type == SDL_KEYDOWN ? WindowEventKind::KeyDown : WindowEventKind::KeyUp;
                event.scancode = e.key.keysym.scancode;
                event.repeat = e.key.repeat != 0;
                break;
            case SDL_MOUSEMOTION:
                event.kind = WindowEventKind::MouseMove;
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

void CaptureAtExit() { CaptureFrameOnRequest(); }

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
    if (!Setting("CAPTURE").empty()) std::atexit(CaptureAtExit);
    if (p.headless) return;
    AddPumpHook(PollWindow);
    SetRetraceHook(PresentIfDue);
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
    SDL_RenderClear(p.renderer);
    SDL_RenderCopy(p.renderer, p.texture, nullptr, nullptr);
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
    IndexedImage image;
    image.width = width;
    image.height = height;
    const size_t total = static_cast<size_t>(width) * height;
    const uint32_t offset = PresentationOffset();
    const uint8_t* frame = FramePixels();
    image.pixels.assign(total, 0);
    if (offset < total) std::memcpy(image.pixels.data(), frame + offset, total - offset);
    const uint8_t* dac = DacEntries();
    for (int i = 0; i < 768; ++i) image.palette[i] = EightBit(dac[i]);
    image.paletteCount = 256;
    return WritePngFile(path, image, error);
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
