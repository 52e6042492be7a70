#include "interface/scroll_layer.h"

void ScrollLayer::ResetButtons() { HelpOverlay::ResetButtons(); }

void ScrollLayer::AI(int32_t& key, int32_t x, int32_t y) { HelpOverlay::AI(key, x, y); }

void ScrollLayer::EncodePointers() { HelpOverlay::EncodePointers(); }

void ScrollLayer::DecodePointers() { HelpOverlay::DecodePointers(); }
