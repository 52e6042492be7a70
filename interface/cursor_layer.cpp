/*
 * Shows the mouse cursor from a table of animations, at full size or in a smaller variant, and
 * keeps that state in the saved game. OneTimeInit finds the shape file and UseCursorFile records
 * where it lies, which has to happen before a cursor can appear. SetCursorShape and SetSmallCursor
 * choose the row and size, and AI steps the frames as the countdown runs out. These three hand the
 * picture to the mouse through ShowFrame, which remembers what was last given.
 */
#include "interface/cursor_layer.h"

#include "core/byte_order.h"
#include "core/dos_file.h"
#include "core/mix_archive.h"
#include "core/mouse.h"
#include "core/picture.h"
#include "core/shape_file.h"
#include "core/timer.h"
#include "world/house.h"
#include "world/house_type.h"

// clang-format off
const CursorShapeRow CursorShape[kCursorShapeCount] = {
    // first count rate small hot x hot y
    {  0,  1, 0,  86,  0,  0},  // normal arrow
    {  1,  1, 0,  -1, 15,  0},  // scroll north
    {  2,  1, 0,  -1, 29,  0},  // scroll north-east
    {  3,  1, 0,  -1, 29, 12},  // scroll east
    {  4,  1, 0,  -1, 29, 23},  // scroll south-east
    {  5,  1, 0,  -1, 15, 23},  // scroll south
    {  6,  1, 0,  -1,  0, 23},  // scroll south-west
    {  7,  1, 0,  -1,  0, 13},  // scroll west
    {  8,  1, 0,  -1,  0,  0},  // scroll north-west
    {130,  1, 0,  -1, 15,  0},  // cannot scroll north
    {131,  1, 0,  -1, 29,  0},  // cannot scroll north-east
    {132,  1, 0,  -1, 29, 12},  // cannot scroll east
    {133,  1, 0,  -1, 29, 23},  // cannot scroll south-east
    {134,  1, 0,  -1, 15, 23},  // cannot scroll south
    {135,  1, 0,  -1,  0, 23},  // cannot scroll south-west
    {136,  1, 0,  -1,  0, 13},  // cannot scroll west
    {137,  1, 0,  -1,  0,  0},  // cannot scroll north-west
    { 11,  1, 0,  27, 15, 12},  // no move
    { 10,  1, 0,  26, 15, 12},  // move
    {119,  3, 4, 148, 15, 12},  // enter, capture
    { 53,  9, 4,  -1, 15, 12},  // self
    { 12,  6, 4,  -1, 15, 12},  // select, toggle select
    { 18,  8, 4, 140, 15, 12},  // attack
    { 62, 24, 2,  -1, 15, 12},  // sell
    {154, 24, 2,  -1, 15, 12},  // sell unit
    { 29, 24, 2,  -1, 15, 12},  // repair
    {126,  1, 0,  -1, 15, 12},  // no repair
    {125,  1, 0,  -1, 15, 12},  // no sell
    { 87,  1, 0, 151,  0,  0},  // radar with nothing selected: move the view
    {103, 16, 2,  -1, 15, 12},  // special weapon 1
    { 96,  7, 4,  -1, 15, 12},  // special weapon 2
    { 88,  8, 2,  -1, 15, 12},  // special weapon 3
    {122,  3, 4, 127, 15, 12},  // sabotage
    {153,  1, 0, 152, 15, 12},  // area guard
};
// clang-format on

namespace {

// An out-of-range number gets the normal arrow's row, so the table is not read outside its bounds.
const CursorShapeRow& RowOf(int32_t shape) {
    return ::CursorShape[shape >= 0 && shape < kCursorShapeCount ? shape : kCursorArrow];
}

// The bytes of frame n of a shape file: from its offset to the next one (or the file's end).
bool CursorFrameBytes(const uint8_t* file, size_t size, int32_t n, const uint8_t*& shape, size_t& length) {
    shape = ShapeFromFile(file, size, n);
    if (shape == nullptr) return false;
    const uint16_t count = ShapeCount(file);
    size_t end = size;
    // Entry n + 1 must exist and lie wholly within the file: for n = 0 it is bytes 6 to 9, so the
    // size must be at least 10. Offsets count from behind the two-byte frame count, hence the 2
    // added to next. A next offset not beyond this frame, or past the end of the file, is ignored,
    // and the frame then runs to the file's end.
    if (n + 1 < count && 2 + 4 * static_cast<size_t>(n + 2) <= size) {
        const size_t next = 2 + static_cast<size_t>(ReadLittle32(file + 2 + 4 * (n + 1)));
        if (next > static_cast<size_t>(shape - file) && next <= size) end = next;
    }
    length = end - static_cast<size_t>(shape - file);
    return true;
}

}  // namespace

CursorLayer::CursorLayer() {
    cursor_shape_ = 0;
    default_shape_ = 0;
    cursor_countdown_.Set(0, true);
}

void CursorLayer::OneTimeInit() {
    ScrollLayer::OneTimeInit();
    // Frees the copy of an earlier call; both paths below then replace cursor_file_, which may
    // have pointed to it.
    delete[] loose_file_;
    loose_file_ = nullptr;
    DosFile loose("MOUSE.SHP");
    int32_t size = 0;
    if (loose.IsAvailable()) loose_file_ = LoadFileToMemory(loose, &size);
    if (loose_file_ != nullptr) {
        UseCursorFile(loose_file_, static_cast<size_t>(size));
        return;
    }
    const uint8_t* data = nullptr;
    if (!LocateMixEntry("MOUSE.SHP", &data, nullptr, nullptr, &size) || data == nullptr || size < 0)
        data = nullptr;
    UseCursorFile(data, data != nullptr ? static_cast<size_t>(size) : 0);
}

// Keeps the pointer without copying, so the bytes must stay in place as long as cursors are drawn
// from them.
void CursorLayer::UseCursorFile(const uint8_t* file, size_t size) {
    cursor_file_ = file;
    cursor_file_size_ = file != nullptr ? size : 0;
}

void CursorLayer::Init() {
    ScrollLayer::Init();
    cursor_flags_ &= static_cast<uint8_t>(~kSmallShown);
    default_shape_ = kCursorArrow;
}

void CursorLayer::ShowFrame(int32_t frame, int32_t hot_x, int32_t hot_y) {
    const uint8_t* shape = nullptr;
    size_t length = 0;
    // A file too short for the frame keeps the cursor shown now rather than hand the mouse nothing.
    if (!CursorFrameBytes(cursor_file_, cursor_file_size_, frame, shape, length)) return;
    MouseSetShape(hot_x, hot_y, shape, length);
    shown_frame_ = frame;
    shown_hot_x_ = hot_x;
    shown_hot_y_ = hot_y;
}

void CursorLayer::AI(int32_t& key, int32_t x, int32_t y) {
    const CursorShapeRow& row = RowOf(cursor_shape_);
    if (row.rate != 0 && cursor_countdown_.TimeLeft() == 0) {
        // For the enter row (first 119, 3 frames, rate 4) the counter goes 0, 1, 2, 0, so at full
        // size the mouse gets 119, 120, 121 and 119 again, one every 4 ticks.
        animation_frame_ = (animation_frame_ + 1) % row.count;
        cursor_countdown_.Set(row.rate, true);
        const bool small = IsSmallCursor();
        // While small, a row without a small variant is shown as the arrow that SetSmallCursor put
        // there; the counter runs on but the arrow stays.
        if (!small || row.small != -1) {
            ShowFrame((small ? row.small : row.first) + animation_frame_, row.hot_x, row.hot_y);
        }
    }
    ScrollLayer::AI(key, x, y);
}

void CursorLayer::SetDefaultCursor(int32_t shape, bool small) {
    default_shape_ = static_cast<int8_t>(shape >= 0 && shape < kCursorShapeCount ? shape : kCursorArrow);
    SetCursorShape(shape, small);
}

bool CursorLayer::SetCursorShape(int32_t shape, bool small) {
    if (shape < 0 || shape >= kCursorShapeCount) shape = kCursorArrow;
    const CursorShapeRow& row = RowOf(shape);
    // A small request for a row without a small variant becomes a full-size one, and the small
    // flag ends up clear.
    if (row.small == -1) small = false;
    // cursor_shape_ starts at the arrow, so without shape_set_ a first request for the full-size
    // arrow would count as no change and not reach the mouse. Repeated requests stop here, which
    // lets a running animation go on instead of restarting at frame 0.
    if (shape_set_ && (cursor_file_ == nullptr || (shape == cursor_shape_ && small == IsSmallCursor())))
        return false;
    shape_set_ = true;
    cursor_countdown_.Set(row.rate, true);
    animation_frame_ = 0;
    ShowFrame((small ? row.small : row.first) + animation_frame_ / 4, row.hot_x, row.hot_y);
    cursor_shape_ = static_cast<int8_t>(shape);
    cursor_flags_ = static_cast<uint8_t>(small ? cursor_flags_ | kSmallShown : cursor_flags_ & ~kSmallShown);
    return true;
}

void CursorLayer::RevertCursorShape() { SetCursorShape(default_shape_, false); }

void CursorLayer::SetSmallCursor(bool small) {
    if (small == IsSmallCursor()) return;
    cursor_flags_ = static_cast<uint8_t>(small ? cursor_flags_ | kSmallShown : cursor_flags_ & ~kSmallShown);
    const CursorShapeRow& row = RowOf(cursor_shape_);
    if (!small) {
        ShowFrame(row.first + animation_frame_ / 4, row.hot_x, row.hot_y);
    } else if (row.small != -1) {
        ShowFrame(row.small + animation_frame_ / 4, row.hot_x, row.hot_y);
    } else {
        // The arrow only stands in: cursor_shape_ keeps its row, so switching back to full size
        // shows that row again.
        ShowFrame(::CursorShape[kCursorArrow].first, ::CursorShape[kCursorArrow].hot_x,
                  ::CursorShape[kCursorArrow].hot_y);
    }
}

void CursorLayer::EncodePointers() { ScrollLayer::EncodePointers(); }

void CursorLayer::DecodePointers() { ScrollLayer::DecodePointers(); }

// ReadImage takes the fields in this same order, after the lower levels' part, so the two must
// change together, and kImageBytes with them.
void CursorLayer::WriteImage(RecordWriter& writer) const {
    ScrollLayer::WriteImage(writer);
    writer.Put8(cursor_flags_);
    writer.Put8(static_cast<uint8_t>(cursor_shape_));
    writer.Put8(static_cast<uint8_t>(default_shape_));
    writer.Put32(static_cast<uint32_t>(animation_frame_));
}

bool CursorLayer::ReadImage(RecordReader& reader) {
    if (!ScrollLayer::ReadImage(reader)) return false;
    // Read into locals first, so a refusal below leaves this level's own fields as they were.
    const uint8_t flags = reader.Get8();
    const int8_t shape = static_cast<int8_t>(reader.Get8());
    const int8_t fallback = static_cast<int8_t>(reader.Get8());
    const int32_t frame = static_cast<int32_t>(reader.Get32());
    // The frame must fit the saved row: with the enter row's count of 3, frames 0 to 2 pass and 3
    // is refused.
    if (reader.Overflowed() || shape < 0 || shape >= kCursorShapeCount || fallback < 0 ||
        fallback >= kCursorShapeCount || frame < 0 || frame >= RowOf(shape).count)
        return false;
    cursor_flags_ = flags & kSmallShown;
    cursor_shape_ = shape;
    default_shape_ = fallback;
    animation_frame_ = frame;
    return true;
}

bool CursorLayer::Load(RecordReader& image) { return ReadImage(image); }

bool CursorLayer::Save(RecordWriter& image) {
    WriteImage(image);
    return !image.Overflowed();
}

CursorLayer& MapDisplay() {
    static CursorLayer display;
    return display;
}

bool TacticalViewPixel(Coordinate coord, int32_t& x, int32_t& y) {
    // The cast gives null both when no map is installed and when it is not a TacticalMap; x and y
    // are then left untouched.
    const TacticalMap* map = dynamic_cast<const TacticalMap*>(GameMap);
    return map != nullptr && map->CoordToPixel(coord, x, y);
}
