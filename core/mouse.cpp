/*
 * Draws a software mouse cursor into video memory and keeps it in step with the pointer. Driver
 * events reach MouseEventHandler, which stores the clamped position in the shared input block,
 * queues button changes and ends in MouseFollowPointer, where the old pixels are put back before
 * the new place is saved and drawn. Hiding, showing and changing the image raise a busy flag in
 * the same block, so that the event side does not draw in between. Visibility rests on a hide
 * count, to which a rectangle region adds its own hide. MouseInstall must come first, and a new
 * video mode needs MouseReinit.
 */
#include "core/mouse.h"

#include <algorithm>
#include <vector>

#include "core/draw_primitives.h"
#include "core/keyboard.h"
#include "core/shape_file.h"
#include "core/video_state.h"
#include "platform/mouse_driver.h"
#include "platform/vga.h"
#include "platform/window_events.h"

bool MouseInstalled = false;

namespace {

constexpr uint16_t kAllEvents = 0x1F;  // movement, left and right presses and releases
constexpr uint16_t kLeftButton = 1, kRightButton = 2;

int32_t maxCursorWidth = 0;
int32_t maxCursorHeight = 0;
std::vector<uint8_t> imageBuffer;  // the cursor's pixels, cursor width × height
std::vector<uint8_t> saveBuffer;   // the pixels under the cursor, saved width × height
// Only the address is kept, to recognise a repeated MouseSetShape; the pixels drawn come from
// imageBuffer. Changing a shape's bytes in place and setting it again therefore has no effect.
const uint8_t* currentShape = nullptr;
// Borrowed through MouseSetScratch, never freed here. While it is null, packed shapes are refused.
uint8_t* scratchBuffer = nullptr;
size_t scratchSize = 0;

InputStateBlock& Block() { return InputBlock(); }

bool InVesaMode() { return CurrentVideoMode >= kFirstVesaMode && CurrentVideoMode <= kLastVesaMode; }

// The routines in use, chosen at installation and at every re-initialisation: the banked ones for a
// VESA mode. The hide at a mode change still runs with those of the mode the cursor was drawn in.
bool bankedRoutines = false;

// The screen pixel at a linear offset: straight in the window for the linear routines; for the banked
// ones through the bank that holds it (mapped only when it changes).
uint8_t& ScreenPixel(uint32_t offset) {
    // The sum is made on an integer because the offset counts over the whole screen, not over what
    // the window can hold at once.
    const uintptr_t base = reinterpret_cast<uintptr_t>(platform::VideoMemory());
    if (!bankedRoutines) return platform::VideoMemory()[offset];
    return *VesaSetBank(reinterpret_cast<const uint8_t*>(base + offset));
}

// What the changed-bytes copy to the screen needs to keep off the cursor.
const ShadowBlitCursor kShadowBlitCursor = {
    [] { return static_cast<int>(MouseHideCount()); },
    MouseHide,
    MouseShow,
    [] { return static_cast<int>(InputBlock().pointerY - InputBlock().hotY); },
    [] { return static_cast<int>(InputBlock().cursorHeight); },
};

// Raises main-side busy for the life of the scope (nested scopes keep it raised).
class MainSideBusy {
  public:
    // While the flag is up, MouseEventHandler drops pure movements and MouseFollowPointer returns
    // at once, so neither can touch the save buffer halfway through a restore or a draw.
    MainSideBusy() : saved_(Block().mainSideBusy) { Block().mainSideBusy = 1; }
    ~MainSideBusy() { Block().mainSideBusy = saved_; }
    MainSideBusy(const MainSideBusy&) = delete;
    MainSideBusy& operator=(const MainSideBusy&) = delete;

  private:
    uint16_t saved_;
};

// Visits the pixels of a width × height block placed with its corner at (left, top) that lie on the
// screen; the block's rows and columns cut off by the screen edges are skipped.
template <typename Visit>
void ForEachOnScreen(int32_t left, int32_t top, int32_t width, int32_t height, Visit visit) {
    const InputStateBlock& block = Block();
    const int32_t screenWidth = static_cast<int32_t>(block.screenWidth);
    const int32_t screenHeight = static_cast<int32_t>(block.screenHeight);
    // Both ends are counted within the block. With width 16 on a 320-pixel screen, left = -3
    // visits columns 3 to 15, and left = 310 visits columns 0 to 9.
    const int32_t firstColumn = std::max(0, -left), endColumn = std::min(width, screenWidth - left);
    const int32_t firstRow = std::max(0, -top), endRow = std::min(height, screenHeight - top);
    if (firstColumn >= endColumn || firstRow >= endRow) return;
    for (int32_t row = firstRow; row < endRow; ++row) {
        // With a negative left on the top row this wraps as an unsigned value; adding the first
        // visible column wraps it back. For left = -3, column 3 gives offset 0.
        const uint32_t line = static_cast<uint32_t>((top + row) * screenWidth + left);
        for (int32_t column = firstColumn; column < endColumn; ++column) {
            // The second argument counts over the full block, clipped parts included, so a pixel
            // keeps the same place in the image and save buffers wherever the cursor stands.
            visit(ScreenPixel(line + static_cast<uint32_t>(column)),
                  static_cast<size_t>(row * width + column));
        }
    }
}

// Save routine: 1 copies the screen under the saved rectangle into the save buffer, 0 puts it back.
void SaveUnderCursor(int save) {
    const InputStateBlock& block = Block();
    // The position and size are those of the last save, but the hot spot is the current one. It
    // may change only while the cursor is off the screen, which is why MouseSetShape hides first.
    const int32_t left = block.savedX - block.hotX, top = block.savedY - block.hotY;
    if (save) {
        ForEachOnScreen(left, top, block.savedWidth, block.savedHeight,
                        [](uint8_t& pixel, size_t at) { saveBuffer[at] = pixel; });
    } else {
        ForEachOnScreen(left, top, block.savedWidth, block.savedHeight,
                        [](uint8_t& pixel, size_t at) { pixel = saveBuffer[at]; });
    }
}

// Draw routine: the cursor image at (x, y), colour 0 transparent.
void DrawCursor(int32_t x, int32_t y) {
    const InputStateBlock& block = Block();
    ForEachOnScreen(x - block.hotX, y - block.hotY, block.cursorWidth, block.cursorHeight,
                    [](uint8_t& pixel, size_t at) {
                        if (imageBuffer[at] != 0) pixel = imageBuffer[at];
                    });
}

// Saves the screen under the cursor's place at (x, y) and draws it there.
void SaveAndDraw(int32_t x, int32_t y) {
    InputStateBlock& block = Block();
    block.savedX = x;
    block.savedY = y;
    block.savedWidth = block.cursorWidth;
    block.savedHeight = block.cursorHeight;
    // Saving has to come before drawing; otherwise the buffer would hold cursor pixels and the
    // next restore would leave a copy of the cursor behind.
    SaveUnderCursor(1);
    DrawCursor(x, y);
}

// All four edges belong to the region.
bool InsideRegion(uint32_t x, uint32_t y) {
    const InputStateBlock& block = Block();
    return x >= block.regionLeft && x <= block.regionRight && y >= block.regionTop && y <= block.regionBottom;
}

// Moves a position to the grid line on its origin side; a step of 0 means no grid. With step 8 and
// origin 4, position 37 gives 4 + 33 / 8 * 8 = 36. Division truncates toward zero, so position 1
// gives the origin, 4.
int32_t SnapToGrid(int32_t position, uint16_t step, uint16_t origin) {
    if (step == 0) return position;
    return origin + (position - origin) / step * step;
}

// Sets the hide count directly and puts no saved pixels back, so a cursor still on the screen has
// to be hidden before this runs. One MouseShow then makes the cursor appear.
void ResetCursorState() {
    InputStateBlock& block = Block();
    block.screenWidth = static_cast<uint32_t>(ScreenWidth);
    block.screenHeight = static_cast<uint32_t>(ScreenHeight);
    block.pointerX = ScreenWidth / 2;
    block.pointerY = ScreenHeight / 2;
    block.hideCount = 1;
    block.regionState = 0;
}

}  // namespace

bool MouseInstall(int32_t maxWidth, int32_t maxHeight, int32_t, int32_t) {
    if (!KeyboardInstalled()) return false;
    ResetCursorState();
    if (!platform::MouseDriverPresent()) {
        MouseInstalled = false;
        return false;
    }
    maxCursorWidth = std::max(0, maxWidth);
    maxCursorHeight = std::max(0, maxHeight);
    // Rounds down to a multiple of 16 after adding 22, which leaves at least 7 bytes beyond the
    // pixels: 16 × 16 gives 278, rounded to 272. Even a maximum of 0 × 0 yields 16 bytes.
    const size_t bufferSize = static_cast<size_t>(maxCursorWidth * maxCursorHeight + 22) & ~size_t{15};
    imageBuffer.assign(bufferSize, 0);
    saveBuffer.assign(bufferSize, 0);
    // The event sink and the blit cursor are registered only once the reset has answered 0xFFFF.
    if (platform::MouseDriverReset() != 0xFFFF) return false;
    platform::AddWindowEventSink(platform::MouseDriverSink);
    SetShadowBlitCursor(&kShadowBlitCursor);
    MouseReinit();
    return true;
}

void MouseReinit() {
    InputStateBlock& block = Block();
    ResetCursorState();
    block.halveX = 0;
    // Chosen after the state reset and before anything can be drawn, since ScreenPixel addresses
    // memory by this flag.
    bankedRoutines = InVesaMode();
    platform::MouseDriverSetMickeys(8, 16);
    // At width 320 the driver counts x in half pixels and the handler divides by two: 639 becomes
    // 319, while 640 becomes 320 and is clamped to 319.
    if (ScreenWidth == 320) {
        platform::MouseDriverSetXRange(0, 640);
        block.halveX = 1;
    } else {
        platform::MouseDriverSetXRange(0, static_cast<int16_t>(ScreenWidth));
    }
    platform::MouseDriverSetYRange(0, static_cast<int16_t>(ScreenHeight - 1));
    MouseInstalled = true;
    SetPointerMovedHook(MouseFollowPointer);
    // Keeps the handler from acting on events raised while the position and handler are being set.
    // MouseHide and MouseShow also do nothing during this time, without counting.
    block.handlerDisabled = 1;
    // In the halved mode 320 is the driver's x for pixel 160, the middle of the screen.
    platform::MouseDriverSetPosition(static_cast<int16_t>(block.halveX ? 320 : block.pointerX),
                                     static_cast<int16_t>(block.pointerY));
    platform::MouseDriverSetHandler(kAllEvents, MouseEventHandler);
    block.handlerDisabled = 0;
}

void MouseRemove() {
    if (!MouseInstalled) return;
    MouseInstalled = false;
    // The hooks are taken away before the buffers are cleared, because they lead to code that
    // reads and writes those buffers.
    SetPointerMovedHook(nullptr);
    platform::MouseDriverSetHandler(0, nullptr);
    platform::RemoveWindowEventSink(platform::MouseDriverSink);
    SetShadowBlitCursor(nullptr);
    imageBuffer.clear();
    saveBuffer.clear();
    currentShape = nullptr;  // its image went with the buffers
}

int32_t MouseX() {
    platform::PumpWindowEvents();
    return Block().pointerX;
}

int32_t MouseY() {
    platform::PumpWindowEvents();
    return Block().pointerY;
}

uint32_t MouseHideCount() { return Block().hideCount; }

void MouseHide() {
    InputStateBlock& block = Block();
    if (block.handlerDisabled) return;
    const MainSideBusy busy;
    // Only the step from 0 to 1 puts pixels back; deeper hides just count, as the cursor is
    // already off the screen.
    if (block.hideCount == 0) SaveUnderCursor(0);
    ++block.hideCount;
}

void MouseShow() {
    InputStateBlock& block = Block();
    if (block.handlerDisabled || block.hideCount == 0) return;
    const MainSideBusy busy;
    // Only the last matching show draws, at the present pointer position, so movements made while
    // hidden are caught up here. A show at count 0 has already returned, which keeps the unsigned
    // count from wrapping.
    if (--block.hideCount == 0) SaveAndDraw(block.pointerX, block.pointerY);
}

void MouseHideInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    InputStateBlock& block = Block();
    const int32_t screenWidth = static_cast<int32_t>(block.screenWidth);
    const int32_t screenHeight = static_cast<int32_t>(block.screenHeight);
    // The bounds are for the hot spot, not the image. With a cursor 16 wide, hot spot 3 and a
    // rectangle from 100 to 120, the region is 87 to 123: at 123 the image starts at column 120
    // and still touches.
    const int32_t left = std::max(0, x1 - (block.cursorWidth - block.hotX));
    const int32_t top = std::max(0, y1 - (block.cursorHeight - block.hotY));
    int32_t right = x2 + block.hotX;
    int32_t bottom = y2 + block.hotY;
    if (right >= screenWidth) right = screenWidth - 1;
    if (bottom >= screenHeight) bottom = screenHeight - 1;
    // The outermost call sets the region; a nested one narrows it to the overlap. For example, 10
    // to 50 followed by 30 to 80 leaves 30 to 50.
    if (!(block.regionState & kRegionActive)) {
        block.regionLeft = static_cast<uint32_t>(left);
        block.regionTop = static_cast<uint32_t>(top);
        block.regionRight = static_cast<uint32_t>(right);
        block.regionBottom = static_cast<uint32_t>(bottom);
    } else {
        block.regionLeft = std::max(block.regionLeft, static_cast<uint32_t>(left));
        block.regionTop = std::max(block.regionTop, static_cast<uint32_t>(top));
        block.regionRight = std::min(block.regionRight, static_cast<uint32_t>(right));
        block.regionBottom = std::min(block.regionBottom, static_cast<uint32_t>(bottom));
    }
    if (!(block.regionState & kRegionHidden) &&
        InsideRegion(static_cast<uint32_t>(block.pointerX), static_cast<uint32_t>(block.pointerY))) {
        MouseHide();
        // Records that the region owes one MouseShow. It also makes MouseFollowPointer return
        // early, so the cursor stays hidden until the region closes, even if the pointer leaves.
        block.regionState |= kRegionHidden;
    }
    // The low byte counts open calls and the two top bits are flags: one open call gives 0x8001, a
    // second 0x8002, and one with the cursor hidden 0xC001.
    block.regionState = static_cast<uint16_t>((block.regionState | kRegionActive) + 1);
}

void MouseShowInRect() {
    InputStateBlock& block = Block();
    // A call with no region open is ignored, so the count cannot borrow from the flag bits.
    if ((block.regionState & 0xFF) == 0) return;
    --block.regionState;
    if ((block.regionState & 0xFF) != 0) return;
    // One show suffices at the outermost close, since the region hides the cursor at most once,
    // here or in MouseFollowPointer.
    if (block.regionState & kRegionHidden) MouseShow();
    block.regionState = 0;
}

const uint8_t* MouseSetShape(int32_t hotX, int32_t hotY, const uint8_t* shape, size_t shapeSize) {
    InputStateBlock& block = Block();
    if (shape == nullptr || shape == currentShape || block.handlerDisabled) return currentShape;
    const MainSideBusy busy;
    // The old cursor must leave the screen before the hot spot and image change, as the restore
    // still relies on the old hot spot.
    MouseHide();
    const int32_t width = ShapeWidth(shape);
    const int32_t height = ShapeHeight(shape);
    const uint8_t* pixels = shape;
    size_t pixelsSize = shapeSize;
    bool fits = width <= maxCursorWidth && height <= maxCursorHeight;
    if (fits && !(ShapeFlags(shape) & kShapeUnpacked)) {
        // An unpacked size of 0 counts as failure, as does a missing scratch buffer.
        pixelsSize = scratchBuffer != nullptr ? UnpackShape(shape, shapeSize, scratchBuffer, scratchSize) : 0;
        pixels = scratchBuffer;
        fits = pixelsSize != 0;
    }
    // A shape that does not fit the cursor buffers is refused; the old image stays the cursor.
    if (fits) fits = ExpandShapePixels(pixels, pixelsSize, imageBuffer.data(), imageBuffer.size());
    if (!fits) {
        // Balances the hide above, so a refusal leaves the hide count as it was.
        MouseShow();
        return currentShape;
    }
    block.hotX = hotX;
    block.hotY = hotY;
    block.cursorWidth = width;
    block.cursorHeight = height;
    MouseShow();
    const uint8_t* previous = currentShape;
    currentShape = shape;
    return previous;
}

void MouseSetScratch(uint8_t* buffer, size_t size) {
    scratchBuffer = buffer;
    scratchSize = size;
}

uint8_t MouseHandlerDisabled() { return Block().handlerDisabled; }

void MouseEventHandler(uint16_t events, uint16_t buttons, int16_t x, int16_t y) {
    InputStateBlock& block = Block();
    if (block.handlerDisabled || !block.mouseEnabled) return;
    // Movements may be dropped while the main side is busy, but an event with a button bit goes
    // on, so that presses and releases are not lost.
    if ((events & ~platform::kMouseMoved) == 0 && block.mainSideBusy) return;

    int32_t pointerX = block.halveX ? static_cast<uint16_t>(x) / 2 : x;
    int32_t pointerY = y;
    pointerX = std::clamp(pointerX, 0, static_cast<int32_t>(block.screenWidth) - 1);
    pointerY = std::clamp(pointerY, 0, static_cast<int32_t>(block.screenHeight) - 1);
    block.pointerX = pointerX;
    block.pointerY = pointerY;

    // While the keyboard drives the pointer, the position is still stored but nothing is queued.
    if (!(block.flags & kKeyFlagKeyboardPointer)) {
        const uint8_t held = static_cast<uint8_t>(buttons & (kLeftButton | kRightButton));
        // The exclusive or leaves the bits that differ from the last event. From 0 to held = 1 it
        // gives 1, a left press; back to 0 it gives 1 again, queued with kKeyRelease.
        const uint8_t changed = held ^ block.buttonState;
        block.buttonState = held;
        uint16_t code = kKeyPointerMove;
        if (changed & kLeftButton) {
            code = kKeyLeftButton | ((held & kLeftButton) ? 0 : kKeyRelease);
        } else if (changed & kRightButton) {
            code = kKeyRightButton | ((held & kRightButton) ? 0 : kKeyRelease);
        }
        KeyQueuePut(code);
    }
    MouseFollowPointer();
}

void MouseFollowPointer() {
    InputStateBlock& block = Block();
    if (block.mainSideBusy) return;
    const int32_t x = SnapToGrid(block.pointerX, block.gridX, block.gridOriginX);
    const int32_t y = SnapToGrid(block.pointerY, block.gridY, block.gridOriginY);
    if (block.hideCount != 0 || (block.regionState & kRegionHidden)) return;
    // Compared after snapping, so movement within one grid cell causes no redraw.
    if (x == block.lastDrawnX && y == block.lastDrawnY) return;
    // The old place is restored before the new one is saved; where they overlap, the save would
    // otherwise take in old cursor pixels.
    SaveUnderCursor(0);
    if ((block.regionState & kRegionActive) &&
        InsideRegion(static_cast<uint32_t>(x), static_cast<uint32_t>(y))) {
        block.regionState |= kRegionHidden;
        // Counted directly rather than through MouseHide, because the pixels have just been put
        // back and must not be restored again.
        ++block.hideCount;
    } else {
        SaveAndDraw(x, y);
    }
    block.lastDrawnX = static_cast<uint16_t>(x);
    block.lastDrawnY = static_cast<uint16_t>(y);
}
