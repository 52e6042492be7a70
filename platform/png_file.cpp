/*
 * Converts between indexed-colour images and PNG bytes in memory, with file wrappers for both
 * directions. Encoding checks the image and lets libpng append to the output vector; decoding
 * checks the signature and chunk lengths, reads the header, sizes the pixels and then reads the
 * rows. A PngContext on the caller's stack carries data and error message through libpng's
 * callbacks. Steps that libpng may leave by longjmp sit in helpers that each call setjmp, while
 * the vectors stay with their callers, so a jump skips no destructor.
 */
#include "platform/png_file.h"

#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

// libpng reports errors through a callback that must not return; it jumps back to the set-up point
// of the call in progress. Only plain data lives in the frames it jumps over.
struct PngContext {
    // Valid just while the helper that called setjmp is still running, so each helper must arm it
    // again before its first libpng call.
    std::jmp_buf jump;
    // Stays empty when no reason was recorded; the callers then use a general text.
    char message[200] = "";
    const uint8_t* input = nullptr;
    size_t inputSize = 0;
    size_t inputPosition = 0;
    std::vector<uint8_t>* output = nullptr;
};

PngContext& ContextOf(png_structp png) { return *static_cast<PngContext*>(png_get_error_ptr(png)); }

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    PngContext& context = ContextOf(png);
    // Copied because the text may not outlive the jump; a longer one is cut to 199 characters.
    std::snprintf(context.message, sizeof context.message, "%s", message);
    std::longjmp(context.jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep data, png_size_t length) {
    PngContext& context = *static_cast<PngContext*>(png_get_io_ptr(png));
    // The position never passes the size, so the subtraction cannot wrap. png_error does not
    // return, so the copy below is skipped.
    if (context.inputSize - context.inputPosition < length) png_error(png, "unexpected end of data");
    std::memcpy(data, context.input + context.inputPosition, length);
    context.inputPosition += length;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t length) {
    PngContext& context = *static_cast<PngContext*>(png_get_io_ptr(png));
    context.output->insert(context.output->end(), data, data + length);
}

void FlushNothing(png_structp) {}

bool Fail(std::string* error, const char* message) {
    if (error) *error = message;
    return false;
}

// Every chunk before the end chunk lies inside the data: libpng takes the room a chunk declares
// before it reads the chunk, so a length beyond the file would cost that much memory first.
bool ChunksFitTheData(const uint8_t* data, size_t size) {
    constexpr size_t kChunkFrame = 12;  // length, type and CRC around the chunk's data
    size_t at = 8;
    while (at < size) {
        if (size - at < kChunkFrame) return false;
        const png_uint_32 length = png_get_uint_32(data + at);
        // Comparing with what remains avoids an overflowing sum. A 13-byte IHDR at 8 moves on to 8
        // + 12 + 13 = 33.
        if (length > size - at - kChunkFrame) return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        at += kChunkFrame + length;
    }
    // No end chunk was met, but the lengths fit; the truncation shows up later as a failed read.
    return true;
}

// The decoding steps that libpng may leave by its error jump: the header and palette first, then
// the rows into storage that the caller has sized meanwhile.
bool DecodeHeader(png_structp png, png_infop info, PngContext& context, IndexedImage& image) {
    if (setjmp(context.jump)) return false;
    png_set_read_fn(png, &context, ReadFromMemory);
    // Larger pictures are refused while the header is read, before the caller sizes any pixel
    // storage.
    png_set_user_limits(png, kPngMaxSide, kPngMaxSide);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (colourType != PNG_COLOR_TYPE_PALETTE) {
        std::snprintf(context.message, sizeof context.message, "not an indexed-colour PNG");
        return false;
    }
    png_colorp entries = nullptr;
    int count = 0;
    if (!png_get_PLTE(png, info, &entries, &count) || count < 1 || count > 256) {
        std::snprintf(context.message, sizeof context.message, "PNG without a palette");
        return false;
    }
    image.palette.fill(0);
    for (int i = 0; i < count; ++i) {
        image.palette[i * 3 + 0] = entries[i].red;
        image.palette[i * 3 + 1] = entries[i].green;
        image.palette[i * 3 + 2] = entries[i].blue;
    }
    image.paletteCount = count;
    // Pixels of 1, 2 or 4 bits are spread to one byte each, so a row takes width bytes, as
    // DecodePng lays them out.
    if (bitDepth < 8) png_set_packing(png);
    png_set_interlace_handling(png);
    // Must follow the transformation requests above, which it applies to the row layout.
    png_read_update_info(png, info);
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    return true;
}

bool DecodeRows(png_structp png, PngContext& context, png_bytep* rows) {
    // DecodeHeader has returned, so its jump point is dead and a new one is needed.
    if (setjmp(context.jump)) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

bool EncodeWithLibpng(png_structp png, png_infop info, PngContext& context, const IndexedImage& image,
                      png_bytep* rows) {
    if (setjmp(context.jump)) return false;
    png_set_write_fn(png, &context, WriteToMemory, FlushNothing);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Room for 256 suffices because EncodePng has bounded paletteCount.
    png_color entries[256];
    for (int i = 0; i < image.paletteCount; ++i) {
        entries[i].red = image.palette[i * 3 + 0];
        entries[i].green = image.palette[i * 3 + 1];
        entries[i].blue = image.palette[i * 3 + 2];
    }
    png_set_PLTE(png, info, entries, image.paletteCount);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

bool EncodePng(const IndexedImage& image, std::vector<uint8_t>& png, std::string* error) {
    if (image.width < 1 || image.height < 1 || image.width > kPngMaxSide || image.height > kPngMaxSide) {
        return Fail(error, "picture size out of range");
    }
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
        return Fail(error, "pixel count does not match the picture size");
    }
    if (image.paletteCount < 1 || image.paletteCount > 256) return Fail(error, "palette count out of range");
    // A pixel must index an existing entry: with 16 colours the highest accepted value is 15.
    for (const uint8_t pixel : image.pixels) {
        if (pixel >= image.paletteCount) return Fail(error, "pixel beyond the palette");
    }
    std::vector<png_bytep> rows(image.height);
    for (int y = 0; y < image.height; ++y) {
        // libpng takes non-const rows for writing but does not alter them here.
        rows[y] = const_cast<png_bytep>(image.pixels.data() + static_cast<size_t>(y) * image.width);
    }
    PngContext context;
    // Cleared after the checks, so a refused image leaves the caller's vector untouched; a libpng
    // failure can leave partial data in it.
    png.clear();
    context.output = &png;
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnPngError, OnPngWarning);
    if (!writer) return Fail(error, "out of memory");
    png_infop info = png_create_info_struct(writer);
    const bool ok = info && EncodeWithLibpng(writer, info, context, image, rows.data());
    png_destroy_write_struct(&writer, info ? &info : nullptr);
    if (!ok) return Fail(error, context.message[0] ? context.message : "cannot encode PNG");
    return true;
}

bool DecodePng(const uint8_t* data, size_t size, IndexedImage& image, std::string* error) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return Fail(error, "not a PNG file");
    if (!ChunksFitTheData(data, size)) return Fail(error, "PNG chunk runs past the end of the file");
    PngContext context;
    context.input = data;
    context.inputSize = size;
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnPngError, OnPngWarning);
    if (!reader) return Fail(error, "out of memory");
    png_infop info = png_create_info_struct(reader);
    bool ok = info && DecodeHeader(reader, info, context, image);
    if (ok) {
        // The size is known and bounded now. If the rows then fail, the image keeps its header
        // data and whatever pixels were decoded.
        image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
        std::vector<png_bytep> rows(image.height);
        for (int y = 0; y < image.height; ++y)
            rows[y] = image.pixels.data() + static_cast<size_t>(y) * image.width;
        ok = DecodeRows(reader, context, rows.data());
    }
    png_destroy_read_struct(&reader, info ? &info : nullptr, nullptr);
    if (!ok) return Fail(error, context.message[0] ? context.message : "cannot decode PNG");
    return true;
}

bool WritePngFile(const std::string& path, const IndexedImage& image, std::string* error) {
    std::vector<uint8_t> png;
    if (!EncodePng(image, png, error)) return false;
    // Writing beside the target keeps the rename on one file system and leaves an existing file
    // intact until the new one is complete.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return Fail(error, "cannot create the file");
    bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // fclose stands first in the expression so that the file is closed even after a short write;
    // it also reports errors from the final flush.
    ok = (std::fclose(file) == 0) && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(temporary.c_str());
        return Fail(error, "cannot write the file");
    }
    return true;
}

bool ReadPngFile(const std::string& path, IndexedImage& image, std::string* error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return Fail(error, "cannot open the file");
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    // fread returns 0 at end of file and on error alike; ferror tells them apart and must be asked
    // before closing.
    const bool readOk = !std::ferror(file);
    std::fclose(file);
    if (!readOk) return Fail(error, "cannot read the file");
    return DecodePng(bytes.data(), bytes.size(), image, error);
}

}  // namespace platform
