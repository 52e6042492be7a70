#include "core/file_error_prompt.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "core/draw_primitives.h"
#include "core/fatal.h"
#include "core/font.h"
#include "core/keyboard.h"
#include "core/mouse.h"
#include "core/palette.h"
#include "core/surface.h"
#include "core/text_window.h"
#include "core/video_mode.h"
#include "platform/input_script.h"
#include "platform/settings.h"
#include "platform/timer_service.h"
#include "platform/window.h"
#include "platform/window_events.h"

namespace {

constexpr int kPromptCapacity = 260;

constexpr const char kTextRetry[] = "\n Press any key to retry.\n Press <ESC> to exit program.\n";
constexpr const char kTextNoRetry[] = "\n Press any key to exit program.\n";
constexpr const char kWindowRetry[] = " Press any key to retry. Press <ESC> to exit program.";
constexpr const char kWindowNoRetry[] = " Press any key to exit program.";

// Whether a key can still come: from a window, or from an input script with events left.
bool InputCanArrive() {
    return platform::InputScriptEventsLeft() > 0 || platform::Setting("VIDEO") != "headless";
}

// The key that answers the prompt: the next one from the key queue, or Esc once no key can come.
int WaitForPromptKey() {
    if (!KeyboardInstalled()) return kKeyEscape;
    KeyQueueClear();
    platform::PumpWindowEvents();
    while (KeyPeek() == 0) {
        if (!InputCanArrive()) return kKeyEscape;
        platform::IdleWait();
        platform::PumpWindowEvents();
    }
    return KeyGet();
}

constexpr int32_t kTextMode = 3;
constexpr int32_t kPromptWindow = 1;
constexpr uint8_t kMaxColourLevel = 63;

const uint8_t* DisplayedPalette() { return PaletteShadow; }

constexpr FileErrorPromptServices kNullServices = {
    .message_palette = DisplayedPalette,
};

FileErrorPromptServices Installed = kNullServices;

// The colours the prompt is drawn with. The display shows the game's message palette, so that the
// prompt shows even when the screen had faded out. The text is drawn in the window's two colours
// whatever the text printed last left in the font's colour map: the background and a glyph's edges
// (values 0, 2 and 3: the shadow and the outline) in the paper, every other value of a glyph (plain
// or shaded ink) in the ink. Give back restores the colour map and, on a retry, what the display showed
// before.
class PromptColours {
  public:
    void Settle(int32_t ink, int32_t paper) {
        std::memcpy(saved_map_, FontColorMap(), kFontColorMapSize);
        uint8_t colours[kGlyphValues];
        std::fill(std::begin(colours), std::end(colours), static_cast<uint8_t>(ink));
        colours[0] = colours[kShadowValue] = colours[kOutlineValue] = static_cast<uint8_t>(paper);
        SetFontColorMap(colours, 0, kGlyphValues - 1);
        std::memcpy(saved_palette_, PaletteShadow, kPaletteBytes);
        SetDisplayPalette(FileErrorPrompt().message_palette());
    }

    // A shadow still unknown since the last mode change (its 255 filling) has nothing to give back.
    void GiveBack() {
        std::memcpy(FontColorMap(), saved_map_, kFontColorMapSize);
        const auto known = [](uint8_t c) { return c <= kMaxColourLevel; };
        if (std::all_of(std::begin(saved_palette_), std::end(saved_palette_), known))
            SetDisplayPalette(saved_palette_);
    }

  private:
    static constexpr int32_t kGlyphValues = 16;
    static constexpr int32_t kShadowValue = 2;
    static constexpr int32_t kOutlineValue = 3;

    uint8_t saved_map_[kFontColorMapSize] = {};
    Palette saved_palette_{};
};

// The prompt in text window 1: saves the drawing state and what the window covers, frames the window
// and prints the message inside it; Restore puts everything back.
class PromptWindow {
  public:
    void Show(const char* message) {
        surface_ = SelectDrawSurface(&VisiblePage);
        window_ = TextWindowSelect(kPromptWindow);
        font_ = FontSelect(CurrentFont);
        spacing_ = FontCharSpacing;
        FontCharSpacing = 0;
        MouseHide();
        frame_ = TextWindows[kPromptWindow];
        colours_.Settle(frame_.foreground, frame_.background);
        const int32_t x = frame_.x * kTextWindowColumnPixels;
        const int32_t width = frame_.width * kTextWindowColumnPixels;
        saved_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(width) * frame_.height]);
        if (saved_) {
            DrawRoutineTable.toBuffer(ScreenSurface, x, frame_.y, width, frame_.height, saved_.get(),
                                      static_cast<uint32_t>(width) * frame_.height);
        }
        TextWindowClear();
        ViewDrawBox(*CurrentDrawSurface, x, frame_.y, x + width - 1, frame_.y + frame_.height - 1,
                    frame_.foreground);
        TextWindow inner = frame_;
        inner.x += 1;
        inner.width -= 2;
        inner.y += 8;
        inner.height -= 16;
        inner.cursorX = 0;
        inner.cursorY = 0;
        TextWindows[kPromptWindow] = inner;
        TextWindowSelect(kPromptWindow);
        TextWindowPrintArguments(message, {});
    }

    void Restore() {
        TextWindows[kPromptWindow] = frame_;
        TextWindowSelect(kPromptWindow);
        if (saved_) {
            const int32_t x = frame_.x * kTextWindowColumnPixels;
            const int32_t width = frame_.width * kTextWindowColumnPixels;
            DrawRoutineTable.bufferToScreen(x, frame_.y, width, frame_.height, saved_.get(), ScreenSurface);
            saved_.reset();
        }
        colours_.GiveBack();
        MouseShow();
        TextWindowSelect(window_);
        FontSelect(font_);
        RestoreDrawSurface(surface_);
        FontCharSpacing = spacing_;
    }

  private:
    PixelView* surface_ = nullptr;
    int32_t window_ = 0;
    const uint8_t* font_ = nullptr;
    int16_t spacing_ = 0;
    TextWindow frame_{};
    PromptColours colours_;
    std::unique_ptr<uint8_t[]> saved_;
};

void AppendBounded(char* out, int capacity, const char* text) {
    const size_t used = std::strlen(out);
    if (used + 1 >= static_cast<size_t>(capacity)) return;
    std::snprintf(out + used, capacity - used, "%s", text);
}

}  // namespace

void InstallFileErrorPrompt() { SetFileErrorPromptHook(PromptFileError); }

const FileErrorPromptServices& FileErrorPrompt() { return Installed; }

const FileErrorPromptServices& NullFileErrorPromptServices() { return kNullServices; }

void InstallFileErrorPromptServices(const FileErrorPromptServices& services) {
    Installed.message_palette =
        services.message_palette ? services.message_palette : kNullServices.message_palette;
}

bool PromptFileError(FileErrorCode code, bool retry, const char* name) {
    char message[kPromptCapacity];
    FormatFileError(message, kPromptCapacity, code, name);
    if (!CurrentFont && VideoModeGet() != kTextMode) {
        VideoModeSet(-1);
        CurrentVideoMode = kTextMode;
        retry = false;
    }
    const bool in_window = VideoModeGet() != kTextMode;
    if (!in_window) {
        AppendBounded(message, kPromptCapacity, retry ? kTextRetry : kTextNoRetry);
        std::fputs(message, stdout);
        std::fflush(stdout);
    } else {
        AppendBounded(message, kPromptCapacity, retry ? kWindowRetry : kWindowNoRetry);
    }
    if (platform::VideoHeadless()) ReportLine(message);
    PromptWindow window;
    if (in_window) window.Show(message);
    const int key = WaitForPromptKey();
    if ((key & 0xFF) == kKeyEscape || !retry) return false;
    if (in_window) window.Restore();
    return true;
}
