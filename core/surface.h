#pragma once

#include <cstdint>

#include "core/memory.h"

// Drawing surfaces. A view is a rectangle of 8-bit pixels (palette indexes) somewhere in memory: the
// address of its top-left pixel, its size, and the bytes from the end of one row to the start of the
// next. Root views own or wrap a block of memory; child views are windows on a root, attached at a
// position and clipped to it.

class PixelView {
  public:
    // Attaches a child view to `parent` (see Attach).
    PixelView(PixelView* parent, int32_t x, int32_t y, int32_t width, int32_t height);
    ~PixelView() = default;

    PixelView(const PixelView&) = default;
    PixelView& operator=(const PixelView&) = default;

    // Attaches (or re-attaches) the view to a root parent: x and y are pulled inside the parent, the
    // size is cut at the parent's right and bottom edges (a negative size is left as it is).
    void Attach(PixelView* parent, int32_t x, int32_t y, int32_t width, int32_t height);
    // Attaches again to the view's own parent with a new rectangle; false (and no change) for a root.
    bool Reattach(int32_t x, int32_t y, int32_t width, int32_t height);

    uint8_t* Offset() const { return offset_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t XAdd() const { return xAdd_; }
    PixelView* Parent() const { return parent_; }
    int32_t X() const { return x_; }
    int32_t Y() const { return y_; }
    // Bytes from the start of one row to the start of the next.
    int32_t Pitch() const { return width_ + xAdd_; }
    bool IsRoot() const { return parent_ == this; }

    // The position of a pixel address inside the view; a null address gives 0, 0.
    void XYFromPointer(const uint8_t* address, int32_t& x, int32_t& y) const;

  protected:
    // A root view over `storage`.
    PixelView(uint8_t* storage, int32_t width, int32_t height);

    uint8_t* offset_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t xAdd_ = 0;
    int32_t x_ = 0;
    int32_t y_ = 0;
    PixelView* parent_ = nullptr;
};

// A view on video memory: the same fields and operations, a separate class so that code can tell the
// screen from a buffer. Every drawing routine takes either kind.
class ScreenView : public PixelView {
  public:
    ScreenView(PixelView* parent, int32_t x, int32_t y, int32_t width, int32_t height)
        : PixelView(parent, x, y, width, height) {}

  protected:
    ScreenView(uint8_t* storage, int32_t width, int32_t height) : PixelView(storage, width, height) {}
};

// A root view with its pixel storage: wrapped when the caller gives the memory (never freed here),
// else allocated and freed with the buffer.
class PixelBuffer : public PixelView {
  public:
    PixelBuffer(int32_t width, int32_t height, uint8_t* memory = nullptr);
    // Storage of `size` bytes, which may exceed width × height.
    PixelBuffer(uint32_t size, int32_t width, int32_t height, uint8_t* memory);
    ~PixelBuffer();

    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    uint32_t StorageSize() const { return static_cast<uint32_t>(block_.Size()); }
    bool OwnsStorage() const { return owned_; }

  private:
    MemoryBlock block_;
    bool owned_;
};

// A root view over video memory (the virtual VGA's frame), or over memory the caller gives. It owns
// nothing.
class ScreenBuffer : public ScreenView {
  public:
    ScreenBuffer(int32_t width, int32_t height);
    // The first argument is ignored.
    ScreenBuffer(int32_t unused, uint8_t* memory, int32_t width, int32_t height);
};

// The surface that the text printer, the text windows and most screens draw into; null before the
// first selection.
extern PixelView* CurrentDrawSurface;

// Makes `view` the current drawing surface and returns the previous one.
PixelView* SelectDrawSurface(PixelView* view);
// The same operation, named for putting back what SelectDrawSurface returned.
PixelView* RestoreDrawSurface(PixelView* view);

// The surfaces that live for the whole run.
constexpr int32_t kScreenPixelWidth = 320;
constexpr int32_t kScreenPixelHeight = 200;
constexpr int32_t kHiddenPageHeight = 201;  // one row more than the picture: shimmer reads below

extern ScreenBuffer ScreenSurface;  // 320 × 200 over video memory
extern PixelBuffer VisiblePage;     // 320 × 200 wrapping video memory
extern PixelBuffer HiddenPage;      // 320 × 201 with its own storage: every frame is drawn here
