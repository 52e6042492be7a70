// kvtool cps / ilbm / pbm: encode / decode / info between full-screen pictures and PNG
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/picture.h"
#include "platform/png_file.h"
#include "tools/kvtool/command_arguments.h"
#include "tools/kvtool/kvtool.h"
#include "tools/lib/file_io.h"
#include "tools/lib/picture_writer.h"
#include "tools/lib/png_palette.h"

namespace {

// Accepts only the full-screen size, so the encoders can pass the pixels on without checking their
// number again. It prints the reason for a failure, and callers just return 1.
bool ReadScreenPng(const std::string& path, platform::IndexedImage& image) {
    std::string error;
    if (!platform::ReadPngFile(path, image, &error)) {
        KvtoolFail("%s: %s", path.c_str(), error.c_str());
        return false;
    }
    if (image.width != kPictureWidth || image.height != kPictureHeight) {
        KvtoolFail("%s: a picture must be %d x %d", path.c_str(), kPictureWidth, kPictureHeight);
        return false;
    }
    return true;
}

// Returns the exit code, so the decoders can end with this call. The picture must hold a full
// screen of packed pixels, and a null palette means that the source file had none.
int WritePicturePng(const std::string& path, const std::vector<uint8_t>& picture, const uint8_t* palette) {
    std::string error;
    const platform::IndexedImage image = MakeIndexedImage(kPictureWidth, kPictureHeight, picture, palette);
    if (!platform::WritePngFile(path, image, &error))
        return KvtoolFail("%s: %s", path.c_str(), error.c_str());
    return 0;
}

int CpsEncode(std::span<const char* const> args) {
    const CommandArguments arguments(args);
    if (arguments.positional.size() != 2) return 2;
    platform::IndexedImage image;
    if (!ReadScreenPng(arguments.positional[0], image)) return 1;
    // Only the address of this palette reaches WriteCps, so the vector must live until that call
    // returns.
    const std::vector<uint8_t> palette = PaletteFromPng(image);
    const uint8_t method = arguments.Has("stored") ? kCpsStored : kCpsRunCopy;
    const std::vector<uint8_t> file =
        WriteCps(image.pixels, method, arguments.Has("no-palette") ? nullptr : palette.data());
    // The file starts with a 16-bit size that does not count its own two bytes. A file of 65537
    // bytes still fits, as 65535 follow the size; one of 65538 is refused before anything is
    // written.
    if (file.size() - 2 > 0xFFFF) return KvtoolFail("the picture does not fit a CPS file");
    if (!WriteWholeFile(arguments.positional[1], file))
        return KvtoolFail("cannot write %s", arguments.positional[1].c_str());
    return 0;
}

int CpsDecode(std::span<const char* const> args) {
    if (args.size() != 2) return 2;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(args[0], file)) return KvtoolFail("cannot read %s", args[0]);
    std::vector<uint8_t> picture(kPictureSize, 0);
    std::vector<uint8_t> palette(kCpsPaletteSize, 0);
    if (CpsLoadFromMemory(file.data(), file.size(), picture.data(), picture.size(), palette.data()) == 0) {
        return KvtoolFail("%s: not a CPS picture of 320 x 200", args[0]);
    }
    // The header comes after the two size bytes. A palette size of 0 means the file has no colours
    // of its own, and the zero-filled buffer must not be stored as if it had.
    const bool hasPalette = ReadCpsHeader(file.data() + 2).paletteSize != 0;
    return WritePicturePng(args[1], picture, hasPalette ? palette.data() : nullptr);
}

int CpsInfo(std::span<const char* const> args) {
    if (args.size() != 1) return 2;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(args[0], file)) return KvtoolFail("cannot read %s", args[0]);
    // Makes sure the two size bytes and the header are there before they are read below.
    if (file.size() < 2 + kCpsHeaderSize) return KvtoolFail("%s: too short for a CPS file", args[0]);
    const CpsHeader header = ReadCpsHeader(file.data() + 2);
    // The stored size is little-endian: bytes 0x34 0x12 give 0x34 | 0x1200 = 0x1234, or 4660. The
    // real length is printed beside it so that the two can be compared.
    std::printf("size %u (file %zu bytes)\nmethod %u\nuncompressed size %u\npalette size %u\n",
                file[0] | file[1] << 8, file.size(), header.method, header.uncompressedSize,
                header.paletteSize);
    return 0;
}

// Serves both formats: planar writes an ILBM with a chosen number of planes and an optional mask,
// otherwise a PBM is written with 8 bits a pixel, and --planes and --masked are not looked at.
int IffEncode(std::span<const char* const> args, bool planar) {
    const CommandArguments arguments(args);
    if (arguments.positional.size() != 2) return 2;
    platform::IndexedImage image;
    if (!ReadScreenPng(arguments.positional[0], image)) return 1;
    const int planes = planar ? arguments.Number("planes", 8) : 8;
    if (arguments.Malformed()) return 2;
    // Must come before the loop below, which uses planes as a shift count.
    if (planes < 1 || planes > kIffMaxPlanes) return KvtoolFail("planes must be 1 to 8");
    for (const uint8_t pixel : image.pixels) {
        // A pixel fits if nothing remains above its lowest bits: with 4 planes, 15 >> 4 is 0 and
        // passes, while 16 >> 4 is 1 and is refused. Dropping the high bits instead would change
        // the colour without notice.
        if (pixel >> planes) return KvtoolFail("colour %u does not fit %d planes", pixel, planes);
    }
    const std::vector<uint8_t> palette = PaletteFromPng(image);
    const uint8_t* storedPalette = arguments.Has("no-palette") ? nullptr : palette.data();
    const IffCompression compression =
        arguments.Has("raw") ? IffCompression::kNone : IffCompression::kByteRun;
    const std::vector<uint8_t> file =
        planar ? WriteIlbm(image.pixels, planes, arguments.Has("masked"), compression, storedPalette)
               : WritePbm(image.pixels, compression, storedPalette);
    if (!WriteWholeFile(arguments.positional[1], file))
        return KvtoolFail("cannot write %s", arguments.positional[1].c_str());
    return 0;
}

int IlbmEncode(std::span<const char* const> args) { return IffEncode(args, true); }
int PbmEncode(std::span<const char* const> args) { return IffEncode(args, false); }

int IffDecode(std::span<const char* const> args) {
    if (args.size() != 2) return 2;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(args[0], file)) return KvtoolFail("cannot read %s", args[0]);
    std::vector<uint8_t> work(kPictureSize, 0);
    std::vector<uint8_t> picture(kPictureSize, 0);
    std::vector<uint8_t> palette(kCpsPaletteSize, 0);
    if (!IffPictureFromMemory(file.data(), file.size(), work.data(), work.size(), picture.data(),
                              picture.size(), palette.data(), true)) {
        return KvtoolFail("%s: not an ILBM or PBM picture this program reads", args[0]);
    }
    const uint8_t* chunk = nullptr;
    size_t length = 0;
    // The game draws what a picture without its whole body gives (blank rows); as a file to convert it
    // is refused: a chunk whose length runs past the file hides the body, or the body is cut short.
    if (!FindIffChunk(file.data(), file.size(), IffId("BODY"), &chunk, &length)) {
        return KvtoolFail("%s: no picture body (or a chunk before it runs past the file)", args[0]);
    }
    // The declared length is the big-endian number in the four bytes before the chunk's data,
    // while length is what the file really holds. A body declared as 64000 bytes with 60000
    // present is refused.
    const size_t declared = ReadBig32(chunk - 4);
    if (length < declared)
        return KvtoolFail("%s: the picture body is cut short (%zu of %zu bytes)", args[0], length, declared);
    // Only the presence of a CMAP chunk matters here, because IffPictureFromMemory was already
    // given the palette to fill. The body's chunk and length are overwritten, so this has to
    // follow the check above.
    const bool hasPalette = FindIffChunk(file.data(), file.size(), IffId("CMAP"), &chunk, &length);
    return WritePicturePng(args[1], picture, hasPalette ? palette.data() : nullptr);
}

int IffInfo(std::span<const char* const> args) {
    if (args.size() != 1) return 2;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(args[0], file)) return KvtoolFail("cannot read %s", args[0]);
    const uint8_t* chunk = nullptr;
    size_t length = 0;
    // The length is set by the search, so it is tested second; a BMHD chunk shorter than the
    // header would be read past its end.
    if (!FindIffChunk(file.data(), file.size(), IffId("BMHD"), &chunk, &length) ||
        length < kBitmapHeaderSize) {
        return KvtoolFail("%s: no IFF picture header", args[0]);
    }
    const BitmapHeader h = ReadBitmapHeader(chunk);
    // The four bytes at offset 8 are the form type, such as ILBM. No terminator follows them, so
    // %.4s limits the output to four characters.
    std::printf(
        "form %.4s\nwidth %u\nheight %u\nx %d\ny %d\nplanes %u\nmasking %u\ncompression %u\n"
        "transparent colour %u\naspect %u:%u\npage %d x %d\n",
        reinterpret_cast<const char*>(file.data() + 8), h.width, h.height, h.x, h.y, h.planes, h.masking,
        h.compression, h.transparentColour, h.xAspect, h.yAspect, h.pageWidth, h.pageHeight);
    return 0;
}

const KvtoolCommand cps_encode("cps", "encode", "IN.png OUT.CPS [--stored] [--no-palette]", CpsEncode);
const KvtoolCommand cps_decode("cps", "decode", "IN.CPS OUT.png", CpsDecode);
const KvtoolCommand cps_info("cps", "info", "IN.CPS", CpsInfo);
const KvtoolCommand ilbm_encode("ilbm", "encode",
                                "IN.png OUT.LBM [--planes=N] [--masked] [--raw] [--no-palette]", IlbmEncode);
// The ilbm and pbm commands share IffDecode and IffInfo, which go by the file's content and not by
// the format named on the command line.
const KvtoolCommand ilbm_decode("ilbm", "decode", "IN.LBM OUT.png", IffDecode);
const KvtoolCommand ilbm_info("ilbm", "info", "IN.LBM", IffInfo);
const KvtoolCommand pbm_encode("pbm", "encode", "IN.png OUT.LBM [--raw] [--no-palette]", PbmEncode);
const KvtoolCommand pbm_decode("pbm", "decode", "IN.LBM OUT.png", IffDecode);
const KvtoolCommand pbm_info("pbm", "info", "IN.LBM", IffInfo);

}  // namespace
