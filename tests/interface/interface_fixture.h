#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/draw_primitives.h"
#include "core/font.h"
#include "core/keyboard.h"
#include "core/mix_archive.h"
#include "core/mouse.h"
#include "core/surface.h"
#include "core/video_mode.h"
#include "interface/game_text.h"
#include "interface/text_print.h"
#include "interface/widget.h"
#include "platform/mouse_driver.h"
#include "platform/png_file.h"
#include "tests/interface/golden_picture.h"
#include "tests/support/file_fixture.h"
#include "tools/lib/demo_art.h"
#include "tools/lib/demo_fonts.h"
#include "tools/lib/demo_interface.h"
#include "tools/lib/demo_set.h"
#include "tools/lib/png_palette.h"
#include "tools/lib/strings_writer.h"

// The interface's data made from the demo set's sources (the seven fonts, the dialog and button shapes
// and the strings file) in one archive held in memory, with the fonts and texts installed and the
// visible screen cleared to colour 0 as the drawing surface.
class InterfaceTest : public FileTest {
  protected:
    void SetUp() override {
        FileTest::SetUp();
        std::string error;
        ASSERT_TRUE(LoadDemoContext(KORVALD_DEMO_DATA, context_, error)) << error;
        std::vector<MixMember> members;
        const DemoLetterDesigns designs{context_.smallLetters, context_.largeLetters};
        for (DemoFont font : {DemoFont::k6Point, DemoFont::k8Point, DemoFont::k3Point, DemoFont::kLed,
                              DemoFont::kVcr, DemoFont::kGrad6, DemoFont::kScore}) {
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(BuildFontFile(MakeDemoFontDesign(designs, font), bytes, error)) << error;
            members.push_back({DemoFontName(font), bytes});
        }
        for (const char* shape : {"OPTIONS.SHP", "BTN-UP.SHP", "BTN-DN.SHP", "BTN-PLUS.SHP", "BTN-MINS.SHP"})
            members.push_back({shape, KeyframeFile(InterfaceFrames(context_, shape))});
        std::vector<uint8_t> strings;
        ASSERT_TRUE(BuildStringTable(context_.texts, strings, error)) << error;
        members.push_back({"KORVALD.ENG", strings});
        PackArchive("INTERFACE.MIX", members);
        archive_ = std::make_unique<MixFile>("INTERFACE.MIX");
        ASSERT_TRUE(CacheMixFile("INTERFACE.MIX"));
        ASSERT_TRUE(LoadGameFonts());
        // The spacing as the program starts with it: the last text an earlier test printed set its own.
        FontCharSpacing = 0;
        FontLineSpacing = 0;
        const uint8_t* table = nullptr;
        int32_t size = 0;
        ASSERT_TRUE(LocateMixEntry("KORVALD.ENG", &table, nullptr, nullptr, &size));
        SetGameStrings({table, static_cast<size_t>(size)});
        MouseRemove();
        KeyboardRemove();
        KeyboardInstall(KeyboardBlockImage);
        KeyFlagsClear(0x0DEE);
        platform::SetMouseDriverPresent(true);
        VideoModeSet(kVideoMode13);
        ASSERT_TRUE(MouseInstall(32, 24));
        buttons_ = 0;
        previous_ = SelectDrawSurface(&VisiblePage);
        ViewClear(VisiblePage, 0);
        KeyQueueClear();
        Widget::ForgetList();
    }
    void TearDown() override {
        RestoreDrawSurface(previous_);
        SetGameStrings({});
        GameFonts = {};
        FontForget();  // the fonts go with the archive
        archive_.reset();
        MouseRemove();
        KeyboardRemove();
        VideoModeSet(-1);  // the text mode the program starts in
        FileTest::TearDown();
    }

    static uint8_t Pixel(int32_t x, int32_t y) { return ViewReadPixel(VisiblePage, x, y); }

    // The rectangle of the visible screen as an indexed picture with the demo palette.
    platform::IndexedImage Capture(int32_t x, int32_t y, int32_t width, int32_t height) const {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
        ViewToBuffer(VisiblePage, x, y, width, height, pixels.data(), static_cast<uint32_t>(pixels.size()));
        return MakeIndexedImage(width, height, std::move(pixels), context_.palette.data());
    }

    // Compares a picture byte for byte with its committed golden PNG; KORVALD_UPDATE_GOLDEN=1 writes
    // the golden instead. A mismatch leaves the picture made beside the test for a look.
    void ExpectGolden(const platform::IndexedImage& image, const std::string& name) const {
        std::vector<uint8_t> made;
        ASSERT_TRUE(platform::EncodePng(image, made));
        const std::string golden = GoldenPicturePath(name);
        if (UpdatingGoldenPictures()) {
            ASSERT_TRUE(platform::WritePngFile(golden, image));
            return;
        }
        platform::IndexedImage expected;
        std::vector<uint8_t> wanted;
        std::string error;
        ASSERT_TRUE(platform::ReadPngFile(golden, expected, &error)) << golden << ": " << error;
        ASSERT_TRUE(platform::EncodePng(expected, wanted));
        if (made != wanted)
            platform::WritePngFile(previous_directory_for_failures() + "/" + name + ".png", image);
        EXPECT_TRUE(made == wanted) << name << " differs from its golden picture";
    }

    // Scripted input as the platform feeds it: a key code, or a mouse button entry with its position.
    // The mouse driver reports x on its 640-wide virtual screen.
    static void Key(uint16_t code) { KeyQueuePut(code); }
    static void MoveMouse(int32_t x, int32_t y) {
        MouseEventHandler(platform::kMouseMoved, buttons_, static_cast<int16_t>(x * 2),
                          static_cast<int16_t>(y));
    }
    static void PressLeft(int32_t x, int32_t y) { Buttons(platform::kMouseLeftPressed, 1, x, y); }
    static void ReleaseLeft(int32_t x, int32_t y) { Buttons(platform::kMouseLeftReleased, 0, x, y); }
    static void PressRight(int32_t x, int32_t y) { Buttons(platform::kMouseRightPressed, 2, x, y); }
    static void ReleaseRight(int32_t x, int32_t y) { Buttons(platform::kMouseRightReleased, 0, x, y); }
    // A left click: press and release at one place.
    static void ClickLeft(int32_t x, int32_t y) {
        PressLeft(x, y);
        ReleaseLeft(x, y);
    }

    DemoContext context_;

  private:
    static std::string previous_directory_for_failures() { return "/tmp"; }
    static void Buttons(uint16_t event, uint16_t held, int32_t x, int32_t y) {
        buttons_ = held;
        MouseEventHandler(platform::kMouseMoved | event, buttons_, static_cast<int16_t>(x * 2),
                          static_cast<int16_t>(y));
    }
    static inline uint16_t buttons_ = 0;

    std::unique_ptr<MixFile> archive_;
    PixelView* previous_ = nullptr;
};
