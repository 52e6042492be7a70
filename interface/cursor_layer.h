#pragma once

#include <cstddef>
#include <cstdint>

#include "interface/scroll_layer.h"
#include "objects/record_stream.h"

// The cursor table: each row an animation of MOUSE.SHP frames with its speed, hot spot and, for some,
// the first frame of a smaller variant shown over the radar.
struct CursorShapeRow {
    int32_t first;  // first frame in MOUSE.SHP
    int32_t count;  // frames of the animation
    int32_t rate;   // ticks between frames; 0 not animated
    int32_t small;  // first frame of the small variant, -1 none
    int32_t hot_x;
    int32_t hot_y;
};
constexpr int32_t kCursorShapeCount = 34;
extern const CursorShapeRow CursorShape[kCursorShapeCount];

// Rows of the cursor table that the levels below ask for by number.
constexpr int32_t kCursorArrow = 0;
constexpr int32_t kCursorScrollNorth = 1;    // 1 + octant, clockwise from north
constexpr int32_t kCursorNoScrollNorth = 9;  // 9 + octant
constexpr int32_t kCursorRadarMove = 28;

// The cursor level of the map display object, the class of the one global object: the mouse cursor's
// shapes over the battlefield, and the display's part of a saved game.
class CursorLayer : public ScrollLayer {
  public:
    // The bytes this level adds to the display's image in a saved game.
    static constexpr uint32_t kImageBytes = 3 + 4;

    CursorLayer();

    // Reads MOUSE.SHP whole: a loose file in the game's folder first, else the archived one.
    void OneTimeInit() override;
    // Every scenario starts with the normal arrow as the default, full size.
    void Init() override;
    // Advances the animation of the shown shape, then the levels below.
    void AI(int32_t& key, int32_t x, int32_t y) override;
    void SetDefaultCursor(int32_t shape, bool small) override;
    // Shows a row of the table, the small variant when asked and the row has one; false when nothing
    // changed (the same row in the same size, or no MOUSE.SHP).
    bool SetCursorShape(int32_t shape, bool small) override;
    // The default shape, always full size.
    void RevertCursorShape() override;
    // Between the normal and the small variant of the shown row; a row without a small variant shows
    // the normal arrow while small.
    void SetSmallCursor(bool small) override;
    void EncodePointers() override;
    void DecodePointers() override;
    // The row RevertCursorShape returns to.
    int32_t DefaultCursor() const override { return default_shape_; }
    // Reads and writes the image of the whole display object, level by level; Load refuses an image
    // with a field out of range and changes nothing then.
    virtual bool Load(RecordReader& image);
    virtual bool Save(RecordWriter& image);
    void WriteImage(RecordWriter& writer) const override;
    bool ReadImage(RecordReader& reader) override;

    int32_t CursorShape() const { return cursor_shape_; }
    bool IsSmallCursor() const { return (cursor_flags_ & kSmallShown) != 0; }
    int32_t AnimationFrame() const { return animation_frame_; }
    // The MOUSE.SHP frame and hot spot last given to the mouse, -1 before any.
    int32_t ShownFrame() const { return shown_frame_; }
    int32_t ShownHotX() const { return shown_hot_x_; }
    int32_t ShownHotY() const { return shown_hot_y_; }

    // Gives the cursor shapes of a file held elsewhere (tests); null forgets them.
    void UseCursorFile(const uint8_t* file, size_t size);

  private:
    static constexpr uint8_t kSmallShown = 0x01;

    // Gives MOUSE.SHP frame `frame` to the mouse with a hot spot; a frame the file lacks keeps the
    // cursor that is shown.
    void ShowFrame(int32_t frame, int32_t hot_x, int32_t hot_y);

    // Spaces the frames of an animated cursor.
    TickCountdown cursor_countdown_{kSystemClock, false};
    uint8_t cursor_flags_ = 0;
    int8_t cursor_shape_ = 0;
    int8_t default_shape_ = 0;
    int32_t animation_frame_ = 0;

    const uint8_t* cursor_file_ = nullptr;
    size_t cursor_file_size_ = 0;
    uint8_t* loose_file_ = nullptr;
    bool shape_set_ = false;
    int32_t shown_frame_ = -1;
    int32_t shown_hot_x_ = 0;
    int32_t shown_hot_y_ = 0;
};

// The map display object: built on first use and kept for the whole run. The game installs it as the
// world's map (InstallGameWorld) and the front end's table points the drawing at it; each frame the main
// loop calls its GetInput and Render.
CursorLayer& MapDisplay();

// The pixel position of a coordinate in the tactical view of the installed map; false when the map is
// not the battle screen's or the coordinate lies too far outside the view.
bool TacticalViewPixel(Coordinate coord, int32_t& x, int32_t& y);
