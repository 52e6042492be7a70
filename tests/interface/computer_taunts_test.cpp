/*
 * Shuffles taunt lines in place and queues a surrender, checking both against what must hold
 * whatever order the shuffle yields. Words are compared as sorted lists, so order is ignored while
 * lost, added or repeated words still show. The surrender test works on the global outgoing event
 * list and empties it before and after.
 */
#include "interface/computer_taunts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "world/event_queue.h"

namespace {

std::vector<std::string> SortedWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    std::sort(words.begin(), words.end());
    return words;
}

// The body is the line without its end marks: "surrender now?!." less three characters leaves
// "surrender now", while "!!!" leaves nothing.
TEST(ShuffleWords, KeepsEveryWordAndTheEndMarks) {
    const struct {
        const char* line;
        const char* end;
    } cases[] = {
        {"you will  never take   this base!", "!"},
        {"surrender now?!.", "?!."},
        {"one two three four five six seven", ""},
        {"alone", ""},
        {"", ""},
        {"   ", ""},
        {"!!!", "!!!"},
    };
    for (const auto& c : cases) {
        const std::string original = c.line;
        const std::string body = original.substr(0, original.size() - std::strlen(c.end));
        // The words in their first order, single-spaced.
        std::istringstream in(body);
        std::string unshuffled;
        for (std::string word; in >> word;) unshuffled += (unshuffled.empty() ? "" : " ") + word;
        bool changed = false;
        // One shuffle may happen to give the first order back, so a line passes if any of 20
        // rounds differs. Each round needs a fresh copy because the buffer is overwritten.
        for (int round = 0; round < 20; ++round) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%s", c.line);
            ShuffleWords(buffer);
            const std::string shuffled = buffer;
            // Stops here on a result shorter than its marks; the unsigned subtraction below would
            // wrap and substr would throw.
            ASSERT_GE(shuffled.size(), std::strlen(c.end)) << c.line;
            EXPECT_EQ(c.end, shuffled.substr(shuffled.size() - std::strlen(c.end))) << c.line;
            const std::string words = shuffled.substr(0, shuffled.size() - std::strlen(c.end));
            EXPECT_EQ(SortedWords(body), SortedWords(words)) << c.line;
            EXPECT_EQ(std::string::npos, words.find("  ")) << c.line;
            if (words != unshuffled) changed = true;
        }
        // Lines of one or two words are not required to change.
        if (SortedWords(body).size() > 2) {
            EXPECT_TRUE(changed) << c.line;
        }
    }
}

// Of w0 to w44 the result holds 40 words; the other five are dropped, not left in place.
TEST(ShuffleWords, MovesAtMostFortyWords) {
    std::string line;
    for (int i = 0; i < 45; ++i) line += "w" + std::to_string(i) + " ";
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    ShuffleWords(buffer.data());
    EXPECT_EQ(40u, SortedWords(buffer.data()).size());
    ShuffleWords(nullptr);
}

TEST(Surrender, QueuesTheDestructEventUnlessTheListIsFull) {
    OutgoingEventList.Reset();
    ASSERT_TRUE(QueueSurrender());
    EXPECT_EQ(1, OutgoingEventList.Count());
    EXPECT_EQ(EventType::Destruct, OutgoingEventList.At(0).Type());
    while (!OutgoingEventList.Full()) OutgoingEventList.Add(GameEvent());
    // A refused surrender must leave the count at capacity, so no queued event is pushed out.
    EXPECT_FALSE(QueueSurrender());
    EXPECT_EQ(kOutgoingEventCapacity, OutgoingEventList.Count());
    OutgoingEventList.Reset();
}

}  // namespace
