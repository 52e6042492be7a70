/*
 * Holds what the shape generators share, from ground boxes and roofs to damage and icons, gathers
 * the families' members into one list, and draws the contact sheet. The sheet does not use the
 * generators' canvases: it finds the built archive among the files, extracts each member by name
 * and decodes its frames, so it shows what was really stored. SheetShape does the decoding and
 * SheetRow the layout, and DrawFramesOf joins the two. The sheet can therefore be drawn only after
 * the archive is built.
 */
#include "tools/lib/demo_objects.h"

#include <algorithm>

#include "core/keyframe_shape.h"
#include "objects/infantry_type.h"
#include "tools/lib/demo_shapes_flag.h"
#include "tools/lib/demo_theater_art.h"
#include "tools/lib/mix_writer.h"

namespace {

constexpr int32_t kUnit = kSub;

// Ground rows to model north: the model's view foreshortens north by three quarters, so a row of
// the ground is four thirds of a model unit.
int32_t RowToNorth(int row) { return (kUnit / 2 - row * kUnit) * 4 / 3; }
// Columns and rows are taken as edges, with the model's origin at the middle of pixel (0, 0):
// column 0 lies half a unit west of it and column 1 half a unit east. A box from column 4 to 10 is
// thus 6 units wide and ends before pixel 10.
int32_t ColumnToEast(int column) { return column * kUnit - kUnit / 2; }

}  // namespace

// Rows count southwards while the model counts north, so r1, the southern edge, gives the lower
// corner and r0 the upper. The corners stay in order only if x0 is below x1 and r0 below r1.
void AddGroundBox(Model& model, int x0, int r0, int x1, int r1, int z0, int z1, const Ramp& ramp) {
    model.AddBox({ColumnToEast(x0), RowToNorth(r1), z0 * kUnit},
                 {ColumnToEast(x1), RowToNorth(r0), z1 * kUnit}, ramp);
}

void AddGroundRoof(Model& model, int x0, int r0, int x1, int r1, int z0, int z1, const Ramp& ramp) {
    const int32_t w = ColumnToEast(x0), e = ColumnToEast(x1), s = RowToNorth(r1), n = RowToNorth(r0);
    const int32_t m = (s + n) / 2, lo = z0 * kUnit, hi = z1 * kUnit;
    // Two slopes and two gable triangles, with no underside. Each face lists its corners
    // counter-clockwise as seen from outside, and a new face should keep to that order.
    model.faces.push_back({{{w, s, lo}, {e, s, lo}, {e, m, hi}, {w, m, hi}}, ramp});
    model.faces.push_back({{{e, n, lo}, {w, n, lo}, {w, m, hi}, {e, m, hi}}, ramp});
    model.faces.push_back({{{e, s, lo}, {e, n, lo}, {e, m, hi}}, ramp});
    model.faces.push_back({{{w, n, lo}, {w, s, lo}, {w, m, hi}}, ramp});
}

void DrawGroundModel(Canvas& canvas, const Model& model, bool shadow) {
    DrawModel(canvas, model, {0, 8, 0, 0, shadow, kShadowColour});
}

// The noise changes smoothly from pixel to pixel, so what lies above the threshold burns in nested
// bands: grey soot, then char, then a hole at the peak. With amount 255 the threshold is 255 - 85
// = 170, so soot starts at 171, char at 187 and holes at 207. A smaller amount raises all three
// together.
void ScorchPicture(Canvas& picture, int seed, int amount) {
    const int threshold = 255 - amount / 3;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const uint8_t c = picture.At(x, y);
            // Empty pixels and the shadow are left alone, so the burning keeps to the object
            // itself.
            if (c == 0 || c == kShadowColour) continue;
            const int soot = ValueNoise(x, y, 4, seed);
            if (soot > threshold + 36) {
                // A hole burnt through, glowing at its heart.
                picture.Set(x, y,
                            HashByte(x, y, seed) < 40        ? 236
                            : HashByte(x, y, seed + 1) < 128 ? 240
                                                             : 241);
            } else if (soot > threshold + 16) {
                picture.Set(x, y, HashByte(x, y, seed) < 128 ? 46 : 47);
            } else if (soot > threshold) {
                picture.Set(x, y, DitherRamp(ramps::kGrey, 170, x, y));
            }
        }
}

void DrawRubble(Canvas& picture, int x0, int y0, int x1, int y1, int seed) {
    const int w = std::max(1, x1 - x0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // The noise is lowered towards the sides by up to about 60 (half of w times 120 / w)
            // and by nothing in the middle, so the heap thins out to a ragged edge.
            const int heap = ValueNoise(x, y, 4, seed) - std::abs(x - (x0 + x1) / 2) * 120 / w;
            if (heap < 96) continue;
            const int slope = ValueNoise(x + 1, y + 1, 4, seed) - ValueNoise(x - 1, y - 1, 4, seed);
            // Dividing the coordinates gives each block of 3 by 2 pixels one material, so the heap
            // reads as chunks and not as grain.
            const int pick = HashByte(x / 3, y / 2, seed);
            const Ramp ramp = pick < 50 ? ramps::kBrown : pick < 80 ? ramps::kGrey : object_ramps::kConcrete;
            picture.Set(x, y, DitherRamp(ramp, std::clamp(110 + slope * 3, 0, 255), x, y));
            // Only the thin rim of the heap casts a shadow, and only on an empty pixel. Inside the
            // area that pixel comes later in the scan, so rubble drawn there covers the shadow
            // again.
            if (heap < 108 && picture.At(x + 1, y + 1) == 0) picture.Set(x + 1, y + 1, kShadowColour);
        }
    // A few charred beams across the heap.
    for (int i = 0; i < 3; ++i) {
        const int bx = x0 + HashByte(i, seed, 3) * w / 256, by = y0 + HashByte(i, seed, 4) * (y1 - y0) / 256;
        picture.Line(bx, by, bx + 5 - HashByte(i, seed, 5) % 10, by + 2, 47);
    }
}

Canvas SidebarIcon(const Canvas& picture) {
    constexpr int kWidth = 32, kHeight = 24;
    Canvas icon(kWidth, kHeight);
    icon.VerticalGradient(1, 1, kWidth - 2, kHeight - 2, ramps::kSteel, 150, 255);
    // The drawn part of the picture, shadows included, scaled to fit inside the frame.
    int left = picture.Width(), top = picture.Height(), right = -1, bottom = -1;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.At(x, y) != 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    // The right edge is still -1 when nothing was drawn, and the icon is then just the backdrop
    // and its frame.
    if (right >= 0) {
        const int w = right - left + 1, h = bottom - top + 1;
        constexpr int kRoomX = kWidth - 4, kRoomY = kHeight - 4;
        // Scale in 256ths: shrink to fit, grow small pictures up to twice.
        const int scale = std::min({kRoomX * 256 / w, kRoomY * 256 / h, 512});
        // A 48 by 48 picture gets the smaller of 149 and 106, so both sides become 48 * 106 / 256
        // = 19. An 8 by 6 one stops at 512 and becomes 16 by 12. The max keeps a very flat or thin
        // picture at one pixel, since dw and dh divide below.
        const int dw = std::max(1, w * scale / 256), dh = std::max(1, h * scale / 256);
        const int ox = (kWidth - dw) / 2, oy = (kHeight - dh) / 2;
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                const uint8_t c = picture.At(left + x * w / dw, top + y * h / dh);
                // Shadows would be drawn as the plain colour 4 here: a dark grey stands in.
                if (c != 0) icon.Set(ox + x, oy + y, c == kShadowColour ? 241 : c);
            }
    }
    icon.Bevel(0, 0, kWidth, kHeight, 15, 12, 0);
    return icon;
}

// An empty result from KeyframeFile counts as failure; the comma then sets the message and yields
// false.
bool FramesMember(const std::vector<Canvas>& frames, DemoBytes& out, std::string& error) {
    out = KeyframeFile(frames);
    return !out.empty() || (error = "no frames of one size", false);
}

bool IconMember(const Canvas& picture, DemoBytes& out, std::string& error) {
    if (picture.Width() == 0) return error = "no picture for the icon", false;
    out = KeyframeFile({SidebarIcon(picture)});
    return true;
}

// The flag's frames are drawn when its function runs, not when the list is made. DrawObjectSheet
// asks for this list only to read the names.
std::vector<DemoMember> ObjectShapeMembers() {
    std::vector<DemoMember> members;
    for (auto family : {BuildingShapeMembers, InfantryShapeMembers, VehicleShapeMembers, EffectShapeMembers})
        for (DemoMember& member : family()) members.push_back(std::move(member));
    members.push_back(
        {"FLAGFLY.SHP", [](const DemoContext&, const std::string&, DemoBytes& out, std::string& error) {
             return FramesMember(FlagFrames(), out, error);
         }});
    return members;
}

namespace {

// One member of the game archive decoded frame by frame for the sheet.
class SheetShape {
  public:
    // Keeps the extracted bytes, which Draw decodes from, so Open has to succeed before anything
    // can be drawn. A shape without size or frames counts as a failure.
    bool Open(const DemoBytes& archive, const std::string& name, std::string& error) {
        if (!ExtractMixMember(archive, name, bytes_, error)) return false;
        width_ = KeyframeWidth(bytes_.data());
        height_ = KeyframeHeight(bytes_.data());
        count_ = KeyframeCount(bytes_.data());
        if (width_ == 0 || height_ == 0 || count_ == 0) return error = name + " has no frames", false;
        return true;
    }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return count_; }
    // Draws frame n with its top left at (x, y); colour 4 shows as the darkened ground would.
    void Draw(Canvas& sheet, int n, int x, int y) const {
        std::vector<uint8_t> pixels(static_cast<size_t>(width_) * height_);
        // A frame out of range, or one that does not decode, is passed over without an error, so a
        // wrong number in a frame list shows as a bare backdrop.
        if (n < 0 || n >= count_ ||
            BuildKeyframe(bytes_.data(), bytes_.size(), static_cast<uint16_t>(n), pixels.data(),
                          pixels.size()) == 0)
            return;
        for (int row = 0; row < height_; ++row)
            for (int column = 0; column < width_; ++column)
                if (const uint8_t c = pixels[row * width_ + column])
                    sheet.Set(x + column, y + row, c == kShadowColour ? 77 : c);
    }

  private:
    DemoBytes bytes_;
    int width_ = 0, height_ = 0, count_ = 0;
};

// A strip of pictures laid left to right, wrapping at the sheet's edge.
struct SheetRow {
    Canvas& sheet;
    // Refers to the caller's own y, so each wrap and each End also moves the position
    // DrawObjectSheet hands back.
    int& y;
    int x = 4;
    int height = 0;

    // Room for a picture of w × h; returns its top left x (y is the row's).
    int Place(int w, int h) {
        // A wrap changes y, so callers must read it after Place and not before. On a sheet 640
        // wide, x = 600 and w = 48 reach 648, past 636, and the picture starts the next line at 4.
        if (x + w > sheet.Width() - 4) {
            y += height + 3;
            x = 4, height = 0;
        }
        const int at = x;
        x += w + 2;
        height = std::max(height, h);
        return at;
    }
    void Gap(int w) { x += w; }
    void End() {
        y += height + 6;
        x = 4, height = 0;
    }
};

// A ground-coloured backdrop behind a picture, so that shadows and outlines read as they do on the map.
void Backdrop(Canvas& sheet, int x, int y, int w, int h) {
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column)
            sheet.Set(x + column, y + row,
                      DitherRamp(ramps::kGrass, 90 + HashByte(column, row, 5) / 8, column, row));
}

// With an overlayOffset of 0 or more, the frame that many places further on is laid over each
// frame, overlayRise pixels higher: an offset of 32 puts frame 36 on frame 4. Only a failed Open
// gives false.
bool DrawFramesOf(SheetRow& row, const DemoBytes& archive, const std::string& name,
                  const std::vector<int>& frames, std::string& error, int overlayOffset = -1,
                  int overlayRise = 0) {
    SheetShape shape;
    if (!shape.Open(archive, name, error)) return false;
    for (const int n : frames) {
        const int x = row.Place(shape.Width(), shape.Height());
        Backdrop(row.sheet, x, row.y, shape.Width(), shape.Height());
        shape.Draw(row.sheet, n, x, row.y);
        if (overlayOffset >= 0) shape.Draw(row.sheet, n + overlayOffset, x, row.y - overlayRise);
    }
    return true;
}

// Takes even steps from frame 0: 16 frames with 8 shown give 0, 2, 4 and so on to 14, and 12 with
// 4 shown give 0, 3, 6, 9. Asking for more than there are gives each frame once, and a count of 0
// gives none. The last frame is reached only when all are shown.
std::vector<int> Spread(int count, int shown) {
    std::vector<int> frames;
    shown = std::min(count, shown);
    for (int i = 0; i < shown; ++i) frames.push_back(i * count / std::max(1, shown));
    return frames;
}

}  // namespace

bool DrawObjectSheet(Canvas& sheet, int& y, const std::vector<DemoFile>& files, std::string& error) {
    const DemoBytes* game = nullptr;
    for (const DemoFile& file : files)
        if (file.path == std::string(kDemoDataFolder) + "/KORVALD.MIX") game = &file.bytes;
    if (game == nullptr) return error = "no game archive", false;
    SheetRow row{sheet, y};
    // Vehicles at eight facings with their turrets, dishes and launchers on.
    for (const char* name : {"HTNK", "MTNK", "LTNK", "MSAM", "JEEP", "BGGY", "MLRS", "MHQ"}) {
        const int rise = std::string(name) == "JEEP" || std::string(name) == "BGGY" ? 4
                         : std::string(name) == "MHQ"                               ? 5
                                                                                    : 0;
        if (!DrawFramesOf(row, *game, std::string(name) + ".SHP", {0, 4, 8, 12, 16, 20, 24, 28}, error, 32,
                          rise))
            return false;
        row.Gap(8);
    }
    for (const char* name : {"STNK", "FTNK", "ARTY", "MCV", "BIKE", "APC", "LST", "HARV"}) {
        if (!DrawFramesOf(row, *game, std::string(name) + ".SHP", {0, 4, 8, 12, 16, 20, 24, 28}, error))
            return false;
        row.Gap(8);
    }
    row.End();
    if (!DrawFramesOf(row, *game, "HARV.SHP", Spread(36, 36), error) ||
        !DrawFramesOf(row, *game, "APC.SHP", {32, 33, 34, 35, 36, 37}, error) ||
        !DrawFramesOf(row, *game, "BOAT.SHP", {0, 8, 16, 24, 96, 104, 120, 40, 72}, error) ||
        !DrawFramesOf(row, *game, "WAKE.SHP", Spread(12, 12), error) ||
        !DrawFramesOf(row, *game, "VICE.SHP", Spread(16, 8), error))
        return false;
    row.End();
    for (const char* name : {"TRIC", "TREX", "STEG", "RAPT"}) {
        SheetShape shape;
        if (!shape.Open(*game, std::string(name) + ".SHP", error)) return false;
        const int death = shape.Count() > 190 ? 176 : 144;
        if (!DrawFramesOf(row, *game, std::string(name) + ".SHP",
                          {0, 2, 4, 6, 16, 17, 18, 19, 80, 82, death, death + 8, shape.Count() - 1}, error))
            return false;
    }
    row.End();
    // Aircraft: body at eight facings, the fast frames, the ramp, the rotors.
    for (const char* name : {"TRAN", "A10", "HELI", "C17", "ORCA"})
        if (!DrawFramesOf(row, *game, std::string(name) + ".SHP", {0, 4, 8, 12, 16, 20, 24, 28}, error))
            return false;
    if (!DrawFramesOf(row, *game, "ORCA.SHP", {32, 40, 48, 56}, error) ||
        !DrawFramesOf(row, *game, "TRAN.SHP", {32, 33, 34, 35}, error) ||
        !DrawFramesOf(row, *game, "RROTOR.SHP", Spread(12, 12), error) ||
        !DrawFramesOf(row, *game, "LROTOR.SHP", Spread(12, 4), error))
        return false;
    row.End();
    // Infantry: every type facing south-west standing, walking, firing, prone and dying; then the
    // rifleman's walk in all eight directions.
    for (int id = 0; id < kInfantryTypeCount; ++id) {
        const InfantryType* type = InfantryTypeAt(id);
        std::vector<int> frames;
        // Standing, walking, firing, prone, crawling, an idle turn and each death.
        for (const auto& [action, steps] : std::initializer_list<std::pair<int, int>>{
                 {0, 1}, {3, 3}, {4, 2}, {2, 1}, {6, 2}, {9, 2}, {22, 3}, {23, 2}, {25, 2}, {26, 2}}) {
            // Spreads the steps over the action: 6 frames in 3 steps give stages 0, 2 and 4. An
            // action with no frames counts as 1, which makes its stages all 0.
            const int count = std::max<int>(1, (*type->frames)[action].count);
            for (int s = 0; s < steps; ++s) frames.push_back(type->FrameOf(action, s * count / steps, 3));
        }
        if (!DrawFramesOf(row, *game, std::string(type->IniName()) + ".SHP", frames, error)) return false;
        row.Gap(6);
    }
    {
        std::vector<int> walk;
        // Each direction has six frames, from 16 on: direction 0 takes 16 to 21 and direction 7
        // takes 58 to 63.
        for (int d = 0; d < 8; ++d)
            for (int s = 0; s < 6; ++s) walk.push_back(16 + s + 6 * d);
        if (!DrawFramesOf(row, *game, "E1.SHP", walk, error)) return false;
    }
    row.End();
    // Buildings: whole, damaged, rubble and the build-up.
    for (const char* name :
         {"FACT", "PROC", "WEAP", "PYLE", "HAND", "NUKE", "NUK2", "SILO", "HQ",  "EYE",  "HPAD", "AFLD",
          "FIX",  "HOSP", "BIO",  "TMPL", "GTWR", "ATWR", "OBLI", "GUN",  "SAM", "ARCO", "MISS"}) {
        SheetShape shape;
        if (!shape.Open(*game, std::string(name) + ".SHP", error)) return false;
        const int count = shape.Count();
        // Reckoned from the count, as shapes differ in length: 20 frames give 0, 1, 10, 18 and 19.
        // With a single frame, count - 2 is -1, which Draw passes over.
        std::vector<int> frames = {0, 1, count / 2, count - 2, count - 1};
        if (count == 128) frames = {0, 8, 16, 24, 32, 64, 72};
        if (!DrawFramesOf(row, *game, std::string(name) + ".SHP", frames, error)) return false;
        SheetShape make;
        // A building without a build-up is allowed, as && then skips the drawing. The error may
        // hold text although the sheet goes on, so callers must go by the result alone.
        if (make.Open(*game, std::string(name) + "MAKE.SHP", error) &&
            !DrawFramesOf(row, *game, std::string(name) + "MAKE.SHP", Spread(make.Count(), 4), error))
            return false;
        row.Gap(8);
    }
    if (!DrawFramesOf(row, *game, "WEAP2.SHP", Spread(20, 10), error)) return false;
    row.End();
    // Sidebar icons.
    for (const DemoMember& member : ObjectShapeMembers()) {
        if (member.name.find("ICON.SHP") == std::string::npos) continue;
        if (!DrawFramesOf(row, *game, member.name, {0}, error)) return false;
    }
    row.End();
    // Projectiles and effects.
    for (const DemoMember& member : EffectShapeMembers()) {
        SheetShape shape;
        if (!shape.Open(*game, member.name, error)) return false;
        if (!DrawFramesOf(row, *game, member.name, Spread(shape.Count(), shape.Width() > 40 ? 8 : 12), error))
            return false;
        row.Gap(6);
    }
    // The capture-the-flag pennant, every frame of its wave.
    if (!DrawFramesOf(row, *game, "FLAGFLY.SHP", Spread(kFlagFrames, kFlagFrames), error)) return false;
    row.End();
    return true;
}
