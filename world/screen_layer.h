#pragma once

#include <cstdint>

#include "core/surface.h"
#include "core/vector.h"
#include "world/cell.h"

// What the screen needs of the widgets on it. The interface's widget base implements it; the list is
// linked through the widgets themselves.
class ScreenWidget {
  public:
    virtual ~ScreenWidget() = default;
    // True when some widget of the list asks for the screen to be redrawn.
    virtual bool IsListDirty() = 0;
    // Reads the next key or mouse event, gives it to the widgets and returns the key code left over.
    virtual int32_t DispatchInput(int32_t key) = 0;
    // Draws the list; forced false draws only the flagged widgets.
    virtual void DrawAll(bool forced) = 0;
    // Unlinks this widget and returns the new head of its list.
    virtual ScreenWidget* Remove() = 0;
    // Links this widget at the end of the list that starts at head.
    virtual void AppendTo(ScreenWidget* head) = 0;
};

// The root level of the global map object: the cell array (the level is itself a Vector of cells),
// the frame of screen handling (a shadow of what the screen shows, the redraw flags, the screen's
// widget list, the input step and the render pass). The levels above override its operations.
class ScreenLayer : public Vector<Cell> {
  public:
    static constexpr uint8_t kRedrawComplete = 0x01;
    static constexpr uint8_t kRedrawWanted = 0x02;

    ScreenLayer();  // empty cell array, both redraw bits set
    ~ScreenLayer() override;

    virtual void OneTimeInit();
    virtual void InitAll(int32_t theater);
    virtual void Init();
    virtual void ResetButtons();
    virtual void LoadTheater(int32_t theater);
    virtual void GetInput(int32_t& key, int32_t& x, int32_t& y);
    virtual void AI(int32_t& key, int32_t x, int32_t y);
    virtual void AddButtons(ScreenWidget* widget);
    virtual void RemoveButtons(ScreenWidget* widget);
    virtual void FlagToRedraw(bool complete);
    virtual void Render();
    virtual void Draw(bool complete);
    // Copies the top 320 × 200 of HiddenPage to the screen, writing only the bytes that differ from
    // the shadow buffer.
    virtual void BlitPage();
    virtual void EncodePointers();
    virtual void DecodePointers();
    PixelBuffer* ShadowBuffer() const { return shadow_; }

    // The on-screen message list, drawn by Render over the map when it holds messages; nothing at
    // this level (the interface fills it in).
    virtual void DrawMessages() {}

    uint8_t RedrawFlags() const { return redrawFlags_; }
    ScreenWidget* Widgets() const { return widgets_; }

  protected:
    uint8_t redrawFlags_ = kRedrawComplete | kRedrawWanted;

  private:
    PixelBuffer* shadow_ = nullptr;
    ScreenWidget* widgets_ = nullptr;
};
