#include "core/surface.h"

#include <climits>

#include "platform/vga.h"

PixelView* CurrentDrawSurface = nullptr;

PixelView::PixelView(PixelView* parent, int32_t x, int32_t y, int32_t width, int32_t height) {
    Attach(parent, x, y, width, height);
}

PixelView::PixelView(uint8_t* storage, int32_t width, int32_t height)
    : offset_(storage), width_(width), height_(height), parent_(this) {}

void PixelView::Attach(PixelView* parent, int32_t x, int32_t y, int32_t width, int32_t height) {
    const int32_t parentWidth = parent->width_;
    const int32_t parentHeight = parent->height_;
    if (x < 0) x = 0;
    if (x >= parentWidth) x = parentWidth - 1;
    if (y < 0) y = 0;
    if (y >= parentHeight) y = parentHeight - 1;
    if (x + width > parentWidth) width = parentWidth - x;
    if (y + height > parentHeight) height = parentHeight - y;
    // The parent's width serves as its pitch: every attach is made to a root.
    offset_ = parent->offset_ + x + static_cast<intptr_t>(y) * parentWidth;
    xAdd_ = parentWidth - width;
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    parent_ = parent;
}

bool PixelView::Reattach(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (IsRoot()) return false;
    Attach(parent_, x, y, width, height);
    return true;
}

void PixelView::XYFromPointer(const uint8_t* address, int32_t& x, int32_t& y) const {
    if (!address) {
        x = 0;
        y = 0;
        return;
    }
    const uint32_t delta = static_cast<uint32_t>(address - offset_);
    const uint32_t pitch = static_cast<uint32_t>(Pitch());
    x = static_cast<int32_t>(delta % pitch);
    y = static_cast<int32_t>(delta / pitch);
}

namespace {

// The bytes of a width × height picture, or 0 when no block can hold it (a negative side, or more
// than the 31 bits a block's size has).
uint32_t PictureBytes(int32_t width, int32_t height) {
    if (width < 0 || height < 0) return 0;
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    return bytes <= static_cast<uint64_t>(INT32_MAX) ? static_cast<uint32_t>(bytes) : 0;
}

}  // namespace

PixelBuffer::PixelBuffer(int32_t width, int32_t height, uint8_t* memory)
    : PixelBuffer(PictureBytes(width, height), width, height, memory) {}

PixelBuffer::PixelBuffer(uint32_t size, int32_t width, int32_t height, uint8_t* memory)
    : PixelView(memory, width, height),
      block_(memory, size <= static_cast<uint32_t>(INT32_MAX) ? static_cast<int32_t>(size) : 0),
      owned_(memory == nullptr && block_.Pointer() != nullptr) {
    offset_ = static_cast<uint8_t*>(block_.Pointer());
    // Without storage (memory that could not be had, or sides whose product no block can hold) the
    // buffer is empty, so that every clipped drawing into it draws nothing.
    const bool reckonable = PictureBytes(width, height) > 0 || width == 0 || height == 0;
    if (!offset_ || !reckonable) {
        width_ = 0;
        height_ = 0;
    }
}

PixelBuffer::~PixelBuffer() = default;

ScreenBuffer::ScreenBuffer(int32_t width, int32_t height)
    : ScreenView(platform::VideoMemory(), width, height) {}

ScreenBuffer::ScreenBuffer(int32_t /*unused*/, uint8_t* memory, int32_t width, int32_t height)
    : ScreenView(memory, width, height) {}

PixelView* SelectDrawSurface(PixelView* view) {
    PixelView* const previous = CurrentDrawSurface;
    CurrentDrawSurface = view;
    return previous;
}

PixelView* RestoreDrawSurface(PixelView* view) { return SelectDrawSurface(view); }

ScreenBuffer ScreenSurface(kScreenPixelWidth, kScreenPixelHeight);
PixelBuffer VisiblePage(kScreenPixelWidth, kScreenPixelHeight, platform::VideoMemory());
PixelBuffer HiddenPage(kScreenPixelWidth, kHiddenPageHeight);
