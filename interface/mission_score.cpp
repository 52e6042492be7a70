/*
 * Runs the screen that follows a mission: it turns losses, money and time into percentages and a
 * total, shows them with animations and takes a name for the high score table. ShowMissionScore
 * drives it in a fixed order: House counters into ScoreRecord, scores from that record,
 * background, count-ups, casualties, table. The font, its colour map, the draw surface and the
 * display palette are shared with the rest of the program, and CloseScoreScreen puts back the
 * font, the surface and the palette. ShowMissionResult and WaitScoreKey are not part of that
 * sequence.
 */
#include "interface/mission_score.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "core/draw_primitives.h"
#include "core/font.h"
#include "core/game_build.h"
#include "core/game_file.h"
#include "core/keyboard.h"
#include "core/mix_archive.h"
#include "core/mouse.h"
#include "core/palette.h"
#include "core/special_options.h"
#include "core/surface.h"
#include "core/timer.h"
#include "interface/background_work.h"
#include "interface/casualty_scenes.h"
#include "interface/cursor_layer.h"
#include "interface/front_end_state.h"
#include "interface/game_text.h"
#include "interface/hall_of_fame.h"
#include "interface/key_wait.h"
#include "interface/pixel_dissolve.h"
#include "interface/run_files.h"
#include "interface/screen_animation.h"
#include "interface/shape_drawing.h"
#include "interface/text_print.h"
#include "media/music_themes.h"
#include "media/sound_effects.h"
#include "media/sound_stream.h"
#include "media/sound_system.h"
#include "media/zva_animation.h"
#include "objects/game_object.h"
#include "platform/timer_service.h"
#include "world/display_layer.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/scenario.h"
#include "world/tactical_map.h"

const uint8_t kScoreColoursA[16] = {32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 33, 47};
const uint8_t kScoreColoursB[16] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 16, 31};
const uint8_t kScoreColoursC[16] = {96,  97,  98,  99,  100, 101, 102, 103,
                                    104, 105, 106, 107, 108, 109, 97,  111};

namespace {

// Added to the elapsed time for a frame, in ticks of the 60 Hz clock: 900 frames make 3600 ticks,
// the minute that ComputeMissionScores divides by. It is fixed and does not follow the GameSpeed
// setting.
constexpr int32_t kFrameTime = 4;
constexpr uint32_t kClampBeforeShift = 0xFFFFFF;
// Long enough for the counter that starts last: the total begins at step 60 and then has 100
// steps.
constexpr int32_t kCountUpSteps = 160;
// The index of the last cell, so a name has up to 11 characters and its buffer needs 12 bytes.
constexpr int32_t kLastNamePosition = 10;
constexpr uint8_t kCursorColour = 10;
constexpr int32_t kCursorBlinkTicks = 5;

// Where the screen puts its items, by the player's side.
struct ScoreLayout {
    const char* background;
    int32_t casualty_title_x, casualty_title_y;
    int32_t casualty_names_x, casualty_names_y;
    int32_t building_names_x, building_names_y;
    int32_t money_text_x, money_text_y;
    int32_t money_counter_x, money_counter_y;
    int32_t money_value_x, money_value_y;
};
// Indexed by PlayerSide, with the values in the order of the fields above.
constexpr ScoreLayout kScoreLayouts[2] = {
    {"S-KELIN2.ZVA", 144, 78, 150, 90, 150, 138, 182, 167, 276, 173, 228, 177},
    {"SCRSCN1.ZVA", 146, 90, 224, 90, 224, 128, 182, 62, 276, 58, 236, 74},
};

// Turns a ratio in 256ths into a percentage rounded to the nearest: 128 gives 12800 + 128, and
// shifted right by 8 that is 50. The clamp keeps the result at or below 65535; the callers then
// cut it to 100.
uint32_t PercentOfRatio(uint32_t ratio) {
    return std::min<uint32_t>(ratio * 100 + 128, kClampBeforeShift) >> 8;
}

// Without a player's house the answer is 0, so the result can index kScoreLayouts in that case
// too.
int32_t PlayerSide() { return PlayerHouse != nullptr && PlayerHouse->Id() == HouseId::kBadGuy ? 1 : 0; }

void Type(int32_t text, int32_t x, int32_t y, const uint8_t* map) {
    StartScreenAnimation(new TypewriterAnimation(text, x, y, map));
}

void TypeString(const char* text, int32_t x, int32_t y, const uint8_t* map) {
    StartScreenAnimation(new TypewriterAnimation(text, x, y, map));
}

bool KeyWaiting() { return KeyPeek() != 0; }

void ShowOnScreen() {
    ViewBlit(HiddenPage, VisiblePage, 0, 0, 0, 0, kScreenPixelWidth, kScreenPixelHeight, 0);
}

void KeepScreenInHiddenPage() {
    ViewBlit(VisiblePage, HiddenPage, 0, 0, 0, 0, kScreenPixelWidth, kScreenPixelHeight, 0);
}

// The side's background animation, shown from its first frame and played through once.
void PlayBackground(const char* name, const void* sound) {
    AnimFile* const anim = AnimFileOpen(name, nullptr, 0, 0, PicturePalette);
    BackgroundCallback();
    MouseHide();
    // ShowMissionScore has set the black palette by now, if there is one, so the first frame is
    // put on the screen unseen and appears with the fade below.
    AnimFrameToView(anim, HiddenPage, 1, 0, 0);
    ShowOnScreen();
    FadeToPalette(PicturePalette, 7, BackgroundCallback);
    PlayScreenSample(sound, 90);
    {
        // The inner block ends this object's life with the last frame, before the file is closed.
        const LazyStreamRefill lazy;
        for (int32_t frame = 1; frame < AnimFrameCount(anim); ++frame) {
            AnimFrameToView(anim, VisiblePage, frame, 0, 0);
            AnimatedPause(2);
        }
    }
    BackgroundCallback();
    AnimFileClose(anim);
}

// The money at hand counted up beside its spinning counter.
void CountUpMoney(const ScoreLayout& layout, const uint8_t* map) {
    Type(591, layout.money_text_x, layout.money_text_y, map);
    AnimatedPause(15);
    auto* const counter = new CreditCountAnimation(layout.money_counter_x, layout.money_counter_y,
                                                   RetrieveMixData("CREDS.SHP"), 32, 2);
    const int32_t slot = RegisterScreenAnimation(counter);
    // Without a free slot the counter is deleted at once and the money counts up alone; the later
    // test of slot returns before the deleted counter could be used.
    if (slot < 0) delete counter;
    const int32_t m = PlayerHouse != nullptr ? MoneyOnHand(*PlayerHouse) : 0;
    const int32_t step = m / 100;
    int32_t v = -50;
    SetFontColorMap(map, 0, 15);
    do {
        // The step shrinks as the rest does, but not below a hundredth of the money. For 1000 the
        // first pass adds 50 and reaches 0, then steps of 20 lead to 900 and steps of 10 to 1000.
        // The loop tests at its end, so that no money at all still prints a 0.
        int32_t add = m - v > 100 ? 20 : 5;
        if (m - v > 1000) add += 30;
        add = std::max(add, step);
        v = std::max(v + add, 0);
        SetFontColorMap(map, 0, 15);
        PrintScoreCount("%d", v, m, layout.money_value_x, layout.money_value_y);
        AnimatedPause(2);
        if (KeyWaiting()) {
            // A key leaves one more pass: the smallest step is 5, so the next one reaches or
            // passes the full amount and ends the loop.
            v = m - 5;
            KeyQueueClear();
        }
    } while (v < m);
    if (slot < 0) return;
    while (ScreenAnimationRunning(slot) && counter->Frame() >= 20 && !ScoreSkipRequested) AnimatedPause(1);
    // The counter was registered here and is deleted here, so it must leave the list of animations
    // first; otherwise the list would hold a dead pointer.
    RemoveScreenAnimation(counter);
    delete counter;
}

void ShowCasualties(int32_t side, const ScoreLayout& layout, const uint8_t* yellow, const uint8_t* red,
                    const void* whoosh) {
    PlayScreenSample(whoosh, 90);
    Type(584, layout.casualty_title_x, layout.casualty_title_y, kScoreColoursA);
    AnimatedPause(9);
    if (side == 1) {
        Type(585, 200, 114, kScoreColoursA);
        AnimatedPause(4);
    }
    Type(586, layout.casualty_names_x, layout.casualty_names_y, kScoreColoursA);
    Type(594, layout.casualty_names_x, layout.casualty_names_y + 12, kScoreColoursA);
    AnimatedPause(6);
    SetFontColorMap(kScoreColoursA, 0, 15);
    const int32_t first = ReadScoreField(ScoreField::kUnitsLostFirst);
    const int32_t second = ReadScoreField(ScoreField::kUnitsLostSecond);
    const int32_t civilians = ReadScoreField(ScoreField::kUnitsLostCivilian);
    // Side 0 adds the civilians to the first bar: 12 and 3 civilians against 20 draws 15 and 20.
    // Side 1 passes the three numbers on separately. The two bar shapes are loaded for side 0 and
    // are null for side 1.
    if (side == 0) {
        DrawCasualtyBars(yellow, red, first + civilians, second, 88);
    } else {
        ShowInfantryCasualties(first, second, civilians);
    }
}

void ShowLostBuildings(int32_t side, const ScoreLayout& layout, const uint8_t* yellow, const uint8_t* red,
                       const void* whoosh) {
    PlayScreenSample(whoosh, 90);
    if (side == 0) {
        Type(587, 144, 126, kScoreColoursB);
        AnimatedPause(9);
    } else {
        Type(588, 146, 128, kScoreColoursB);
        Type(589, 146, 136, kScoreColoursB);
        AnimatedPause(9);
        Type(585, 200, 152, kScoreColoursB);
        AnimatedPause(4);
    }
    Type(586, layout.building_names_x, layout.building_names_y, kScoreColoursB);
    Type(594, layout.building_names_x, layout.building_names_y + 12, kScoreColoursB);
    AnimatedPause(7);
    const int32_t first = ReadScoreField(ScoreField::kBuildingsLostFirst);
    const int32_t second = ReadScoreField(ScoreField::kBuildingsLostSecond);
    const int32_t civilians = ReadScoreField(ScoreField::kBuildingsLostCivilian);
    if (side == 0) {
        SetFontColorMap(kScoreColoursB, 0, 15);
        DrawCasualtyBars(yellow, red, first + civilians, second, 136);
    } else {
        AnimatedPause(6);
        SetFontColorMap(kScoreColoursB, 0, 15);
        ShowBuildingCollapse(first, second, civilians);
    }
    // A key pressed during this part is dropped, because for side 0 CountUpMoney comes next and
    // would take it as a wish to cut the count short.
    if (KeyWaiting()) KeyQueueClear();
}

// The table shown line by line, the new score's name typed in, the table kept.
void RunHallOfFame(int32_t total) {
    // When there is no file yet an empty table is written first, so that the load below finds one.
    if (!FileExists(kHallOfFameFile)) SaveHallOfFame(HallOfFame{});
    HallOfFame table = LoadHallOfFame();
    const int32_t place = InsertHallOfFameScore(table, total, static_cast<int32_t>(ScenarioNumber));
    // The typed numbers must stay valid until their animations end.
    static char scores[kHallOfFameEntries][12];
    static char missions[kHallOfFameEntries][12];
    static HallOfFame shown;
    // The rows are typed from this copy, as the name entry below writes into table while
    // animations may still be reading the row's text.
    shown = table;
    for (int32_t k = 0; k < kHallOfFameEntries; ++k) {
        const int32_t y = 120 + 8 * k;
        const HallOfFameEntry& entry = shown.entries[k];
        TypeString(entry.name, 19, y, kScoreColoursC);
        // A row with score 0 shows its name alone. Missions from 20 up are shown as two asterisks
        // instead of a number.
        if (entry.score != 0) {
            std::snprintf(scores[k], sizeof scores[k], "%d", entry.score);
            if (entry.mission >= 20) {
                std::snprintf(missions[k], sizeof missions[k], "**");
            } else {
                std::snprintf(missions[k], sizeof missions[k], "%d", entry.mission);
            }
            TypeString(scores[k], 109, y, kScoreColoursC);
            TypeString(missions[k], 91, y, kScoreColoursC);
        }
        AnimatedPause(13);
    }
    // Keys pressed while the rows appeared would otherwise become the first letters of the name.
    KeyQueueClear();
    // Uses the same row formula as the loop above, so the typing lands on the new entry: place 2
    // is at y 136. The table is saved after the name is complete.
    EnterHallOfFameName(table.entries[place].name, 19, 120 + 8 * place, kScoreColoursC);
    SaveHallOfFame(table);
}

void DrawNameCursor(int32_t x, int32_t y, int32_t position, uint8_t colour) {
    (void)x;
    // The underline has its left edge fixed at 19, the x that RunHallOfFame passes. Cells are 6
    // pixels wide, so position 2 runs from 31 to 36, in the row just below what ClearNameCell
    // clears.
    ViewFillBox(VisiblePage, 19 + 6 * position, y + 6, 24 + 6 * position, y + 6, colour);
}

void ClearNameCell(int32_t x, int32_t y) {
    // Both pages are cleared, so that the copy of the screen in the hidden page does not keep the
    // old letter.
    ViewFillBox(VisiblePage, x, y, x + 5, y + 5, 0);
    ViewFillBox(HiddenPage, x, y, x + 5, y + 5, 0);
}

}  // namespace

// The record is a row of little-endian 32-bit words and the field's value is the word's index:
// field 3 takes bytes 12 to 15. Renumbering ScoreField therefore changes the record's layout.
int32_t ReadScoreField(ScoreField field) {
    return static_cast<int32_t>(ReadLittle32(ScoreRecord.bytes + 4 * static_cast<int32_t>(field)));
}

void WriteScoreField(ScoreField field, int32_t value) {
    WriteLittle32(ScoreRecord.bytes + 4 * static_cast<int32_t>(field), static_cast<uint32_t>(value));
}

void CountMissionScoreFrame() {
    WriteScoreField(ScoreField::kElapsedTime, ReadScoreField(ScoreField::kElapsedTime) + kFrameTime);
}

MissionScores ComputeMissionScores(const ScoreInputs& in) {
    MissionScores scores{};
    // At least one object is assumed, so that the ratio stays above zero at this point and the
    // divisor too. With 30 objects left and 10 lost, 30 * 256 / 40 is 192, which gives a
    // leadership of 75.
    const uint32_t n = static_cast<uint32_t>(std::max(in.own_objects, 1));
    const uint32_t losses =
        n + static_cast<uint32_t>(in.units_lost_first) + static_cast<uint32_t>(in.buildings_lost_first);
    const uint32_t leadership_ratio = n * 256 / std::max<uint32_t>(losses, 1);
    scores.leadership = static_cast<int32_t>(std::min<uint32_t>(PercentOfRatio(leadership_ratio), 100));

    // The added 1 on both sides avoids a division by zero. Money of 2999 against 5000 starting and
    // 999 extra credits gives 3000 * 256 / 6000 = 128, an economy of 50; ending with more than the
    // credits is cut to 100.
    const uint32_t credits =
        static_cast<uint32_t>(in.extra_credits) + static_cast<uint32_t>(in.starting_credits) + 1;
    uint32_t economy_ratio = (static_cast<uint32_t>(in.money) + 1) * 256 / std::max<uint32_t>(credits, 1);
    economy_ratio = std::max<uint32_t>(economy_ratio, 1);
    scores.economy = static_cast<int32_t>(std::min<uint32_t>(PercentOfRatio(economy_ratio), 100));

    // The fixed 4600 makes the sum run from 46 to 100 before the build level multiplies it.
    // Leadership 75 and economy 50 give 8300 / 100 = 83, and 166 at build level 1.
    const int32_t total = std::max((scores.leadership * 40 + scores.economy * 14 + 4600) / 100, 1);
    scores.total = total * (in.build_level + 1);
    // A begun minute counts as a whole one: 0 ticks give 1, and 9000 ticks give 3.
    scores.minutes = static_cast<int32_t>(static_cast<uint32_t>(in.elapsed_time) / 3600 + 1);
    return scores;
}

ScoreInputs GatherScoreInputs() {
    ScoreInputs in{};
    const HouseId owner = LocalPlayerHouse();
    for (int i = 0; i < ObjectLogicList.Count(); ++i) {
        const GameObject* object = ObjectLogicList[static_cast<uint32_t>(i)];
        // With no local house nothing is counted; ComputeMissionScores then takes the 0 as 1.
        if (object != nullptr && owner != HouseId::kNone && object->Owner() == owner) ++in.own_objects;
    }
    // The losses come from the record, so the caller must have stored the House counters there
    // first, as ShowMissionScore does.
    in.units_lost_first = ReadScoreField(ScoreField::kUnitsLostFirst);
    in.buildings_lost_first = ReadScoreField(ScoreField::kBuildingsLostFirst);
    if (PlayerHouse != nullptr) {
        in.money = MoneyOnHand(*PlayerHouse);
        in.starting_credits = PlayerHouse->StartingCredits();
    }
    in.extra_credits =
        ReadScoreField(PlayerSide() == 0 ? ScoreField::kExtraCreditsFirst : ScoreField::kExtraCreditsSecond);
    in.build_level = BuildLevel;
    in.elapsed_time = ReadScoreField(ScoreField::kElapsedTime);
    return in;
}

// Under an hour the text has one number, above it hours and minutes: 135 gives 2 and 15. From 600
// minutes on it stays at 9 and 59. The two game texts serve as formats, so they must take one and
// two integers.
void FormatScoreTime(int32_t minutes, char* text, int32_t size) {
    if (minutes < 60) {
        std::snprintf(text, static_cast<size_t>(size), GameText(593), minutes);
        return;
    }
    if (minutes / 60 > 9) minutes = 599;
    std::snprintf(text, static_cast<size_t>(size), GameText(592), minutes / 60, minutes % 60);
}

void PrintScoreTime(int32_t minutes) {
    char text[32];
    FormatScoreTime(minutes, text, sizeof text);
    // The colour is entry 1 of the font's colour map in force, so the caller has to set the map
    // first, as ShowScoreCountUp does.
    TextBlitter(VisiblePage, text, 275, 9, FontColorMap()[1], kScoreBackground);
}

// Edits name in place until Enter or the window's close, with n as both the text position and the
// cursor's cell. The old name is wiped at the start, so Enter at once leaves it empty.
void EnterHallOfFameName(char* name, int32_t x, int32_t y, const uint8_t* colour_map) {
    const void* const keystroke = RetrieveMixData("KEYSTROK.AUD");
    KeepScreenInHiddenPage();
    int32_t n = 0;
    name[0] = 0;
    bool lit = false;
    int32_t cursor_at = 0;
    // A countdown of 0 is over already, so the first pass lights the cursor.
    TickCountdown blink(kSystemClock, 0, true);
    for (;;) {
        BackgroundCallback();
        UpdateScreenAnimations();
        // The old underline is erased at the cell where it was drawn, which is why cursor_at is
        // kept apart from n.
        if (cursor_at != n) {
            DrawNameCursor(x, y, cursor_at, 0);
            cursor_at = n;
            DrawNameCursor(x, y, n, lit ? kCursorColour : 0);
        }
        if (blink.TimeLeft() <= 0) {
            lit = !lit;
            DrawNameCursor(x, y, n, lit ? kCursorColour : 0);
            blink.Set(kCursorBlinkTicks, true);
        }
        // A closed window ends the entry as Enter would.
        if (QuitRequested) break;
        if (!KeyWaiting()) {
            if (!TimerSystemInstalled()) continue;
            platform::IdleWait();
            continue;
        }
        int32_t key = KeyGetAscii() & 0xFF;
        // On the last cell n no longer moves on, so keys typed ahead are thrown away instead of
        // overwriting that letter one after another.
        if (n == kLastNamePosition) KeyQueueClear();
        if (key == kCharEnter) break;
        if (key == kCharBackspace) {
            // On a filled last cell Backspace is turned into a space that overwrites the letter,
            // and n stays at 10. The next Backspace finds the space and takes the other branch,
            // which steps back to 9 and clears that cell.
            if (n == kLastNamePosition && name[n] != 0 && name[n] != ' ') {
                key = ' ';
            } else {
                if (n > 0) {
                    --n;
                    name[n] = 0;
                    ClearNameCell(x + 6 * n, y);
                }
                continue;
            }
        }
        // Small letters are stored as capitals; what is then outside the codes 32 to 126 is
        // ignored.
        if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
        if (!(key == ' ' || (key >= 33 && key <= 126))) continue;
        ClearNameCell(x + 6 * n, y);
        name[n] = static_cast<char>(key);
        name[n + 1] = 0;
        PlayScreenSample(keystroke, 255);
        // The letter's animation is given a pointer into name, so it is waited for before the loop
        // can change the text again.
        WaitForScreenAnimation(
            StartScreenAnimation(new ZoomLetterAnimation(name + n, x + 6 * n, y, colour_map)));
        n = std::min(n + 1, kLastNamePosition);
    }
    DrawNameCursor(x, y, n, 0);
}

void WaitScoreKey() {
    KeyQueueClear();
    // In the first 20 passes the queue is emptied again and again, so that a key left from the
    // screen before cannot end this one. A closed window ends it even then.
    for (int32_t pass = 0;; ++pass) {
        // A headless run whose input script has ended can bring no key: the screen ends as a key would
        // end it.
        if (QuitRequested || (pass >= 20 && (KeyWaiting() || ScoreSkipRequested || NoInputCanCome()))) break;
        if (GameType == GameMode::Modem || GameType == GameMode::NullModem)
            ProgramLoop().serial_score_keep_alive();
        AnimatedPause(1);
        if (pass < 20) KeyQueueClear();
        if (pass % 8 == 7 && PicturePalette != nullptr) {
            // On each eighth pass colours 233 to 237 rotate by one place: the first is saved, the
            // other four move down and the first goes to the end. The ranges overlap, hence
            // memmove. The change shows once the palette is set again.
            uint8_t first[3];
            std::memcpy(first, PicturePalette + 233 * 3, 3);
            std::memmove(PicturePalette + 233 * 3, PicturePalette + 234 * 3, 4 * 3);
            std::memcpy(PicturePalette + 237 * 3, first, 3);
            SetDisplayPalette(PicturePalette);
        }
    }
    KeyQueueClear();
}

void ShowScoreCountUp(const MissionScores& scores) {
    KeyQueueClear();
    const void* const beep = RetrieveMixData("BEEPY6.AUD");
    int32_t s = 0;
    SetFontColorMap(kScoreColoursB, 0, 15);
    // The counters start one after another, economy 30 steps and the total 60 steps after
    // leadership, and k goes on to 160 so that an economy of 100 is reached at step 130.
    for (int32_t k = 0; k <= kCountUpSteps; ++k) {
        PrintScoreCount("%3d%%", k, scores.leadership, 264, 26);
        if (k >= 30) PrintScoreCount("%3d%%", k - 30, scores.economy, 264, 38);
        if (k >= 60) {
            // The step is a whole number, so the count can fall short: a total of 166 grows by 1
            // and shows 100 at the last step. The print after the loop puts the exact total there.
            PrintScoreCount("%3d", s, scores.total, 264, 50);
            s += scores.total / 100;
        }
        PrintScoreTime(scores.minutes);
        AnimatedPause(1);
        PlayScreenSample(beep, 60);
        // A key jumps to the last two steps, 159 and 160. It is ignored once k is within 5 of the
        // larger percentage, where the jump would come too late to matter for the percentages.
        if (KeyWaiting() && k < std::max(scores.leadership, scores.economy) - 5) {
            k = 158;
            KeyQueueClear();
        }
    }
    PrintScoreCount("%3d", scores.total, scores.total, 264, 50);
    AnimatedPause(60);
}

void ShowMissionScore() {
    if (SpecialOptionOn(kSpecialBonusMissions) && BonusMissionMode) return;
    const int32_t side = PlayerSide();
    const ScoreLayout& layout = kScoreLayouts[side];
    ScoreSkipRequested = false;
    // Whatever the battlefield showed last, the screen starts with the normal arrow.
    MapDisplay().SetCursorShape(kCursorArrow, false);
    TheThemePlayer.QueueTheme(GameBuild::AtLeast(GameVersion::V120) ? 34 : 26);
    ViewClear(VisiblePage, 0);
    if (BlackPalette != nullptr) SetDisplayPalette(BlackPalette);
    PixelView* const previous_surface = SelectDrawSurface(&HiddenPage);
    const void* const arrival = RetrieveMixData("COUNTRY4.AUD");
    const void* const whoosh = RetrieveMixData("SFX4.AUD");
    // The House counters go into the record.
    const struct {
        ScoreField units, buildings;
        HouseId house;
    } counters[] = {{ScoreField::kUnitsLostSecond, ScoreField::kBuildingsLostSecond, HouseId::kBadGuy},
                    {ScoreField::kUnitsLostFirst, ScoreField::kBuildingsLostFirst, HouseId::kGoodGuy},
                    {ScoreField::kUnitsLostCivilian, ScoreField::kBuildingsLostCivilian, HouseId::kNeutral}};
    // This must run before GatherScoreInputs, which reads the losses back from the record. A house
    // that does not exist is written as 0, so no number from an earlier mission remains.
    for (const auto& c : counters) {
        const House* house = HouseAt(c.house);
        WriteScoreField(c.units, house != nullptr ? house->UnitsLost() : 0);
        WriteScoreField(c.buildings, house != nullptr ? house->BuildingsLost() : 0);
    }
    const MissionScores scores = ComputeMissionScores(GatherScoreInputs());
    const uint8_t* const yellow = side == 0 ? RetrieveMixData("BAR3YLW.SHP") : nullptr;
    const uint8_t* const red = side == 0 ? RetrieveMixData("BAR3RED.SHP") : nullptr;

    const uint8_t* const previous_font = FontSelect(GameFonts.score);
    const int16_t previous_spacing = FontCharSpacing;
    PlayBackground(layout.background, arrival);

    StartScreenAnimation(new FrameCycleAnimation(233, 2, RetrieveMixData("TIME.SHP"), 30, 4));
    StartScreenAnimation(new FrameCycleAnimation(4, 97, RetrieveMixData("HISCORE1.SHP"), 10, 4));
    StartScreenAnimation(new FrameCycleAnimation(8, 172, RetrieveMixData("HISCORE2.SHP"), 10, 4));
    // The hidden page must match the screen before the logo is drawn into it. The dissolve then
    // copies a rectangle of 128 by 104 pixels in which the logo is the difference.
    KeepScreenInHiddenPage();
    if (side == 1) {
        PixelView* const surface = SelectDrawSurface(&HiddenPage);
        DrawShapeFrame(RetrieveMixData("LOGOS.SHP"), 1, 0, 0, 0, 0x10, nullptr, nullptr);
        RestoreDrawSurface(surface);
        PixelDissolve(0, 0, 128, 104, HiddenPage, VisiblePage, 1, DissolveWipe::kNone);
    }

    SelectDrawSurface(&VisiblePage);
    Type(580, 206, 3, kScoreColoursB);
    Type(581, 182, 26, kScoreColoursB);
    Type(582, 182, 38, kScoreColoursB);
    Type(583, 182, 50, kScoreColoursB);
    PlayScreenSample(whoosh, 120);
    AnimatedPause(13);
    ShowScoreCountUp(scores);
    // Side 1 counts its money here, before the casualties; side 0 does so after the buildings.
    if (side == 1) {
        CountUpMoney(layout, kScoreColoursB);
        AnimatedPause(60);
    }
    ShowCasualties(side, layout, yellow, red, whoosh);
    ShowLostBuildings(side, layout, yellow, red, whoosh);
    if (side == 0) CountUpMoney(layout, kScoreColoursB);
    PlayScreenSample(whoosh, 90);
    Type(590, 28, 110, kScoreColoursC);
    AnimatedPause(9);
    RunHallOfFame(scores.total);

    KeyQueueClear();
    // The animations go before the page is cleared, so that none is left to draw on the blank
    // screen.
    DeleteScreenAnimations();
    if (BlackPalette != nullptr) FadeToPalette(BlackPalette, 7, BackgroundCallback);
    ViewClear(VisiblePage, 0);
    MouseShow();
    CloseScoreScreen(previous_font, previous_spacing, previous_surface);
}

// Puts back what the score screen changed. The page is cleared in black before the game's palette
// returns, as otherwise the old picture would flash up in the wrong colours. Missing palettes are
// skipped.
void CloseScoreScreen(const uint8_t* font, int16_t spacing, PixelView* surface) {
    TheThemePlayer.QueueTheme(kNoTheme);
    if (BlackPalette != nullptr) FadeToPalette(BlackPalette, 7, BackgroundCallback);
    ViewClear(VisiblePage, 0);
    if (CurrentPalette != nullptr) SetDisplayPalette(CurrentPalette);
    FontSelect(font);
    FontCharSpacing = spacing;
    RestoreDrawSurface(surface);
    ScoreSkipRequested = false;
}

void ShowMissionResult(int32_t text1, int32_t text2, int32_t speech) {
    constexpr int32_t kCellPixels = 24;
    constexpr int32_t kLeptonsPerCell = 256;
    constexpr uint32_t kResultStyle = kPrintVcr | kPrintCentre;
    const TacticalMapBase* const map = GameTacticalMap();
    // The view's width is in leptons, 256 to a cell of 24 pixels. A view of 2560 leptons is 240
    // pixels wide and has its middle at 120, the value also used when there is no map.
    const int32_t middle = map != nullptr ? map->ViewWidth() * kCellPixels / kLeptonsPerCell / 2 : 120;
    PixelView* const previous = SelectDrawSurface(&VisiblePage);
    PrintText(GameText(text1), middle, 60, 15, 0, kResultStyle);
    PrintText(GameText(text2), middle, 90, 15, 0, kResultStyle);
    RestoreDrawSurface(previous);
    TickCountdown wait(kSystemClock, 180, true);
    StopSpeech();
    QueueSpeech(static_cast<SpeechId>(speech));
    const bool timed = TimerSystemInstalled();
    // The text stands for at least 180 ticks, three seconds, and longer while speech is playing or
    // still queued; the queue is tested too because a queued speech may not have started. Without
    // a timer the background work runs once and the wait is left out.
    do {
        BackgroundCallback();
        if (!timed) break;
        platform::IdleWait();
    } while (wait.TimeLeft() > 0 || SpeechPlaying() || QueuedSpeech != kNoSpeech);
}
