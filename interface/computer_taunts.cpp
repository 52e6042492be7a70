#include "interface/computer_taunts.h"

#include <cstring>
#include <string>

#include "core/random.h"

namespace {

constexpr size_t kMaxEndMarks = 19;
constexpr int kMaxWords = 40;

bool IsEndMark(char c) { return c == '!' || c == '.' || c == '?'; }

}  // namespace

void ShuffleWords(char* text) {
    if (text == nullptr) return;
    std::string line(text);
    size_t marks = 0;
    while (marks < kMaxEndMarks && marks < line.size() && IsEndMark(line[line.size() - 1 - marks])) ++marks;
    const std::string end = line.substr(line.size() - marks);
    line.resize(line.size() - marks);

    std::string words[kMaxWords];
    int count = 0;
    size_t at = 0;
    while (count < kMaxWords) {
        at = line.find_first_not_of(' ', at);
        if (at == std::string::npos) break;
        const size_t stop = line.find(' ', at);
        words[count++] = line.substr(at, stop == std::string::npos ? std::string::npos : stop - at);
        if (stop == std::string::npos) break;
        at = stop;
    }

    std::string result;
    bool used[kMaxWords] = {};
    for (int placed = 0; placed < count; ++placed) {
        int pick = TableRandomPick(0, count);
        // The table is a permutation of every byte, so every word comes up within one turn of it.
        for (int draws = 0; draws < 256 && (pick >= count || used[pick]); ++draws)
            pick = TableRandomPick(0, count);
        if (pick >= count || used[pick]) {
            pick = 0;
            while (used[pick]) ++pick;
        }
        used[pick] = true;
        if (!result.empty()) result += ' ';
        result += words[pick];
    }
    result += end;
    // Never longer than the line it came from.
    std::memcpy(text, result.c_str(), result.size() + 1);
}
