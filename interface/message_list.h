#pragma once

#include <array>
#include <cstdint>

#include "interface/text_label.h"

// One line of the list: a label the list moves up as older lines go.
class MessageLine : public TextLabel {
  public:
    using TextLabel::TextLabel;
    void MoveToRow(int32_t y) {
        y_ = y;
        FlagToRedraw();
    }
};

// The timed lines of text at the top left of the battlefield (the world's messages, chat from the
// other players) and the one chat line the player types into. Every line is a TextLabel whose text
// lives in one of ten slots of the list's own, so that no line shares its text with its caller.
class MessageList {
  public:
    static constexpr int32_t kSlotCount = 10;
    static constexpr int32_t kSlotSize = 58;
    // A slot's text is cut to this many characters.
    static constexpr int32_t kLongestText = kSlotSize - 1;
    static constexpr int32_t kMostCharacters = 28;

    // What EditKey did.
    static constexpr int32_t kEditNothing = 0;
    static constexpr int32_t kEditAdded = 1;
    static constexpr int32_t kEditRemoved = 2;
    static constexpr int32_t kEditSend = 3;

    MessageList() = default;
    ~MessageList();
    MessageList(const MessageList&) = delete;
    MessageList& operator=(const MessageList&) = delete;

    // Deletes every line, frees every slot and closes the edit line; the lines are then laid out from
    // (x, y), `spacing` pixels apart, at most `lines` of them (up to 10) and the edit line taking at
    // most `characters` - 1 typed characters (`characters` up to 28).
    void Reset(int32_t x, int32_t y, int32_t lines, int32_t characters, int32_t spacing);
    // Adds a line that expires after `ticks` of the tick clock (-1 never). A line of the same text,
    // colour and style is returned as it stands (its time is not renewed). When the list is full the
    // oldest line goes, never the open edit line. Null when no line can be made.
    TextLabel* AddMessage(const char* text, int32_t colour, uint32_t style, int32_t ticks);
    // Opens the edit line behind `prefix`; null when one is open already or no line can be made.
    TextLabel* StartEdit(int32_t colour, uint32_t style, const char* prefix);
    // The typed part of the edit line; null when none is open.
    const char* EditText() const;
    bool IsEditing() const { return edit_line_ != nullptr; }
    // Closes the edit line without sending it (its text goes with it).
    void CloseEdit();
    // While the edit line is open it takes every key but the mouse buttons (key set to 0) and answers
    // what it did with it (kEdit...).
    int32_t EditKey(int32_t& key);
    // Removes the lines whose time is over; true when one went.
    bool Expire();
    // Draws the lines (the mouse hidden meanwhile).
    void Draw();
    int32_t MessageCount() const { return count_; }
    // The width every line is printed in with tab stops (-1 none).
    void SetLabelWidth(int32_t width);

    // The i-th line from the oldest, null past the last.
    const TextLabel* Line(int32_t i) const { return i >= 0 && i < count_ ? lines_[i] : nullptr; }

  private:
    // Removes the line at index i, freeing its slot.
    void RemoveAt(int32_t i);
    void LayOut();
    int32_t FreeSlot() const;
    int32_t SlotOf(const TextLabel* line) const;
    // How many characters the edit line may hold behind its prefix.
    int32_t TypedRoom() const;

    std::array<MessageLine*, kSlotCount> lines_ = {};
    int32_t count_ = 0;
    char slots_[kSlotCount][kSlotSize] = {};
    bool used_[kSlotCount] = {};
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t max_lines_ = 0;
    int32_t max_characters_ = 0;
    int32_t spacing_ = 0;
    MessageLine* edit_line_ = nullptr;
    char* edit_text_ = nullptr;
    int32_t edit_length_ = 0;
    int32_t prefix_length_ = 0;
};

// The game's one message list.
extern MessageList TheMessageList;
