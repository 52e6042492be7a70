/*
 * Drives the shared TheMessageList as a dialog's chat. Keys pass through the list's editor, and a
 * finished line goes to the send_ callback. Nothing typed is stored here, so Reset clears the list
 * for its other users too.
 */
#include "multiplayer/setup_chat.h"

#include "core/keyboard.h"
#include "interface/game_text.h"
#include "interface/message_list.h"
#include "interface/text_print.h"
#include "interface/widget.h"
#include "multiplayer/network_game.h"

namespace {

constexpr int32_t kLines = 4;
constexpr int32_t kCharacters = 28;
constexpr int32_t kLineSpacing = 7;

}  // namespace

void SetupChat::Reset() const { TheMessageList.Reset(x_, y_, kLines, kCharacters, kLineSpacing); }

bool SetupChat::Editing() const { return TheMessageList.IsEditing(); }

void SetupChat::OpenOrSend(int32_t colour) const {
    if (Editing()) {
        // Going through Key gives the button the same send path as a typed Enter.
        Key(kKeyEnter);
        return;
    }
    const char* const prefix = GameText(prefix_text_);
    TheMessageList.StartEdit(colour, kPrintMessageLine, prefix != nullptr ? prefix : "");
}

bool SetupChat::Key(uint16_t key) const {
    if (key == 0 || !Editing() || (key & kWidgetReport) != 0) return false;
    int32_t code = key;
    if (TheMessageList.EditKey(code) == MessageList::kEditSend) {
        // After Enter the line keeps its text until the next expiry takes it away.
        const char* const typed = TheMessageList.EditText();
        send_(typed != nullptr ? typed : "");
    }
    // key was not zero on entry, so a zero here means EditKey cleared the code because it used the
    // key.
    return code == 0;
}

bool SetupChat::Expire() const { return TheMessageList.Expire(); }

void SetupChat::Draw() const { TheMessageList.Draw(); }
