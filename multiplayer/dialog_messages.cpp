/*
 * Keeps a short list of timed chat lines and one line being typed, and draws them downward from a
 * fixed position. Adding and typing set a change flag; TakeChanged combines it with expiry,
 * reports the result and clears it, so a caller can redraw only when needed.
 */
#include "multiplayer/dialog_messages.h"

#include <cstdio>
#include <cstring>

#include "core/keyboard.h"
#include "interface/game_text.h"
#include "interface/text_print.h"
#include "world/world_text.h"

namespace {

constexpr size_t kLines = 4;
constexpr int32_t kLineSpacing = 7;
constexpr uint8_t kAreaColor = 12;
// Key numbers of the dialogs.
constexpr uint16_t kEnter = 43;
constexpr uint16_t kEscape = 110;
constexpr uint16_t kBackspaceCharacter = 8;

}  // namespace

void DialogMessages::Add(const char* line, int32_t color, int32_t ticks) {
    // A full area drops its oldest line to make room for the new one.
    if (lines_.size() == kLines) lines_.erase(lines_.begin());
    lines_.push_back({line, color, WorldTicks() + static_cast<uint32_t>(ticks)});
    changed_ = true;
}

bool DialogMessages::Expire() {
    const uint32_t now = WorldTicks();
    const size_t before = lines_.size();
    // The signed difference keeps the order right when the tick counter wraps: until 0x10 and now
    // 0xFFFFFFF8 give -24, so the line stays; at now 0x10 the difference is 0 and it goes.
    std::erase_if(lines_, [now](const Line& line) { return static_cast<int32_t>(now - line.until) >= 0; });
    return lines_.size() != before;
}

bool DialogMessages::TakeChanged() {
    // Expire stands first because it must run even when changed_ is already set.
    const bool changed = Expire() || changed_;
    changed_ = false;
    return changed;
}

void DialogMessages::Reset() {
    lines_.clear();
    CloseEdit();
    changed_ = true;
}

void DialogMessages::OpenEdit(int32_t color) {
    editing_ = true;
    edit_color_ = color;
    typed_[0] = 0;
    changed_ = true;
}

bool DialogMessages::Key(uint16_t key, std::string* sent) {
    changed_ = true;
    if ((key & 0xFF) == kEscape) {
        CloseEdit();
        return false;
    }
    if ((key & 0xFF) == kEnter) {
        // Closing clears only the editing flag, so typed_ still holds the text to copy. An empty
        // line closes too, but returns false.
        CloseEdit();
        *sent = typed_;
        return !sent->empty();
    }
    const uint16_t character = KeyToAscii(key);
    const size_t length = std::strlen(typed_);
    if (character == kBackspaceCharacter) {
        if (length > 0) typed_[length - 1] = 0;
    } else if (character >= ' ' && character < 0x7F && length + 1 < sizeof typed_) {
        typed_[length] = static_cast<char>(character);
        typed_[length + 1] = 0;
    }
    return false;
}

void DialogMessages::Draw() const {
    int32_t y = y_;
    for (const Line& line : lines_) {
        PrintText(line.text.c_str(), x_, y, line.color, kAreaColor, kChatStyle);
        y += kLineSpacing;
    }
    if (editing_) {
        char edit[96];
        std::snprintf(edit, sizeof edit, "%s%s_", GameText(prefix_text_), typed_);
        PrintText(edit, x_, y, edit_color_, kAreaColor, kChatStyle);
    }
}
