#pragma once

#include <cstdint>

#include "interface/scroll_layer.h"
#include "objects/record_stream.h"

// The cursor level of the map display object, the class of the one global object: the mouse cursor's
// shapes over the battlefield, and the display's part of a saved game. Each operation passes the call
// on to the level below.
class CursorLayer : public ScrollLayer {
  public:
    void OneTimeInit() override;
    void Init() override;
    void AI(int32_t& key, int32_t x, int32_t y) override;
    void SetDefaultCursor(int32_t shape, bool small) override;
    void SetCursorShape(int32_t shape, bool small) override;
    void RevertCursorShape() override;
    void SetSmallCursor(bool small) override;
    void EncodePointers() override;
    void DecodePointers() override;
    void DefaultCursor() override;
    // Reads and writes the image of the whole display object, level by level; Load refuses an image
    // with a field out of range and changes nothing then.
    virtual bool Load(RecordReader& image);
    virtual bool Save(RecordWriter& image);

    int32_t CursorShape() const { return cursor_shape_; }

  private:
    int32_t cursor_shape_ = 0;
    int32_t default_shape_ = 0;
    bool small_ = false;
};

// The map display object: built on first use and kept for the whole run. The game installs it as the
// world's map (InstallGameWorld) and then its drawing services (InstallMapDisplay); each frame the main
// loop calls its GetInput and Render.
CursorLayer& MapDisplay();

// Points the simulation's drawing services at the display: shape drawing, the theater's colour tables
// by name, the sides' colour remaps, the flag shape, and the objects' pixel positions in the view of
// the installed map.
void InstallMapDisplay();
