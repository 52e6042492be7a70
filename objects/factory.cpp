/*
 * Runs production jobs from order to delivery. SetProductType or SetSpecialItem loads a job on
 * hold, StartFactory gives it a pace, and RunFactories advances it each frame, charging the side
 * as stages pass. A job that reaches stage 108 goes back on hold and keeps its product until
 * FactoryTakeCompleted clears it. `balance` holds what is still unpaid, so that abandoning an
 * object can refund exactly what was paid.
 */
#include "objects/factory.h"

#include "objects/combat_object.h"
#include "objects/combat_rules.h"
#include "objects/combat_type.h"
#include "objects/object_type.h"
#include "objects/target.h"
#include "world/game_state.h"
#include "world/house.h"

Factory::Factory()
    : stage(0),
      countdown(0),
      rate(0),
      flags(0),
      balance(0),
      product(nullptr),
      special_item(0),
      house(nullptr),
      coded_product(kNoTarget),
      coded_house(HouseId::kNone) {}

// Stage 108 itself is valid, being a finished job not yet taken; -1 stands for no side.
bool Factory::FinishRecord(const RecordReader& reader) const {
    return !reader.Refused() && stage <= kFactoryStages && IndexOf(coded_house) >= -1 &&
           IndexOf(coded_house) < kHouseTypeCount;
}

void Factory::EncodePointers() {
    coded_product = product != nullptr ? product->AsTarget() : kNoTarget;
    coded_house = house != nullptr ? house->Id() : HouseId::kNone;
}

void Factory::DecodePointers() {
    product = TargetToObject(coded_product);
    house = HouseAt(coded_house);
}

Factory* AllocateFactory() {
    // Capacity 0 means the pool has not been sized yet, so the first allocation does it.
    if (FactoryPool.Capacity() == 0) FactoryPool.SetPoolCapacity(kFactoryPoolCapacity);
    void* slot = FactoryPool.AllocateFromPool();
    if (slot == nullptr) return nullptr;
    auto* factory = ::new (slot) Factory();
    // Must follow the constructor, which clears the flags.
    factory->Set(FactoryFlag::kInUse, true);
    return factory;
}

void FreeFactory(Factory* factory) {
    if (factory == nullptr) return;
    // Gives back the slot only and leaves any product alone. DestroyFactory is the counterpart
    // that ends the job but keeps the slot.
    factory->Set(FactoryFlag::kInUse, false);
    FactoryPool.FreeToPool(factory);
}

void DestroyFactory(Factory& factory) {
    if (GameRunning) AbandonFactory(factory);
}

namespace {

void ClearProgress(Factory& factory) {
    factory.stage = 0;
    factory.countdown = 0;
    factory.rate = 0;
}

// Empty, suspended and marked changed: after a job is taken away or abandoned.
void ForgetJob(Factory& factory) {
    // The pointer is dropped without deleting the object: AbandonFactory has deleted it by now,
    // and after FactoryTakeCompleted it belongs to the taker.
    factory.product = nullptr;
    factory.special_item = 0;
    ClearProgress(factory);
    factory.Set(FactoryFlag::kSuspended, true);
    factory.Set(FactoryFlag::kChanged, true);
}

void SetUp(Factory& factory, House* house) {
    // Comes first because the refund must go to the old side, before `house` is replaced. It does
    // nothing without a product, so the resets below also cover a special item.
    AbandonFactory(factory);
    factory.Set(FactoryFlag::kSuspended, true);
    factory.Set(FactoryFlag::kChanged, true);
    ClearProgress(factory);
    // A factory builds an object or a special item, never both.
    factory.special_item = 0;
    factory.house = house;
}

const ObjectType* ProductType(const Factory& factory) {
    return factory.product != nullptr ? factory.product->TypeOf() : nullptr;
}

// The factories of the product's kind that a human side owns, at least 1; 1 for a computer side.
int32_t StepsPerFrame(const Factory& factory) {
    // A special item has no product and thus takes one step per frame. FactoryAI has already ruled
    // out a null house.
    if (factory.product == nullptr || !factory.house->IsHuman()) return 1;
    int32_t count = 1;
    switch (factory.product->Kind()) {
        case ObjectKind::Infantry: count = factory.house->InfantryFactories(); break;
        case ObjectKind::Unit: count = factory.house->VehicleFactories(); break;
        case ObjectKind::Aircraft: count = factory.house->AircraftFactories(); break;
        case ObjectKind::Building: count = factory.house->ConstructionFactories(); break;
        default: break;
    }
    return count < 1 ? 1 : count;
}

}  // namespace

bool SetProductType(Factory& factory, House* house, const ObjectType* type) {
    // The former job is gone from here on, even when this call then fails.
    SetUp(factory, house);
    if (type == nullptr || house == nullptr) return false;
    factory.product = type->CreateObject(house->Id());
    if (factory.product == nullptr) return false;
    factory.balance = type->Cost();
    if (auto* combat = dynamic_cast<CombatObject*>(factory.product)) combat->purchase_price = factory.balance;
    return true;
}

bool SetSpecialItem(Factory& factory, House* house, int32_t item) {
    SetUp(factory, house);
    factory.special_item = item;
    // A special item costs nothing, so its stages pass without a charge.
    factory.balance = 0;
    return item != 0;
}

int32_t FactoryStageCharge(const Factory& factory) {
    if (factory.product == nullptr) return 0;
    if (factory.stage >= kFactoryStages) return factory.balance;
    // Spreads the unpaid rest over the stages left, which absorbs rounding: with 1080 unpaid at
    // stage 0 the charge is 10, and at stage 107 it is all that remains. The check above keeps the
    // divisor from reaching 0.
    return factory.balance / (kFactoryStages - factory.stage);
}

// A type's production time for the factory of a side.
int32_t CombatType::BuildTime(HouseId house) const {
    const ObjectKind kind = Kind();
    return BuildTimeFor(OwnCost(), kind == ObjectKind::BuildingType, kind == ObjectKind::UnitType, owners,
                        GameType == GameMode::Single, SpecialOptions, house == LocalPlayerHouse());
}

int32_t FactoryRate(int32_t build_time, uint32_t power_ratio) {
    // Power below 16 counts as 16 and above 256 as 256, so surplus power brings no speed. A build
    // time of 4500 gives 41 frames per stage at 256 and 83 at 128; at 16 it would be 666 and is
    // cut to 255. The result must fit a byte and not be 0, which means not running.
    const int64_t power = power_ratio < 16 ? 16 : (power_ratio > 256 ? 256 : power_ratio);
    int64_t rate = static_cast<int64_t>(build_time) * 256 / power / kFactoryStages;
    if (rate < 1) rate = 1;
    if (rate > 255) rate = 255;
    return static_cast<int32_t>(rate);
}

bool StartFactory(Factory& factory) {
    if (factory.product == nullptr && factory.special_item == 0) return false;
    if (!factory.Has(FactoryFlag::kSuspended) || FactoryHasCompleted(factory) || factory.house == nullptr) {
        return false;
    }
    // Only tests that one stage is affordable; the money is taken in FactoryAI.
    if (MoneyOnHand(*factory.house) < FactoryStageCharge(factory)) return false;
    const ObjectType* type = ProductType(factory);
    const int32_t time = type != nullptr ? type->BuildTime(factory.house->Id()) : kSpecialItemBuildTime;
    factory.rate = static_cast<uint8_t>(FactoryRate(time, PowerRatio(*factory.house)));
    factory.countdown = factory.rate;
    factory.Set(FactoryFlag::kSuspended, false);
    return true;
}

bool SuspendFactory(Factory& factory) {
    if (factory.Has(FactoryFlag::kSuspended)) return false;
    // Stage and balance stay, so StartFactory resumes where the job stopped, though with a full
    // countdown for the current stage.
    factory.Set(FactoryFlag::kSuspended, true);
    factory.countdown = 0;
    factory.rate = 0;
    return true;
}

bool AbandonFactory(Factory& factory) {
    if (factory.product == nullptr) return false;
    // Refunds what was paid: cost 600 with 400 unpaid gives back 200. The product supplies the
    // cost, so this must precede its deletion.
    if (factory.house != nullptr)
        AddCredits(*factory.house, factory.product->TypeOf()->Cost() - factory.balance);
    factory.balance = 0;
    ++ScenarioSetupDepth;
    delete factory.product;
    --ScenarioSetupDepth;
    ForgetJob(factory);
    return true;
}

void FactoryAI(Factory& factory) {
    if (factory.Has(FactoryFlag::kSuspended) || (factory.product == nullptr && factory.special_item == 0))
        return;
    if (factory.house == nullptr) return;
    House& house = *factory.house;
    const int32_t steps = StepsPerFrame(factory);
    for (int32_t step = 0; step < steps; ++step) {
        if (factory.stage >= kFactoryStages || factory.rate == 0) continue;
        // Each step takes one from the countdown, so three factories pass a stage of 41 frames in
        // about 14.
        if (--factory.countdown != 0) continue;
        ++factory.stage;
        factory.countdown = factory.rate;
        factory.Set(FactoryFlag::kChanged, true);
        int32_t cost = FactoryStageCharge(factory);
        if (cost > factory.balance) cost = factory.balance;
        if (MoneyOnHand(house) < cost) {
            // The stage is taken back but the countdown is already reloaded, so the next attempt
            // comes after another full stage's time.
            --factory.stage;
        } else {
            ChargeMoney(house, cost);
            factory.balance -= cost;
        }
    }
    // Stops the job, so later frames return at the top; the product stays for the taker.
    if (factory.stage == kFactoryStages) {
        factory.Set(FactoryFlag::kSuspended, true);
        factory.countdown = 0;
        factory.rate = 0;
        ChargeMoney(house, factory.balance);
        factory.balance = 0;
    }
}

void RunFactories() {
    for (int32_t i = 0; i < FactoryPool.LiveCount(); ++i) FactoryAI(*FactoryPool.LiveObjectAt(i));
}

// Reading uses up the mark: a second call answers false until something changes again.
bool TestAndClearChanged(Factory& factory) {
    const bool changed = factory.Has(FactoryFlag::kChanged);
    factory.Set(FactoryFlag::kChanged, false);
    return changed;
}

bool FactoryHasCompleted(const Factory& factory) {
    return factory.stage == kFactoryStages && (factory.product != nullptr || factory.special_item != 0);
}

// Fetch the product or special item before calling this, as both are cleared here.
bool FactoryTakeCompleted(Factory& factory) {
    if (!FactoryHasCompleted(factory)) return false;
    ForgetJob(factory);
    return true;
}
