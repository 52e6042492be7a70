#include "interface/sidebar.h"

void Sidebar::OneTimeInit() { PowerBar::OneTimeInit(); }

void Sidebar::Init() { PowerBar::Init(); }

void Sidebar::ResetButtons() { PowerBar::ResetButtons(); }

void Sidebar::LoadTheater(int32_t theater) { PowerBar::LoadTheater(theater); }

void Sidebar::AI(int32_t& key, int32_t x, int32_t y) { PowerBar::AI(key, x, y); }

void Sidebar::Draw(bool complete) { PowerBar::Draw(complete); }

void Sidebar::EncodePointers() { PowerBar::EncodePointers(); }

void Sidebar::DecodePointers() { PowerBar::DecodePointers(); }

void Sidebar::RefreshCells(CellNumber cell, const int16_t* offsets) { PowerBar::RefreshCells(cell, offsets); }
