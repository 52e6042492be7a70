/*
 * Writes full-screen pictures as CPS files or as IFF pictures in planar (ILBM) or byte-per-pixel
 * (PBM) form. The two IFF writers only arrange the rows; a shared function then adds the header,
 * the optional colour map and the body, packing row by row if asked. The IFF writers expect
 * kPictureWidth × kPictureHeight bytes of picture and do not check the size.
 */
#include "tools/lib/picture_writer.h"

#include <algorithm>

#include "core/picture.h"
#include "tools/lib/byte_writer.h"
#include "tools/lib/run_copy_compressor.h"

namespace {

void PutId(std::vector<uint8_t>& out, const char* id) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(id[i]));
}

void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& data) {
    PutId(out, id);
    PutBig32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) out.push_back(0);
}

std::vector<uint8_t> BitmapHeaderChunk(int planes, bool masked, IffCompression compression) {
    std::vector<uint8_t> bmhd;
    PutBig16(bmhd, kPictureWidth);
    PutBig16(bmhd, kPictureHeight);
    PutBig16(bmhd, 0);
    PutBig16(bmhd, 0);
    bmhd.push_back(static_cast<uint8_t>(planes));
    bmhd.push_back(masked ? 1 : 0);
    bmhd.push_back(static_cast<uint8_t>(compression));
    bmhd.push_back(0);
    PutBig16(bmhd, 0);  // transparent colour
    bmhd.push_back(5);  // aspect of a 320 × 200 screen
    bmhd.push_back(6);
    PutBig16(bmhd, kPictureWidth);
    PutBig16(bmhd, kPictureHeight);
    return bmhd;
}

std::vector<uint8_t> ColourMapChunk(const uint8_t* palette, int planes) {
    std::vector<uint8_t> cmap;
    const size_t count = (size_t{1} << planes) * 3;
    // Widens 6 bits to 8 by repeating the top bits below: 63 becomes 255 and 32 becomes 130. With
    // 5 planes, 32 colours or 96 bytes are written.
    for (size_t i = 0; i < count; ++i)
        cmap.push_back(static_cast<uint8_t>(palette[i] << 2 | palette[i] >> 4));
    return cmap;
}

std::vector<uint8_t> Form(const char* type, int planes, bool masked, IffCompression compression,
                          const uint8_t* palette, const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> out;
    PutId(out, "FORM");
    PutBig32(out, 0);
    PutId(out, type);
    PutChunk(out, "BMHD", BitmapHeaderChunk(planes, masked, compression));
    if (palette) PutChunk(out, "CMAP", ColourMapChunk(palette, planes));
    std::vector<uint8_t> body;
    const size_t rowBytes = rows.size() / kPictureHeight;
    // Rows are packed one at a time, so that no run crosses from one row into the next.
    for (int row = 0; row < kPictureHeight; ++row) {
        const uint8_t* start = rows.data() + row * rowBytes;
        if (compression == IffCompression::kByteRun) {
            const std::vector<uint8_t> packed = PackByteRun(start, rowBytes);
            body.insert(body.end(), packed.begin(), packed.end());
        } else {
            body.insert(body.end(), start, start + rowBytes);
        }
    }
    PutChunk(out, "BODY", body);
    // The length leaves out the FORM id and the length field itself, 8 bytes, and can be set only
    // once all chunks are written.
    const uint32_t formLength = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(formLength >> (24 - 8 * i));
    return out;
}

}  // namespace

std::vector<uint8_t> WriteCps(const std::vector<uint8_t>& picture, uint8_t method, const uint8_t* palette) {
    const std::vector<uint8_t> data = method == kCpsRunCopy ? RunCopyCompress(picture) : picture;
    const size_t paletteSize = palette ? kCpsPaletteSize : 0;
    std::vector<uint8_t> out;
    PutLittle16(out, static_cast<uint32_t>(kCpsHeaderSize + paletteSize + data.size()));
    out.push_back(method);
    out.push_back(0);
    // A 32-bit size in two halves, the low one first.
    PutLittle16(out, static_cast<uint32_t>(picture.size()));
    PutLittle16(out, static_cast<uint32_t>(picture.size() >> 16));
    PutLittle16(out, static_cast<uint32_t>(paletteSize));
    if (palette) out.insert(out.end(), palette, palette + kCpsPaletteSize);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> WriteIlbm(const std::vector<uint8_t>& picture, int planes, bool masked,
                               IffCompression compression, const uint8_t* palette) {
    constexpr int kPlaneBytes = kPictureWidth / 8;
    // A row holds its planes one after another, 40 bytes each for 320 pixels: 5 planes and a mask
    // make 240 bytes.
    const int rowBytes = (planes + (masked ? 1 : 0)) * kPlaneBytes;
    std::vector<uint8_t> rows(static_cast<size_t>(rowBytes) * kPictureHeight, 0);
    for (int y = 0; y < kPictureHeight; ++y) {
        uint8_t* row = rows.data() + y * rowBytes;
        for (int x = 0; x < kPictureWidth; ++x) {
            const uint8_t pixel = picture[y * kPictureWidth + x];
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
            // Pixel value 5 at x = 10 sets bit 0x20 in byte 1 of planes 0 and 2.
            for (int plane = 0; plane < planes; ++plane) {
                if (pixel >> plane & 1) row[plane * kPlaneBytes + x / 8] |= bit;
            }
            // The mask plane follows the colour planes; value 0 counts as transparent.
            if (masked && pixel != 0) row[planes * kPlaneBytes + x / 8] |= bit;
        }
    }
    return Form("ILBM", planes, masked, compression, palette, rows);
}

std::vector<uint8_t> WritePbm(const std::vector<uint8_t>& picture, IffCompression compression,
                              const uint8_t* palette) {
    return Form("PBM ", 8, false, compression, palette, picture);
}

// Codes a run of n equal bytes as 1 - n and the byte, and n mixed bytes as n - 1 and the bytes: 7
// 7 7 7 1 2 becomes FD 07 01 01 02.
std::vector<uint8_t> PackByteRun(const uint8_t* row, size_t size) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < size) {
        size_t repeat = 1;
        while (i + repeat < size && repeat < 128 && row[i + repeat] == row[i]) ++repeat;
        // A pair would save nothing as a run, so it stays in a literal. Runs stop at 128, so the
        // lowest code is -127 and -128 never occurs.
        if (repeat >= 3) {
            out.push_back(static_cast<uint8_t>(static_cast<int8_t>(1 - static_cast<int>(repeat))));
            out.push_back(row[i]);
            i += repeat;
            continue;
        }
        // A literal run up to the next repeat of three or more.
        size_t end = i;
        // A run of three at `i` was handled above, so this loop takes at least one byte and the
        // outer loop moves on.
        while (end < size && end - i < 128) {
            if (end + 2 < size && row[end] == row[end + 1] && row[end] == row[end + 2]) break;
            ++end;
        }
        out.push_back(static_cast<uint8_t>(end - i - 1));
        out.insert(out.end(), row + i, row + end);
        i = end;
    }
    return out;
}
