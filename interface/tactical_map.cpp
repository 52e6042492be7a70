#include "interface/tactical_map.h"

#include <cstdlib>
#include <cstring>

#include "core/draw_primitives.h"
#include "core/mix_archive.h"
#include "core/mouse.h"
#include "core/palette.h"
#include "core/search_path.h"
#include "core/shape_draw.h"
#include "core/surface.h"
#include "core/text_window.h"
#include "interface/game_options.h"
#include "interface/message_list.h"
#include "interface/run_files.h"
#include "interface/shape_drawing.h"
#include "interface/theater_colours.h"
#include "objects/combat_object.h"
#include "objects/coordinate_math.h"
#include "objects/game_object.h"
#include "objects/object_type.h"
#include "world/cell.h"
#include "world/display_layer.h"
#include "world/game_state.h"
#include "world/house.h"

const int8_t kShroudSideFrames[16] = {-2, 0, 1, 2, 3, -1, 4, -1, 5, 6, -1, -1, 7, -1, -1, -1};
const int8_t kShroudCornerFrames[16] = {-2, 8, 9, -1, 10, -1, -1, -1, 11, -1, -1, -1, -1, -1, -1, -1};

uint8_t TranslucencyTable[256];

namespace {

constexpr int32_t kShroudFill = 12;
constexpr int32_t kBandColour = 15;
constexpr int32_t kMarginPixels = 48;  // two cells beyond the view still convert to pixels
constexpr int32_t kScreenRightEdge = kScreenPixelWidth;
constexpr int32_t kScreenBottomEdge = kScreenPixelHeight;

// The eight neighbours in the order a reveal visits them: north, then clockwise.
constexpr int16_t kRevealNeighbours[8] = {-64, -63, 1, 65, 64, 63, -1, -65};

// A component snapped to whole pixels.
int32_t Snapped(int32_t leptons) { return LeptonsFromPixels(PixelsFromLeptons(leptons)); }

bool CellMappedAt(const CellMap& map, int32_t cell) {
    // Neighbours off the 4096 cells count as never seen.
    return CellOnMap(cell) && (map.CellAt(static_cast<CellNumber>(cell)).flags & kCellMapped) != 0;
}

Coordinate CellCorner(CellNumber cell) {
    return MakeCoord(static_cast<uint32_t>((cell & 63) * 256), static_cast<uint32_t>((cell >> 6) * 256));
}

}  // namespace

bool CoordToViewPixel(Coordinate coord, Coordinate view, int32_t width, int32_t height, int32_t& x,
                      int32_t& y) {
    // Coordinate 0 is no place at all, not the map's top-left corner.
    if (coord == 0) return false;
    // Both positions are snapped to whole pixels first, so that an object and the cells under it
    // round alike.
    const int32_t dx = Snapped(CoordX(coord)) - Snapped(CoordX(view)) + 2 * 256;
    const int32_t dy = Snapped(CoordY(coord)) - Snapped(CoordY(view)) + 2 * 256;
    if (static_cast<uint32_t>(dx) > static_cast<uint32_t>(width + 4 * 256) ||
        static_cast<uint32_t>(dy) > static_cast<uint32_t>(height + 4 * 256))
        return false;
    x = PixelsFromLeptons(dx) - kMarginPixels;
    y = PixelsFromLeptons(dy) - kMarginPixels;
    return true;
}

TacticalMap::TacticalMap() {
    tactical_coord_ = 0;
    placement_cell_ = 0;
    placement_offset_ = 0;
    placement_footprint_ = nullptr;
    placement_allowed_ = 0;
    pending_object_ = nullptr;
    pending_type_ = nullptr;
    pending_house_ = kNoHouse;
    SetViewDimensions(0, 8, 13, 8);
    flags_ = kViewRedraw | (flags_ & kShroudPass);
}

TacticalMap::~TacticalMap() { delete theater_archive_; }

void TacticalMap::OneTimeInit() {
    TacticalMapBase::OneTimeInit();
    if (CellRedrawMap.BitCount() < static_cast<uint32_t>(kMapCellCount)) CellRedrawMap.Resize(kMapCellCount);
    transparent_icons_ = RetrieveMixData("TRANS.ICN");
    shroud_shapes_ = RetrieveMixData("SHADOW.SHP");
    SetViewDimensions(0, 8, -1, -1);
    for (int32_t i = 0; i < 256; ++i) TranslucencyTable[i] = static_cast<uint8_t>(i);
}

void TacticalMap::Init() {
    TacticalMapBase::Init();
    for (DisplayLayer& layer : DisplayLayers) layer.Init();
}

void TacticalMap::ResetButtons() {
    TacticalMapBase::ResetButtons();
    // The battlefield's own widget starts the screen's list afresh.
    TheTacticalButton.Remove();
    AddButtons(&screen_button_);
}

void TacticalMap::LoadTheater(int32_t theater) {
    // A theater outside the table loads as the desert, the map section's default.
    if (theater < 0 || theater > 3) theater = static_cast<int32_t>(Theater::Desert);
    TacticalMapBase::LoadTheater(theater);
    const Theater row = static_cast<Theater>(theater);
    char name[24];
    std::snprintf(name, sizeof name, "%s.MIX", TheaterTable[theater].archive);
    // The theater's archive is held in memory; one registered by somebody else is only cached.
    MixFile* archive = FindMixFile(name);
    if (archive == nullptr || archive == theater_archive_) {
        if (theater_archive_ == nullptr || archive != theater_archive_) {
            delete theater_archive_;
            theater_archive_ = new MixFile(name);
        }
        archive = theater_archive_;
    }
    // Without its archive the theater has no ground, palette or colours to show: as for any data file
    // that cannot be opened, the file error prompt names it and lets the player put it back and try
    // again, or ends the program.
    while (!archive->IsRegistered()) {
        SearchPathFile file(name);
        if (!file.Open(FileRights::Read)) break;
        file.Close();
        delete theater_archive_;
        theater_archive_ = new MixFile(name);
        archive = theater_archive_;
    }
    if (archive->IsRegistered()) archive->Cache();
    ReadTheaterColours(row, CurrentTheaterColours);
    // Cloaked objects are tinted through a row made from the theater's palette.
    if (CurrentTheaterColours.palette.size() == kTheaterPaletteSize) {
        uint8_t tint[256];
        BuildFadeTable(CurrentTheaterColours.palette.data(), tint, kCloakTintColour, kCloakTintFraction);
        SetCloakTintRow(tint);
    }
    // The theater's palette becomes the game's, seen through the player's picture settings.
    if (CurrentTheaterColours.palette.size() == kTheaterPaletteSize && BasePalette != nullptr &&
        CurrentPalette != nullptr) {
        std::memcpy(BasePalette, CurrentTheaterColours.palette.data(), kTheaterPaletteSize);
        std::memcpy(CurrentPalette, BasePalette, kTheaterPaletteSize);
        Options.RefreshPalette();
    }
    // The icons and edges are looked up again too, in case the archives were opened anew since.
    transparent_icons_ = RetrieveMixData("TRANS.ICN");
    shroud_shapes_ = RetrieveMixData("SHADOW.SHP");
}

void TacticalMap::AI(int32_t& key, int32_t x, int32_t y) {
    TacticalMapBase::AI(key, x, y);
    // A band box whose mouse left the view ends as on a left release.
    if ((flags_ & kBandShown) != 0) {
        const int32_t right = view_x_ + PixelsFromLeptons(view_width_);
        const int32_t bottom = view_y_ + PixelsFromLeptons(view_height_);
        if (x < view_x_ || y < view_y_ || x >= right || y >= bottom)
            MouseLeftRelease(-1, MouseX() - view_x_, MouseY() - view_y_, nullptr, MouseAction::kNone, false);
    }
}

CellNumber TacticalMap::ClickToCell(int32_t x, int32_t y) {
    const int32_t lx = LeptonsFromPixels(x - view_x_);
    const int32_t ly = LeptonsFromPixels(y - view_y_);
    if (static_cast<uint32_t>(lx) >= static_cast<uint32_t>(view_width_) ||
        static_cast<uint32_t>(ly) >= static_cast<uint32_t>(view_height_))
        return -1;
    const uint32_t cx = static_cast<uint32_t>(Snapped(CoordX(tactical_coord_)) + lx) & 0xFFFF;
    const uint32_t cy = static_cast<uint32_t>(Snapped(CoordY(tactical_coord_)) + ly) & 0xFFFF;
    return CoordToCell(MakeCoord(cx, cy));
}

void TacticalMap::ShowHelp(const char*, int32_t, int32_t, int32_t, bool) {}

Coordinate TacticalMap::PixelToCoord(int32_t x, int32_t y) const {
    const int32_t lx = LeptonsFromPixels(x - view_x_);
    const int32_t ly = LeptonsFromPixels(y - view_y_);
    if (static_cast<uint32_t>(lx) >= static_cast<uint32_t>(view_width_) ||
        static_cast<uint32_t>(ly) >= static_cast<uint32_t>(view_height_))
        return 0;
    return MakeCoord(static_cast<uint32_t>(CoordX(tactical_coord_) + lx),
                     static_cast<uint32_t>(CoordY(tactical_coord_) + ly));
}

bool TacticalMap::CoordToPixel(Coordinate coord, int32_t& x, int32_t& y) const {
    return CoordToViewPixel(coord, tactical_coord_, view_width_, view_height_, x, y);
}

bool TacticalMap::ClipSegmentToView(Coordinate& a, Coordinate& b) const {
    if (a == 0 || b == 0) return false;
    const int64_t left = CoordX(tactical_coord_);
    const int64_t top = CoordY(tactical_coord_);
    const int64_t right = left + view_width_;
    const int64_t bottom = top + view_height_;
    int64_t ax = CoordX(a), ay = CoordY(a), bx = CoordX(b), by = CoordY(b);
    // Which sides of the view a point lies beyond: 1 left, 2 right, 4 above, 8 below.
    const auto outside = [&](int64_t x, int64_t y) {
        return (x < left ? 1 : 0) | (x > right ? 2 : 0) | (y < top ? 4 : 0) | (y > bottom ? 8 : 0);
    };
    // An end outside the view moves along the segment to the edge it crosses, one edge at a time, so
    // that the part kept keeps the segment's direction. Four moves reach the view; the rest is room
    // for the rounding of the divisions.
    for (int32_t move = 0; move < 8; ++move) {
        const int32_t code_a = outside(ax, ay);
        const int32_t code_b = outside(bx, by);
        if ((code_a | code_b) == 0) {
            a = MakeCoord(static_cast<uint32_t>(ax), static_cast<uint32_t>(ay));
            b = MakeCoord(static_cast<uint32_t>(bx), static_cast<uint32_t>(by));
            return true;
        }
        if ((code_a & code_b) != 0) return false;
        const int32_t code = code_a != 0 ? code_a : code_b;
        int64_t x = 0;
        int64_t y = 0;
        if ((code & 8) != 0) {
            y = bottom;
            x = ax + (bx - ax) * (bottom - ay) / (by - ay);
        } else if ((code & 4) != 0) {
            y = top;
            x = ax + (bx - ax) * (top - ay) / (by - ay);
        } else if ((code & 2) != 0) {
            x = right;
            y = ay + (by - ay) * (right - ax) / (bx - ax);
        } else {
            x = left;
            y = ay + (by - ay) * (left - ax) / (bx - ax);
        }
        if (code == code_a) {
            ax = x;
            ay = y;
        } else {
            bx = x;
            by = y;
        }
    }
    return false;
}

GameObject* TacticalMap::PickObject(CellNumber cell, int32_t x, int32_t y) const {
    if (!CellOnMap(cell)) return nullptr;
    return CellPickObject(CellAt(cell), y, x);
}

Coordinate TacticalMap::ClosestFreeSpot(bool forced, Coordinate coord) const {
    // A coordinate whose x or y lies outside the 64 cells gives the centre of cell 0.
    if ((coord & 0xC000C000u) != 0) return 0x00800080u;
    return CellFreeSpot(CellAt(CoordToCell(coord)), forced, coord);
}

void TacticalMap::SetViewDimensions(int32_t x, int32_t y, int32_t width, int32_t height) {
    view_width_ = width == -1 ? LeptonsFromPixels(kScreenRightEdge - x) : width * 256;
    view_height_ = height == -1 ? ((kScreenBottomEdge - y) / kCellPixels) * 256 : height * 256;
    SetTacticalPosition(tactical_coord_);
    view_x_ = x;
    view_y_ = y;
    PlaceViewOnScreen();
}

void TacticalMap::PlaceViewOnScreen() {
    TheTacticalButton.Place(view_x_, view_y_, PixelsFromLeptons(view_width_),
                            PixelsFromLeptons(view_height_));
    TextWindow& window = TextWindows[kTacticalWindow];
    window.x = view_x_ / kTextWindowColumnPixels;
    window.y = view_y_;
    window.width = PixelsFromLeptons(view_width_) / kTextWindowColumnPixels;
    window.height = PixelsFromLeptons(view_height_);
    if (CurrentTextWindow.number == kTacticalWindow) {
        TextWindowSelect(0);
        TextWindowSelect(kTacticalWindow);
    }
    flags_ |= kViewRedraw;
    FlagToRedraw(false);
}

void TacticalMap::SetTacticalPosition(Coordinate coord) { TacticalMapBase::SetTacticalPosition(coord); }

bool TacticalMap::ScrollMap(Facing facing, int32_t& distance, bool really) {
    if (distance == 0) return false;
    // Along an edge of the playable area a diagonal move becomes the move along that edge; each rule
    // is judged on the first octant and may replace the facing an earlier one set.
    const int32_t octant = ((facing + 16) & 0xFF) >> 5;
    const int32_t x = CoordX(tactical_coord_);
    const int32_t y = CoordY(tactical_coord_);
    const bool at_left = x <= MapX() * 256;
    const bool at_top = y <= MapY() * 256;
    const bool at_right = x + view_width_ >= (MapX() + MapWidth()) * 256;
    const bool at_bottom = y + view_height_ >= (MapY() + MapHeight()) * 256;
    if (at_left && octant != 6) {
        if (octant == 5) facing = 128;
        if (octant == 7) facing = 0;
    }
    if (at_top && octant != 0) {
        if (octant == 7) facing = 192;
        if (octant == 1) facing = 64;
    }
    if (at_right && octant != 2) {
        if (octant == 1) facing = 0;
        if (octant == 3) facing = 128;
    }
    if (at_bottom && octant != 4) {
        if (octant == 3) facing = 64;
        if (octant == 5) facing = 192;
    }
    const Coordinate moved = MoveCoord(distance, facing, tactical_coord_);
    int32_t nx = static_cast<int16_t>(CoordX(moved)) - MapX() * 256;
    int32_t ny = static_cast<int16_t>(CoordY(moved)) - MapY() * 256;
    const int32_t before_x = nx, before_y = ny;
    KeepRectInside(nx, ny, view_width_, view_height_, MapWidth() * 256, MapHeight() * 256);
    if (nx < 0) nx = 0;
    if (ny < 0) ny = 0;
    const Coordinate target =
        MakeCoord(static_cast<uint32_t>(nx + MapX() * 256), static_cast<uint32_t>(ny + MapY() * 256));
    if (nx != before_x || ny != before_y) distance = CoordDistance(tactical_coord_, target);
    if (distance == 0 || target == tactical_coord_) return false;
    if (really) {
        SetTacticalPosition(target);
        flags_ |= kViewRedraw;
        FlagToRedraw(false);
    }
    return true;
}

void TacticalMap::RefreshCells(CellNumber cell, const int16_t* offsets) {
    if (offsets == nullptr) return;
    if (*offsets == 0x7FFE) ++offsets;
    for (; *offsets != kCellListEnd; ++offsets) {
        const int32_t number = cell + *offsets;
        if (InMapBounds(number)) CellRedraw(CellAt(static_cast<CellNumber>(number)), false);
    }
}

int32_t TacticalMap::ShroudEdgeIcon(CellNumber cell) const {
    const int32_t row = cell >> 6;
    if (row <= 0 || row > 63) return -2;
    if (CellMappedAt(*this, cell)) return -1;
    const auto mapped = [&](int32_t offset) { return CellMappedAt(*this, cell + offset) ? 1 : 0; };
    const int32_t sides = mapped(-1) << 3 | mapped(64) << 2 | mapped(1) << 1 | mapped(-64);
    const int32_t frame = kShroudSideFrames[sides];
    if (frame != -2) return frame;
    const int32_t corners = mapped(-65) << 3 | mapped(63) << 2 | mapped(65) << 1 | mapped(-63);
    return kShroudCornerFrames[corners];
}

bool TacticalMap::RevealCell(CellNumber cell, HouseId house) {
    if (house != LocalPlayerHouse() || !CellOnMap(cell)) return false;
    Cell& revealed = CellAt(cell);
    if (revealed.flags & kCellMapped) return false;
    revealed.flags |= kCellMapped | kCellVisible;
    CellRedraw(revealed, false);
    for (const int16_t offset : kRevealNeighbours) {
        const int32_t number = cell + offset;
        if (!CellOnMap(number)) continue;
        Cell& neighbour = CellAt(static_cast<CellNumber>(number));
        if (neighbour.flags & kCellMapped) continue;
        const int32_t edge = ShroudEdgeIcon(static_cast<CellNumber>(number));
        if (edge == -1) {
            RevealCell(static_cast<CellNumber>(number), house);
        } else if (edge >= 0) {
            neighbour.flags |= kCellVisible;
            CellRedraw(neighbour, false);
        }
    }
    if (GameObject* object = CellObjectNearPoint(revealed, 0, 0)) object->MarkDiscoveredBy(house);
    return true;
}

bool TacticalMap::ReadImage(RecordReader& reader) {
    if (!TacticalMapBase::ReadImage(reader)) return false;
    // The battlefield's button and text window take the loaded view's place, so that the screen
    // beside it (the sidebar) answers the mouse again.
    PlaceViewOnScreen();
    FlagToRedraw(true);
    return true;
}

void TacticalMap::SubmitToLayer(int32_t layer, GameObject* object) {
    if (object == nullptr || layer < 0 || layer >= kDisplayLayerCount) return;
    ::SubmitToLayer(DisplayLayers[layer], object, layer == 0);
}

void TacticalMap::RemoveFromLayer(int32_t layer, GameObject* object) {
    if (object == nullptr || layer < 0 || layer >= kDisplayLayerCount) return;
    DisplayLayers[layer].Delete(object);
}

namespace {

bool IsPlayersUnit(const GameObject& object) {
    if (!object.IsCombatObject() || object.Owner() != LocalPlayerHouse()) return false;
    if (!static_cast<const CombatObject&>(object).IsDiscoveredByPlayer()) return false;
    return object.TypeOf()->HasFlag(ObjectTypeFlag::kSelectable);
}

// The next player's unit of the ground layer from `object` in steps of `step` (1 or -1), wrapping.
GameObject* StepThroughUnits(const GameObject* object, int32_t step) {
    const DisplayLayer& layer = DisplayLayers[0];
    const int32_t count = layer.Count();
    int32_t from = -1;
    for (int32_t i = 0; object != nullptr && i < count; ++i) {
        if (layer[static_cast<uint32_t>(i)] == object) from = i;
    }
    const int32_t start = from >= 0 ? from : (step > 0 ? -1 : count);
    for (int32_t n = 1; n <= count; ++n) {
        const int32_t at = ((start + n * step) % count + count) % count;
        GameObject* candidate = layer[static_cast<uint32_t>(at)];
        if (IsPlayersUnit(*candidate)) return candidate;
    }
    return nullptr;
}

}  // namespace

GameObject* TacticalMap::NextObject(const GameObject* object) const { return StepThroughUnits(object, 1); }

GameObject* TacticalMap::PrevObject(const GameObject* object) const { return StepThroughUnits(object, -1); }

void TacticalMap::CenterOnSelection() {
    const int32_t count = SelectedList.Count();
    if (count <= 0) return;
    int64_t x = 0;
    int64_t y = 0;
    for (int32_t i = 0; i < count; ++i) {
        const Coordinate centre = SelectedList[static_cast<uint32_t>(i)]->CenterCoord();
        x += CoordX(centre);
        y += CoordY(centre);
    }
    const int32_t left = static_cast<int32_t>(x / count) - view_width_ / 2;
    const int32_t top = static_cast<int32_t>(y / count) - view_height_ / 2;
    SetTacticalPosition(
        MakeCoord(static_cast<uint32_t>(left > 0 ? left : 0), static_cast<uint32_t>(top > 0 ? top : 0)));
}

void TacticalMap::Draw(bool complete) {
    TacticalMapBase::Draw(complete);
    counts_ = DrawCounts{};
    if ((flags_ & kViewRedraw) == 0 && !complete) return;
    if (CurrentDrawSurface == nullptr) return;
    flags_ &= static_cast<uint8_t>(~kViewRedraw);
    message_lines_ = TheMessageList.MessageCount();
    MarkMessageRows();
    if ((flags_ & kBandShown) != 0) RedrawBandCells();
    if (!MoveToRequestedPosition() || complete) {
        complete = true;
        CellRedrawMap.SetAll();
    } else {
        MarkCellsUnderRedrawnObjects();
    }
    DrawCells();
    for (DisplayLayer& layer : DisplayLayers) {
        for (int32_t i = 0; i < layer.Count(); ++i) layer[static_cast<uint32_t>(i)]->Render(complete);
    }
    DrawShroud();
    if ((flags_ & kBandShown) != 0) {
        ViewDrawBox(*CurrentDrawSurface, view_x_ + band_start_x_, view_y_ + band_start_y_,
                    view_x_ + band_end_x_, view_y_ + band_end_y_, kBandColour);
    }
    CellRedrawMap.ResetAll();
}

void TacticalMap::DrawMessages() {
    TheMessageList.SetLabelWidth(PixelsFromLeptons(view_width_));
    TheMessageList.Draw();
}

void TacticalMap::MarkCellsUnderRedrawnObjects() {
    // An object redraws over what the page holds; the cells under it are repainted first, so that
    // its shadow and translucent parts fall on fresh ground and not on their own last picture. A cell
    // repainted for one object may flag the objects overlapping it in turn.
    constexpr int32_t kPasses = 8;
    bool marked = true;
    for (int32_t pass = 0; pass < kPasses && marked; ++pass) {
        marked = false;
        for (DisplayLayer& layer : DisplayLayers) {
            for (int32_t i = 0; i < layer.Count(); ++i) {
                const GameObject* object = layer[static_cast<uint32_t>(i)];
                if (!object->HasFlag(ObjectFlag::kRedraw) || !object->IsMarked() || object->IsOffMap())
                    continue;
                const CellNumber cell = CoordToCell(object->coord);
                for (const int16_t* list : {object->OccupyCellList(false), object->OverlapCellList()}) {
                    for (; list != nullptr && *list != kCellListEnd; ++list) {
                        const int32_t number = cell + *list;
                        if (!CellOnMap(number) || IsCellMarkedForRedraw(static_cast<CellNumber>(number)))
                            continue;
                        CellRedraw(CellAt(static_cast<CellNumber>(number)), false);
                        marked = true;
                    }
                }
            }
        }
    }
}

void TacticalMap::MarkMessageRows() {
    if (message_lines_ <= 0) return;
    const CellNumber first = CoordToCell(tactical_coord_);
    const int32_t across = (view_width_ + 128) >> 8;
    const int32_t rows = message_lines_ > 1 ? 3 : 2;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column <= across; ++column) {
            const int32_t cell = first + row * 64 + column;
            if (CellOnMap(cell)) CellRedraw(CellAt(static_cast<CellNumber>(cell)), false);
        }
    }
}

bool TacticalMap::MoveToRequestedPosition() {
    const int32_t now_x = PixelsFromLeptons(CoordX(tactical_coord_));
    const int32_t now_y = PixelsFromLeptons(CoordY(tactical_coord_));
    const int32_t dx = now_x - PixelsFromLeptons(CoordX(pending_coord_));
    const int32_t dy = now_y - PixelsFromLeptons(CoordY(pending_coord_));
    const auto commit = [this] {
        // The requested position becomes current as it does while a scenario is read.
        ++ScenarioSetupDepth;
        SetTacticalPosition(pending_coord_);
        --ScenarioSetupDepth;
        flags_ &= static_cast<uint8_t>(~kViewRedraw);
    };
    if (dx == 0 && dy == 0) {
        // A move of less than a pixel changes no pixel: no copy, no cell.
        if (pending_coord_ != tactical_coord_) commit();
        return true;
    }
    const int32_t w = PixelsFromLeptons(view_width_) - std::abs(dx);
    const int32_t h = PixelsFromLeptons(view_height_) - std::abs(dy);
    if (w < 1 || h < 1) {
        commit();
        return false;
    }
    const int32_t kept_x = dx > 0 ? dx : 0;
    const int32_t kept_y = dy > 0 ? dy : 0;
    ViewBlit(*CurrentDrawSurface, *CurrentDrawSurface, view_x_ + (dx < 0 ? -dx : 0),
             view_y_ + (dy < 0 ? -dy : 0), view_x_ + kept_x, view_y_ + kept_y, w, h, 0);
    counts_.copied_rows = h;
    commit();
    // The footprint of a pending placement follows the mouse over the moved view.
    if (placement_.Footprint() != nullptr) SetPlacementCell(-1);
    MarkScrolledInCells(kept_x, kept_y, w, h);
    return true;
}

void TacticalMap::MarkScrolledInCells(int32_t kept_x, int32_t kept_y, int32_t kept_w, int32_t kept_h) {
    const int32_t width = PixelsFromLeptons(view_width_);
    const int32_t height = PixelsFromLeptons(view_height_);
    const auto clamp = [](int32_t v, int32_t high) { return v < 0 ? 0 : (v > high ? high : v); };
    for (int32_t y = -PixelsFromLeptons(CoordY(tactical_coord_) & 0xFF); y <= height + kMarginPixels;
         y += kCellPixels) {
        for (int32_t x = -PixelsFromLeptons(CoordX(tactical_coord_) & 0xFF); x <= width + kMarginPixels;
             x += kCellPixels) {
            if (kept_x < x && x < kept_x + kept_w - kCellPixels && kept_y < y &&
                y < kept_y + kept_h - kCellPixels)
                continue;
            const CellNumber cell =
                ClickToCell(view_x_ + clamp(x, width - 1), view_y_ + clamp(y, height - 1));
            if (cell > 0) CellRedraw(CellAt(cell), true);
        }
    }
}

template <typename Visit>
void TacticalMap::VisitMarkedCells(Visit visit) {
    // Row by row from the cell under the view's corner, while the cell lies at least partly in view;
    // a cell is visited when it is marked for redraw and its corner converts to a pixel position.
    const int32_t x0 = CoordX(tactical_coord_);
    const int32_t y0 = CoordY(tactical_coord_);
    for (int32_t dy = -(y0 & 0xFF); dy <= view_height_; dy += 256) {
        for (int32_t dx = -(x0 & 0xFF); dx <= view_width_; dx += 256) {
            const CellNumber cell =
                CoordToCell(MakeCoord(static_cast<uint32_t>(x0 + dx), static_cast<uint32_t>(y0 + dy)));
            int32_t px = 0;
            int32_t py = 0;
            if (!IsCellInView(cell) || !IsCellMarkedForRedraw(cell) ||
                !CoordToPixel(CellCorner(cell), px, py))
                continue;
            visit(cell, CellAt(cell), px, py);
        }
    }
}

void TacticalMap::DrawCells() {
    flags_ &= static_cast<uint8_t>(~kShroudPass);
    VisitMarkedCells([this](CellNumber, const Cell& cell, int32_t px, int32_t py) {
        if ((cell.flags & kCellVisible) != 0 || RevealWholeMap) {
            CellDraw(cell, py, px);
            ++counts_.cells;
        }
        if ((cell.flags & kCellMapped) == 0 && !RevealWholeMap) flags_ |= kShroudPass;
    });
}

void TacticalMap::DrawShroud() {
    if ((flags_ & kShroudPass) == 0) return;
    const int32_t width = PixelsFromLeptons(view_width_);
    const int32_t height = PixelsFromLeptons(view_height_);
    const uint8_t* const shadow = CurrentTheaterTable("SHADOW");
    VisitMarkedCells([&](CellNumber number, const Cell& cell, int32_t px, int32_t py) {
        if ((cell.flags & kCellMapped) != 0) return;
        if ((cell.flags & kCellVisible) != 0) {
            const int32_t edge = ShroudEdgeIcon(number);
            if (edge >= 0) {
                DrawShapeFrame(shroud_shapes_, edge, px, py, kTacticalWindow, kFrameGhost, nullptr, shadow);
                ++counts_.shroud_cells;
            }
            return;
        }
        // Never seen: the cell's square, clipped to the view, in the shroud's colour.
        int32_t fx = px;
        int32_t fy = py;
        int32_t fw = kCellPixels;
        int32_t fh = kCellPixels;
        if (ClipRect(fx, fy, fw, fh, width, height) < 0) return;
        ViewFillBox(*CurrentDrawSurface, view_x_ + fx, view_y_ + fy, view_x_ + fx + fw - 1,
                    view_y_ + fy + fh - 1, kShroudFill);
        ++counts_.shroud_cells;
    });
}

void TacticalMap::DrawWholeMap(PixelView& page) {
    if (MapWidth() <= 0 || MapHeight() <= 0 || MapX() < 0 || MapY() < 0 || MapX() + MapWidth() > 64 ||
        MapY() + MapHeight() > 64)
        return;
    // The tactical window and the view become the whole page and the whole playable area for the
    // drawing, and are put back afterwards.
    const TextWindow window = TextWindows[kTacticalWindow];
    SetTextWindowRect(kTacticalWindow, 0, 0, page.Width(), page.Height());
    const Coordinate position = tactical_coord_;
    const int32_t width = view_width_;
    const int32_t height = view_height_;
    tactical_coord_ = MakeCoord(static_cast<uint32_t>(MapX() * 256), static_cast<uint32_t>(MapY() * 256));
    view_width_ = MapWidth() * 256;
    view_height_ = MapHeight() * 256;
    PixelView* const previous = SelectDrawSurface(&page);
    for (int32_t row = 0; row < MapHeight(); ++row) {
        for (int32_t column = 0; column < MapWidth(); ++column) {
            const CellNumber cell = static_cast<CellNumber>((MapY() + row) * 64 + MapX() + column);
            CellDraw(CellAt(cell), row * kCellPixels, column * kCellPixels);
        }
    }
    // The objects are placed through the front end's pixel positions, which read this view.
    for (DisplayLayer& layer : DisplayLayers) {
        for (int32_t i = 0; i < layer.Count(); ++i) layer[static_cast<uint32_t>(i)]->Render(true);
    }
    RestoreDrawSurface(previous);
    tactical_coord_ = position;
    view_width_ = width;
    view_height_ = height;
    TextWindows[kTacticalWindow] = window;
}
