#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "multiplayer/network_game.h"

// The message area of a set-up dialog (network or serial): the last four chat lines, each until its
// time runs out, and the line being typed, with its prefix text, below them.
class DialogMessages : public NetDialogMessages {
  public:
    DialogMessages(int32_t x, int32_t y, int32_t prefix_text) : x_(x), y_(y), prefix_text_(prefix_text) {}

    void Add(const char* line, int32_t color, int32_t ticks) override;
    // True when a line ran out.
    bool Expire();
    // True when anything changed since the last call (a line added, typed or run out).
    bool TakeChanged();
    void Reset();

    bool Editing() const { return editing_; }
    void OpenEdit(int32_t color);
    void CloseEdit() { editing_ = false; }
    // A key for the line being typed: true with the typed text in `sent` when it is to be sent.
    bool Key(uint16_t key, std::string* sent);
    void Draw() const;

  private:
    struct Line {
        std::string text;
        int32_t color;
        uint32_t until;
    };
    int32_t x_, y_;
    int32_t prefix_text_;
    std::vector<Line> lines_;
    bool editing_ = false;
    bool changed_ = true;
    int32_t edit_color_ = 0;
    char typed_[kChatTextSize] = "";
};
