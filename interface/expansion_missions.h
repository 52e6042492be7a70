#pragma once

#include <cstdint>

#include "interface/list_box.h"

// The expansion missions: extra single-player scenarios numbered from 20 to 98, offered by the main
// menu when EXPAND.DAT is there.

constexpr int32_t kFirstExpansionMission = 20;
constexpr int32_t kLastExpansionMission = 98;

// True when EXPAND.DAT is a loose file or an entry of a registered archive; always false in 1.07,
// which has no expansion missions.
bool IsExpansionPresent();

// Lists every expansion scenario found, the first faction's then the second's (in 1.19 and older by
// number, both factions' side by side), each under its [Basic] Name, and lets the player pick one. 1
// when one was chosen (Enter or the first button), 0 when the player cancelled (Esc or the second
// button); either way the scenario globals name the current row, with the first faction's side when
// cancelled. Without rows Enter does nothing, and leaving answers 0 with the scenario globals as they
// were.
int32_t ExpansionMissionDialog();

// The list of the chooser: each row is a scenario number followed by the text shown.
class MissionListBox : public ListBox {
  public:
    using ListBox::ListBox;

    // Adds a row for scenario `number` with the text "PREFIX: NAME"; returns the row count - 1.
    int32_t AddMission(int32_t number, const char* prefix, const char* name);
    // The scenario number of a row; -1 for none.
    int32_t RowNumber(int32_t row) const;
    ~MissionListBox() override;

  protected:
    void DrawRow(int32_t row, int32_t x, int32_t y, int32_t width, bool current) override;
};
