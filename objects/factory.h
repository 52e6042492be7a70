#pragma once

#include <cstdint>

#include "objects/object_pool.h"
#include "objects/objects_state.h"
#include "objects/record_stream.h"

class GameObject;
class ObjectType;
class House;

// One production job: an object (vehicle, infantry, aircraft or building) or a special item being
// made for a side, paid for stage by stage. Progress runs in 108 stages whatever the product; the
// time a stage takes follows from the product's build time and the side's power.

constexpr int32_t kFactoryStages = 108;
constexpr int32_t kFactoryPoolCapacity = 20;
constexpr int32_t kSpecialItemBuildTime = 4500;

namespace FactoryFlag {
constexpr uint8_t kInUse = 1u << 0;
constexpr uint8_t kSuspended = 1u << 1;  // on hold, or not started
constexpr uint8_t kChanged = 1u << 2;    // since the sidebar last looked
}  // namespace FactoryFlag

struct Factory {
    static constexpr uint32_t kRecordSize = 28;

    Factory();
    explicit Factory(NoInit) {}

    uint16_t stage;
    uint8_t countdown;  // frames left in the stage
    uint8_t rate;       // frames per stage, 0 when not running
    uint8_t flags;
    int32_t balance;  // money still to be paid
    GameObject* product;
    int32_t special_item;
    House* house;

    bool Has(uint8_t flag) const { return (flags & flag) != 0; }
    void Set(uint8_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }

    // While pointers are coded for a saved game: the product's Target (0 none) and the side's
    // HouseType id (all ones for none in the file).
    Target coded_product;
    HouseIdByte coded_house;

    // The 28-byte record.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        StageFields(io, self);
        io.U8(self.flags);
        io.Zero(3);
        io.U32(self.balance);
        io.Zero(4);
        io.Coded(self.coded_product, self.product);
        io.U32(self.special_item);
        io.Coded(self.coded_house, self.house, Reference::MustName);
    }
    // Refuses a stage past the last one or a side outside the table.
    bool FinishRecord(const RecordReader& reader) const;
    void EncodePointers();
    void DecodePointers();
};

inline TypedPool<Factory>& FactoryPool = TheObjects.factories;

// Null when the pool is full.
Factory* AllocateFactory();
void FreeFactory(Factory* factory);
// While a game runs, abandons the job (refund) first.
void DestroyFactory(Factory& factory);

bool SetProductType(Factory& factory, House* house, const ObjectType* type);
bool SetSpecialItem(Factory& factory, House* house, int32_t item);
bool StartFactory(Factory& factory);
bool SuspendFactory(Factory& factory);
bool AbandonFactory(Factory& factory);
void FactoryAI(Factory& factory);
// Every live factory in live-list order.
void RunFactories();

bool TestAndClearChanged(Factory& factory);
inline int32_t FactoryStage(const Factory& factory) { return factory.stage; }
bool FactoryHasCompleted(const Factory& factory);
inline GameObject* FactoryProduct(const Factory& factory) { return factory.product; }
inline int32_t FactorySpecialItem(const Factory& factory) { return factory.special_item; }
inline bool FactoryIsRunning(const Factory& factory) { return factory.rate != 0; }
bool FactoryTakeCompleted(Factory& factory);

// The charge of the current stage: 0 without a product; the whole balance at the last stage; else
// balance / (108 - stage).
int32_t FactoryStageCharge(const Factory& factory);
// Frames per stage for a build time and power ratio.
int32_t FactoryRate(int32_t build_time, uint32_t power_ratio);
