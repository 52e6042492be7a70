#include "interface/tab_bar.h"

void TabBar::OneTimeInit() { Sidebar::OneTimeInit(); }

void TabBar::AI(int32_t& key, int32_t x, int32_t y) { Sidebar::AI(key, x, y); }

void TabBar::Draw(bool complete) { Sidebar::Draw(complete); }

void TabBar::EncodePointers() { Sidebar::EncodePointers(); }

void TabBar::DecodePointers() { Sidebar::DecodePointers(); }
