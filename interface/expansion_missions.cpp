#include "interface/expansion_missions.h"

bool IsExpansionPresent() { return false; }
int32_t ExpansionMissionDialog() { return 0; }
int32_t MissionListBox::AddMission(int32_t, const char*, const char*) { return RowCount() - 1; }
int32_t MissionListBox::RowNumber(int32_t) const { return -1; }
MissionListBox::~MissionListBox() = default;
void MissionListBox::DrawRow(int32_t row, int32_t x, int32_t y, int32_t width, bool current) {
    ListBox::DrawRow(row, x, y, width, current);
}
