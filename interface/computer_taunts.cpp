/*
 * Puts a taunt in the message list on behalf of a computer player, rearranges the words of a chat
 * line and asks the surrender question. A taunt is either a stock text or the last chat line,
 * sometimes shuffled. The choices come from a generator with its own state in TheFrontEndRun, so
 * the same seed gives the same run of numbers. SurrenderDialog only returns the answer; queuing
 * the surrender is a separate call to QueueSurrender.
 */
#include "interface/computer_taunts.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/keyboard.h"
#include "core/mouse.h"
#include "core/random.h"
#include "core/surface.h"
#include "core/video_state.h"
#include "interface/background_work.h"
#include "interface/box_drawing.h"
#include "interface/button.h"
#include "interface/dialog_caption.h"
#include "interface/display_steps.h"
#include "interface/game_text.h"
#include "interface/message_list.h"
#include "interface/multiplayer_state.h"
#include "interface/text_print.h"
#include "platform/timer_service.h"
#include "world/event_queue.h"
#include "world/house.h"

namespace {

constexpr size_t kMaxEndMarks = 19;
constexpr int kMaxWords = 40;

constexpr int32_t kSurrenderQuestion = 659;
constexpr int32_t kOkText = 37;
constexpr int32_t kCancelText = 27;
constexpr uint16_t kSurrender = kWidgetReport | 100;
constexpr uint16_t kKeepFighting = kWidgetReport | 101;

bool IsEndMark(char c) { return c == '!' || c == '.' || c == '?'; }

constexpr int32_t kFirstMultiplayerHouse = IndexOf(HouseId::kMulti1);
constexpr int32_t kTauntPrefix = 613;
constexpr int32_t kFirstTaunt = 614;
constexpr int32_t kTauntCount = 13;
constexpr int32_t kTauntTicks = 600;

uint32_t& TauntState = TheFrontEndRun.taunt_state;

// ShuffleWords asks for 0 to count and TauntRandom includes its upper bound, so a pick can equal
// count, which the shuffle draws again.
int TauntPick(int a, int b) { return TauntRandom(a, b); }

}  // namespace

void SeedTauntRandom(uint32_t seed) { TauntState = seed; }

// Both bounds can come up, and high must not be below low, since high = low - 1 would make the
// span 0. From state 1 the next state is 1103527590, whose upper 16 bits are 16838; for 0 to 3
// that gives 16838 % 4 = 2.
int32_t TauntRandom(int32_t low, int32_t high) {
    TauntState = TauntState * 1103515245u + 12345u;
    const uint32_t span = static_cast<uint32_t>(high - low) + 1u;
    return low + static_cast<int32_t>((TauntState >> 16) % span);
}

void SendComputerTaunt() {
    const House* computer = nullptr;
    for (int32_t id = kFirstMultiplayerHouse; id <= MaxPlayers() + 3 && computer == nullptr; ++id) {
        const House* house = HouseAt(HouseIdOf(id));
        if (house != nullptr && !house->IsHuman() && !house->IsDefeated()) computer = house;
    }
    if (computer == nullptr) return;
    const uint8_t colour = PlayerTextColorOf(computer->Scheme());
    const char* prefix = GameText(kTauntPrefix);
    if (prefix == nullptr) prefix = "";
    char line[2 * kLastChatLineSize];
    if (TauntRandom(0, 3) == 2) {
        char* chat = Multiplayer.Connection.LastChatLine;
        // This shuffles the stored chat line itself, so a later taunt starts from the new word
        // order.
        if (TauntRandom(0, 2) == 1) ShuffleWords(chat, TauntPick);
        if (chat[0] == '\0') return;
        std::snprintf(line, sizeof line, "%s %s", prefix, chat);
    } else {
        const char* taunt = GameText(kFirstTaunt + TauntRandom(0, kTauntCount - 1));
        std::snprintf(line, sizeof line, "%s %s", prefix, taunt != nullptr ? taunt : "");
    }
    TheMessageList.AddMessage(line, colour, kPrintMessageLine, kTauntTicks);
}

// Keeps up to 19 closing marks at the end and shuffles the words before them: "hold the line!!"
// can become "line hold the!!". Runs of spaces shrink to one, and words past the fortieth are
// dropped.
void ShuffleWords(char* text, int (*pick_word)(int a, int b)) {
    if (text == nullptr) return;
    if (pick_word == nullptr) pick_word = TableRandomPick;
    std::string line(text);
    size_t marks = 0;
    while (marks < kMaxEndMarks && marks < line.size() && IsEndMark(line[line.size() - 1 - marks])) ++marks;
    const std::string end = line.substr(line.size() - marks);
    line.resize(line.size() - marks);

    std::string words[kMaxWords];
    int count = 0;
    size_t at = 0;
    while (count < kMaxWords) {
        at = line.find_first_not_of(' ', at);
        if (at == std::string::npos) break;
        const size_t stop = line.find(' ', at);
        words[count++] = line.substr(at, stop == std::string::npos ? std::string::npos : stop - at);
        if (stop == std::string::npos) break;
        at = stop;
    }

    std::string result;
    bool used[kMaxWords] = {};
    for (int placed = 0; placed < count; ++placed) {
        int pick = pick_word(0, count);
        // The table is a permutation of every byte, so every word comes up within one turn of it.
        for (int draws = 0; draws < 256 && (pick >= count || used[pick]); ++draws) pick = pick_word(0, count);
        // If the draws keep missing, the first unused word is taken. There always is one, because
        // fewer than count words have been placed at this point.
        if (pick >= count || used[pick]) {
            pick = 0;
            while (used[pick]) ++pick;
        }
        used[pick] = true;
        if (!result.empty()) result += ' ';
        result += words[pick];
    }
    result += end;
    // Never longer than the line it came from.
    std::memcpy(text, result.c_str(), result.size() + 1);
}

bool QueueSurrender() {
    GameEvent event;
    return QueueEvent(MakeEvent(event, EventType::Destruct));
}

bool SurrenderDialog() {
    PixelView* const previous = SelectDrawSurface(&VisiblePage);
    TextButton yes(100, kOkText, kPrintDialogCentred, 110, 112, 45, 9);
    TextButton no(101, kCancelText, kPrintDialogCentred, 165, 112, 45, 9);
    no.AddTail(yes);

    bool redraw = true;
    // Stays false when game_frame ends the loop, so only the yes button or Enter gives a
    // surrender.
    bool answer = false;
    for (;;) {
        // The game goes on behind the box.
        if (ProgramLoop().game_frame()) break;
        if (redraw) {
            redraw = false;
            MouseHide();
            DrawDialogBackground(75, 73, 170, 53);
            DrawDialogCaption(0, 75, 73, 170);
            PrintTextId(kSurrenderQuestion, 160, 93, 3, 0, kPrintDialogCentred);
            yes.DrawAll(true);
            MouseShow();
        }
        const uint16_t key = yes.DispatchInput();
        if (key == kSurrender || key == kKeyEnter) {
            answer = true;
            break;
        }
        if (key == kKeepFighting || key == kKeyEscape) break;
    }
    // The buttons are locals, so the widget list must let go of them before they are destroyed.
    // The full redraw that follows paints over the box left on the screen.
    Widget::ForgetList();
    RestoreDrawSurface(previous);
    DrawRoutineTable.clear(HiddenPage, 0);
    FlagDisplayRedraw(true);
    DisplayRender();
    return answer;
}
