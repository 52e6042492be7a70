/*
 * Turns a text description of a scenario into INI text and an optional binary cell map, writes
 * both to disk, and prints a summary of a scenario. Encoding takes two passes: the first sorts the
 * lines into sections, legend and grid rows, the second places the grid, so the legend may stand
 * below the grid that uses it. The output is built last, so a faulty description leaves the
 * caller's files as they were. The summary works from the INI text and adds the cell map when one
 * is passed.
 */
#include "tools/lib/scenario_writer.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "core/ini_profile.h"
#include "tools/lib/cell_map_writer.h"
#include "tools/lib/file_io.h"
#include "world/game_check.h"
#include "world/house_type.h"
#include "world/overlay.h"
#include "world/smudge.h"
#include "world/terrain.h"
#include "world/tile_template.h"

namespace {

enum class LegendKind { Template, Terrain, Overlay, Smudge };

// The id counts within the types of its kind, so the same number means something else under
// another kind.
struct LegendEntry {
    LegendKind kind;
    std::string name;
    int32_t id;
};

struct Section {
    std::string name;
    std::vector<std::string> lines;  // "key=value"
    // Moves on only when a line without a key is stored.
    int32_t next_key = 0;
};

// The result is a view into the caller's text and must not outlive it. A carriage return at the
// end goes too, so a description with CR LF line ends reads like one with LF.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Returns false so that a caller can set the message and leave in one statement.
bool Fail(std::string& error, int line, const std::string& what) {
    error = "line " + std::to_string(line) + ": " + what;
    return false;
}

// Replaces every "@COLUMN:ROW" by its cell number.
bool ExpandCells(std::string_view text, std::string& out, int line, std::string& error) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '@') {
            out += text[i];
            continue;
        }
        char* end = nullptr;
        // strtol needs a terminated string, which a view does not promise, so the rest of the line
        // is copied.
        const std::string rest(text.substr(i + 1));
        const long column = std::strtol(rest.c_str(), &end, 10);
        if (end == rest.c_str() || *end != ':') return Fail(error, line, "a cell is written @COLUMN:ROW");
        const char* row_text = end + 1;
        const long row = std::strtol(row_text, &end, 10);
        if (end == row_text) return Fail(error, line, "a cell is written @COLUMN:ROW");
        // strtol accepts a minus sign, so both ends of the range are tested. A column of 64 would
        // otherwise turn silently into column 0 of the next row.
        if (column < 0 || column > 63 || row < 0 || row > 63)
            return Fail(error, line, "cell outside the map");
        out += std::to_string(row * 64 + column);
        // Leaves i on the last digit read, and the loop's own step then passes it. In "@10:2,5"
        // four characters follow the '@' before the comma, and the output becomes "138,5" (2 * 64
        // + 10 = 138).
        i += static_cast<size_t>(end - rest.c_str());
    }
    return true;
}

// Splits at the first blank, so the name may itself hold blanks. An unknown kind or name gives
// false, and the caller turns that into the error text.
bool ParseLegend(std::string_view value, LegendEntry& entry) {
    const size_t blank = value.find(' ');
    if (blank == std::string_view::npos) return false;
    const std::string kind(Trim(value.substr(0, blank)));
    entry.name = std::string(Trim(value.substr(blank + 1)));
    if (strcasecmp(kind.c_str(), "template") == 0) {
        entry.kind = LegendKind::Template;
        entry.id = TemplateTypeFromName(entry.name.c_str());
        // Templates have their own value for an unknown name; the other three kinds share the test
        // for a negative id at the end.
        return entry.id != kNoTemplate;
    }
    if (strcasecmp(kind.c_str(), "terrain") == 0) {
        entry.kind = LegendKind::Terrain;
        entry.id = TerrainTypeFromName(entry.name.c_str());
    } else if (strcasecmp(kind.c_str(), "overlay") == 0) {
        entry.kind = LegendKind::Overlay;
        entry.id = OverlayTypeFromName(entry.name.c_str());
    } else if (strcasecmp(kind.c_str(), "smudge") == 0) {
        entry.kind = LegendKind::Smudge;
        entry.id = SmudgeTypeFromName(entry.name.c_str());
    } else {
        return false;
    }
    return entry.id >= 0;
}

class Encoder {
  public:
    // Sections, legend and cells pile up in the members and are not cleared here, so an encoder
    // serves for one description.
    bool Run(std::string_view description, ScenarioFiles& files, std::string& error) {
        if (!ReadLines(description, error)) return false;
        if (!PlaceGrid(error)) return false;
        Emit(files);
        return true;
    }

  private:
    // Finds a section whatever its case, or appends it, which keeps the order of first appearance.
    // The reference points into a vector that a later call may move, so finish with it before
    // asking for another section.
    Section& SectionNamed(const std::string& name) {
        for (Section& section : sections_) {
            if (strcasecmp(section.name.c_str(), name.c_str()) == 0) return section;
        }
        // Briefing keys start at 1 because the summary reads the briefing from key 1 upwards.
        sections_.push_back(Section{name, {}, strcasecmp(name.c_str(), "Briefing") == 0 ? 1 : 0});
        return sections_.back();
    }

    bool ReadLines(std::string_view description, std::string& error) {
        std::string current;
        int number = 0;
        size_t start = 0;
        // With "<=" a text that ends in a line break yields one last empty line, which is skipped
        // below. Without a final break, end becomes the text's size and start passes it, which
        // ends the loop.
        while (start <= description.size()) {
            size_t end = description.find('\n', start);
            if (end == std::string_view::npos) end = description.size();
            const std::string_view line = Trim(description.substr(start, end - start));
            start = end + 1;
            ++number;
            if (line.empty() || line.front() == ';' || line.front() == '#') continue;
            if (line.front() == '[') {
                // The length test refuses "[]", since an empty name would look like no section at
                // all further down.
                if (line.back() != ']' || line.size() < 3)
                    return Fail(error, number, "malformed section header");
                current = std::string(line.substr(1, line.size() - 2));
                continue;
            }
            if (current.empty()) return Fail(error, number, "line outside a section");
            if (strcasecmp(current.c_str(), "Grid") == 0) {
                // The line number is kept with the row because the grid is checked only after the
                // whole description has been read, and its errors must still name the right line.
                grid_.emplace_back(number, std::string(line));
                continue;
            }
            const size_t equals = line.find('=');
            if (strcasecmp(current.c_str(), "Legend") == 0) {
                LegendEntry entry;
                // The '=' must be the second character, so a legend symbol is exactly one
                // character. A symbol defined twice keeps its last meaning, for the whole grid.
                if (equals != 1 || !ParseLegend(Trim(line.substr(2)), entry)) {
                    return Fail(error, number, "legend lines are C=KIND NAME with a known type");
                }
                legend_[line[0]] = entry;
                continue;
            }
            if (strcasecmp(current.c_str(), "Writer") == 0) {
                if (strncasecmp(std::string(line).c_str(), "Binary=no", 9) == 0) binary_ = false;
                continue;
            }
            std::string expanded;
            if (!ExpandCells(line, expanded, number, error)) return false;
            Section& section = SectionNamed(current);
            if (equals == std::string_view::npos) {
                // The first two keyless lines of a briefing become "1=..." and "2=...", those of
                // another section "0=..." and "1=...".
                expanded = std::to_string(section.next_key++) + "=" + expanded;
            }
            section.lines.push_back(expanded);
        }
        return true;
    }

    bool PlaceGrid(std::string& error) {
        int32_t column0 = 0;
        int32_t row = 0;
        for (size_t i = 0; i < grid_.size(); ++i) {
            const auto& [number, text] = grid_[i];
            // Only the first stored row can set the corner. It is skipped without advancing the
            // row, so the next line lands on the corner's own row.
            if (i == 0 && text.rfind("at=", 0) == 0) {
                if (std::sscanf(text.c_str() + 3, "%d,%d", &column0, &row) != 2 || column0 < 0 ||
                    column0 > 63 || row < 0 || row > 63) {
                    return Fail(error, number, "the grid corner is at=COLUMN,ROW on the map");
                }
                continue;
            }
            if (row > 63) return Fail(error, number, "grid row below the map");
            for (size_t c = 0; c < text.size(); ++c) {
                const char symbol = text[c];
                if (symbol == '.' || symbol == ' ') continue;
                const int32_t column = column0 + static_cast<int32_t>(c);
                if (column > 63) return Fail(error, number, "grid column right of the map");
                const auto found = legend_.find(symbol);
                if (found == legend_.end()) {
                    return Fail(error, number, std::string("no legend for '") + symbol + "'");
                }
                // With at=10,5 the third character of the first row is column 12 of row 5, cell 5
                // * 64 + 12 = 332.
                Place(found->second, row * 64 + column);
            }
            ++row;
        }
        return true;
    }

    // A template goes into the cell arrays and the list of template lines, and Emit picks which of
    // the two is used. The other kinds become INI lines at once.
    void Place(const LegendEntry& entry, int32_t cell) {
        const std::string key = std::to_string(cell);
        switch (entry.kind) {
            case LegendKind::Template: {
                const TemplateTypeRow& row = TemplateRowOf(static_cast<uint8_t>(entry.id));
                const int32_t width = row.width > 0 ? row.width : 1;
                const int32_t height = row.height > 0 ? row.height : 1;
                for (int32_t y = 0; y < height; ++y) {
                    for (int32_t x = 0; x < width; ++x) {
                        const int32_t column = cell % 64 + x;
                        const int32_t line = cell / 64 + y;
                        // Cells past the right or bottom edge are left out: without the column
                        // test the template would wrap round to the next row. The icon number
                        // still counts the full width, so with a width of 3 the cell at x 1, y 2
                        // gets icon 7.
                        if (column > 63 || line > 63) continue;
                        // Where templates overlap, the one placed later wins, in grid order from
                        // top to bottom and left to right.
                        grid_cells_.templates[line * 64 + column] = static_cast<uint8_t>(entry.id);
                        grid_cells_.icons[line * 64 + column] = static_cast<uint8_t>(y * width + x);
                    }
                }
                templates_.push_back(key + "=" + entry.name);
                break;
            }
            case LegendKind::Terrain:
                SectionNamed("TERRAIN").lines.push_back(key + "=" + entry.name + ",None");
                break;
            case LegendKind::Overlay: SectionNamed("OVERLAY").lines.push_back(key + "=" + entry.name); break;
            case LegendKind::Smudge: {
                Section& smudges = SectionNamed("SMUDGE");
                // A smudge names its cell twice, as the key and again inside the value.
                smudges.lines.push_back(key + "=" + entry.name + "," + key + ",0");
                break;
            }
        }
    }

    void Emit(ScenarioFiles& files) {
        // The section must exist before the loop below walks the list. With a binary map the
        // template lines are dropped, as the cells already hold them.
        if (!binary_ && !templates_.empty()) {
            Section& section = SectionNamed("TEMPLATE");
            section.lines.insert(section.lines.end(), templates_.begin(), templates_.end());
        }
        std::string& ini = files.ini;
        ini.clear();
        for (const Section& section : sections_) {
            if (!ini.empty()) ini += "\r\n";
            ini += "[" + section.name + "]\r\n";
            for (const std::string& line : section.lines) ini += line + "\r\n";
        }
        files.has_binary = binary_;
        files.binary = binary_ ? WriteCellMapBinary(grid_cells_) : std::vector<uint8_t>{};
    }

    std::vector<Section> sections_;
    std::vector<std::pair<int, std::string>> grid_;
    std::map<char, LegendEntry> legend_;
    std::vector<std::string> templates_;
    CellMapGrid grid_cells_;
    bool binary_ = true;
};

// Gives the fallback for a missing key, so the summary prints a value on every line.
std::string Value(const char* section, const char* key, const char* fallback, const std::string& ini) {
    char buffer[256];
    ProfileGetString(section, key, fallback, buffer, sizeof buffer, ini.c_str());
    return buffer;
}

int32_t SectionLineCount(const char* section, const std::string& ini) {
    // The keys of a section are part of the text, so a buffer of the text's size holds them. The
    // zero fill makes the walk below stop at once when nothing is written.
    std::vector<char> keys(ini.size() + 2, 0);
    // A null key asks for the names of all keys in the section, one after another, each ended by a
    // NUL and the list by an empty name.
    if (ProfileGetString(section, nullptr, "", keys.data(), static_cast<int>(keys.size()), ini.c_str()) ==
        nullptr) {
        return 0;
    }
    int32_t count = 0;
    for (const char* key = keys.data(); *key != 0; key += std::strlen(key) + 1) ++count;
    return count;
}

}  // namespace

bool EncodeScenario(std::string_view description, ScenarioFiles& files, std::string& error) {
    Encoder encoder;
    return encoder.Run(description, files, error);
}

// The INI goes first, so when the .BIN fails the new INI is already on disk.
bool WriteScenarioFiles(const ScenarioFiles& files, const std::string& basename, std::string& error) {
    if (!WriteWholeFile(basename + ".INI", std::vector<uint8_t>(files.ini.begin(), files.ini.end()))) {
        error = "cannot write " + basename + ".INI";
        return false;
    }
    if (files.has_binary && !WriteWholeFile(basename + ".BIN", files.binary)) {
        error = "cannot write " + basename + ".BIN";
        return false;
    }
    return true;
}

uint32_t ScenarioTextCheck(std::string_view ini) {
    uint32_t check = 0;
    for (const char byte : ini) {
        if (byte == 0) break;
        // The cast keeps bytes from 0x80 up from being sign-extended where char is signed.
        CrcStep(&check, static_cast<uint8_t>(byte));
    }
    return check;
}

std::string DescribeScenario(const std::string& ini, const std::vector<uint8_t>* binary) {
    std::ostringstream out;
    out << "player: " << Value("Basic", "Player", "GoodGuy", ini) << "\n";
    out << "build level: " << Value("Basic", "BuildLevel", "(scenario number)", ini) << "\n";
    out << "theme: " << Value("Basic", "Theme", "No Theme", ini) << "\n";
    out << "movies: intro " << Value("Basic", "Intro", "x", ini) << ", brief "
        << Value("Basic", "Brief", "x", ini) << ", win " << Value("Basic", "Win", "x", ini) << ", lose "
        << Value("Basic", "Lose", "x", ini) << ", action " << Value("Basic", "Action", "x", ini) << "\n";
    out << "map: " << Value("MAP", "Theater", "DESERT", ini) << " at " << Value("MAP", "X", "1", ini) << ","
        << Value("MAP", "Y", "1", ini) << " size " << Value("MAP", "Width", "62", ini) << "x"
        << Value("MAP", "Height", "62", ini) << "\n";
    for (HouseId id : kHouseIds) {
        const char* section = HouseTypeAt(id).ini_name;
        // Sides without a section, or with an empty one, are left out.
        if (SectionLineCount(section, ini) == 0) continue;
        // Credits are stored in hundreds, so a value of 30 prints as 3000.
        out << "side " << section << ": credits " << Value(section, "Credits", "0", ini) << "00, edge "
            << Value(section, "Edge", "North", ini) << "\n";
    }
    for (const char* section :
         {"Waypoints", "CellTriggers", "Triggers", "TeamTypes", "Base", "TEMPLATE", "TERRAIN", "UNITS",
          "INFANTRY", "STRUCTURES", "AIRCRAFT", "OVERLAY", "SMUDGE"}) {
        const int32_t count = SectionLineCount(section, ini);
        if (count > 0) out << section << ": " << count << " lines\n";
    }
    std::string briefing;
    // Stops at the first missing or empty key, so a gap in the numbering ends the briefing. The
    // size printed counts one blank after each line: lines of 10 and 5 characters give 17.
    for (int n = 1;; ++n) {
        const std::string line = Value("Briefing", std::to_string(n).c_str(), "", ini);
        if (line.empty()) break;
        briefing += line + " ";
    }
    if (!briefing.empty()) out << "briefing: " << briefing.size() << " characters\n";
    char check[16];
    std::snprintf(check, sizeof check, "%08X", ScenarioTextCheck(ini));
    out << "text check: " << check << "\n";
    if (binary != nullptr) {
        CellMapGrid grid;
        std::string error;
        if (ReadCellMapBinary(*binary, grid, error)) {
            int32_t cells = 0;
            // Id 255 marks a cell without a template.
            for (const uint8_t id : grid.templates) cells += id != 255 ? 1 : 0;
            std::snprintf(check, sizeof check, "%08X", CellMapCheck(grid));
            out << "cell map: " << cells << " cells with a template, check " << check << "\n";
        } else {
            // An unreadable cell map becomes a line of the summary, and the rest is still
            // returned.
            out << "cell map: " << error << "\n";
        }
    }
    return out.str();
}
