// Pool blocks of a saved game: read into a small pool of radio-level objects, their pointers decoded
// through the targets they hold, then saved again and the objects destroyed.
#include <cstdint>
#include <vector>

#include "objects/object_pool.h"
#include "objects/radio_object.h"
#include "objects/target.h"

namespace {

// Bytes of the input pass through a small pool's load, decode, encode and save in that order, with
// BlockObject adding no saved fields to its radio-level base and one shared BlockType answering
// for every object's type.
class BlockType : public ObjectType {
  public:
    BlockType() : ObjectType(1, "FUZZ", {.selectable = true, .targetable = true, .runs_ai = true}, 100, 0) {}
    bool CreateAndPlace(HouseId, CellNumber) const override { return false; }
    GameObject* CreateObject(HouseId) const override { return nullptr; }
};

const BlockType block_type;

class BlockObject : public RadioObject {
  public:
    static constexpr uint32_t kRecordSize = kRadioObjectRecordSize;
    explicit BlockObject(NoInit tag) : RadioObject(tag) {}
    const ObjectType* TypeOf() const override { return &block_type; }
    void Draw(int32_t, int32_t, int32_t) override {}
    bool IsCombatObject() const override { return true; }
    // The kind must match the one the pool is built with below, as targets name an element by pool
    // kind.
    Target AsTarget() const override { return TargetOfPoolElement(TargetKind::Unit, this); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TypedPool<BlockObject> pool(TargetKind::Unit);
    if (!pool.SetPoolCapacity(8)) return 0;
    MemoryRecordStream stream(std::vector<uint8_t>(data, data + size));
    pool.LoadPool(stream);
    pool.DecodePoolPointers();
    for (int32_t i = 0; i < pool.LiveCount(); ++i) {
        const BlockObject* object = pool.LiveObjectAt(i);
        // Calling and reading through the decoded pointers makes one that leads outside live
        // memory show up here, before encoding replaces it.
        if (object->contact != nullptr) (void)object->contact->AsTarget();
        if (object->next != nullptr) (void)object->next->strength;
    }
    pool.EncodePoolPointers();
    MemoryRecordStream out;
    pool.SavePool(out);
    // Each free shortens the live list, so index 0 is taken until none are left; a rising index
    // would skip objects.
    while (pool.LiveCount() > 0) {
        BlockObject* object = pool.LiveObjectAt(0);
        object->~BlockObject();
        pool.FreeToPool(object);
    }
    return 0;
}
