#pragma once

#include <cstdint>
#include <functional>

// The chat of a set-up dialog (network or serial): the game's one message list, laid out in the
// dialog's message area (four lines of at most 28 characters, 7 pixels apart), and its edit line,
// which the player opens with a prefix text and types into. Every line the network or the link shows
// while the dialog is open (chat, the modem's connect text) lands in the same list.
class SetupChat {
  public:
    // `send` gets the typed text of a finished line.
    using Send = std::function<void(const char* text)>;
    SetupChat(int32_t x, int32_t y, int32_t prefix_text, Send send)
        : x_(x), y_(y), prefix_text_(prefix_text), send_(std::move(send)) {}

    // Empties the list and lays it out at the dialog's message area.
    void Reset() const;
    bool Editing() const;
    // The chat button, the M key or F4: opens the edit line behind the prefix text in a text colour;
    // while it is open, acts as Enter.
    void OpenOrSend(int32_t colour) const;
    // A key of the dialog: while the edit line is open it takes every key but the mouse buttons and
    // the widgets' reports, and Enter sends the typed text. True when the line took the key (the
    // dialog does nothing more with it).
    bool Key(uint16_t key) const;
    // Removes the lines whose time is over (the edit line after Enter or Esc); true when one went.
    bool Expire() const;
    // The lines, over the message area the dialog has drawn.
    void Draw() const;

  private:
    int32_t x_, y_;
    int32_t prefix_text_;
    Send send_;
};
