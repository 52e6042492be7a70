/*
 * Packs images of 8-bit pixels into shapes and joins shapes into one file with an offset table.
 * Pixels are first turned into a stream with runs of colour 0 shortened, then stored as they are
 * or compressed. Failure shows as an empty result and passes upwards: one image that cannot be
 * encoded fails the whole file.
 */
#include "tools/lib/shape_file_writer.h"

#include <algorithm>

#include "core/shape_file.h"
#include "tools/lib/byte_writer.h"
#include "tools/lib/run_copy_compressor.h"

bool EncodeShapePixels(const ShapeImage& image, const uint8_t* colourTable, std::vector<uint8_t>& stream) {
    stream.clear();
    const size_t total = image.pixels.size();
    size_t i = 0;
    while (i < total) {
        const uint8_t colour = image.pixels[i];
        if (colour == 0) {
            // The count is one byte, so 300 zeros become 0,255,0,45. Runs carry on across row
            // ends.
            size_t run = 1;
            while (i + run < total && run < 255 && image.pixels[i + run] == 0) ++run;
            stream.push_back(0);
            stream.push_back(static_cast<uint8_t>(run));
            i += run;
            continue;
        }
        if (colourTable) {
            // The search starts at entry 1 because a 0 in the stream announces a run.
            const uint8_t* found = std::find(colourTable + 1, colourTable + kShapeColourTableSize, colour);
            if (found == colourTable + kShapeColourTableSize) return false;
            stream.push_back(static_cast<uint8_t>(found - colourTable));
        } else {
            stream.push_back(colour);
        }
        ++i;
    }
    return true;
}

std::vector<uint8_t> WriteShape(const ShapeImage& image, ShapeStorage storage, const uint8_t* colourTable) {
    // The limits are those of the header fields: two bytes for the width, one for the height.
    if (image.width < 1 || image.width > 0xFFFF || image.height < 1 || image.height > 0xFF) return {};
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height) return {};
    std::vector<uint8_t> stream;
    if (!EncodeShapePixels(image, colourTable, stream) || stream.size() > 0xFFFF) return {};
    uint16_t flags = colourTable ? kShapeHasColourTable : 0;
    if (storage == ShapeStorage::kStored) flags |= kShapeUnpacked;
    std::vector<uint8_t> shape;
    PutLittle16(shape, flags);
    shape.push_back(static_cast<uint8_t>(image.height));  // draw height
    PutLittle16(shape, static_cast<uint32_t>(image.width));
    shape.push_back(static_cast<uint8_t>(image.height));
    PutLittle16(shape, 0);
    // The length before compression, whichever storage is chosen.
    PutLittle16(shape, static_cast<uint32_t>(stream.size()));
    if (colourTable) shape.insert(shape.end(), colourTable, colourTable + kShapeColourTableSize);
    const std::vector<uint8_t> data = storage == ShapeStorage::kStored ? stream : RunCopyCompress(stream);
    shape.insert(shape.end(), data.begin(), data.end());
    return shape;
}

std::vector<uint8_t> WriteShapeFile(const std::vector<ShapeImage>& images, ShapeStorage storage,
                                    const uint8_t* colourTable) {
    if (images.size() > 0xFFFF) return {};
    std::vector<uint8_t> file;
    PutLittle16(file, static_cast<uint32_t>(images.size()));
    // Reserves the offsets, which are filled in as each shape's place becomes known.
    file.resize(2 + images.size() * 4);
    for (size_t n = 0; n < images.size(); ++n) {
        const std::vector<uint8_t> shape = WriteShape(images[n], storage, colourTable);
        if (shape.empty()) return {};
        // Offsets count from just after the two-byte image count, so with two images the first is
        // 8.
        const uint32_t offset = static_cast<uint32_t>(file.size() - 2);
        for (int b = 0; b < 4; ++b) file[2 + n * 4 + b] = static_cast<uint8_t>(offset >> (8 * b));
        file.insert(file.end(), shape.begin(), shape.end());
    }
    return file;
}
