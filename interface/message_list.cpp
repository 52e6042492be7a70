/*
 * Keeps a short stack of text lines, oldest first, that vanish by the tick clock, one of which may
 * be open for typing. A line's text stays in one slot for the line's whole life, while the
 * pointers in lines_ shift down as older lines go. Adding, editing and expiring share lines_,
 * used_ and the edit fields, and RemoveAt is the one place where a single line leaves them. Enter
 * and Esc merely mark the edit line as due, so the owner must go on calling Expire.
 */
#include "interface/message_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/keyboard.h"
#include "core/mouse.h"
#include "core/timer.h"

MessageList TheMessageList;

namespace {

// An expiry tick that the next Expire always passes.
constexpr int32_t kExpireNow = 1;

int32_t Now() { return TickClock.Time(); }

}  // namespace

MessageList::~MessageList() { Reset(0, 0, 0, 0, 0); }

void MessageList::Reset(int32_t x, int32_t y, int32_t lines, int32_t characters, int32_t spacing) {
    for (int32_t i = 0; i < count_; ++i) delete lines_[i];
    lines_.fill(nullptr);
    count_ = 0;
    std::fill(std::begin(used_), std::end(used_), false);
    x_ = x;
    y_ = y;
    // With a line count of 0 AddMessage skips its test for a full list, and the ten slots are the
    // limit.
    max_lines_ = std::min(lines, kSlotCount);
    max_characters_ = std::min(characters, kMostCharacters);
    spacing_ = spacing;
    edit_line_ = nullptr;
    edit_text_ = nullptr;
    edit_length_ = 0;
    prefix_length_ = 0;
}

int32_t MessageList::FreeSlot() const {
    for (int32_t i = 0; i < kSlotCount; ++i) {
        if (!used_[i]) return i;
    }
    return -1;
}

// Compares addresses, not characters: a label points at its slot's buffer, so lines of equal text
// still have different slots.
int32_t MessageList::SlotOf(const TextLabel* line) const {
    for (int32_t i = 0; i < kSlotCount; ++i) {
        if (line->Text() == slots_[i]) return i;
    }
    return -1;
}

void MessageList::RemoveAt(int32_t i) {
    MessageLine* const line = lines_[i];
    if (line == edit_line_) {
        edit_line_ = nullptr;
        edit_text_ = nullptr;
    }
    // The slot has to be found before the delete, since SlotOf asks the line for its text.
    const int32_t slot = SlotOf(line);
    if (slot >= 0) used_[slot] = false;
    delete line;
    for (int32_t j = i; j + 1 < count_; ++j) lines_[j] = lines_[j + 1];
    lines_[--count_] = nullptr;
}

void MessageList::LayOut() {
    for (int32_t i = 0; i < count_; ++i) lines_[i]->MoveToRow(y_ + i * spacing_);
}

TextLabel* MessageList::AddMessage(const char* text, int32_t colour, uint32_t style, int32_t ticks) {
    if (text == nullptr) text = "";
    for (int32_t i = 0; i < count_; ++i) {
        MessageLine* const line = lines_[i];
        if (std::strcmp(line->Text(), text) == 0 && line->colour == colour && line->style == style)
            return line;
    }
    if (max_lines_ > 0 && count_ + 1 > max_lines_) {
        // The oldest line makes room, but the open edit line stays.
        int32_t oldest = 0;
        if (count_ > 0 && lines_[0] == edit_line_) oldest = 1;
        // With room for one line, and that the edit line, oldest is 1 and count_ is 1: nothing may
        // go and the message is refused.
        if (oldest >= count_) return nullptr;
        RemoveAt(oldest);
        LayOut();
    }
    const int32_t slot = FreeSlot();
    if (slot < 0 || count_ >= kSlotCount) return nullptr;
    used_[slot] = true;
    std::memset(slots_[slot], 0, kSlotSize);
    // A text longer than a slot is cut to it.
    std::snprintf(slots_[slot], kSlotSize, "%s", text);
    auto* const line = new MessageLine(slots_[slot], x_, y_ + count_ * spacing_, colour, style);
    // An expiry of 0 means that the line stays. A line added at tick 1000 for 600 ticks gets 1600
    // and goes at the first Expire after that tick.
    line->userData = ticks == -1 ? 0 : Now() + ticks;
    lines_[count_++] = line;
    return line;
}

// With 28 characters allowed and a prefix of 40, the smaller of 27 and 17 leaves room for 17.
int32_t MessageList::TypedRoom() const {
    // The slot holds at most kLongestText characters, the prefix included.
    return std::max(0, std::min(max_characters_ - 1, kLongestText - prefix_length_));
}

TextLabel* MessageList::StartEdit(int32_t colour, uint32_t style, const char* prefix) {
    if (edit_line_ != nullptr) return nullptr;
    if (prefix == nullptr) prefix = "";
    TextLabel* const line = AddMessage(prefix, colour, style, -1);
    if (line == nullptr) return nullptr;
    edit_line_ = static_cast<MessageLine*>(line);
    edit_text_ = slots_[SlotOf(line)];
    // Measured in the slot, after AddMessage has cut the prefix, so that typing starts at the
    // stored end.
    prefix_length_ = static_cast<int32_t>(std::strlen(edit_text_));
    edit_length_ = prefix_length_;
    return line;
}

const char* MessageList::EditText() const {
    return edit_text_ == nullptr ? nullptr : edit_text_ + prefix_length_;
}

int32_t MessageList::EditKey(int32_t& key) {
    const int32_t number = key & 0xFF;
    if (key == 0 || number == kKeyLeftButton || number == kKeyRightButton || edit_line_ == nullptr)
        return kEditNothing;
    const int32_t ascii = KeyToAscii(static_cast<uint16_t>(key)) & 0xFF;
    // While the line is open it takes every key, also those it ignores and the releases.
    key = 0;
    switch (ascii) {
        // The text stays readable through EditText until the next Expire removes the line, so a
        // caller has to fetch it on kEditSend before then.
        case kCharEnter: edit_line_->userData = kExpireNow; return kEditSend;
        case kCharEscape: edit_line_->userData = kExpireNow; return kEditNothing;
        case kCharBackspace:
            if (edit_length_ <= prefix_length_) return kEditNothing;
            edit_text_[--edit_length_] = '\0';
            edit_line_->FlagToRedraw();
            return kEditRemoved;
        default:
            if (ascii < 32 || ascii > 127 || edit_length_ - prefix_length_ >= TypedRoom())
                return kEditNothing;
            edit_text_[edit_length_++] = static_cast<char>(ascii);
            edit_text_[edit_length_] = '\0';
            edit_line_->FlagToRedraw();
            return kEditAdded;
    }
}

bool MessageList::Expire() {
    const int32_t now = Now();
    bool removed = false;
    for (int32_t i = 0; i < count_;) {
        const int32_t expiry = lines_[i]->userData;
        if (expiry != 0 && now > expiry) {
            // The following line slides into index i, so i is not advanced here.
            RemoveAt(i);
            removed = true;
        } else {
            ++i;
        }
    }
    if (removed) LayOut();
    return removed;
}

void MessageList::CloseEdit() {
    for (int32_t i = 0; i < count_; ++i) {
        if (lines_[i] != edit_line_) continue;
        RemoveAt(i);
        LayOut();
        return;
    }
}

void MessageList::Draw() {
    if (count_ == 0) return;
    MouseHide();
    for (int32_t i = 0; i < count_; ++i) lines_[i]->Draw(true);
    MouseShow();
}

void MessageList::SetLabelWidth(int32_t width) {
    for (int32_t i = 0; i < count_; ++i) lines_[i]->clipWidth = width;
}
