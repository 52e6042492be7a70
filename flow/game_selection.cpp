#include "flow/game_selection.h"

#include <cstring>

#include "core/draw_primitives.h"
#include "core/font.h"
#include "core/game_build.h"
#include "core/game_file.h"
#include "core/keyboard.h"
#include "core/memory.h"
#include "core/mouse.h"
#include "core/palette.h"
#include "core/picture.h"
#include "core/random.h"
#include "core/special_options.h"
#include "core/surface.h"
#include "core/timer.h"
#include "core/video_mode.h"
#include "core/video_state.h"
#include "interface/background_work.h"
#include "interface/box_drawing.h"
#include "interface/button.h"
#include "interface/campaign_finales.h"
#include "interface/command_line.h"
#include "interface/cursor_layer.h"
#include "interface/dialog_caption.h"
#include "interface/display_steps.h"
#include "interface/expansion_missions.h"
#include "interface/game_options.h"
#include "interface/game_text.h"
#include "interface/key_wait.h"
#include "interface/message_list.h"
#include "interface/movie_calls.h"
#include "interface/multiplayer_score.h"
#include "interface/multiplayer_state.h"
#include "interface/program_messages.h"
#include "interface/recording.h"
#include "interface/run_files.h"
#include "interface/save_game_dialog.h"
#include "interface/screen_animation.h"
#include "interface/text_print.h"
#include "media/music_themes.h"
#include "media/sound_system.h"
#include "media/zva_animation.h"
#include "multiplayer/network_setup_screens.h"
#include "multiplayer/serial_game.h"
#include "multiplayer/serial_setup_screens.h"
#include "platform/timer_service.h"
#include "world/event_queue.h"
#include "world/game_session.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/scenario.h"
#include "world/scenario_start.h"

namespace {

constexpr ThemeId kTitleTheme = 35;
constexpr ThemeId kLoadedGameTheme = 14;

constexpr int32_t kMenuButtonHeight = 9;
constexpr uint32_t kVersionStyle = kPrint6Point | kPrintEdgeOutline | kPrintRight;
constexpr uint8_t kVersionColour = 13;

// The main menu's buttons in choice order: id, text, x and width.
struct MenuButtonRow {
    int32_t id, text, x, width;
};
constexpr MenuButtonRow kMenuButtons[kMenuButtonCount] = {
    {100, 711, 98, 125},  // the expansion missions
    {101, 25, 98, 125},   // a new campaign
    {102, 53, 98, 125},   // load a saved game
    {103, 210, 98, 125},  // multiplayer
    {104, 26, 98, 125},   // intro and trailer
    {105, 64, 128, 63},   // leave the game
};

void ClearPages() {
    DrawRoutineTable.clear(HiddenPage, 0);
    DrawRoutineTable.clear(ScreenSurface, 0);
}

void PrintVersion(int32_t x, int32_t y) {
    char suffix[kVersionSuffixSize];
    const int major = VersionSuffix(suffix, sizeof suffix);
    PrintFormatted("V.%d%s", x, y, kVersionColour, 0, kVersionStyle, major, suffix);
}

// The title picture into the hidden page, with its palette into the picture palette.
void LoadTitlePicture() {
    MemoryBlock work(64000);
    MemoryBlock page(HiddenPage.Offset(), static_cast<int32_t>(HiddenPage.StorageSize()));
    PictureLoad("TITLE.CPS", work, page, PicturePalette);
}

void DrawTitle(bool fade_in) {
    MouseHide();
    LoadTitlePicture();
    PrintVersionOnTitle();
    std::memcpy(CurrentPalette, PicturePalette, kPaletteBytes);
    CopyHiddenPageToScreen();
    if (fade_in) {
        FadeToPalette(PicturePalette, 30, BackgroundCallback);
    } else {
        SetDisplayPalette(PicturePalette);
    }
    SelectDrawSurface(&ScreenSurface);
    MouseShow();
}

void QueueTitleTheme() {
    ++ScenarioSetupDepth;
    TheThemePlayer.QueueTheme(kTitleTheme);
    --ScenarioSetupDepth;
}

// Every machine starts the game's generators alike: a multiplayer game with the host's seed, a
// playback with the recording's. A single game on the real clock draws its seed from the time of day;
// runs on the virtual clock seed with 0, so that they repeat.
void SeedGame() {
    SeedRandomNumbers(0);
    if (GameType == GameMode::Single && PlaybackOn == 0) {
        uint32_t seed = 0;
        if (platform::CurrentClockMode() == platform::ClockMode::Real) {
            Randomize();
            seed = static_cast<uint32_t>(LibraryRandom());
        }
        Multiplayer.RandomSeed = seed;
    }
    SeedRandomNumbers(Multiplayer.RandomSeed);
}

// The multiplayer choice of the menu: the kind of game, and for a network game its set-up. Single
// when the player gave up (the menu comes again).
GameMode ChooseMultiplayerGame() {
    // After a serial game the link may still be open: the next game is set up over it. After a
    // network game the next is set up on the network again, straight away.
    const bool serial_before = GameType == GameMode::Modem || GameType == GameMode::NullModem;
    int32_t type = static_cast<int32_t>(GameMode::Ipx);
    if (serial_before && TheSerialLink().SerialLinkIsOpen()) {
        type = NextSerialGame(static_cast<int32_t>(GameType));
    } else if (GameType != GameMode::Ipx) {
        type = MultiplayerTypeDialog();
    }
    if (type < 1 || type > 3) return GameMode::Single;
    const GameMode mode = static_cast<GameMode>(type);
    if (mode == GameMode::Ipx) {
        if (!NetworkGameSetup()) return GameMode::Single;
        ScenarioSide = 4;
    } else {
        StartSerialGame();
        ScenarioSide = 3;
    }
    ScenarioDirection = 0;
    Options.SetScoreVolume(0);
    FadeOutMusic();
    return mode;
}

bool BonusMissionsChosen() { return SpecialOptionOn(kSpecialBonusMissions) && BonusMissionMode; }

}  // namespace

void PrintVersionOnTitle() {
    if (GameBuild::AtLeast(GameVersion::V122)) return;
    PixelView* const previous = SelectDrawSurface(&HiddenPage);
    PrintVersion(319, 190);
    RestoreDrawSurface(previous);
}

void LayOutMainMenu(bool expansion, MenuButtonPlace (&buttons)[kMenuButtonCount]) {
    for (int i = 0; i < kMenuButtonCount; ++i) {
        const MenuButtonRow& row = kMenuButtons[i];
        const int32_t y = expansion ? 35 + 15 * i : 35 + 18 * (i - 1);
        buttons[i] = {row.id, row.text, row.x, i == 0 && !expansion ? 35 : y, row.width, expansion || i > 0};
    }
}

int32_t MainMenu(uint32_t timeout) {
    const bool expansion = IsExpansionPresent();
    MenuButtonPlace places[kMenuButtonCount];
    LayOutMainMenu(expansion, places);
    TextButton* buttons[kMenuButtonCount];
    for (int i = 0; i < kMenuButtonCount; ++i) {
        const MenuButtonPlace& place = places[i];
        buttons[i] = new TextButton(place.id, place.text, kPrintDialogCentred, place.x, place.y, place.width,
                                    kMenuButtonHeight);
    }
    const int first = expansion ? 0 : 1;
    for (int i = first + 1; i < kMenuButtonCount; ++i) buttons[i]->AddTail(*buttons[first]);
    Widget* const list = buttons[first];
    SelectDrawSurface(&ScreenSurface);
    KeyQueueClear();
    const uint32_t start = static_cast<uint32_t>(TickClock.Time());

    int current = first;
    buttons[current]->TurnOn();
    KeyQueueClear();
    PrintTextId(0, 0, 0, 0, 0, kPrintDialogCentred);

    int32_t choice = kMenuTimedOut;
    bool drawn = false;
    for (;;) {
        if (timeout != 0 && static_cast<uint32_t>(TickClock.Time()) - start > timeout) break;
        BackgroundCallback();
        if (!drawn) {
            drawn = true;
            LoadTitlePicture();
            PixelView* const previous = SelectDrawSurface(&HiddenPage);
            DrawDialogBackground(85, 0, 152, 136);
            DrawDialogCaption(0, 85, 0, 152);
            PrintVersionOnTitle();
            PrintVersion(232, 126);
            RestoreDrawSurface(previous);
            CopyHiddenPageToScreen();
            SelectDrawSurface(&ScreenSurface);
            Widget::ForgetList();
        }
        if (QuitRequested) {
            choice = kMenuLeave;
            break;
        }
        const uint16_t key = list->DispatchInput();
        if (key == kKeyEnter) {
            buttons[current]->FlagToRedraw();
            buttons[current]->Draw(true);
            choice = current;
            break;
        }
        if (key == kKeyKeypadUp || key == kKeyKeypadDown) {
            buttons[current]->TurnOff();
            if (key == kKeyKeypadUp) {
                current = current == first ? kMenuButtonCount - 1 : current - 1;
            } else {
                current = current == kMenuButtonCount - 1 ? first : current + 1;
            }
            buttons[current]->TurnOn();
        }
        if (key >= (kWidgetReport | 100) && key <= (kWidgetReport | 105)) {
            choice = (key & ~kWidgetReport) - 100;
            break;
        }
        if (key == 0) platform::IdleWait();
    }
    for (TextButton* button : buttons) delete button;
    Widget::ForgetList();
    return choice;
}

void FadeOutMusic() { TheThemePlayer.QueueTheme(kNoTheme); }

void PlayIntro(bool logo) {
    KeyQueueClear();
    MouseHide();
    if (logo) {
        PlayMovie("LOGO", kMovieNoTheme, ClearAfterMovie::kNo);
    } else {
        PlayMovie("INTRO2", kMovieNoTheme, ClearAfterMovie::kYes);
    }
    MouseShow();
}

namespace {

// The side-choice screen's pieces.
constexpr int32_t kChooseBandTop = 22;
constexpr int32_t kChooseBandHeight = 156;
constexpr int32_t kFirstSideFrame = 0;
constexpr int32_t kSecondSideFrame = 14;

// The three captions of the screen, typed in: text, place and font colour map (entries 2, 4, 6, 8 and
// 14 for the font's shaded glyphs; entry 1, for glyphs drawn in one colour, takes entry 2's colour).
struct SideCaption {
    int32_t text, x, y;
    uint8_t colours[16];
};
constexpr SideCaption kSideCaptions[3] = {
    {660, 0, 180, {0, 201, 201, 0, 186, 0, 147, 0, 97, 0, 0, 0, 0, 0, 238, 0}},
    {661, 180, 180, {0, 168, 168, 0, 217, 0, 218, 0, 225, 0, 0, 0, 0, 0, 212, 0}},
    {662, 103, 190, {0, 23, 23, 0, 16, 0, 18, 0, 20, 0, 0, 0, 0, 0, 28, 0}},
};

void CloseMovie(MovieHandle*& movie) {
    if (movie == nullptr) return;
    CloseOpenMovie(movie);
    movie = nullptr;
}

void CopyChooseBand() {
    static uint8_t band[320 * kChooseBandHeight];
    ViewToBuffer(HiddenPage, 0, kChooseBandTop, 320, kChooseBandHeight, band, sizeof band);
    MouseHide();
    BufferToView(0, kChooseBandTop, 320, kChooseBandHeight, band, VisiblePage);
    MouseShow();
}

// The side a click at (x, y) chooses: 0 the first, 1 the second, -1 none.
int32_t SideAt(int32_t x, int32_t y) {
    if (y < 49 || y > 149) return -1;
    if (x >= 19 && x <= 147) return 0;
    if (x >= 161 && x <= 299) return 1;
    return -1;
}

}  // namespace

void ChooseSide() {
    MouseHide();
    const uint8_t* const previous_font = FontSelect(GameFonts.score);
    BackgroundCallback();

    void* const struggle = LoadSampleFile("STRUGGLE.AUD");
    void* const voices[2] = {LoadSampleFile("KEL_SLCT.AUD"), LoadSampleFile("ZUR_SLCT.AUD")};
    // The sides' first movies, opened while the player chooses so that the chosen one starts at once.
    MovieHandle* movies[2] = {nullptr, nullptr};
    movies[1] = OpenMovie("ZUR1PRE.VQA");
    BackgroundCallback();
    movies[0] = OpenMovie("KEL1.VQA");
    AnimFile* const anim = AnimFileOpen("CHOOSE.ZVA", nullptr, 0, 0, PicturePalette);
    BackgroundCallback();

    const bool intro = SpecialOptionOn(kSpecialIntroRequest);
    if (intro) {
        // The start left the screen in text mode for the intro; the intro, the side choice and the
        // mission after it show in the game's own mode.
        VideoModeSet(kVideoMode13);
        PlayMovie("INTRO2", kMovieNoTheme, ClearAfterMovie::kNo, MovieScreen::kReady);
        MouseShow();
    }
    DrawRoutineTable.clear(HiddenPage, 0);
    if (!intro) DrawRoutineTable.clear(ScreenSurface, 0);
    SetDisplayPalette(PicturePalette);
    if (struggle != nullptr) SamplePlay(struggle, 255, 64, 0);
    for (const SideCaption& caption : kSideCaptions)
        StartScreenAnimation(new TypewriterAnimation(caption.text, caption.x, caption.y, caption.colours));
    KeyQueueClear();

    const int32_t frames = anim != nullptr ? anim->frames : 1;
    bool mouse_shown = intro;
    int32_t side = -1;
    int32_t target = -1;
    int32_t frame = 0;
    for (;;) {
        const int32_t drawn = frame;
        if (anim != nullptr) {
            AnimFrameToView(anim, HiddenPage, frame, 0, 0);
            CopyChooseBand();
        }
        if (++frame >= frames) frame = 0;
        if (struggle != nullptr && !SamplePlaying(struggle)) SamplePlay(struggle, 255, 64, 0);
        AnimatedPause(3);
        // The sides can be clicked once the captions have been typed.
        if (!mouse_shown && !AnyScreenAnimationRunning()) {
            MouseShow();
            mouse_shown = true;
        }

        if (side < 0) {
            if (KeyPeek() != 0) {
                const uint16_t key = KeyGet();
                if ((key & 0xFF) == kKeyLeftButton) side = SideAt(MouseClickX, MouseClickY);
            } else if (QuitRequested || NoInputCanCome()) {
                // Nobody can choose any more: the first side, as a box takes its first button.
                side = 0;
            }
            if (side >= 0) {
                PlayerFaction = HouseIdOf(side);
                ScenarioSide = static_cast<int8_t>(side);
                // An animation too short for the side's picture ends at its last frame.
                target = side == 0 ? kFirstSideFrame : kSecondSideFrame;
                if (target > frames - 1) target = frames - 1;
                if (voices[side] != nullptr) SamplePlay(voices[side], 255, 255, 0);
            }
        }
        if (side >= 0 && drawn == target && (voices[side] == nullptr || !SamplePlaying(voices[side]))) break;
    }

    if (!mouse_shown) MouseShow();
    MouseHide();
    AnimFileClose(anim);
    ViewFillBox(VisiblePage, 0, 180, 319, 199, 0);
    KeyQueueClear();
    if (BonusMissionsChosen()) {
        // The bonus missions have no side movie.
        CloseMovie(movies[0]);
        CloseMovie(movies[1]);
    } else {
        CloseMovie(movies[1 - side]);
        if (movies[side] != nullptr) PlayOpenMovie(movies[side]);
        CloseMovie(movies[side]);
    }
    DeleteScreenAnimations();
    if (side == 0) {
        DrawRoutineTable.clear(ScreenSurface, 0);
        static uint8_t ones[kPaletteBytes];
        std::memset(ones, 1, sizeof ones);
        SetDisplayPalette(ones);
        std::memset(BlackPalette, 0, kPaletteBytes);
    } else {
        MovieScreenReady = 1;
    }
    if (struggle != nullptr) SampleStop(struggle);
    FreeSample(struggle);
    for (void* voice : voices) FreeSample(voice);
    FontSelect(previous_font);
    MouseShow();
}

bool SelectGame(bool fade_in) {
    if (QuitRequested) return false;
    GameRunning = true;
    ResetEventQueues();
    GameFrame = 0;
    GameWinFlag = false;
    GameLoseFlag = false;
    RevealWholeMap = false;
    // No placement is pending, and the first four rows of the score table have no result yet for the
    // round about to be played.
    MapDisplay().Placement().ClearPendingPlacement();
    if (MultiplayerScoreRound >= 0 && MultiplayerScoreRound < kMultiplayerScoreRounds) {
        for (int32_t row = 0; row < 4; ++row) MultiplayerScores[row].results[MultiplayerScoreRound] = -1;
    }
    // The menus show the normal arrow, whatever the last battle left as its default.
    MapDisplay().SetDefaultCursor(kCursorArrow, false);

    int32_t choice = GameType != GameMode::Single ? kMenuMultiplayer : -2;
    const bool intro = SpecialOptionOn(kSpecialIntroRequest);
    bool draw_title = !intro;
    QueueTitleTheme();

    bool loaded = false;
    for (bool chosen = false; !chosen;) {
        if (draw_title) {
            DrawTitle(fade_in);
            fade_in = false;
            draw_title = false;
        }
        if (SpecialOptionOn(kSpecialIntroRequest)) choice = kMenuNewCampaign;
        if (choice == -2) choice = MainMenu(kMenuTimeOut);
        BackgroundCallback();
        switch (choice) {
            case kMenuTimedOut:
                if (AttractOn != 0 && StartRecordingPlayback()) {
                    FadeOutMusic();
                    chosen = true;
                } else if (QuitRequested || NoInputCanCome()) {
                    // A headless run whose input has ended leaves: nobody could choose any more.
                    choice = kMenuLeave;
                }
                break;
            case kMenuExpansion:
                CarriedMoney = 0;
                if (ExpansionMissionDialog() != 0) {
                    FadeOutMusic();
                    GameType = GameMode::Single;
                    chosen = true;
                } else {
                    draw_title = true;
                }
                break;
            case kMenuNewCampaign:
                CarriedMoney = 0;
                ScenarioSide = 0;
                ScenarioDirection = 0;
                PlayerFaction = HouseId::kGoodGuy;
                ScenarioNumber = 1;
                BuildLevel = 1;
                FadeOutMusic();
                ChooseSide();
                if (BonusMissionsChosen()) {
                    ScenarioSide = 2;
                    ScenarioDirection = 0;
                }
                GameType = GameMode::Single;
                chosen = true;
                break;
            case kMenuLoad: {
                SaveGameDialog dialog(SaveDialogMode::Load);
                if (dialog.Run()) {
                    TheThemePlayer.QueueTheme(kLoadedGameTheme);
                    loaded = true;
                    chosen = true;
                } else {
                    draw_title = true;
                }
                break;
            }
            case kMenuMultiplayer:
                GameType = ChooseMultiplayerGame();
                if (GameType == GameMode::Single) {
                    draw_title = true;
                } else {
                    chosen = true;
                }
                break;
            case kMenuIntro:
                FadeOutMusic();
                PlayIntro(false);
                MouseHide();
                PlayTrailers();
                MouseShow();
                QueueTitleTheme();
                draw_title = true;
                fade_in = true;
                break;
            default: break;
        }
        if (choice == kMenuLeave) {
            FadeOutMusic();
            FadeToPalette(BlackPalette, 30, BackgroundCallback);
            return false;
        }
        if (!chosen) choice = -2;
    }

    KeyQueueClear();
    // A loaded game goes on with the generators it was saved with, so that it draws what the saved
    // game would have drawn; the seeds are taken all the same.
    const uint32_t library_state = RandomLibraryState;
    const uint32_t table_index = RandomTableIndex;
    const ShiftRegister shift_state = RandomShiftState;
    SeedGame();
    if (loaded) {
        RandomLibraryState = library_state;
        RandomTableIndex = table_index;
        RandomShiftState = shift_state;
    }
    if (!loaded) {
        ScenarioFileName(ScenarioName, ScenarioNumber, ScenarioSide, ScenarioDirection, -1);
        MouseHide();
        if (choice != kMenuNewCampaign) {
            FadeToPalette(BlackPalette, 15, BackgroundCallback);
            ClearPages();
        }
        MouseShow();
        SpecialOptions &= ~kSpecialIntroRequest;
        if (!BeginScenario(ScenarioName, true)) return false;
    }

    const CursorLayer& display = MapDisplay();
    TheMessageList.Reset(display.ViewX(), display.ViewY(), 6, 21, 7);

    BackgroundCallback();
    MouseHide();
    FadeToPalette(BlackPalette, 15, BackgroundCallback);
    ClearPages();
    MouseShow();
    SelectDrawSurface(&ScreenSurface);
    FlagDisplayRedraw(false);
    BackgroundCallback();
    DisplayRender();
    return true;
}
