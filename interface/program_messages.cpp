#include "interface/program_messages.h"

#include <cstdio>

#include "interface/game_text.h"
#include "interface/key_wait.h"
#include "interface/message_box.h"

namespace {

std::vector<ShownProgramMessage>& Shown = TheFrontEndRun.shown_program_messages;

}  // namespace

const std::vector<ShownProgramMessage>& ShownProgramMessages() { return Shown; }

void ClearShownProgramMessages() { Shown.clear(); }

int32_t ConsoleProgramMessage(const char* text, int32_t button1, int32_t button2) {
    std::printf("%s\n", text != nullptr ? text : "");
    // The strings may not be loaded yet: a label without its text prints empty.
    const auto label = [](int32_t number) {
        const char* text = GameText(number);
        return text != nullptr ? text : "";
    };
    if (button1 != 0) std::printf("[Enter] %s", label(button1));
    if (button2 != 0) std::printf("   [Esc] %s", label(button2));
    std::printf("\n");
    std::fflush(stdout);
    ReportMessageBox(text, button1 != 0 ? label(button1) : nullptr, button2 != 0 ? label(button2) : nullptr);
    const int32_t key = WaitForAnyKey();
    return button2 != 0 && key == 27 ? 1 : 0;
}

namespace {

// The box or the console form, whichever can show the message now.
int32_t AskProgramMessage(const char* text, int32_t button1, int32_t button2) {
    // A label whose text is not loaded (an empty text) would leave the box without that button; the
    // console form still names the keys.
    const auto loaded = [](int32_t number) {
        const char* label = GameText(number);
        return number == 0 || (label != nullptr && label[0] != '\0');
    };
    const bool labelsUp = loaded(button1) && loaded(button2);
    if (!MessageBoxCanShow() || !labelsUp) return ConsoleProgramMessage(text, button1, button2);
    int32_t caption = 0;
    return MessageBoxTextIds(caption, text, button1, button2);
}

}  // namespace

int32_t ProgramMessageBox(const char* text, int32_t button1, int32_t button2) {
    if (Shown.size() >= kShownProgramMessageLogSize) Shown.erase(Shown.begin());
    ShownProgramMessage record{};
    std::snprintf(record.text, sizeof record.text, "%s", text != nullptr ? text : "");
    record.button1 = button1;
    record.button2 = button2;
    record.showing = true;
    record.answer = -1;
    Shown.push_back(record);
    // Whoever watches the log may clear it while the message shows.
    const size_t at = Shown.size() - 1;
    const int32_t answer = AskProgramMessage(text, button1, button2);
    if (at < Shown.size()) {
        Shown[at].showing = false;
        Shown[at].answer = answer;
    }
    return answer;
}
