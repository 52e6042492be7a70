/*
 * Converts fonts between an editable form and the binary font file, and prints a font file's
 * layout. Encoding accepts a PNG sheet or a text description, turns either into a FontDesign and
 * builds the file from that. Decoding and the info command go the other way through one shared
 * reader, which yields both the raw bytes and the design. Commands return 2 for a wrong number of
 * arguments, and a failure is printed once, where it is found.
 */
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/font.h"
#include "platform/png_file.h"
#include "tools/kvtool/kvtool.h"
#include "tools/lib/file_io.h"
#include "tools/lib/font_writer.h"

namespace {

bool IsPngName(std::string_view name) {
    // Without this check the subtraction below would wrap for a shorter name and substr would
    // throw.
    if (name.size() < 4) return false;
    std::string suffix(name.substr(name.size() - 4));
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast to unsigned char.
    for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return suffix == ".png";
}

// Reads a font file into its design; prints the failure.
bool ReadDesign(const char* path, std::vector<uint8_t>& bytes, FontDesign& design) {
    // The comma operator drops KvtoolFail's result after it has printed, so the function returns
    // false and its callers return 1 without a second message.
    if (!ReadWholeFile(path, bytes)) return KvtoolFail("cannot read %s", path), false;
    std::string error;
    if (!ReadFontFile(bytes, design, error)) return KvtoolFail("%s: %s", path, error.c_str()), false;
    return true;
}

int FontEncode(std::span<const char* const> args) {
    if (args.size() != 2) return 2;
    FontDesign design;
    std::string error;
    // The name alone picks the reader, whatever the file contains: GLYPHS.PNG is read as a sheet,
    // and any other ending as text.
    if (IsPngName(args[0])) {
        platform::IndexedImage sheet;
        if (!platform::ReadPngFile(args[0], sheet, &error) || !FontDesignFromSheet(sheet, design, error)) {
            return KvtoolFail("%s: %s", args[0], error.c_str());
        }
    } else {
        std::vector<uint8_t> text;
        if (!ReadWholeFile(args[0], text)) return KvtoolFail("cannot read %s", args[0]);
        // The length is passed along because the bytes read from the file carry no terminating
        // zero.
        if (!ParseFontDescription(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                                  design, error)) {
            return KvtoolFail("%s: %s", args[0], error.c_str());
        }
    }
    std::vector<uint8_t> font;
    // A design that cannot be built is reported under the input's name, since that is the file to
    // correct.
    if (!BuildFontFile(design, font, error)) return KvtoolFail("%s: %s", args[0], error.c_str());
    if (!WriteWholeFile(args[1], font)) return KvtoolFail("cannot write %s", args[1]);
    return 0;
}

int FontDecode(std::span<const char* const> args) {
    if (args.size() != 2) return 2;
    std::vector<uint8_t> bytes;
    FontDesign design;
    if (!ReadDesign(args[0], bytes, design)) return 1;
    std::string error;
    if (!platform::WritePngFile(args[1], SheetFromFontDesign(design), &error)) {
        return KvtoolFail("%s: %s", args[1], error.c_str());
    }
    return 0;
}

int FontInfo(std::span<const char* const> args) {
    if (args.size() != 1) return 2;
    std::vector<uint8_t> bytes;
    FontDesign design;
    if (!ReadDesign(args[0], bytes, design)) return 1;
    // Header, height and widest width are read from the raw bytes, so this must come after
    // ReadDesign has accepted the file.
    const FontHeader header = ReadFontHeader(bytes.data());
    int defined = 0;
    // Each comparison adds 1 or 0, so a character of width 0 counts as undefined.
    for (const int width : design.widths) defined += width > 0;
    std::printf("size %u bytes\n", header.size);
    std::printf("blocks: info %u, glyph offsets %u, widths %u, spare %u, extents %u\n", header.infoOffset,
                header.glyphOffsets, header.widths, header.spareOffset, header.extents);
    std::printf("height %u, widest %u\n", FontInfoHeight(bytes.data()), FontInfoMaxWidth(bytes.data()));
    std::printf("%d of 256 characters have a width\n", defined);
    return 0;
}

const KvtoolCommand kEncode("font", "encode", "SHEET.png|GLYPHS.txt OUT.FNT", FontEncode);
const KvtoolCommand kDecode("font", "decode", "IN.FNT OUT.png", FontDecode);
const KvtoolCommand kInfo("font", "info", "IN.FNT", FontInfo);

}  // namespace
