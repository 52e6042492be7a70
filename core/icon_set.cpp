/*
 * Builds icon set images in memory from IFF files and stamps single icons from them into a view.
 * IconSetLoad puts header, pixels, map and flags into one block and checks the map once, so
 * drawing can follow its entries directly. Both draw routines first call SelectIconSet, which
 * copies the header values into the shared `current`, then go from position through the map to a
 * stored icon, whose number picks both its pixels and its flag. A null set therefore draws from
 * the set selected last. IconRadarPixels reads the header itself and leaves `current` alone.
 */
#include "core/icon_set.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/byte_order.h"
#include "core/game_file.h"
#include "core/picture.h"
#include "core/pixel_runs.h"

namespace {

// The current set's cached values.
struct CurrentIconSet {
    const uint8_t* set = nullptr;
    int32_t count = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t iconBytes = 0;
    const uint8_t* pixels = nullptr;
    const uint8_t* map = nullptr;
    const uint8_t* transparency = nullptr;
};
CurrentIconSet current;

// All zero until IconRadarPixels first gets a set; a null set returns whatever the last call left
// here.
uint8_t radarSamples[9];

// The stored icon shown at position n, or −1 when there is none.
int32_t StoredIcon(int32_t n) {
    // `n` must lie inside the map. An entry at or above the count marks a position with nothing to
    // draw: with a count of 100, entry 255 gives -1.
    const int32_t icon = current.map[n];
    return icon < current.count ? icon : -1;
}

void RemapRow(const uint8_t* src, uint8_t* dst, int32_t count, const uint8_t* remap) {
    for (int32_t i = 0; i < count; ++i) {
        // Colour 0 is looked up like any other, so the set's transparency flag plays no part here:
        // only the table's result decides whether a pixel is written.
        const uint8_t c = remap[src[i]];
        if (c) dst[i] = c;
    }
}

// Every position a stamp can draw must name a stored icon with a transparency flag: the stamps check
// a position's icon only against the count, which is the map's length when there is a map.
bool IconsInside(const uint8_t* set, uint32_t storedIcons, uint32_t flags) {
    const uint32_t count = IconSetIconCount(set);
    const uint8_t* map = IconSetMap(set);
    // The map lies directly before the flags, so the distance between the two offsets is the map's
    // length in bytes, one per position.
    const uint32_t positions = ReadLittle32(set + 24) - ReadLittle32(set + 28);
    for (uint32_t n = 0; n < positions; ++n) {
        // Entries at or above the count pass, because StoredIcon skips them. With a count of 4 but
        // 3 stored icons, entry 3 is refused while entry 5 is accepted.
        if (map[n] < count && (map[n] >= storedIcons || map[n] >= flags)) return false;
    }
    return positions > 0 || (count <= storedIcons && count <= flags);
}

// Stamps `rows` rows of `columns` pixels: through the remap (a result of 0 is not written), else
// whole or skipping colour 0.
void StampRows(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t pitch, int32_t columns,
               int32_t rows, bool transparent, const uint8_t* remap) {
    for (int32_t row = 0; row < rows; ++row, src += srcPitch, dst += pitch) {
        if (remap) {
            RemapRow(src, dst, columns, remap);
        } else if (!transparent) {
            CopyRow(dst, src, columns);
        } else {
            TransparentRowForward(src, dst, columns);
        }
    }
}

}  // namespace

// Set as soon as memory is obtained, so it changes even when the map check then rejects the set; a
// load into the caller's buffer leaves it alone.
uint32_t LastIconSetSize = 0;

uint8_t* IconSetLoad(const char* name, uint8_t* buffer, uint32_t size) {
    const int16_t handle = IffOpen(name);
    if (handle == -1) return nullptr;
    uint8_t formType[4] = {};
    uint8_t info[4] = {};
    if (HandleRead(handle, formType, 4) != 4 || std::memcmp(formType, "ICON", 4) != 0 ||
        IffReadChunk(handle, IffId("SINF"), info, 4) != 4) {
        IffClose(handle);
        return nullptr;
    }
    // The stamps draw one byte a pixel; a set of any other depth would be read as if its icons were
    // eight bits deep, and they would run past the stored pixels.
    if (info[3] != 8) {
        IffClose(handle);
        return nullptr;
    }
    // The first two bytes of SINF give the icon size in units of 8 pixels: 3 and 3 mean 24 × 24,
    // so 3 * 3 * 64 * 8 / 8 = 576 bytes an icon.
    const uint32_t iconBytes = (uint32_t{info[0]} * info[1] * 64) * info[3] / 8;
    const uint32_t pixelBytes = IffFindChunk(handle, IffId("SSET"));
    const uint32_t flagBytes = IffFindChunk(handle, IffId("TRNS"));
    const uint32_t mapBytes = IffFindChunk(handle, IffId("MAP "));
    // Summed in 64 bits because three 32-bit lengths could wrap round and pass the size checks
    // below.
    const uint64_t needed = uint64_t{kIconSetHeaderSize} + pixelBytes + flagBytes + mapBytes;
    // Chunk lengths come from the file: together they can never be more than the file holds, or a
    // few bytes could ask for a huge image and a map of millions of positions.
    const uint64_t fileBytes = static_cast<uint64_t>(std::max<int32_t>(HandleSize(handle), 0));
    if (needed - kIconSetHeaderSize > fileBytes) {
        IffClose(handle);
        return nullptr;
    }
    bool owned = false;
    if (!buffer && iconBytes > 0 && needed <= 0x7FFFFFFF) {
        size = static_cast<uint32_t>(needed);
        buffer = new (std::nothrow) uint8_t[size];
        owned = buffer != nullptr;
        if (owned) LastIconSetSize = size;
    }
    if (!buffer || iconBytes == 0 || needed > size) {
        if (owned) delete[] buffer;
        IffClose(handle);
        return nullptr;
    }
    std::memset(buffer, 0, kIconSetHeaderSize);
    const uint32_t mapOffset = kIconSetHeaderSize + pixelBytes;
    const uint32_t flagOffset = mapOffset + mapBytes;
    WriteLittle16(buffer + 0, info[0] * 8u);
    WriteLittle16(buffer + 2, info[1] * 8u);
    WriteLittle16(buffer + 6, owned ? 1 : 0);
    // For a caller's buffer this is the whole buffer's size, not the part used, and IconSetSize
    // returns it as such.
    WriteLittle32(buffer + 8, size);
    WriteLittle32(buffer + 12, kIconSetHeaderSize);
    WriteLittle32(buffer + 24, flagOffset);
    WriteLittle32(buffer + 28, mapOffset);
    const uint32_t pixelsRead = IffReadChunk(handle, IffId("SSET"), buffer + kIconSetHeaderSize, pixelBytes);
    // Counted from the bytes really read, and a partial icon at the end is dropped: 1500 bytes at
    // 576 an icon give 2.
    const uint32_t storedIcons = pixelsRead / iconBytes;
    WriteLittle16(buffer + 4, mapBytes ? mapBytes : storedIcons);
    const uint32_t flagsRead = IffReadChunk(handle, IffId("TRNS"), buffer + flagOffset, flagBytes);
    const uint32_t mapRead = IffReadChunk(handle, IffId("MAP "), buffer + mapOffset, mapBytes);
    IffClose(handle);
    // Must follow the header writes and the chunk reads, since IconsInside takes the count, the
    // offsets and the map from the buffer itself.
    if (mapRead != mapBytes || !IconsInside(buffer, storedIcons, flagsRead)) {
        if (owned) delete[] buffer;
        return nullptr;
    }
    return buffer;
}

void IconSetFree(uint8_t* set) {
    // Images in a caller's buffer have 0 in the owned field and stay with the caller.
    if (!set || !ReadLittle16(set + 6)) return;
    if (set == current.set) current = CurrentIconSet{};  // the stamps must not keep a freed set
    delete[] set;
}

uint32_t IconSetSize(const uint8_t* set) { return set ? ReadLittle32(set + 8) : 0; }
int32_t IconSetIconWidth(const uint8_t* set) { return set ? ReadLittle16(set + 0) : 0; }
int32_t IconSetIconHeight(const uint8_t* set) { return set ? ReadLittle16(set + 2) : 0; }
int32_t IconSetIconCount(const uint8_t* set) { return set ? ReadLittle16(set + 4) : 0; }
const uint8_t* IconSetPixels(const uint8_t* set) { return set ? set + ReadLittle32(set + 12) : nullptr; }
const uint8_t* IconSetTransparency(const uint8_t* set) {
    return set ? set + ReadLittle32(set + 24) : nullptr;
}
const uint8_t* IconSetMap(const uint8_t* set) { return set ? set + ReadLittle32(set + 28) : nullptr; }

void SelectIconSet(const uint8_t* set) {
    // The address alone tells whether a set is already cached, so a set's header must stay
    // unchanged while it is current.
    if (!set || set == current.set) return;
    current.set = set;
    current.count = IconSetIconCount(set);
    current.width = IconSetIconWidth(set);
    current.height = IconSetIconHeight(set);
    current.iconBytes = current.width * current.height;
    current.pixels = IconSetPixels(set);
    current.map = IconSetMap(set);
    current.transparency = IconSetTransparency(set);
}

void DrawIcon(PixelView& view, const uint8_t* set, int32_t n, int32_t x, int32_t y, const uint8_t* remap) {
    SelectIconSet(set);
    if (!current.set) return;
    const int32_t icon = StoredIcon(n);
    if (icon < 0) return;
    // The product is widened to pointer size before it is added, so a high icon number cannot
    // overflow 32 bits.
    const uint8_t* src = current.pixels + static_cast<intptr_t>(icon) * current.iconBytes;
    uint8_t* dst = view.Offset() + x + static_cast<intptr_t>(y) * view.Pitch();
    const int32_t pitch = view.Pitch();
    const int32_t w = current.width;
    StampRows(src, w, dst, pitch, w, current.height, current.transparency[icon] != 0, remap);
}

void DrawIconClipped(PixelView& view, const uint8_t* set, int32_t n, int32_t x, int32_t y,
                     const uint8_t* remap, int32_t clipX, int32_t clipY, int32_t clipWidth,
                     int32_t clipHeight) {
    SelectIconSet(set);
    if (!current.set) return;
    const int32_t icon = StoredIcon(n);
    if (icon < 0) return;
    x += clipX;
    y += clipY;
    const int32_t w = current.width;
    const int32_t h = current.height;
    const int32_t clipRight = clipX + clipWidth;
    const int32_t clipBottom = clipY + clipHeight;
    // Leaves early when icon and window do not overlap; for a window of positive size, at least
    // one column and one row then remain below.
    if (x >= clipRight || y >= clipBottom || x + w <= clipX || y + h <= clipY) return;
    // With clipX 10, clipWidth 50 and a 24 pixel icon, a passed x of -6 becomes 4: left is 6,
    // right 0, and 18 columns are drawn from view column 10. A passed x of 40 becomes 50: right is
    // 14 and 10 columns remain.
    const int32_t left = x < clipX ? clipX - x : 0;
    const int32_t top = y < clipY ? clipY - y : 0;
    const int32_t right = x + w > clipRight ? x + w - clipRight : 0;
    const int32_t bottom = y + h > clipBottom ? y + h - clipBottom : 0;
    const int32_t columns = w - left - right;
    const int32_t rows = h - top - bottom;
    // Skips the cut rows and columns in the source; the source pitch stays the full icon width,
    // whatever the number of columns drawn.
    const uint8_t* src = current.pixels + static_cast<intptr_t>(icon) * current.iconBytes + top * w + left;
    const int32_t pitch = view.Pitch();
    uint8_t* dst = view.Offset() + (x + left) + static_cast<intptr_t>(y + top) * pitch;
    StampRows(src, w, dst, pitch, columns, rows, current.transparency[icon] != 0, remap);
}

const uint8_t* IconRadarPixels(const uint8_t* set, int32_t n) {
    if (!set) return radarSamples;
    // Rows 4, 12 and 20 crossed with columns 4, 12 and 20 of a 24 pixel wide icon, one sample from
    // each 8 × 8 block: 12 * 24 + 4 = 292.
    constexpr int32_t kSampleOffsets[9] = {100, 108, 116, 292, 300, 308, 484, 492, 500};
    const uint8_t icon = IconSetMap(set)[n];
    const uint8_t* pixels = IconSetPixels(set) + static_cast<intptr_t>(icon) * 24 * 24;
    for (int i = 0; i < 9; ++i) radarSamples[i] = pixels[kSampleOffsets[i]];
    return radarSamples;
}
