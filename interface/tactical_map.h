#pragma once

#include <cstdint>

#include "interface/widget.h"
#include "objects/coordinate.h"
#include "objects/mouse_action.h"
#include "world/placement_cursor.h"
#include "world/screen_layer.h"
#include "world/tactical_map.h"

class GameObject;
class MixFile;
class PixelView;
struct Cell;

// Screen units of the tactical view: 24 pixels a cell, 256 leptons a cell, both conversions
// truncating toward zero.
constexpr int32_t kCellPixels = 24;
constexpr int32_t PixelsFromLeptons(int32_t leptons) { return (leptons * kCellPixels + 128) / 256; }
constexpr int32_t LeptonsFromPixels(int32_t pixels) { return (pixels * 256 + 12) / kCellPixels; }

// The pixel position of a coordinate in a view whose top-left corner lies at `view` and whose size
// is `width` × `height` (1/256 cell), both snapped to whole pixels first: false for coordinate 0 and
// when it lies more than two cells (48 pixels) beyond any side.
bool CoordToViewPixel(Coordinate coord, Coordinate view, int32_t width, int32_t height, int32_t& x,
                      int32_t& y);

// The frame a shroud edge cell shows (0 to 11 of SHADOW.SHP) by its mapped neighbours, -1 for a cell
// that must be revealed, -2 for no edge: first by the four sides (west 8, south 4, east 2, north 1),
// and when that gives -2 by the four corners (north-west 8, south-west 4, south-east 2, north-east 1).
extern const int8_t kShroudSideFrames[16];
extern const int8_t kShroudCornerFrames[16];

// The mouse cursor shape of an action; `unseen` over a cell nobody has seen, where a ground order
// shows the move cursor (the no-move cursor when the first selected object is an aircraft).
int32_t MouseActionCursor(int32_t action, bool unseen, bool aircraft_selected);

// The help text number (0 none) and its colour for the mouse over an unseen cell or an object.
int32_t MouseHelpText(bool unseen, const GameObject* object, int32_t& colour);

// The widget over the tactical view: every mouse event on the view goes to the battlefield's mouse
// commands. Sticky, so that after a left press the held and release events come to it wherever the
// mouse then is.
class TacticalButton : public Widget {
  public:
    TacticalButton();
    void Place(int32_t x, int32_t y, int32_t width, int32_t height);
    bool Action(uint32_t flags, uint16_t& key) override;
};
extern TacticalButton TheTacticalButton;

// A widget list as the screen keeps it: the screen's list holds these, each standing for one widget
// of the interface.
class ScreenButton final : public ScreenWidget {
  public:
    explicit ScreenButton(Widget& widget);
    ~ScreenButton() override;
    ScreenButton(const ScreenButton&) = delete;
    bool IsListDirty() override { return widget_.IsListDirty(); }
    int32_t DispatchInput(int32_t key) override;
    void DrawAll(bool forced) override { widget_.DrawAll(forced); }
    ScreenWidget* Remove() override;
    void AppendTo(ScreenWidget* head) override;
    Widget& Button() const { return widget_; }

  private:
    Widget& widget_;
};

// The tactical-map level of the map display object: the battlefield seen through a window of the
// screen, 24 pixels a cell, with the objects drawn over the cells and the shroud over both. It keeps
// the simulation's half of the level (fields, the map section reader) as its base and adds the view's
// conversions, scrolling, revealing and the drawing, which repaints only the cells marked in
// CellRedrawMap and moves the picture inside the hidden page when the view scrolls.
class TacticalMap : public TacticalMapBase, public PlacementView {
  public:
    TacticalMap();
    ~TacticalMap() override;

    void OneTimeInit() override;
    void Init() override;
    void ResetButtons() override;
    void LoadTheater(int32_t theater) override;
    void AI(int32_t& key, int32_t x, int32_t y) override;
    void Draw(bool complete) override;
    // The message list over the top of the view, its lines as wide as the view.
    void DrawMessages() override;

    // The mouse cursor's shapes, which only the cursor level knows (the simulation's levels below
    // have no cursor, so these slots are introduced here).
    virtual void SetDefaultCursor(int32_t shape, bool small) = 0;
    virtual bool SetCursorShape(int32_t shape, bool small) = 0;
    virtual void RevertCursorShape() = 0;
    virtual void SetSmallCursor(bool small) = 0;

    // The cell under a screen pixel, -1 outside the view.
    virtual CellNumber ClickToCell(int32_t x, int32_t y);
    // The help text at the mouse: nothing at this level.
    virtual void ShowHelp(const char* text, int32_t x, int32_t y, int32_t colour, bool at_once);
    // The default shape of the mouse cursor, which only the cursor level knows.
    virtual int32_t DefaultCursor() const = 0;
    // Moves the view by `distance` leptons in a facing, bent along the playable area's edges; false
    // when it would not move. `distance` gives back the distance actually covered; `really` false only
    // asks.
    virtual bool ScrollMap(Facing facing, int32_t& distance, bool really);
    // Marks for redraw each cell + offset of a 0x7FFF-ended list that lies in the playable area; a
    // leading 0x7FFE is skipped.
    void RefreshCells(CellNumber cell, const int16_t* offsets) override;
    // Places the view at (x, y) of the screen, `width` × `height` cells, -1 reaching the screen's edge.
    virtual void SetViewDimensions(int32_t x, int32_t y, int32_t width, int32_t height);
    virtual void UnusedSlot41() {}
    void SetTacticalPosition(Coordinate coord) override;
    // The mouse over the view; x and y are pixels relative to the view's top-left corner.
    // A right press cancels a pending placement, else leaves the first mode that is on, else unselects
    // everything.
    virtual void MouseRightPress();
    // A left press may start a band box.
    virtual void MouseLeftPress(int32_t x, int32_t y);
    // Hovering: the cursor and the help text of the action.
    virtual void MouseOver(bool unseen, GameObject* object, int32_t action, bool small);
    // The left button held: the band box starts or stretches.
    virtual void MouseLeftHeld(int32_t x, int32_t y);
    // The left release carries the action out.
    virtual void MouseLeftRelease(CellNumber cell, int32_t x, int32_t y, GameObject* object, int32_t action,
                                  bool small);
    // Maps a cell for the player's house and shows the edges around it; false for another house, a
    // cell off the map or one mapped already.
    bool RevealCell(CellNumber cell, HouseId house) override;
    // A display image read back asks for a complete redraw.
    bool ReadImage(RecordReader& reader) override;

    // One mouse event on the view as the tactical button takes it: the event's flags, the screen
    // position and whether that position counts as the screen's border.
    void HandleViewMouse(uint32_t flags, int32_t x, int32_t y, bool at_border);
    // What a left click would do over the cell and the object (null none): the first selected object
    // decides when something is selected; then the map's modes have their say.
    int32_t ChooseMouseAction(CellNumber cell, GameObject* object);
    // Selects the player's objects of the ground layer whose centre lies in the rectangle between the
    // two corners, given as offsets from the view's position in 1/256 cell; only the first speaks.
    void SelectInBand(int32_t ax, int32_t ay, int32_t bx, int32_t by);
    // Marks for redraw the cells under the band box's outline.
    void RedrawBandCells();

    // The placement cursor of a finished building.
    PlacementCursor& Placement() { return placement_; }
    void SetPlacementShape(const int16_t* list);
    CellNumber SetPlacementCell(CellNumber cell);
    // The sell and repair modes: 1 on, 0 off, -1 toggle; other values keep the state.
    void SetSellMode(int32_t mode) override;
    void SetRepairMode(int32_t mode) override;
    // Special-weapon targeting for weapon 1 to 3, 0 off.
    void SetTargetingMode(int32_t weapon);
    int32_t TargetingMode() const { return (flags_ & kTargetingMask) >> 3; }
    void ViewCells(int32_t& column, int32_t& row, int32_t& width, int32_t& height) const override;
    CellNumber CellUnderMouse() const override;
    void EncodePointers() override;
    void DecodePointers() override;

    // Conversions between screen pixels, coordinates and cells.
    Coordinate PixelToCoord(int32_t x, int32_t y) const;
    // Pixels relative to the view's top-left corner.
    bool CoordToPixel(Coordinate coord, int32_t& x, int32_t& y) const;
    // The part of the segment from a to b that lies in the view, cut along the segment (its direction
    // kept); false when none of it does or an end is 0.
    bool ClipSegmentToView(Coordinate& a, Coordinate& b) const;
    GameObject* PickObject(CellNumber cell, int32_t x, int32_t y) const;
    Coordinate ClosestFreeSpot(bool forced, Coordinate coord) const;
    int32_t ShroudEdgeIcon(CellNumber cell) const;

    // The render layers: sorted in layer 0, appended in 1 and 2; null objects are ignored.
    void SubmitToLayer(int32_t layer, GameObject* object);
    void RemoveFromLayer(int32_t layer, GameObject* object);

    // The player's units one after the other (key commands step through them): the combat objects of
    // the ground layer that the player owns, has discovered and may select. The one after (or before)
    // `object`, wrapping round; the first (last) for null or an object that is none of them; null
    // when there is none.
    GameObject* NextObject(const GameObject* object) const;
    GameObject* PrevObject(const GameObject* object) const;
    // Puts the middle of the view over the mean centre of the selected objects.
    void CenterOnSelection();

    // The whole playable map drawn into `page` (its size in pixels, 24 a cell), every cell shown as
    // revealed and every object drawn, without the shroud: the picture of the map capture.
    void DrawWholeMap(PixelView& page);

    // What the last Draw did, for the tests and benchmarks of the incremental repaint.
    struct DrawCounts {
        int32_t cells = 0;         // cells drawn
        int32_t copied_rows = 0;   // rows moved inside the hidden page by a scroll
        int32_t shroud_cells = 0;  // cells that got a shroud edge or fill
    };
    const DrawCounts& LastDrawCounts() const { return counts_; }

    // The lines the on-screen message list shows over the top of the view, whose cells are then
    // repainted on every draw.
    void SetMessageLineCount(int32_t lines) { message_lines_ = lines; }

  protected:
    void DrawCells();
    void DrawShroud();
    // Marks the cells under every object that will redraw itself.
    void MarkCellsUnderRedrawnObjects();
    // Marks the cells under the message lines at the top of the view.
    void MarkMessageRows();
    // Marks every cell of the playable area whose pixel square is not inside the picture kept by a
    // scroll (kept_x, kept_y, kept_w × kept_h pixels of the view).
    void MarkScrolledInCells(int32_t kept_x, int32_t kept_y, int32_t kept_w, int32_t kept_h);
    // Switches the sell or repair mode (`bit`), the other mode (`other`) going off.
    void SwitchMode(uint8_t bit, uint8_t other, int32_t mode);
    // Scrolls the picture to the requested position; false when the whole view must be repainted.
    bool MoveToRequestedPosition();
    // The view's corner and the snapped pixel position of a lepton position.
    Coordinate SnappedViewCorner() const;

  private:
    // The battlefield's button and the tactical text window over the view's place and size, and the
    // view flagged for redraw.
    void PlaceViewOnScreen();
    // Calls visit (cell number, cell, pixel x, pixel y) for each marked cell of the view.
    template <typename Visit>
    void VisitMarkedCells(Visit visit);

    MixFile* theater_archive_ = nullptr;
    const uint8_t* transparent_icons_ = nullptr;
    const uint8_t* shroud_shapes_ = nullptr;
    DrawCounts counts_;
    int32_t message_lines_ = 0;
    PlacementCursor placement_{*this};
    ScreenButton screen_button_{TheTacticalButton};
};

// The identity remap that animation drawing passes as its translucency table.
extern uint8_t TranslucencyTable[256];
