#include "core/file_error_prompt.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/draw_primitives.h"
#include "core/font.h"
#include "core/keyboard.h"
#include "core/surface.h"
#include "core/text_window.h"
#include "core/video_mode.h"
#include "platform/input_script.h"
#include "platform/settings.h"

namespace {

constexpr int kPromptCapacity = 260;

constexpr const char kTextRetry[] = "\n Press any key to retry.\n Press <ESC> to exit program.\n";
constexpr const char kTextNoRetry[] = "\n Press any key to exit program.\n";
constexpr const char kWindowRetry[] = " Press any key to retry. Press <ESC> to exit program.";
constexpr const char kWindowNoRetry[] = " Press any key to exit program.";

FileErrorPromptHooks prompt_hooks;

// The key that answers the prompt: the next one from the key queue, or Esc when no key can come.
int WaitForPromptKey() {
    if (prompt_hooks.wait_for_key) return prompt_hooks.wait_for_key();
    const bool input_can_arrive =
        platform::InputScriptEventsLeft() > 0 || platform::Setting("VIDEO") != "headless";
    if (!KeyboardInstalled() || !input_can_arrive) return kKeyEscape;
    KeyQueueClear();
    return KeyGet();
}

constexpr int32_t kTextMode = 3;
constexpr int32_t kPromptWindow = 1;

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
        if (prompt_hooks.mouse_hide) prompt_hooks.mouse_hide();
        frame_ = TextWindows[kPromptWindow];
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
        if (prompt_hooks.mouse_show) prompt_hooks.mouse_show();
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
    std::unique_ptr<uint8_t[]> saved_;
};

void AppendBounded(char* out, int capacity, const char* text) {
    const size_t used = std::strlen(out);
    if (used + 1 >= static_cast<size_t>(capacity)) return;
    std::snprintf(out + used, capacity - used, "%s", text);
}

}  // namespace

void InstallFileErrorPrompt() { SetFileErrorPromptHook(PromptFileError); }

void SetFileErrorPromptHooks(const FileErrorPromptHooks& hooks) { prompt_hooks = hooks; }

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
    PromptWindow window;
    if (in_window) window.Show(message);
    const int key = WaitForPromptKey();
    if ((key & 0xFF) == kKeyEscape || !retry) return false;
    if (in_window) window.Restore();
    return true;
}
