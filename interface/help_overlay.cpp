#include "interface/help_overlay.h"

void HelpOverlay::Init() { TabBar::Init(); }

void HelpOverlay::AI(int32_t& key, int32_t x, int32_t y) { TabBar::AI(key, x, y); }

void HelpOverlay::Draw(bool complete) { TabBar::Draw(complete); }

void HelpOverlay::EncodePointers() { TabBar::EncodePointers(); }

void HelpOverlay::DecodePointers() { TabBar::DecodePointers(); }

void HelpOverlay::ShowHelp(const char* text, int32_t x, int32_t y, int32_t colour, bool at_once) {
    TabBar::ShowHelp(text, x, y, colour, at_once);
}

bool HelpOverlay::ScrollMap(Facing facing, int32_t& distance, bool really) {
    return TabBar::ScrollMap(facing, distance, really);
}

void HelpOverlay::SetTacticalPosition(Coordinate coord) { TabBar::SetTacticalPosition(coord); }
