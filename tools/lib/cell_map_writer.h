#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The map file "<scenario>.BIN": 4096 records of two bytes in cell order (row × 64 + column), the
// template id (255 none) and the icon. Its text form is a grid of 64 lines of 64 cells, each cell
// "TEMPLATE.ICON" or "-" for a cell without a template (icon 0); '#' starts a comment line.

struct CellMapGrid {
    std::array<uint8_t, 4096> templates;
    std::array<uint8_t, 4096> icons;

    CellMapGrid() {
        templates.fill(255);
        icons.fill(0);
    }
};

std::vector<uint8_t> WriteCellMapBinary(const CellMapGrid& grid);
// False for a file that is not exactly 8192 bytes.
bool ReadCellMapBinary(const std::vector<uint8_t>& bytes, CellMapGrid& grid, std::string& error);

std::string FormatCellMapText(const CellMapGrid& grid);
// False, with the line named, for a malformed grid (64 lines of 64 cells).
bool ParseCellMapText(std::string_view text, CellMapGrid& grid, std::string& error);

// The check value the game adds up when it reads the file: every template byte, then its icon byte,
// as signed values, each step rotating left by one and adding (no empty-icon substitution here).
uint32_t CellMapCheck(const CellMapGrid& grid);
