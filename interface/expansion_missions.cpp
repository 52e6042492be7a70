#include "interface/expansion_missions.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/game_build.h"
#include "core/game_file.h"
#include "core/ini_profile.h"
#include "core/keyboard.h"
#include "core/mix_archive.h"
#include "core/mouse.h"
#include "core/surface.h"
#include "interface/background_work.h"
#include "interface/box_drawing.h"
#include "interface/button.h"
#include "interface/dialog_caption.h"
#include "interface/key_wait.h"
#include "interface/program_messages.h"
#include "interface/text_print.h"
#include "platform/timer_service.h"
#include "world/scenario.h"

namespace {

constexpr int32_t kChooseText = 37;
constexpr int32_t kCancelText = 27;
constexpr int32_t kCaptionText = 217;
// The caption of the builds that list the missions by number, both factions' side by side.
constexpr int32_t kInterleavedCaptionText = 600;
constexpr int32_t kChooseId = 200;
constexpr int32_t kCancelId = 201;
constexpr int32_t kListId = 202;
constexpr uint16_t kChoose = kWidgetReport | kChooseId;
constexpr uint16_t kCancel = kWidgetReport | kCancelId;

constexpr const char* kFirstFactionPrefix = "KEL: ";
constexpr const char* kSecondFactionPrefix = "ZUR: ";

// A scenario's name is looked for in the first 1,000 bytes of its file only.
constexpr int32_t kNameWindow = 1000;
constexpr int32_t kNameSize = 128;
constexpr int32_t kNumberSize = 4;
// A row's block beyond its name: the number, the prefix and the terminator, with room to spare.
constexpr size_t kRowOverhead = 30;

// The [Basic] Name of a scenario file, "x" when it has none within the window.
void ReadScenarioName(GameFile& file, char (&name)[kNameSize]) {
    char window[kNameWindow + 3] = {};
    const int32_t read = file.Read(window, kNameWindow);
    const int32_t end = read > 0 ? read : 0;
    window[end] = '\r';
    window[end + 1] = '\n';
    window[end + 2] = 0;
    ProfileGetString("Basic", "Name", "x", name, kNameSize, window);
}

// Adds the row of one faction's expansion scenario `number` when its file is there.
void AddMissionRow(MissionListBox& list, int32_t number, int32_t player, const char* prefix) {
    char base[kScenarioNameSize];
    ScenarioFileName(base, static_cast<uint32_t>(number), player, 0, 0);
    char file_name[kScenarioNameSize + 4];
    std::snprintf(file_name, sizeof file_name, "%s.INI", base);
    GameFile file(file_name);
    if (!file.IsAvailable() || !file.Open(FileRights::Read)) return;
    char name[kNameSize];
    ReadScenarioName(file, name);
    file.Close();
    list.AddMission(number, prefix, name);
}

// 1.20 and later list every mission of the first faction, then every one of the second; the older
// builds go by scenario number, the first faction's mission of a number before the second's.
bool ListsFactionByFaction() { return GameBuild::AtLeast(GameVersion::V120); }

void AddMissionRows(MissionListBox& list) {
    if (ListsFactionByFaction()) {
        for (int32_t number = kFirstExpansionMission; number <= kLastExpansionMission; ++number)
            AddMissionRow(list, number, 0, kFirstFactionPrefix);
        for (int32_t number = kFirstExpansionMission; number <= kLastExpansionMission; ++number)
            AddMissionRow(list, number, 1, kSecondFactionPrefix);
        return;
    }
    for (int32_t number = kFirstExpansionMission; number <= kLastExpansionMission; ++number) {
        AddMissionRow(list, number, 0, kFirstFactionPrefix);
        AddMissionRow(list, number, 1, kSecondFactionPrefix);
    }
}

}  // namespace

bool IsExpansionPresent() {
    // 1.07 has no expansion missions: it does not look for the marker at all.
    if (GameBuild::Is107()) return false;
    GameFile marker("EXPAND.DAT");
    return marker.IsAvailable();
}

MissionListBox::~MissionListBox() {
    for (int32_t row = 0; row < RowCount(); ++row) delete[] RowText(row);
}

int32_t MissionListBox::AddMission(int32_t number, const char* prefix, const char* name) {
    const size_t size = std::strlen(name) + kRowOverhead;
    char* const block = new char[size];
    std::memcpy(block, &number, kNumberSize);
    std::snprintf(block + kNumberSize, size - kNumberSize, "%s%s", prefix, name);
    return AddRow(block);
}

int32_t MissionListBox::RowNumber(int32_t row) const {
    if (row < 0 || row >= RowCount()) return -1;
    int32_t number = 0;
    std::memcpy(&number, RowText(row), kNumberSize);
    return number;
}

void MissionListBox::DrawRow(int32_t row, int32_t x, int32_t y, int32_t width, bool current) {
    const char* const block = RowText(row);
    if (block != nullptr) DrawRowText(block + kNumberSize, x, y, width, current);
}

int32_t ExpansionMissionDialog() {
    TextButton choose(kChooseId, kChooseText, kPrintDialogFont, 47, 166, kSizeFromLabel, kSizeFromLabel);
    TextButton cancel(kCancelId, kCancelText, kPrintDialogFont, 228, 166, kSizeFromLabel, kSizeFromLabel);
    MissionListBox list(kListId, 52, 39, 216, 122, kPrintDialogFont, RetrieveMixData("BTN-UP.SHP"),
                        RetrieveMixData("BTN-DN.SHP"));
    cancel.AddTail(choose);
    list.AddTail(choose);
    AddMissionRows(list);

    PixelView* const previous = SelectDrawSurface(&ScreenSurface);
    bool drawn = false;
    int32_t result = -1;
    while (result < 0) {
        BackgroundCallback();
        if (!drawn) {
            drawn = true;
            MouseHide();
            DrawDialogBackground(42, 19, 236, 162);
            DrawDialogCaption(ListsFactionByFaction() ? kCaptionText : kInterleavedCaptionText, 42, 19, 236);
            choose.DrawAll(true);
            MouseShow();
        }
        const uint16_t key = choose.DispatchInput();
        // Without rows there is nothing to choose: Enter and the first button do nothing.
        if ((key == kKeyEnter || key == kChoose) && list.RowCount() > 0) {
            const char* const text = list.CurrentRowText() + kNumberSize;
            ScenarioSide =
                std::strncmp(text, kFirstFactionPrefix, std::strlen(kFirstFactionPrefix)) == 0 ? 0 : 1;
            result = 1;
        } else if (key == kKeyEscape || key == kCancel || NoInputCanCome()) {
            // A headless run whose input has ended cannot choose any more: it cancels.
            if (list.RowCount() > 0) ScenarioSide = 0;
            result = 0;
        } else if (key == 0) {
            platform::IdleWait();
        }
    }
    if (list.RowCount() > 0) {
        ScenarioDirection = 0;
        PlayerFaction = HouseId::kGoodGuy;
        ScenarioNumber = static_cast<uint32_t>(list.RowNumber(list.CurrentRow()));
    }
    Widget::ForgetList();
    RestoreDrawSurface(previous);
    return result;
}
