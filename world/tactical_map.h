#pragma once

#include <cstdint>

#include "objects/coordinate.h"
#include "world/cell_map.h"
#include "world/theater.h"

// The tactical-map level of the global map object: the theater, the view onto the map (its top-left
// coordinate and size), the four view bookmarks, and the reader of the scenario's map sections. The
// drawing of the view and the levels above (radar, sidebar, cursor) belong to the interface, which
// derives from this class.

// The theater table: the theater's INI name, the base name of its archive and its file extension.
struct TheaterRow {
    const char* name;
    const char* archive;
    const char* extension;
};
extern const TheaterRow TheaterTable[4];

// The theater of an INI name, compared without regard to case; Theater::None when none matches.
Theater TheaterFromName(const char* name);

// The scenario's 28 waypoints: cell numbers, -1 none. Waypoint 26 is the first view's top-left cell,
// 27 the landing zone of air arrivals.
constexpr int32_t kWaypointCount = 28;
constexpr int32_t kViewWaypoint = 26;
constexpr int32_t kAirWaypoint = 27;
extern int16_t Waypoints[kWaypointCount];

// The theater hooks of the type classes, run by the map section reader and by loading a saved game,
// in the order the type classes expect: terrain, templates, overlays, (two classes that look alike in
// every theater), the buildings' theater shapes, (three more such classes), smudges.
struct TheaterLoadHooks {
    void (*theater_building_shapes)(Theater theater) = nullptr;
};
extern TheaterLoadHooks TheaterHooks;
void LoadTheaterShapes(Theater theater);

class TacticalMap : public CellMap {
  public:
    static constexpr int32_t kBookmarkCount = 4;
    // The view in cells when nobody has sized it (the interface sets its own).
    static constexpr int32_t kDefaultViewWidth = 10;
    static constexpr int32_t kDefaultViewHeight = 8;

    void Init() override;
    void LoadTheater(int32_t theater) override;
    bool IsCellInView(CellNumber cell) override;

    // Reads [MAP], [Waypoints] and [CellTriggers] from the scenario text held in a buffer of
    // `buffer_size` bytes (the key list is gathered in a buffer of its own, so the text's buffer is
    // never written).
    virtual void ReadMapSection(const char* text, int32_t buffer_size);

    // Moves the view's top-left corner, kept so that the view lies inside the playable area as far as
    // the area allows. While a scenario is read the position is current at once; otherwise it becomes
    // current at the next render (the interface's).
    virtual void SetTacticalPosition(Coordinate coord);
    Coordinate TacticalPosition() const { return tactical_coord_; }
    Coordinate PendingPosition() const { return pending_coord_; }
    void MakePendingPositionCurrent() { tactical_coord_ = pending_coord_; }

    // The view's size in leptons (256 a cell) and its top-left cell.
    void SetViewSize(int32_t width, int32_t height);
    int32_t ViewWidth() const { return view_width_; }
    int32_t ViewHeight() const { return view_height_; }
    CellNumber ViewTopLeftCell() const { return CoordToCell(tactical_coord_); }

    // The cell map's part of the saved-game image, then the view: its position, the position pending
    // for the next render and its size.
    void WriteImage(RecordWriter& writer) const override;
    bool ReadImage(RecordReader& reader) override;

    Theater CurrentTheaterOfMap() const { return theater_; }
    int16_t Bookmark(int32_t i) const { return bookmarks_[i]; }
    void SetBookmark(int32_t i, int16_t cell) { bookmarks_[i] = cell; }

  private:
    Theater theater_ = Theater::None;
    Coordinate tactical_coord_ = 0;
    Coordinate pending_coord_ = 0;
    int32_t view_width_ = kDefaultViewWidth * 256;
    int32_t view_height_ = kDefaultViewHeight * 256;
    int16_t bookmarks_[kBookmarkCount] = {-1, -1, -1, -1};
};

// The global map object as its tactical level, null when the installed map is not one.
TacticalMap* GameTacticalMap();
