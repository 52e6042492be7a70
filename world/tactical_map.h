#pragma once

#include <cstdint>

#include "objects/coordinate.h"
#include "objects/target.h"
#include "world/cell_map.h"
#include "world/house_id.h"
#include "world/theater.h"

// The theater table, the waypoints and the simulation's half of the tactical-map level.

// The theater table: the theater's INI name, the base name of its archive and its file extension.
struct TheaterRow {
    const char* name;
    const char* archive;
    const char* extension;
};
extern const TheaterRow TheaterTable[4];

// The theater of an INI name, compared without regard to case; Theater::None when none matches.
Theater TheaterFromName(const char* name);

// The scenario's 28 waypoints (Waypoints, in the sides' plans: world/plans_state.h): cell numbers, -1
// none. Waypoint 26 is the first view's top-left cell, 27 the landing zone of air arrivals.
constexpr int32_t kViewWaypoint = 26;
constexpr int32_t kAirWaypoint = 27;

// Loads the shapes of a theater in the order the type classes expect: terrain, templates, overlays,
// the buildings' theater shapes, smudges.
void LoadTheaterShapes(Theater theater);

class GameObject;

// The simulation's half of the tactical-map level of the global map object: the level's fields (the
// view onto the map, the pending placement, the band box and the level's flags, stored here so that
// the headless world and the game write the same saved-game image), the four view bookmarks and the
// reader of the scenario's map sections. The drawing of the view, its mouse commands and the levels
// above (radar, sidebar, cursor) belong to the interface, whose TacticalMap derives from this class.
class TacticalMapBase : public CellMap {
  public:
    static constexpr int32_t kBookmarkCount = 4;
    // The level's flag byte.
    static constexpr uint8_t kViewRedraw = 0x01;
    static constexpr uint8_t kRepairMode = 0x02;
    static constexpr uint8_t kSellMode = 0x04;
    static constexpr uint8_t kTargetingMask = 0x18;  // special-weapon targeting 1 to 3
    static constexpr uint8_t kBandShown = 0x20;
    static constexpr uint8_t kBandPending = 0x40;
    static constexpr uint8_t kShroudPass = 0x80;
    // The pending house when nobody places a building.
    static constexpr HouseIdByte kNoHouse = HouseId::kNone;

    // This level shows the view (its size from the cell map's default until the interface sets its own).
    TacticalMapBase() { shows_view_ = true; }

    void Init() override;
    void LoadTheater(int32_t theater) override;
    void EncodePointers() override;
    void DecodePointers() override;
    void FlagTacticalRedraw() override { flags_ |= kViewRedraw; }

    // Reads [MAP], [Waypoints] and [CellTriggers] from the scenario text held in a buffer of
    // `buffer_size` bytes (the key list is gathered in a buffer of its own, so the text's buffer is
    // never written).
    virtual void ReadMapSection(const char* text, int32_t buffer_size);

    // Asks for a new top-left view corner, kept so that the view lies inside the playable area as far
    // as the area allows. While a scenario is read the position is current at once; otherwise it
    // becomes current at the next draw (the interface's).
    virtual void SetTacticalPosition(Coordinate coord);
    Coordinate TacticalPosition() const { return tactical_coord_; }
    Coordinate PendingPosition() const { return pending_coord_; }
    void MakePendingPositionCurrent() { tactical_coord_ = pending_coord_; }

    // At scenario start: the view over the mean cell of the player's infantry, units and buildings on
    // the map (a building counting 16 times), kept inside the playable area; the four bookmarks are
    // set to the resulting view's top-left cell.
    void CenterOnOwnForces();

    // The view's size in leptons (256 a cell) and its top-left cell.
    void SetViewSize(int32_t width, int32_t height);
    int32_t ViewWidth() const { return view_width_; }
    int32_t ViewHeight() const { return view_height_; }
    CellNumber ViewTopLeftCell() const { return CoordToCell(tactical_coord_); }
    // The view's top-left corner on the screen, in pixels.
    int32_t ViewX() const { return view_x_; }
    int32_t ViewY() const { return view_y_; }
    uint8_t TacticalFlags() const { return flags_; }

    // The cell map's part of the saved-game image, then this level's fields in their order and widths:
    // theater, view position, view width and height, placement cell and offset, footprint (0), placement
    // allowed, pending object (its Target), pending type (0), pending house, view x and y, requested
    // position, flags, band start and end. ReadImage refuses values outside the map and the screen.
    void WriteImage(RecordWriter& writer) const override;
    bool ReadImage(RecordReader& reader) override;

    Theater CurrentTheaterOfMap() const { return theater_; }
    int16_t Bookmark(int32_t i) const { return bookmarks_[i]; }
    void SetBookmark(int32_t i, int16_t cell) { bookmarks_[i] = cell; }

  protected:
    // Keeps a top-left corner so that a view of the current size lies inside the playable area, at
    // its corner when the area is smaller than the view.
    Coordinate KeepViewInside(Coordinate coord) const;

    Theater theater_ = Theater::None;
    int16_t placement_cell_ = 0;
    int16_t placement_offset_ = 0;
    const int16_t* placement_footprint_ = nullptr;
    int32_t placement_allowed_ = 0;
    GameObject* pending_object_ = nullptr;
    const void* pending_type_ = nullptr;
    HouseIdByte pending_house_ = kNoHouse;
    int32_t view_x_ = 0;
    int32_t view_y_ = 8;
    Coordinate pending_coord_ = 0;
    uint8_t flags_ = kViewRedraw;
    int32_t band_start_x_ = 0;
    int32_t band_start_y_ = 0;
    int32_t band_end_x_ = 0;
    int32_t band_end_y_ = 0;
    // The pending object's Target between reading an image and decoding the pointers.
    Target pending_target_ = 0;

  private:
    int16_t bookmarks_[kBookmarkCount] = {-1, -1, -1, -1};
};

// The global map object as its tactical level, null when the installed map is not one.
TacticalMapBase* GameTacticalMap();
