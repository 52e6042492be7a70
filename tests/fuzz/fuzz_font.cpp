// Font files as the game loads them: a block as long as the file's own size field, drawn with
// every character code into a small page, and read by the tools' font reader.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/font.h"
#include "core/surface.h"
#include "tools/lib/font_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint16_t font_size = static_cast<uint16_t>(data[0] | (data[1] << 8));
    std::vector<uint8_t> font(font_size < 2 ? 2 : font_size, 0);
    std::memcpy(font.data(), data, size < font.size() ? size : font.size());

    FontSelect(font.data());
    std::string text;
    for (int code = 1; code < 256; ++code) text += static_cast<char>(code);
    FontTextWidth(text.c_str());
    PixelBuffer page(64, 48);
    TextBlitter(page, text.c_str(), 3, 2, 15, 7);
    FontForget();  // the input goes

    FontDesign design;
    std::string error;
    ReadFontFile(std::span<const uint8_t>(data, size), design, error);
    return 0;
}
