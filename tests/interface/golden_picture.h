#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/png_file.h"

// The committed golden picture of a name, in tests/interface/golden/.
inline std::string GoldenPicturePath(const std::string& name) {
    return std::string(KORVALD_DEMO_DATA) + "/../../tests/interface/golden/" + name + ".png";
}

// KORVALD_UPDATE_GOLDEN=1: the tests write their golden pictures instead of comparing.
inline bool UpdatingGoldenPictures() {
    const char* update = std::getenv("KORVALD_UPDATE_GOLDEN");
    return update != nullptr && update[0] == '1';
}

// Compares a picture's size and pixels with its golden picture, or writes the golden (above). A
// mismatch leaves the picture made in /tmp for a look.
inline void ExpectGoldenPicture(const platform::IndexedImage& image, const std::string& name) {
    const std::string golden = GoldenPicturePath(name);
    if (UpdatingGoldenPictures()) {
        ASSERT_TRUE(platform::WritePngFile(golden, image));
        return;
    }
    platform::IndexedImage expected;
    std::string error;
    ASSERT_TRUE(platform::ReadPngFile(golden, expected, &error)) << golden << ": " << error;
    EXPECT_EQ(expected.width, image.width);
    EXPECT_EQ(expected.height, image.height);
    const bool same = expected.pixels == image.pixels;
    if (!same) platform::WritePngFile("/tmp/" + name + ".png", image);
    EXPECT_TRUE(same) << name << " differs from its golden picture";
}

// A rectangle of a captured screen, compared with its golden picture.
inline void ExpectGoldenRectangle(const platform::IndexedImage& screen, int x, int y, int width, int height,
                                  const std::string& name) {
    platform::IndexedImage part;
    part.width = width;
    part.height = height;
    part.palette = screen.palette;
    part.paletteCount = screen.paletteCount;
    for (int row = y; row < y + height; ++row) {
        const auto first = screen.pixels.begin() + row * screen.width + x;
        part.pixels.insert(part.pixels.end(), first, first + width);
    }
    ExpectGoldenPicture(part, name);
}

// A whole 320 × 200 screen captured by a run test; one that cannot be read, or has another size,
// fails the test and reads as a blank screen.
inline platform::IndexedImage ReadScreenCapture(const std::string& path) {
    platform::IndexedImage image;
    std::string error;
    EXPECT_TRUE(platform::ReadPngFile(path, image, &error)) << path << ": " << error;
    if (image.width != 320 || image.height != 200) {
        ADD_FAILURE() << path << " is " << image.width << " x " << image.height;
        image.width = 320;
        image.height = 200;
        image.pixels.assign(320 * 200, 0);
    }
    return image;
}
