#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Scenario files from a compact description. A description is the scenario INI itself with a few
// helps on top:
// - "[Legend]": lines "C=KIND NAME" give the grid character C a meaning; KIND is template, terrain,
//   overlay or smudge, NAME a type name of that kind.
// - "[Grid]": an optional first line "at=COLUMN,ROW" (default 0,0); every other line is one map row
//   from that corner, each character a legend character. '.' and ' ' leave a cell as it is. A
//   template character marks the template's top-left cell and fills its width × height icons.
// - "[Writer]": "Binary=no" writes the templates as a [TEMPLATE] section and makes no .BIN.
// - Everywhere else, "@COLUMN:ROW" stands for the cell number ROW × 64 + COLUMN, and a line without
//   '=' gets the next free key: 1, 2, 3, ... in [Briefing], 0, 1, 2, ... in the other sections.
// - Lines starting with ';' or '#' are comments; blank lines are dropped.
// Sections keep the order of their first appearance; the grid's terrain, overlays and smudges are
// appended to [TERRAIN], [OVERLAY] and [SMUDGE]. The INI is written with CR LF line ends.
struct ScenarioFiles {
    std::string ini;
    bool has_binary = true;
    std::vector<uint8_t> binary;  // 8192 bytes: {template, icon} per cell
};

// False, with the description's line number in `error`, for an unknown type name, a grid character
// without a legend, a cell outside the map or a malformed line.
bool EncodeScenario(std::string_view description, ScenarioFiles& files, std::string& error);

// Writes BASENAME.INI and, when there is one, BASENAME.BIN.
bool WriteScenarioFiles(const ScenarioFiles& files, const std::string& basename, std::string& error);

// A few lines about a scenario: [Basic] keys, [MAP], the sides with credits, the line count of each
// object section, the briefing, and the check value the game adds up from the INI text.
std::string DescribeScenario(const std::string& ini, const std::vector<uint8_t>* binary);

// The INI text's share of the scenario check: every byte up to the first NUL, unsigned.
uint32_t ScenarioTextCheck(std::string_view ini);
