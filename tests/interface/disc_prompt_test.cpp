#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/mix_archive.h"
#include "core/search_path.h"
#include "flow/game_init.h"
#include "interface/game_text.h"
#include "interface/movie_calls.h"
#include "platform/disc.h"
#include "tests/interface/interface_fixture.h"

namespace {

// The prompts the request showed, and what the player does at each: change the disc, then answer.
struct PromptLog {
    std::vector<std::string> texts;
    std::function<void()> change;
    int32_t answer = 1;
};
PromptLog Prompts;

int32_t FakePrompt(const char* text) {
    Prompts.texts.emplace_back(text);
    if (Prompts.change) Prompts.change();
    return Prompts.answer;
}

class DiscPromptTest : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        DiscPrompt = FakePrompt;
        Prompts = PromptLog{};
        CurrentDiscIndex = -1;
        // Three discs; the first lacks the theater archive that every data disc holds. Two more hold
        // only one of the theater archive and the movies archive, which the older builds probe for.
        for (const char* disc : {"PLAIN", "FIRST", "SECOND", "THEATER", "MOVIES"}) MakeDirectory(disc);
        for (const char* disc : {"FIRST", "SECOND", "THEATER"})
            PackArchive(std::string(disc) + "/temperat.mix", {{"EMPTY.TXT", {1}}});
        for (const char* disc : {"FIRST", "SECOND", "MOVIES"})
            PackArchive(std::string(disc) + "/MOVIES.MIX", {{std::string(disc) + ".TXT", {2}}});
    }
    void TearDown() override {
        DiscPrompt = nullptr;
        CurrentDiscIndex = -1;
        InterfaceTest::TearDown();
    }
    void InsertDisc(const char* directory, const char* label) {
        platform::SetDiscDirectory(directory[0] == 0 ? "" : HostPath(directory), label);
    }
    static std::string Text(int32_t number) { return GameText(number); }
};

TEST_F(DiscPromptTest, TheDiscIsFoundByItsLabelAndItsTheaterArchive) {
    char first_disc[64];
    char second_disc[64];
    std::snprintf(first_disc, sizeof first_disc, GameText(688), 1, "KEL");
    std::snprintf(second_disc, sizeof second_disc, GameText(688), 2, "ZUR");
    struct Case {
        const char* what;
        const char* directory;  // "" no CD-ROM drive
        const char* label;
        bool expansion_archive_here;
        int32_t disc;
        // At the prompt the player puts this disc in (null: none) and answers (0 retry, 1 cancel).
        const char* new_directory;
        const char* new_label;
        int32_t answer;
        int result;
        std::vector<std::string> prompts;
        int32_t index_after;
        GameVersion build = GameVersion::V122;
    };
    const Case cases[] = {
        {"the first faction's disc", "FIRST", "KEL", false, 0, nullptr, nullptr, 1, 1, {}, 0},
        {"a label in other letters", "FIRST", "velmor", false, -1, nullptr, nullptr, 1, 1, {}, 2},
        {"no disc needed", "", "", false, -2, nullptr, nullptr, 1, 1, {}, -1},
        {"no CD-ROM drive", "", "", false, 0, nullptr, nullptr, 1, 0, {}, -1},
        {"a disc number past the table", "FIRST", "KEL", false, 3, nullptr, nullptr, 1, 0, {}, -1},
        {"the right label without the theater archive",
         "PLAIN",
         "KEL",
         false,
         0,
         nullptr,
         nullptr,
         1,
         0,
         {first_disc},
         -1},
        {"the other faction's disc, swapped at the prompt",
         "FIRST",
         "KEL",
         false,
         1,
         "SECOND",
         "ZUR",
         0,
         1,
         {second_disc},
         1},
        {"a taken-out disc put back", "GONE", "KEL", false, -1, "FIRST", "KEL", 0, 1, {Text(687)}, 0},
        {"the expansion disc without SC-001.MIX: any disc",
         "SECOND",
         "ZUR",
         false,
         2,
         nullptr,
         nullptr,
         1,
         1,
         {},
         1},
        {"the expansion disc with SC-001.MIX",
         "SECOND",
         "ZUR",
         true,
         2,
         "FIRST",
         "VELMOR",
         0,
         1,
         {Text(718)},
         2},
        {"refused", "FIRST", "KEL", false, 1, nullptr, nullptr, 1, 0, {second_disc}, -1},
        // clang-format off
        // Up to 1.20 a data disc is told by its movies archive instead of its theater archive.
        {"1.22: movies archive only", "MOVIES", "KEL", false, 0, nullptr, nullptr, 1, 0, {first_disc}, -1},
        {"1.20: movies archive only", "MOVIES", "KEL", false, 0, nullptr, nullptr, 1, 1, {}, 0,
         GameVersion::V120},
        {"1.20: theater archive only", "THEATER", "KEL", false, 0, nullptr, nullptr, 1, 0, {first_disc}, -1,
         GameVersion::V120},
        {"1.07: movies archive only", "MOVIES", "ZUR", false, -1, nullptr, nullptr, 1, 1, {}, 1,
         GameVersion::V107},
        // 1.20 asks for the expansion disc itself, with or without the expansion's archive.
        {"1.20: expansion, no SC-001.MIX", "SECOND", "ZUR", false, 2, "FIRST", "VELMOR", 0, 1,
         {Text(718)}, 2, GameVersion::V120},
        // Before 1.20 there is no expansion disc: only the two factions' discs are searched.
        {"1.20: any disc, expansion", "FIRST", "VELMOR", false, -1, nullptr, nullptr, 1, 1, {}, 2,
         GameVersion::V120},
        {"1.19: any disc, not expansion", "FIRST", "VELMOR", false, -1, "SECOND", "ZUR", 0, 1,
         {Text(687)}, 1, GameVersion::V119},
        {"1.19: no expansion disc", "FIRST", "VELMOR", true, 2, nullptr, nullptr, 1, 0, {}, -1,
         GameVersion::V119},
        {"1.18: no expansion disc", "FIRST", "VELMOR", false, 2, nullptr, nullptr, 1, 0, {}, -1,
         GameVersion::V118},
        // clang-format on
    };
    for (const Case& c : cases) {
        CurrentDiscIndex = -1;
        Prompts = PromptLog{};
        InsertDisc(c.directory, c.label);
        if (c.expansion_archive_here) {
            PackArchive("SC-001.MIX", {{"EMPTY.TXT", {1}}});
        } else {
            std::remove(HostPath("SC-001.MIX").c_str());
        }
        if (c.new_directory != nullptr) {
            const std::string directory = c.new_directory;
            const std::string label = c.new_label;
            Prompts.change = [this, directory, label] { InsertDisc(directory.c_str(), label.c_str()); };
        }
        Prompts.answer = c.answer;
        EXPECT_EQ(RequireDisc(c.disc, c.build), c.result) << c.what;
        EXPECT_EQ(Prompts.texts, c.prompts) << c.what;
        EXPECT_EQ(CurrentDiscIndex, c.index_after) << c.what;
    }
}

TEST_F(DiscPromptTest, AnotherDiscHasItsArchivesReadFromItTheSameDiscDoesNot) {
    InsertDisc("FIRST", "KEL");
    SetSearchPath("D:\\");
    RunFiles.movies_mix = new MixFile("MOVIES.MIX");
    ASSERT_EQ(RequireDisc(0), 1);
    EXPECT_TRUE(FileExists("FIRST.TXT"));

    InsertDisc("SECOND", "ZUR");
    ASSERT_EQ(RequireDisc(1), 1);
    EXPECT_TRUE(FileExists("SECOND.TXT")) << "read from the new disc";
    EXPECT_FALSE(FileExists("FIRST.TXT"));

    // Another disc under the same label is taken for the disc already in use.
    InsertDisc("FIRST", "ZUR");
    ASSERT_EQ(RequireDisc(1), 1);
    EXPECT_TRUE(FileExists("SECOND.TXT")) << "the archives are not registered again";
    EXPECT_TRUE(Prompts.texts.empty());
    // The archives registered anew are the start-up's own now: they go as at the program's end.
    ReleaseGameArchives();
}

}  // namespace
