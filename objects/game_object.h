#pragma once

#include <cstdint>

#include "core/game_build.h"
#include "core/special_options.h"
#include "core/vector.h"
#include "objects/coordinate.h"
#include "objects/mission_id.h"
#include "objects/mouse_action.h"
#include "objects/object_kind.h"
#include "objects/object_type.h"
#include "objects/objects_state.h"
#include "objects/radio_message.h"
#include "objects/record_stream.h"

class Building;
class RadioObject;
class Trigger;

// The roots of the object tree. Every map object derives from GameObject, lives in a pool slot, is
// named by a Target, and is driven through one set of virtual operations that every map class
// shares; the mission, radio and combat levels add their own after them.

// The answer of CanEnterCell for a cell, from best to worst.
enum class PassResult : uint8_t {
    Free = 0,
    HiddenEnemy = 1,
    FriendMoving = 2,
    Breakable = 3,
    FriendParked = 4,
    Blocked = 5,
};

// The modes of MarkOnMap.
enum class MarkMode : int32_t {
    Lift = 0,         // take the object's marks off its cells
    Put = 1,          // put them down
    Changed = 2,      // the object changed: redraw it
    PutOverlap = 3,   // put the overlap marks back
    LiftOverlap = 4,  // lift the overlap marks
};

// The result of TakeDamage.
enum class DamageResult : int32_t {
    None = 0,       // nothing changed
    Damaged = 1,    //
    BelowHalf = 2,  // the hit took the strength from half the maximum or more to below half
    LastPoint = 3,  // exactly 1 point is left
    Destroyed = 4,  // the killer was recorded and every reference detached
};

// The root of the object tree, also the base of the live team.
class Entity {
  public:
    // Objects are only ever made in their pool slots, so a new one is active; coordinate 0.
    Entity() : coord(0), active(1) {}
    // The fields of a loaded object come from its record.
    explicit Entity(NoInit) {}
    virtual ~Entity() = default;

    // The HouseType id of the owner, kNone none.
    virtual HouseId Owner() const { return HouseId::kNone; }
    virtual Coordinate CenterCoord() const { return coord; }
    // The coordinate to aim at.
    virtual Coordinate TargetCoord() const { return coord; }
    virtual PassResult CanEnterCell(CellNumber /*cell*/, int32_t /*facing*/) const {
        return PassResult::Free;
    }
    // One frame of logic.
    virtual void AI() {}

    bool IsActive() const { return active & 1; }

    // The record fields of this level, kEntityRecordSize bytes.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        io.U32(self.coord);
        io.U8(self.active);
        io.Zero(4);  // the class identity: given back by the class on loading
    }

    Coordinate coord;
    uint8_t active;
};

// The flag bits of a map object.
namespace ObjectFlag {
constexpr uint8_t kMarked = 0x01;        // marked down on the map: its cells know it
constexpr uint8_t kRedraw = 0x04;        // redraw wanted
constexpr uint8_t kOffMap = 0x08;        // in limbo: built, carried, or not yet placed
constexpr uint8_t kSelected = 0x10;      //
constexpr uint8_t kAnimAttached = 0x20;  // an animation is attached to it
}  // namespace ObjectFlag

// The record sizes of the object levels: the bytes a level and those below it take at the start of
// every object record of a saved game.
constexpr uint32_t kEntityRecordSize = 9;
constexpr uint32_t kGameObjectRecordSize = 20;

// The cells whose overlap slots name an object, in ascending order. The cells keep it as they take
// and drop the object's marks, so that lifting the marks takes exactly those the object put down,
// whatever changed about it since (its size class, its selection, its place within the cell).
class OverlapMarks {
  public:
    // More than any object's overlap list holds.
    static constexpr int32_t kCapacity = 32;

    int32_t Count() const { return count_; }
    CellNumber At(int32_t i) const { return cells_[i]; }
    bool Has(CellNumber cell) const {
        for (int32_t i = 0; i < count_; ++i) {
            if (cells_[i] == cell) return true;
        }
        return false;
    }
    // One bit for each row and each column of the map that holds a cell of the record: a cell of the
    // record lies where both its bits are set, so that a walk that asks something only of the cells of
    // some rows and columns (those in view) learns at once when none of the record's is one of them.
    uint64_t Rows() const { return rows_; }
    uint64_t Columns() const { return columns_; }
    // False, with nothing added, when the record is full; true when the cell is already in it. The
    // cells are kept in ascending order: the new one moves in from the end past the larger ones.
    bool Add(CellNumber cell) {
        if (count_ >= kCapacity) return Has(cell);
        int32_t at = count_;
        while (at > 0 && cells_[at - 1] > cell) {
            cells_[at] = cells_[at - 1];
            --at;
        }
        if (at > 0 && cells_[at - 1] == cell) {
            // Already there: the larger cells move back.
            for (; at < count_; ++at) cells_[at] = cells_[at + 1];
            cells_[count_] = 0;
            return true;
        }
        cells_[at] = cell;
        ++count_;
        AddBits(cell);
        return true;
    }
    void Remove(CellNumber cell) {
        int32_t kept = 0;
        uint64_t rows = 0;
        uint64_t columns = 0;
        for (int32_t i = 0; i < count_; ++i) {
            const CellNumber at = cells_[i];
            if (at == cell) continue;
            cells_[kept++] = at;
            rows |= RowBit(at);
            columns |= ColumnBit(at);
        }
        for (int32_t i = kept; i < count_; ++i) cells_[i] = 0;
        count_ = static_cast<uint8_t>(kept);
        rows_ = rows;
        columns_ = columns;
    }
    void Clear() {
        for (int32_t i = 0; i < count_; ++i) cells_[i] = 0;
        count_ = 0;
        rows_ = 0;
        columns_ = 0;
    }

  private:
    static uint64_t RowBit(CellNumber cell) { return uint64_t{1} << ((cell >> 6) & 63); }
    static uint64_t ColumnBit(CellNumber cell) { return uint64_t{1} << (cell & 63); }
    void AddBits(CellNumber cell) {
        rows_ |= RowBit(cell);
        columns_ |= ColumnBit(cell);
    }

    uint8_t count_ = 0;
    CellNumber cells_[kCapacity] = {};
    uint64_t rows_ = 0;
    uint64_t columns_ = 0;
};

// The class every map object derives from.
// Whether an order or a selection answers aloud: the player's own click on one object does, and of a
// group only the first to take the order or the selection.
enum class VoiceReply : uint8_t { Silent, Spoken };

class GameObject : public Entity {
  public:
    // Off the map, coordinate -1, strength 255; the concrete classes then set the strength from their
    // type.
    GameObject();
    explicit GameObject(NoInit tag) : Entity(tag) {}

    virtual ObjectKind Kind() const { return ObjectKind::GameObject; }

    // Mouse action codes for the object or cell under the mouse; 0 none.
    virtual MouseAction::Code ActionOnObject(GameObject* /*object*/) const { return MouseAction::kNone; }
    virtual MouseAction::Code ActionOnCell(CellNumber /*cell*/) const { return MouseAction::kNone; }
    // The draw layer: 0 ground, 1 surface, 2 air; -1 joins none.
    virtual int32_t Layer() const { return 0; }
    virtual bool IsInfantry() const { return false; }
    virtual bool IsCombatObject() const { return false; }
    virtual uint8_t OwnerMaskByte() const { return 255; }
    virtual const ObjectType* TypeOf() const = 0;
    virtual int32_t FullName() const { return TypeOf()->FullName(); }
    virtual bool CanRepair() const { return false; }
    virtual bool CanSell() const { return false; }
    virtual bool CanOrderAttack() const { return false; }
    virtual bool IsPlayerControllable() const { return false; }
    // The coordinate to move to when docking, the one that anchors drawing, the one whose y orders a
    // draw layer, and the one shots leave from.
    virtual Coordinate DockingCoord() const { return CenterCoord(); }
    virtual Coordinate RenderCoord() const { return CenterCoord(); }
    virtual Coordinate SortCoord() const { return coord; }
    virtual Coordinate FiringCoord() const { return coord; }
    // Takes the object off the map; true when taken off.
    virtual bool RemoveFromMap();
    // Puts an off-map object onto the map; true when placed. The base ignores the facing.
    virtual bool PlaceOnMap(Coordinate coord, Facing facing);
    // Forget a target that is leaving the game.
    virtual void DetachTarget(Target /*target*/, bool /*all*/) {}
    // Make everyone forget this object.
    virtual void DetachAll(bool all);
    virtual void RecordKill(GameObject* /*killer*/) {}
    virtual void Shimmer() {}
    virtual int32_t ExitObject(GameObject* /*object*/) { return 0; }
    // Draws the object into the tactical view; true when drawn.
    virtual bool Render(bool forced);
    virtual const int16_t* OccupyCellList(bool placement) const {
        return TypeOf()->OccupyCellList(placement);
    }
    virtual const int16_t* OverlapCellList() const { return TypeOf()->OverlapCellList(); }
    // Strength scaled to 256 of the type's maximum; the bare strength when the maximum is 0.
    virtual int32_t HealthRatio() const;
    virtual void Draw(int32_t x, int32_t y, int32_t window) = 0;
    virtual void ClearDiscovered() {}
    virtual void LookAround() {}
    virtual bool MarkOnMap(MarkMode mode);
    // Asks for a redraw at the next render, once until the object has been drawn.
    virtual void MarkForRedraw();
    virtual void CommandOnObject(MouseAction::Code /*action*/, GameObject* /*object*/, VoiceReply /*reply*/) {}
    virtual void CommandOnCell(MouseAction::Code /*action*/, CellNumber /*cell*/, VoiceReply /*reply*/) {}
    virtual void Flash(int32_t /*count*/) {}
    virtual bool Select(VoiceReply reply);
    virtual void Unselect();
    virtual bool InRangeOfCoord(Coordinate /*coord*/, int32_t /*weapon*/) const { return false; }
    // The range of a weapon (0 primary, 1 secondary) in 1/256 cell.
    virtual int32_t WeaponRange(int32_t /*weapon*/) const { return 0; }
    // Applies damage; `damage` comes back as the damage actually done.
    virtual DamageResult TakeDamage(int32_t& damage, int32_t distance, int32_t warhead, GameObject* source);
    // The object's Target: each pooled class answers its kind with its pool index.
    virtual Target AsTarget() const { return kNoTarget; }
    // Moves away from `threat` (0: none), as far as `scope` lets an object of this side scatter.
    virtual void Scatter(Coordinate /*threat*/, bool /*forced*/, ScatterScope /*scope*/) {}
    virtual bool CatchFire() { return false; }
    virtual void FireOut() {}
    // Worth as a target.
    virtual int32_t Value() const { return 0; }
    virtual Mission GetMission() const { return Mission::None; }
    virtual Building* FindFactoryFor() const { return TypeOf()->FindFactory(Owner()); }
    // The base answer to a radio message: "We bumped" redraws and answers Roger; everything else
    // answers Static.
    virtual RadioMessage ReceiveRadio(RadioObject* from, RadioMessage message, int32_t* parameter);
    // True when a house is given (not -1); no other effect.
    virtual bool MarkDiscoveredBy(HouseId house) { return house != HouseId::kNone; }
    // -1 toggle, 0 off, 1 on.
    virtual void Repair(int32_t /*control*/) {}
    virtual void Sell(int32_t /*control*/) {}
    // Pointers to targets before a save, and back after a save or load.
    virtual void EncodePointers();
    virtual void DecodePointers();
    // Moves the object to the neighbouring cell when it may enter it; the result of putting it down
    // again.
    virtual bool NudgeToAdjacentCell(int32_t direction);

    // What the combat level adds to the roots' rules: the threat the object spreads around its cell
    // in single play, and whether it is still being delivered onto the map.
    virtual int32_t ThreatValue() const { return 0; }
    virtual bool IsArriving() const { return false; }

    bool HasFlag(uint8_t flag) const { return (flags & flag) != 0; }
    bool IsOffMap() const { return HasFlag(ObjectFlag::kOffMap); }
    bool IsMarked() const { return HasFlag(ObjectFlag::kMarked); }
    bool IsSelected() const { return HasFlag(ObjectFlag::kSelected); }

    // The record through this level: Entity's fields, then this level's; kGameObjectRecordSize bytes
    // in all.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        Entity::RecordFields(io, self);
        io.U8(self.flags);
        io.Coded(self.coded_next, self.next);
        io.Coded(self.coded_trigger, self.trigger);
        io.U16(self.strength);
    }

    uint8_t flags;
    GameObject* next;  // the link of lists that chain objects, such as a transport's cargo
    Trigger* trigger;  // the trigger attached to the object, null none
    uint16_t strength;
    // Not saved: a loaded map gives it back (CellMap::RecordOverlapMarks).
    OverlapMarks overlap_marks;

  protected:
    // The Targets of next and trigger while pointers are coded for a saved game.
    Target coded_next = 0;
    Target coded_trigger = 0;
};

// The record of a map object that keeps nothing of its own but its type (a smudge, an overlay, a
// template: each lives only while it lays itself into its cells): the object levels' fields, the type
// through `TypeField` (a type id outside the table refuses the record), then zeros up to `kSize`.
template <class TypeField, uint32_t kSize, class Io, class Self, class Type>
void TypeOnlyRecordFields(Io& io, Self& self, Type& type) {
    GameObject::RecordFields(io, self);
    io.U32(type, TypeField{});
    io.PadTo(kSize);
}

// The selected objects, the forced-placement depth and the building the player is placing (null
// none), of the objects level's state.
inline GrowingVector<GameObject*>& SelectedList = TheObjects.selected;
inline int32_t& ForcedPlacement = TheObjects.forced_placement;
inline GameObject*& PendingPlacement = TheObjects.pending_placement;
// The data of "SELECT.SHP" and "PIPS.SHP", inside the cached archive body.
extern const uint8_t* SelectShape;
extern const uint8_t* PipsShape;

void LoadSelectionShapes();
// Empties SelectedList: count 0 and storage freed.
void ResetSelectedList();
// Unselects every selected object.
void UnselectAll();
// Tells every live house, team, unit, infantry, aircraft, building, projectile and animation, in that
// order, to forget the target; nothing when the target is not set.
void BroadcastDetach(Target target, bool all);
// Whether Select refuses while the player is placing a building: builds from 1.19 on.
bool SelectRefusedWhilePlacing(GameVersion build);

// Places the object on the cell when it lies inside the map and takes it, else on a cell around it
// that does (a cell takes an object when nothing stands at its centre, or infantry joins infantry):
// rings of 1 to 31 cells, each tried in the eight directions from a random one, then again with each
// cell moved by up to one at random. False when no cell took it. The starting forces and the computer's
// sides place their new objects with it.
bool PlaceNearCell(GameObject* object, int32_t cell);
