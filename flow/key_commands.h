#pragma once

#include <cstdint>

#include "core/keyboard.h"
#include "multiplayer/chat_line.h"

// The battle's key commands. The main loop hands every key the display levels left over to ProcessKey,
// which hands it to the multiplayer chat line first (multiplayer/chat_line.h). Orders that change the game
// leave as game events through the outgoing event list; only the selection and the view change at once.

// The keys of the commands.
namespace CommandKey {
constexpr int32_t kFirstDigit = kKey1;  // 1 to 9, then 0
constexpr int32_t kLastDigit = kKey0;
constexpr int32_t kSurrender = kKeyR;
constexpr int32_t kAlly = kKeyA;
constexpr int32_t kStop = kKeyS;
constexpr int32_t kGuard = kKeyG;
constexpr int32_t kHomeBase = kKeyH;
constexpr int32_t kScatter = kKeyX;
constexpr int32_t kNextUnit = kKeyN;
constexpr int32_t kFirstChat = kFirstChatKey;  // F1 and on: a line to one player, the last to all
constexpr int32_t kFirstBookmark = kKeyF7;     // F7 to F10: the stored views
constexpr int32_t kLastBookmark = kKeyF10;
}  // namespace CommandKey

// The modifier of a command: ctrl wins over alt and alt over shift.
enum class KeyModifier : int32_t { kNone = 0, kShift = 1, kCtrl = 2, kAlt = 3 };
KeyModifier ModifierOf(int32_t key);

// Turns a key into its command; sets it to 0 when it used it up.
void ProcessKey(int32_t& key);
// The teams of the digit keys: select team n (none), add it to the selection (shift), select it and
// look at it (alt), or make the selection team n (ctrl).
void TeamKey(int32_t team, KeyModifier modifier);
// The four stored views of F7 to F10: any modifier stores the view, none returns to it.
void ViewBookmark(int32_t index, KeyModifier modifier);
