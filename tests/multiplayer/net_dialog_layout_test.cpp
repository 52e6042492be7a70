/*
 * Checks the texts, colours and positions that the network dialogs show, without opening a dialog.
 * The screen used here turns a text number into a visible tag such as <242>, so an expected string
 * shows which texts were combined and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/special_options.h"
#include "multiplayer/net_dialog_layout.h"

namespace {

// Texts as their numbers, so that a line shows which texts it is made of.
class NumberedTexts : public NetScreen {
  public:
    // The returned pointer refers to text_, which the next call overwrites, so a caller that
    // combines two texts must copy the first.
    const char* Text(int32_t number) override {
        switch (number) {
            case 277: return "%s (open)";
            case 278: return "%s (closed)";
            default: text_ = "<" + std::to_string(number) + ">"; return text_.c_str();
        }
    }

  private:
    std::string text_;
};

TEST(NetDialogLayout, RowsColourBoxesAndControls) {
    NumberedTexts screen;
    GameListEntry game;
    CopyNetName(game.name, "Host");
    game.open = 1;
    EXPECT_EQ(GameRowText(screen, game), "Host (open)");
    game.open = 0;
    EXPECT_EQ(GameRowText(screen, game), "Host (closed)");
    const PlayerRow row = PlayerRowText(screen, "Anna", 1, 5);
    EXPECT_EQ(row.text, "Anna\t<242>");
    EXPECT_EQ(row.color, 10);
    EXPECT_EQ(PlayerRowText(screen, "Eve", 0, 9).color, PlayerTextColor[0]);  // no such colour

    // Each row is x, y and the expected colour. The hits run from x 150 to 208 and from y 43 to
    // 50; one step outside gives -1, and x 159 already belongs to colour 1.
    const int32_t points[][3] = {{149, 45, -1}, {150, 43, 0},  {159, 50, 1},  {160, 47, 1},
                                 {208, 46, 5},  {209, 46, -1}, {170, 42, -1}, {170, 51, -1}};
    for (const auto& p : points) EXPECT_EQ(ColorAtPoint(p[0], p[1]), p[2]) << p[0] << "," << p[1];

    EXPECT_TRUE(JoinControlShown(105, JoinState::Refused));
    EXPECT_FALSE(JoinControlShown(105, JoinState::Asked));
    EXPECT_FALSE(JoinControlShown(108, JoinState::Looking));
    EXPECT_TRUE(JoinControlShown(108, JoinState::Accepted));
    EXPECT_TRUE(JoinControlShown(106, JoinState::Asked));
}

TEST(NetDialogLayout, TheJoinedPlayersViewOfTheOptions) {
    NumberedTexts screen;
    MultiplayerState state;
    state.Credits = 2500;
    state.UnitCount = 9;
    state.TechLevel = 8;
    state.BasesOn = 1;
    state.Connection.ScenarioIndex = 0;
    std::vector<std::string> texts;
    for (const OptionLine& line : JoinOptionLines(screen, state, "Seven Hills")) texts.push_back(line.text);
    // Text 189 marks an option that is on, 190 one that is off. Tech level 8 is shown as two stars
    // instead of a number.
    EXPECT_EQ(texts, (std::vector<std::string>{"<263> Seven Hills", "<265> 2500", "<638> 9", "<639> **",
                                               "<266> <189>", "<268> <190>", "<267> <190>", "<269> <190>"}));
    state.Connection.ScenarioIndex = -1;
    state.SpecialOptions = kSpecialCaptureTheFlag;
    // With index -1 and no name, text 264 takes the scenario's place and the line is flagged as
    // missing.
    const std::vector<OptionLine> lines = JoinOptionLines(screen, state, nullptr);
    EXPECT_EQ(lines[0].text, "<263> <264>");
    EXPECT_TRUE(lines[0].missing);
    EXPECT_EQ(lines.back().text, "<671> <189>");
    EXPECT_EQ(lines.back().x, 232);
    EXPECT_EQ(lines.back().y, 123);
}

}  // namespace
