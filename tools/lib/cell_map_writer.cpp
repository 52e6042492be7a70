/*
 * Converts a map grid between memory, its binary file and an editable text form, and computes a
 * check value over it. Every path visits the cells row by row under the same index, so a grid
 * written by either writer reads back the same. The readers fill the caller's grid and report a
 * failure through their result and the error text.
 */
#include "tools/lib/cell_map_writer.h"

#include <bit>
#include <cstdio>
#include <sstream>

std::vector<uint8_t> WriteCellMapBinary(const CellMapGrid& grid) {
    std::vector<uint8_t> bytes;
    bytes.reserve(8192);
    for (size_t cell = 0; cell < 4096; ++cell) {
        bytes.push_back(grid.templates[cell]);
        bytes.push_back(grid.icons[cell]);
    }
    return bytes;
}

// The size is tested before anything is stored, so a refused file leaves the grid as it was. Cell
// 65 (row 1, column 1) comes from bytes 130 and 131.
bool ReadCellMapBinary(const std::vector<uint8_t>& bytes, CellMapGrid& grid, std::string& error) {
    if (bytes.size() != 8192) {
        error = "a map file holds 8192 bytes, not " + std::to_string(bytes.size());
        return false;
    }
    for (size_t cell = 0; cell < 4096; ++cell) {
        grid.templates[cell] = bytes[2 * cell];
        grid.icons[cell] = bytes[2 * cell + 1];
    }
    return true;
}

std::string FormatCellMapText(const CellMapGrid& grid) {
    std::string text;
    for (size_t row = 0; row < 64; ++row) {
        for (size_t column = 0; column < 64; ++column) {
            const size_t cell = row * 64 + column;
            if (column != 0) text += ' ';
            // Only template 255 with icon 0 may shrink to a dash, since the parser restores
            // exactly that pair; 255 with icon 7 is written as 255.7 to keep its icon.
            if (grid.templates[cell] == 255 && grid.icons[cell] == 0) {
                text += '-';
            } else {
                text += std::to_string(grid.templates[cell]) + "." + std::to_string(grid.icons[cell]);
            }
        }
        text += '\n';
    }
    return text;
}

namespace {

// Takes one to three digits and no sign or space; the length limit keeps the number at 999 or less
// before the range test. A failure leaves value alone.
bool ParseByte(const std::string& text, uint8_t& value) {
    if (text.empty() || text.size() > 3) return false;
    int number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    if (number > 255) return false;
    value = static_cast<uint8_t>(number);
    return true;
}

}  // namespace

// Rows are stored as they are read, so a failure can leave the grid partly overwritten.
bool ParseCellMapText(std::string_view text, CellMapGrid& grid, std::string& error) {
    std::istringstream lines{std::string(text)};
    std::string line;
    size_t row = 0;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Skipped lines still count in lineNumber, so errors match the numbering of the text
        // itself.
        if (line.empty() || line[0] == '#') continue;
        if (row == 64) {
            error = "line " + std::to_string(lineNumber) + ": more than 64 rows";
            return false;
        }
        std::istringstream cells(line);
        std::string token;
        size_t column = 0;
        while (cells >> token) {
            if (column == 64) {
                error = "line " + std::to_string(lineNumber) + ": more than 64 cells";
                return false;
            }
            const size_t cell = row * 64 + column;
            const size_t dot = token.find('.');
            if (token == "-") {
                grid.templates[cell] = 255;
                grid.icons[cell] = 0;
            } else if (dot == std::string::npos || !ParseByte(token.substr(0, dot), grid.templates[cell]) ||
                       !ParseByte(token.substr(dot + 1), grid.icons[cell])) {
                error =
                    "line " + std::to_string(lineNumber) + ": \"" + token + "\" is not TEMPLATE.ICON or -";
                return false;
            }
            ++column;
        }
        if (column != 64) {
            error = "line " + std::to_string(lineNumber) + ": " + std::to_string(column) + " cells, not 64";
            return false;
        }
        ++row;
    }
    if (row != 64) {
        error = std::to_string(row) + " rows, not 64";
        return false;
    }
    return true;
}

uint32_t CellMapCheck(const CellMapGrid& grid) {
    uint32_t check = 0;
    for (size_t cell = 0; cell < 4096; ++cell) {
        for (const uint8_t byte : {grid.templates[cell], grid.icons[cell]}) {
            // Sign extension makes template 255 add 0xFFFFFFFF, which is minus one with
            // wraparound: from a check of 0, an empty cell gives 0xFFFFFFFF, and its icon 0 only
            // rotates that.
            check =
                std::rotl(check, 1) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(byte)));
        }
    }
    return check;
}
