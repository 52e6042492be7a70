// kvtool shapes (numbered shape files such as the mouse cursors) and kvtool shp (keyframe shapes):
// encode from PNGs, decode to PNGs, info
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "core/keyframe_shape.h"
#include "core/shape_file.h"
#include "platform/png_file.h"
#include "tools/kvtool/command_arguments.h"
#include "tools/kvtool/kvtool.h"
#include "tools/lib/file_io.h"
#include "tools/lib/keyframe_shape_writer.h"
#include "tools/lib/png_palette.h"
#include "tools/lib/shape_file_writer.h"

namespace {

// Reports the failure itself, so a caller only has to pass on a failing exit code and must not
// print a second message.
bool ReadPng(const std::string& path, platform::IndexedImage& image) {
    std::string error;
    if (platform::ReadPngFile(path, image, &error)) return true;
    KvtoolFail("%s: %s", path.c_str(), error.c_str());
    return false;
}

// A 768-byte file of 6-bit colours given with --palette=FILE, for pictures of formats without one.
bool ReadPaletteOption(const CommandArguments& arguments, std::vector<uint8_t>& palette) {
    // Without the option the function succeeds and leaves `palette` as it was. Callers pass in an
    // empty vector and later read "still empty" as "no palette", handing on a null pointer.
    const std::string path = arguments.Text("palette");
    if (path.empty()) return true;
    // The size must be exact, 256 colours of three bytes, because the palette travels on as a bare
    // pointer with no length beside it.
    if (!ReadWholeFile(path, palette) || palette.size() != 768) {
        KvtoolFail("%s: not a 768-byte palette", path.c_str());
        return false;
    }
    return true;
}

// Three digits are a minimum, not a limit: prefix "cur" gives "cur_007.png" for 7 and
// "cur_1000.png" for 1000. The buffer holds numbers of up to ten digits together with "_", ".png"
// and the terminator.
std::string FrameName(const std::string& prefix, size_t n) {
    char number[16];
    std::snprintf(number, sizeof number, "_%03zu.png", n);
    return prefix + number;
}

// Takes the pixels by value, so a caller can move in a buffer it is done with or pass one it wants
// to keep and have it copied. `palette` is either null or points to 768 bytes.
bool WriteFramePng(const std::string& path, int width, int height, std::vector<uint8_t> pixels,
                   const uint8_t* palette) {
    std::string error;
    if (platform::WritePngFile(path, MakeIndexedImage(width, height, std::move(pixels), palette), &error))
        return true;
    KvtoolFail("%s: %s", path.c_str(), error.c_str());
    return false;
}

// The 16-entry colour table of the colours used (at most 15 besides 0), entry 0 left 0.
bool ColourTableOf(const std::vector<ShapeImage>& images, std::vector<uint8_t>& table) {
    table.assign(16, 0);
    // Counts the filled entries, starting with the reserved entry 0. Pixels 0, 5, 9, 5 lead to the
    // table 0, 5, 9 and then zeros, with `used` at 3. One table serves all images together, so the
    // limit applies to their combined colours.
    size_t used = 1;
    for (const ShapeImage& image : images) {
        for (const uint8_t pixel : image.pixels) {
            // The search stops at `used`, so the zeros that pad the rest of the table are not
            // compared.
            if (pixel == 0 ||
                std::find(table.begin() + 1, table.begin() + used, pixel) != table.begin() + used)
                continue;
            // Reached only by a colour not yet in the table: after 15 of them `used` is 16, and
            // the next new one has no place to go.
            if (used == 16) return false;
            table[used++] = pixel;
        }
    }
    return true;
}

int ShapesEncode(std::span<const char* const> args) {
    const CommandArguments arguments(args);
    if (arguments.positional.size() < 2) return 2;
    std::vector<ShapeImage> images;
    // Position 0 is the output file. Each PNG after it becomes one shape, numbered in the order
    // given.
    for (size_t i = 1; i < arguments.positional.size(); ++i) {
        platform::IndexedImage png;
        if (!ReadPng(arguments.positional[i], png)) return 1;
        images.push_back(ShapeImage{png.width, png.height, png.pixels});
    }
    // Stays empty without --table, and that emptiness is what later turns into the null pointer
    // for a file without colour tables.
    std::vector<uint8_t> table;
    if (arguments.Has("table") && !ColourTableOf(images, table)) {
        return KvtoolFail("more than 15 colours for a colour table");
    }
    const ShapeStorage storage = arguments.Has("stored") ? ShapeStorage::kStored : ShapeStorage::kPacked;
    const std::vector<uint8_t> file = WriteShapeFile(images, storage, table.empty() ? nullptr : table.data());
    // An empty result is the writer's refusal. It is checked before the output is opened, so an
    // existing file survives a failed encode.
    if (file.empty())
        return KvtoolFail("a shape does not fit the format (width up to 65535, height up to 255)");
    if (!WriteWholeFile(arguments.positional[0], file)) return KvtoolFail("cannot write %s", args[0]);
    return 0;
}

int ShapesDecode(std::span<const char* const> args) {
    const CommandArguments arguments(args);
    if (arguments.positional.size() != 2) return 2;
    std::vector<uint8_t> palette;
    if (!ReadPaletteOption(arguments, palette)) return 1;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(arguments.positional[0], file)) return KvtoolFail("cannot read %s", args[0]);
    // ShapeCount gets only a pointer and cannot check the length itself, so this test has to come
    // before it.
    if (file.size() < 2) return KvtoolFail("%s: too short for a shapes file", args[0]);
    const int count = ShapeCount(file.data());
    if (count == 0) return KvtoolFail("%s: a shapes file of no shapes", args[0]);
    // Shared by all shapes as the space for the unpacked but not yet expanded data; its size is
    // passed along as the limit for unpacking.
    std::vector<uint8_t> scratch(2 * 0x10000);
    for (int n = 0; n < count; ++n) {
        const uint8_t* shape = ShapeFromFile(file.data(), file.size(), n);
        if (!shape) return KvtoolFail("shape %d lies outside the file", n);
        // The limit on the packed input is what remains from the shape to the end of the file, not
        // the size of the whole file.
        const size_t unpacked = UnpackShape(shape, file.size() - static_cast<size_t>(shape - file.data()),
                                            scratch.data(), scratch.size());
        std::vector<uint8_t> pixels(static_cast<size_t>(ShapeWidth(shape)) * ShapeHeight(shape));
        size_t covered = 0;
        // A shape with no width or no height is refused here too, since its pixel buffer is empty.
        // The test order matters: expansion runs only on data that did unpack and into a buffer
        // that exists.
        if (unpacked == 0 || pixels.empty() ||
            !ExpandShapePixels(scratch.data(), unpacked, pixels.data(), pixels.size(), &covered)) {
            return KvtoolFail("shape %d cannot be unpacked", n);
        }
        // Expansion can succeed and still fill only part of the picture. The rest would be the
        // zeros the vector started with, so the shape is refused instead of being written with a
        // blank remainder.
        if (covered < pixels.size()) {
            return KvtoolFail("shape %d is cut short: its pixels end after %zu of %zu", n, covered,
                              pixels.size());
        }
        // Pictures are written as the loop goes, so those before a bad shape remain on disk when
        // the command fails. Moving `pixels` is fine because the next turn makes a new vector.
        if (!WriteFramePng(FrameName(arguments.positional[1], n), ShapeWidth(shape), ShapeHeight(shape),
                           std::move(pixels), palette.empty() ? nullptr : palette.data())) {
            return 1;
        }
    }
    return 0;
}

int ShapesInfo(std::span<const char* const> args) {
    if (args.size() != 1) return 2;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(args[0], file)) return KvtoolFail("cannot read %s", args[0]);
    if (file.size() < 2) return KvtoolFail("%s: too short for a shapes file", args[0]);
    const int count = ShapeCount(file.data());
    if (count == 0) return KvtoolFail("%s: a shapes file of no shapes", args[0]);
    // A file whose table points outside it is not a shapes file (another kind of SHP, or one cut).
    for (int n = 0; n < count; ++n) {
        if (!ShapeFromFile(file.data(), file.size(), n))
            return KvtoolFail("%s: shape %d lies outside the file: not a shapes file, or cut short", args[0],
                              n);
    }
    // Printing starts only after the whole table has been checked, so a file of another kind
    // yields an error and no half listing. The loop below relies on that check too and uses the
    // pointers without a null test.
    std::printf("shapes %d\n", count);
    for (int n = 0; n < count; ++n) {
        const uint8_t* shape = ShapeFromFile(file.data(), file.size(), n);
        // The offset is printed as counted from just after the two-byte shape count, hence the 2
        // taken off: a shape that starts at byte 12 of the file shows offset 10.
        std::printf("%d: offset %zu flags %u width %u height %u draw height %u extra %u unpacked size %u\n",
                    n, static_cast<size_t>(shape - file.data()) - 2, ShapeFlags(shape), ShapeWidth(shape),
                    ShapeHeight(shape), ShapeDrawHeight(shape), ShapeExtraWord(shape),
                    ShapeUnpackedSize(shape));
    }
    return 0;
}

// Frames from one PNG per frame, or from one strip of frames side by side with --strip=WIDTH.
bool ReadFrames(const CommandArguments& arguments, std::vector<std::vector<uint8_t>>& frames, int& width,
                int& height, std::vector<uint8_t>& palette) {
    // Zero stands for no strip, in which case each PNG is taken as a single frame of its own
    // width.
    const int stripWidth = arguments.Number("strip", 0, 1, 65535);
    for (size_t i = 1; i < arguments.positional.size(); ++i) {
        platform::IndexedImage png;
        if (!ReadPng(arguments.positional[i], png)) return false;
        // Only the first PNG supplies the palette. Those of later pictures are not compared or
        // merged, so their pixel numbers are taken to mean the same colours.
        if (i == 1) palette = PaletteFromPng(png);
        const int frameWidth = stripWidth > 0 ? stripWidth : png.width;
        // The first picture sets the size and skips this test, because `width` and `height` hold
        // nothing useful before it. Only the frame width has to agree, so strips may hold
        // different numbers of frames.
        if (i > 1 && (frameWidth != width || png.height != height)) {
            KvtoolFail("%s: all frames must have one size", arguments.positional[i].c_str());
            return false;
        }
        width = frameWidth;
        height = png.height;
        // With --strip=24 a picture 96 wide gives four frames. An empty result means the width
        // does not divide evenly.
        const std::vector<std::vector<uint8_t>> split = SplitStrip(png, frameWidth);
        if (split.empty()) {
            KvtoolFail("%s: the width is not a multiple of the strip width", arguments.positional[i].c_str());
            return false;
        }
        frames.insert(frames.end(), split.begin(), split.end());
    }
    return true;
}

int ShpEncode(std::span<const char* const> args) {
    const CommandArguments arguments(args);
    if (arguments.positional.size() < 2) return 2;
    std::vector<std::vector<uint8_t>> frames;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> palette;
    const int chain = arguments.Number("chain", 8, 1, 65535);
    // The value is dropped on purpose: asking for it here lets the Malformed test below catch a
    // bad --strip before any PNG is read. ReadFrames asks again for its own use.
    arguments.Number("strip", 0, 1, 65535);
    if (arguments.Malformed()) return 2;
    if (!ReadFrames(arguments, frames, width, height, palette)) return 1;
    // The cast makes the product a size_t, so large sides cannot overflow an int. 320 x 200 is
    // 64000 and passes; 256 x 256 is 65536 and does not.
    if (static_cast<size_t>(width) * height > 0xFFFF) return KvtoolFail("a frame holds at most 65535 pixels");
    const std::vector<KeyframeKind> kinds = PlanKeyframes(frames, chain);
    // Here --palette is a plain switch that stores the colours of the first PNG in the file,
    // unlike the decode commands, where it names a palette file.
    const std::vector<uint8_t> file =
        WriteKeyframeShape(frames, width, height, kinds, arguments.Has("palette") ? palette.data() : nullptr);
    if (file.empty()) return KvtoolFail("the frames do not fit a keyframe shape file");
    if (!WriteWholeFile(arguments.positional[0], file)) return KvtoolFail("cannot write %s", args[0]);
    return 0;
}

int ShpDecode(std::span<const char* const> args) {
    const CommandArguments arguments(args);
    if (arguments.positional.size() != 2) return 2;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(arguments.positional[0], file)) return KvtoolFail("cannot read %s", args[0]);
    // The header readers below take a bare pointer, so the length has to be settled before the
    // first of them is called.
    if (file.size() < kKeyframeHeaderSize) return KvtoolFail("%s: too short for a keyframe shape", args[0]);
    std::vector<uint8_t> palette;
    if (!ReadPaletteOption(arguments, palette)) return 1;
    // The table has one entry more than there are frames, so a file of 3 frames has 4 entries. A
    // palette inside the file starts right behind it. The size_t one keeps the sum in that type.
    const size_t tableEnd =
        kKeyframeHeaderSize + (KeyframeCount(file.data()) + size_t{1}) * kKeyframeEntrySize;
    // A palette from the command line wins over the one in the file. The file's own is used only
    // when the flag is set and all 768 bytes are there; otherwise the pictures are written with a
    // null palette and the command goes on.
    if (palette.empty() && (KeyframeFlags(file.data()) & kKeyframeHasPalette) &&
        file.size() >= tableEnd + 768) {
        palette.assign(file.begin() + static_cast<std::ptrdiff_t>(tableEnd),
                       file.begin() + static_cast<std::ptrdiff_t>(tableEnd + 768));
    }
    const int width = KeyframeWidth(file.data());
    const int height = KeyframeHeight(file.data());
    // A frame's size is a 16-bit count: larger sides are not a keyframe shape, and a buffer for them
    // would take gigabytes before a frame failed to build.
    if (static_cast<size_t>(width) * height > 0xFFFF) {
        return KvtoolFail("%s: frames of %d x %d are more than the 65535 pixels a keyframe shape holds",
                          args[0], width, height);
    }
    std::vector<uint8_t> frame(static_cast<size_t>(width) * height);
    for (uint16_t n = 0; n < KeyframeCount(file.data()); ++n) {
        // The empty test comes first and covers a header with zero width or height, for which
        // there is no buffer to build into. A result of 0 from BuildKeyframe counts as failure.
        if (frame.empty() || BuildKeyframe(file.data(), file.size(), n, frame.data(), frame.size()) == 0) {
            return KvtoolFail("frame %u cannot be built", n);
        }
        // `frame` is copied here, not moved, because the next turn of the loop builds into the
        // same buffer.
        if (!WriteFramePng(FrameName(arguments.positional[1], n), width, height, frame,
                           palette.empty() ? nullptr : palette.data())) {
            return 1;
        }
    }
    return 0;
}

int ShpInfo(std::span<const char* const> args) {
    if (args.size() != 1) return 2;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(args[0], file)) return KvtoolFail("cannot read %s", args[0]);
    if (file.size() < kKeyframeHeaderSize) return KvtoolFail("%s: too short for a keyframe shape", args[0]);
    const uint16_t count = KeyframeCount(file.data());
    std::printf("frames %u\nwidth %u\nheight %u\nflags %u\n", count, KeyframeWidth(file.data()),
                KeyframeHeight(file.data()), KeyframeFlags(file.data()));
    // Runs to `count` inclusive to show the extra entry that closes the table. The counter is
    // wider than the 16-bit count for that reason: with 65535 frames a 16-bit `n` could not pass
    // the end and the loop would not stop.
    for (uint32_t n = 0; n <= count; ++n) {
        const size_t at = kKeyframeHeaderSize + n * kKeyframeEntrySize;
        // Tested for each entry before its bytes are read, so a cut table still lists the entries
        // that are whole.
        if (at + kKeyframeEntrySize > file.size()) return KvtoolFail("the frame table runs past the file");
        // Reads a little-endian 32-bit value. The top byte is cast before the shift so that a
        // value of 0x80 or more does not run into the sign bit of an int.
        auto word = [&](size_t p) {
            return file[p] | file[p + 1] << 8 | file[p + 2] << 16 | static_cast<uint32_t>(file[p + 3]) << 24;
        };
        const uint32_t word0 = word(at);
        const uint32_t word1 = word(at + 4);
        // The first word carries the type in its top byte and the offset in the lower 24 bits:
        // 0x80000210 prints as type 0x80, offset 528. The top byte of the second word is left out
        // of the listing.
        std::printf("%u: type 0x%02X offset %u reference %u\n", n, word0 >> 24, word0 & 0xFFFFFF,
                    word1 & 0xFFFFFF);
    }
    return 0;
}

const KvtoolCommand shapes_encode("shapes", "encode", "OUT.SHP IN.png... [--stored] [--table]", ShapesEncode);
const KvtoolCommand shapes_decode("shapes", "decode", "IN.SHP OUT_PREFIX [--palette=FILE.PAL]", ShapesDecode);
const KvtoolCommand shapes_info("shapes", "info", "IN.SHP", ShapesInfo);
const KvtoolCommand shp_encode("shp", "encode", "OUT.SHP IN.png... [--strip=WIDTH] [--chain=N] [--palette]",
                               ShpEncode);
const KvtoolCommand shp_decode("shp", "decode", "IN.SHP OUT_PREFIX [--palette=FILE.PAL]", ShpDecode);
const KvtoolCommand shp_info("shp", "info", "IN.SHP", ShpInfo);

}  // namespace
