/*
 * Reads fonts, cursors, interface shapes and the title picture back out of the built archives and
 * lays them out below a palette chart on one tall canvas, which is then cropped into an indexed
 * image. Sheet holds that canvas and a running Y: a section draws from Y down and then moves Y
 * past itself, so the order of the calls is the order down the page. The first section that fails
 * sets the message and ends the drawing. Text goes through the game's global font state, which
 * DrawContactSheet saves and puts back.
 */
#include "tools/lib/demo_sheet.h"

#include <algorithm>

#include "core/font.h"
#include "core/keyframe_shape.h"
#include "core/picture.h"
#include "core/shape_file.h"
#include "core/surface.h"
#include "tools/lib/demo_cursors.h"
#include "tools/lib/demo_interface.h"
#include "tools/lib/demo_objects.h"
#include "tools/lib/demo_theater.h"
#include "tools/lib/mix_writer.h"
#include "tools/lib/png_palette.h"

namespace {

constexpr int kSheetWidth = 1280;
// Sheet::Frame skips pixels of value 0, so this colour shows through the transparent parts of a
// shape.
constexpr uint8_t kBackground = 13;

// Compares the whole path, folder included, so an archive of the data folder is asked for as
// DATA/GENERAL.MIX. The pointer leads into `files` and holds while that vector stays unchanged; it
// is null when no path matches.
const DemoBytes* FindFile(const std::vector<DemoFile>& files, const std::string& path) {
    for (const DemoFile& file : files)
        if (file.path == path) return &file.bytes;
    return nullptr;
}

// Copies one member of a built archive into a buffer the caller owns. A missing archive and a
// failed extraction both come back as false.
bool Member(const std::vector<DemoFile>& files, const std::string& archive, const std::string& name,
            DemoBytes& data, std::string& error) {
    const DemoBytes* bytes = FindFile(files, archive);
    // The comma operator stores the message first and then yields false; the other failures below
    // use the same form.
    if (!bytes) return error = "no " + archive, false;
    return ExtractMixMember(*bytes, name, data, error);
}

class Sheet {
  public:
    // The final height is not known until everything is drawn, so the canvas starts with ample
    // rows: 1280 by 40000 at one byte a pixel is 51,200,000 bytes.
    Sheet() : canvas_(kSheetWidth, 40000, kBackground) {}

    Canvas& Pixels() { return canvas_; }
    // A reference, so that a section can advance the position by adding to it.
    int& Y() { return y_; }

    // Text in a font file at (x, y); the font's values map to white, two greys and the gradient of
    // the dialog buttons.
    void Text(const DemoBytes& font, const std::string& text, int x, int y, int spacing) {
        static constexpr uint8_t kMap[16] = {0,  15, 13, 12,  15,  15,  15, 15,
                                             15, 15, 15, 142, 143, 159, 41, 167};
        Print(font, text, x, y, spacing, kMap);
    }

    // Text in one colour, with an edge colour for glyph values 2 and 3 (0 leaves them out).
    void Text(const DemoBytes& font, const std::string& text, int x, int y, int spacing, uint8_t colour,
              uint8_t edge = 0) {
        uint8_t map[16];
        // The order counts: all 16 entries take the text colour, then entry 0 is cleared for the
        // empty part of a glyph, and entries 2 and 3 take the edge.
        std::fill(map, map + 16, colour);
        map[0] = 0;
        map[2] = map[3] = edge;
        Print(font, text, x, y, spacing, map);
    }

    void Print(const DemoBytes& font, const std::string& text, int x, int y, int spacing,
               const uint8_t* map) {
        // The view is laid over the canvas's own pixels, so the blitter draws straight onto the
        // sheet.
        PixelBuffer view(canvas_.Width(), canvas_.Height(), canvas_.Pixels().data());
        FontSelect(font.data());
        FontCharSpacing = static_cast<int16_t>(spacing);
        SetFontColorMap(map, 0, 15);
        TextBlitter(view, text.c_str(), x, y, map[1], 0);
        // The spacing does not outlast the call, so code that measures text must set it again
        // after each Print, as DrawTitle does.
        FontCharSpacing = 0;
    }

    // `pixels` must hold width times height values, row by row. The border lies one pixel outside
    // the picture, so neighbours need a gap between them.
    void Frame(const std::vector<uint8_t>& pixels, int width, int height, int x, int y) {
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                if (const uint8_t c = pixels[row * width + column]) canvas_.Set(x + column, y + row, c);
        canvas_.Frame(x - 1, y - 1, width + 2, height + 2, 12);
    }

  private:
    Canvas canvas_;
    int y_ = 4;
};

void DrawPalette(Sheet& sheet) {
    for (int i = 0; i < 256; ++i)
        sheet.Pixels().FillRect(4 + (i % 32) * 12, sheet.Y() + (i / 32) * 8, 11, 7, static_cast<uint8_t>(i));
    sheet.Y() += 8 * 8 + 6;
}

bool DrawFonts(Sheet& sheet, const std::vector<DemoFile>& files, std::string& error) {
    static constexpr const char* kFonts[] = {"8point.fnt",   "6point.fnt", "GRAD6FNT.FNT", "VCR.FNT",
                                             "SCOREFNT.FNT", "3point.fnt", "LED.FNT"};
    static constexpr int kSpacing[] = {-1, -2, -2, 0, 0, 1, -2};
    DemoBytes label;
    if (!Member(files, "LOCAL.MIX", "8point.fnt", label, error)) return false;
    for (size_t f = 0; f < std::size(kFonts); ++f) {
        DemoBytes font;
        if (!Member(files, "LOCAL.MIX", kFonts[f], font, error)) return false;
        sheet.Text(label, kFonts[f], 4, sheet.Y(), -1);
        sheet.Y() += 10;
        const int height = FontInfoHeight(font.data());
        for (int line = 0; line < 7; ++line) {
            std::string codes;
            for (int c = 32 + line * 32; c < 64 + line * 32; ++c) codes.push_back(static_cast<char>(c));
            sheet.Text(font, codes, 4, sheet.Y(), kSpacing[f]);
            sheet.Y() += height + 2;
        }
        sheet.Text(font, "The quick brown fox jumps over the lazy dog. 0123456789", 4, sheet.Y(),
                   kSpacing[f]);
        sheet.Y() += height + 6;
    }
    return true;
}

bool DrawCursors(Sheet& sheet, const std::vector<DemoFile>& files, std::string& error) {
    DemoBytes file;
    if (!Member(files, "LOCAL.MIX", "MOUSE.SHP", file, error)) return false;
    std::vector<uint8_t> scratch(8192);
    for (int n = 0; n < ShapeCount(file.data()); ++n) {
        const uint8_t* shape = ShapeFromFile(file.data(), file.size(), n);
        const size_t size =
            UnpackShape(shape, file.data() + file.size() - shape, scratch.data(), scratch.size());
        if (size == 0) return error = "cursor " + std::to_string(n) + " does not unpack", false;
        const int width = ShapeWidth(scratch.data());
        const int height = ShapeHeight(scratch.data());
        // Width and height come from the unpacked copy in `scratch`, so they can be read only
        // after UnpackShape has succeeded.
        std::vector<uint8_t> pixels(width * height);
        ExpandShapePixels(scratch.data(), size, pixels.data(), pixels.size());
        sheet.Frame(pixels, width, height, 4 + (n % 18) * 35, sheet.Y() + (n / 18) * 28);
    }
    // Rounds up to whole rows of 18. The loop runs to the file's own count and this step to
    // kCursorCount, so the two have to agree for the next section to start right below.
    sheet.Y() += (kCursorCount + 17) / 18 * 28 + 4;
    return true;
}

bool DrawShapes(Sheet& sheet, const std::vector<DemoFile>& files, std::string& error) {
    for (const std::string& name : InterfaceShapeNames()) {
        DemoBytes file;
        if (!Member(files, "DATA/KORVALD.MIX", name, file, error)) return false;
        const int count = KeyframeCount(file.data());
        const int width = KeyframeWidth(file.data());
        const int height = KeyframeHeight(file.data());
        // A frame takes its width and 3 pixels of gap: width 24 gives 1272 / 27 = 47 to a row. A
        // frame wider than the sheet still gets a row to itself, which also keeps the divisions
        // below from dividing by zero.
        const int perRow = std::max(1, (kSheetWidth - 8) / (width + 3));
        // Every radar frame of one house; the others show their closed, half and open frames.
        const bool otherRadar = name.rfind("RADAR.", 0) == 0 && name != "RADAR.KEL";
        const int shown = std::min(count, otherRadar ? 3 : perRow * 2);
        std::vector<uint8_t> pixels(width * height);
        for (int i = 0; i < shown; ++i) {
            // When not all frames fit, the shown ones are spread evenly over the set: with 200
            // frames and 94 places, place 0 shows frame 0 and place 93 shows frame 197.
            const int n = shown == count ? i : i * count / shown;
            if (BuildKeyframe(file.data(), file.size(), static_cast<uint16_t>(n), pixels.data(),
                              pixels.size()) == 0)
                return error = name + " frame " + std::to_string(n) + " does not build", false;
            sheet.Frame(pixels, width, height, 4 + (i % perRow) * (width + 3),
                        sheet.Y() + (i / perRow) * (height + 3));
        }
        sheet.Y() += ((shown + perRow - 1) / perRow) * (height + 3) + 4;
    }
    return true;
}

// The title picture, and beside it the main menu laid over it the way the menu screen draws its
// parts: the dialog box, the caption ornaments, five large-font buttons (the first one on) and the
// version text.
bool DrawTitle(Sheet& sheet, const DemoContext& context, const std::vector<DemoFile>& files,
               std::string& error) {
    DemoBytes file, ornaments, buttonFont, smallFont;
    if (!Member(files, "DATA/GENERAL.MIX", "TITLE.CPS", file, error) ||
        !Member(files, "DATA/KORVALD.MIX", "OPTIONS.SHP", ornaments, error) ||
        !Member(files, "LOCAL.MIX", "GRAD6FNT.FNT", buttonFont, error) ||
        !Member(files, "LOCAL.MIX", "6point.fnt", smallFont, error)) {
        return false;
    }
    std::vector<uint8_t> picture(kPictureSize);
    if (CpsLoadFromMemory(file.data(), file.size(), picture.data(), picture.size(), nullptr) != kPictureSize)
        return error = "TITLE.CPS does not load", false;
    const int top = sheet.Y();
    sheet.Frame(picture, kPictureWidth, kPictureHeight, 4, top);
    // The menu is drawn on a copy, so the plain picture beside it keeps its pixels.
    Canvas menu(kPictureWidth, kPictureHeight);
    menu.Pixels() = picture;
    menu.FillRect(85, 0, 152, 136, 12);
    menu.Frame(86, 1, 150, 134, 159);
    const int ornamentWidth = KeyframeWidth(ornaments.data());
    const int ornamentHeight = KeyframeHeight(ornaments.data());
    std::vector<uint8_t> ornament(ornamentWidth * ornamentHeight);
    for (int side = 0; side < 2; ++side) {
        BuildKeyframe(ornaments.data(), ornaments.size(), static_cast<uint16_t>(side), ornament.data(),
                      ornament.size());
        // The centre of each ornament, 12 pixels in from the left edge of the box and 14 from the
        // right: 97 and 223.
        const int cx = side == 0 ? 85 + 12 : 85 + 152 - 14;
        for (int y = 0; y < ornamentHeight; ++y)
            for (int x = 0; x < ornamentWidth; ++x)
                if (const uint8_t c = ornament[y * ornamentWidth + x])
                    menu.Set(cx - ornamentWidth / 2 + x, 11 - ornamentHeight / 2 + y, c);
    }
    const int left = 8 + kPictureWidth;
    // The copy goes onto the sheet first, since the buttons and the version text are drawn over it
    // on the sheet itself.
    sheet.Frame(menu.Pixels(), kPictureWidth, kPictureHeight, left, top);
    static constexpr int kButtons[] = {25, 53, 210, 26, 64};
    for (int i = 0; i < 5; ++i) {
        const int x = left + 98;
        const int y = top + 35 + 18 * i;
        const bool on = i == 0;
        sheet.Pixels().Bevel(x, y, 125, 9, on ? 140 : 159, on ? 159 : 140, 141);
        const std::string& label = context.texts[kButtons[i]];
        // FontTextWidth measures with the selected font and current spacing, and Print has cleared
        // the spacing after the button before, so both are set on every turn.
        FontSelect(buttonFont.data());
        FontCharSpacing = -2;
        const int width = FontTextWidth(label.c_str());
        // Centres the label on the 125 pixel button: a label 40 wide starts 62 - 1 - 20 = 41
        // pixels from the button's left edge.
        sheet.Text(buttonFont, label, x + 125 / 2 - 1 - width / 2, y + 1, -2, on ? 4 : 159);
    }
    FontSelect(smallFont.data());
    FontCharSpacing = -2;
    const std::string version = "V.1.22p ";
    sheet.Text(smallFont, version, left + 232 - FontTextWidth(version.c_str()), top + 126, -2, 13, 12);
    sheet.Y() += kPictureHeight + 6;
    return true;
}

}  // namespace

bool DrawContactSheet(const DemoContext& context, const std::vector<DemoFile>& files,
                      platform::IndexedImage& sheet, std::string& error) {
    Sheet drawing;
    DrawPalette(drawing);
    // The fonts drawn here live in the files: the text state is put back as it was found.
    const uint8_t* const font = CurrentFont;
    const int16_t spacing = FontCharSpacing;
    // The chain stops at the first section that returns false, so `error` keeps that section's
    // message.
    const bool drawn = DrawFonts(drawing, files, error) && DrawCursors(drawing, files, error) &&
                       DrawShapes(drawing, files, error) && DrawTitle(drawing, context, files, error) &&
                       DrawTheaterSheet(drawing.Pixels(), drawing.Y(), files, error) &&
                       DrawObjectSheet(drawing.Pixels(), drawing.Y(), files, error);
    // This runs before the result is tested, because the font buffers are local to the sections
    // and are gone by now, whether the drawing succeeded or not.
    if (font) {
        FontSelect(font);
    } else {
        FontForget();
    }
    FontCharSpacing = spacing;
    if (!drawn) return false;
    // The running Y may have passed the end of the canvas, so the crop is held to the rows that
    // exist.
    const int height = std::min(drawing.Y(), drawing.Pixels().Height());
    const Canvas used = drawing.Pixels().Crop(0, 0, kSheetWidth, height);
    sheet = MakeIndexedImage(kSheetWidth, height, used.Pixels(), context.palette.data());
    return true;
}
