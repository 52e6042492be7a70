/*
 * Checks how a factory turns money and game frames into a product. ProductType builds its products
 * in the fixture's pool of four units and a deleted Product gives its slot back there, so the
 * pool's live count shows whether a product still exists. A run goes from AllocateFactory through
 * SetProductType and StartFactory to repeated FactoryAI calls, which advance the stage and charge
 * the house until the product is taken or the order abandoned. The expected numbers rest on 108
 * stages: 1080 frames at full power make 10 frames a stage.
 */
#include "objects/factory.h"

#include <gtest/gtest.h>

#include "objects/combat_object.h"
#include "objects/combat_type.h"
#include "objects/objects_state.h"
#include "objects/target.h"
#include "world/house.h"

namespace {

// A product type whose objects come from one pool of vehicles.
class ProductType : public CombatType {
  public:
    ProductType(int32_t cost, int32_t time)
        : CombatType(1, "PROD", {.selectable = true, .targetable = true}, 100, 0,
                     CombatTraits{1, CombatTypeFlag::kBuildable, 1, cost, 1, 1, 0, 0, 10, -1, 0xFFFF,
                                  kNoWeapon, kNoWeapon}),
          time_(time) {}
    ObjectKind Kind() const override { return ObjectKind::UnitType; }
    bool CreateAndPlace(HouseId, CellNumber) const override { return false; }
    GameObject* CreateObject(HouseId house) const override;
    // The same for every house, so differences in speed between runs come from power and the
    // number of factories.
    int32_t BuildTime(HouseId) const override { return time_; }

  private:
    int32_t time_;
};

class Product : public CombatObject {
  public:
    Product(const ProductType* type, HouseId owner) : CombatObject(owner), type_(type) {}
    const ObjectType* TypeOf() const override { return type_; }
    ObjectKind Kind() const override { return ObjectKind::Unit; }
    Target AsTarget() const override { return TargetOfPoolElement(TargetKind::Unit, this); }
    void RespondToAttack(GameObject*) override {}
    // Products are built by placement new in a pool slot, so deletion must hand the slot back to
    // the pool and not to the heap. A delete through a GameObject pointer also ends up here,
    // because the destructor is virtual.
    static void operator delete(void* element) {
        if (ObjectPool* pool = PoolOfKind(TargetKind::Unit)) pool->FreeToPool(element);
    }

  private:
    const ProductType* type_;
};

// Gives null when the pool has no free slot, which is how a full pool reaches SetProductType. The
// pool itself must exist, as its pointer is used unchecked.
GameObject* ProductType::CreateObject(HouseId house) const {
    void* slot = PoolOfKind(TargetKind::Unit)->AllocateFromPool();
    return slot != nullptr ? ::new (slot) Product(this, house) : nullptr;
}

class FactoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(units_.SetPoolCapacity(4));
        GameFrame = 0;
        GameType = GameMode::Single;
        GameRunning = true;
        ResetHouseState();
        ResetObjectsState();
        house_ = AllocateHouse(HouseId::kGoodGuy);
        house_->SetCredits(100000);
        house_->SetPowerOutput(100);
    }
    void TearDown() override {
        ResetObjectsState();
        ResetHouseState();
        GameRunning = false;
    }
    // Runs the factory until it completes or `frames` have passed; the frames taken.
    int32_t RunUntilDone(Factory& factory, int32_t frames) {
        // Counts only the frames it runs itself; those run before the call have to be added by the
        // reader. The answer is -1 when the factory is not done in time.
        for (int32_t frame = 1; frame <= frames; ++frame) {
            FactoryAI(factory);
            if (FactoryHasCompleted(factory)) return frame;
        }
        return -1;
    }

    TypedPool<Product> units_{TargetKind::Unit};
    House* house_ = nullptr;
};

TEST_F(FactoryTest, RatesFromBuildTimeAndPower) {
    struct Case {
        int32_t time;
        uint32_t power;
        int32_t rate;
    };
    // The rate is time * 256 / power / 108, with power held to 16..256 and the result to 1..255.
    // Power 128 doubles 1080 frames to 2160, so 20; power 10 counts as 16 and gives 17280 / 108 =
    // 160. A time of 50 would give 0 and becomes 1, and 20000 at power 16 gives 2962, cut to 255.
    for (const Case& c : {Case{1080, 256, 10}, Case{1080, 300, 10}, Case{1080, 128, 20}, Case{1080, 10, 160},
                          Case{50, 256, 1}, Case{20000, 16, 255}}) {
        EXPECT_EQ(FactoryRate(c.time, c.power), c.rate) << c.time << " at " << c.power;
    }
}

TEST_F(FactoryTest, InstalmentsSumToThePrice) {
    ProductType type(1000, 1080);
    Factory* factory = AllocateFactory();
    ASSERT_NE(factory, nullptr);
    ASSERT_TRUE(SetProductType(*factory, house_, &type));
    EXPECT_EQ(factory->balance, 1000);
    EXPECT_EQ(static_cast<CombatObject*>(FactoryProduct(*factory))->purchase_price, 1000);
    EXPECT_TRUE(factory->Has(FactoryFlag::kSuspended));
    ASSERT_TRUE(StartFactory(*factory));
    EXPECT_EQ(factory->rate, 10);
    EXPECT_FALSE(StartFactory(*factory));  // already running

    // Ten frames at rate 10 make one stage. Each instalment is the balance divided by the stages
    // left, rounded down, so the remainders move into later instalments and the sum is exact.
    for (int i = 0; i < 10; ++i) FactoryAI(*factory);
    EXPECT_EQ(FactoryStage(*factory), 1);
    EXPECT_EQ(house_->TotalSpent(), 9);  // 1000 / 107
    for (int i = 0; i < 10; ++i) FactoryAI(*factory);
    EXPECT_EQ(house_->TotalSpent(), 18);  // 991 / 106
    EXPECT_TRUE(TestAndClearChanged(*factory));
    EXPECT_FALSE(TestAndClearChanged(*factory));

    // 20 frames have already run, so 1060 more make the full 108 * 10 = 1080.
    EXPECT_EQ(RunUntilDone(*factory, 2000), 1060);
    EXPECT_EQ(house_->TotalSpent(), 1000);
    EXPECT_EQ(house_->Credits(), 99000);
    EXPECT_EQ(factory->balance, 0);
    EXPECT_FALSE(FactoryIsRunning(*factory));
    EXPECT_FALSE(StartFactory(*factory));  // complete

    // Fetched before the take, because the factory forgets its product there and the test still
    // has to delete it.
    GameObject* product = FactoryProduct(*factory);
    ASSERT_TRUE(FactoryTakeCompleted(*factory));
    EXPECT_EQ(FactoryProduct(*factory), nullptr);
    EXPECT_EQ(FactoryStage(*factory), 0);
    EXPECT_EQ(units_.LiveCount(), 1);  // the caller owns the product now
    delete product;
}

TEST_F(FactoryTest, WaitsWithoutMoney) {
    ProductType type(1000, 1080);
    Factory* factory = AllocateFactory();
    ASSERT_TRUE(SetProductType(*factory, house_, &type));
    // Exactly the first instalment, 1000 / 107 = 9, so the second stage finds no money.
    house_->SetCredits(9);
    ASSERT_TRUE(StartFactory(*factory));
    for (int i = 0; i < 10; ++i) FactoryAI(*factory);
    EXPECT_EQ(FactoryStage(*factory), 1);
    EXPECT_EQ(house_->Credits(), 0);
    // Drops the mark left by the first stage, so that the check below sees one set by the failed
    // attempts.
    TestAndClearChanged(*factory);
    for (int i = 0; i < 30; ++i) FactoryAI(*factory);
    EXPECT_EQ(FactoryStage(*factory), 1);  // each attempt goes back a stage
    EXPECT_TRUE(TestAndClearChanged(*factory));
    AddCredits(*house_, 100);
    for (int i = 0; i < 10; ++i) FactoryAI(*factory);
    EXPECT_EQ(FactoryStage(*factory), 2);

    // A suspended factory does not move; StartFactory needs money for the stage.
    EXPECT_TRUE(SuspendFactory(*factory));
    EXPECT_FALSE(SuspendFactory(*factory));
    for (int i = 0; i < 50; ++i) FactoryAI(*factory);
    EXPECT_EQ(FactoryStage(*factory), 2);
    house_->SetCredits(0);
    EXPECT_FALSE(StartFactory(*factory));
}

TEST_F(FactoryTest, AbandonRefundsWhatWasPaid) {
    ProductType type(1000, 1080);
    Factory* factory = AllocateFactory();
    ASSERT_TRUE(SetProductType(*factory, house_, &type));
    ASSERT_TRUE(StartFactory(*factory));
    while (FactoryStage(*factory) < 54) FactoryAI(*factory);
    // The share paid by the halfway stage is read from the balance, since abandoning must give
    // back precisely this amount.
    const int32_t paid = 1000 - factory->balance;
    EXPECT_EQ(house_->Credits(), 100000 - paid);
    ASSERT_TRUE(AbandonFactory(*factory));
    EXPECT_EQ(house_->Credits(), 100000);
    EXPECT_EQ(units_.LiveCount(), 0);
    EXPECT_EQ(FactoryProduct(*factory), nullptr);
    EXPECT_FALSE(AbandonFactory(*factory));
}

TEST_F(FactoryTest, HumanSideWithTwoFactoriesBuildsTwiceAsFast) {
    ProductType type(1000, 1080);
    Factory* factory = AllocateFactory();
    ASSERT_TRUE(SetProductType(*factory, house_, &type));
    ASSERT_EQ(house_->VehicleFactories(), 0);
    house_->AddVehicleFactories(2);
    ASSERT_TRUE(StartFactory(*factory));
    EXPECT_EQ(RunUntilDone(*factory, 2000), 1080);  // a computer side counts one factory
    ASSERT_TRUE(FactoryTakeCompleted(*factory));
    // The product taken above is the only live unit, so it is element 0. Deleting it frees the
    // slot before the next order.
    delete units_.LiveObjectAt(0);

    house_->Set(HouseFlag::kHuman, true);
    ASSERT_TRUE(SetProductType(*factory, house_, &type));
    ASSERT_TRUE(StartFactory(*factory));
    // Two factories halve 1080 frames to 540, which is 5 frames for each of the 108 stages.
    EXPECT_EQ(RunUntilDone(*factory, 2000), 540);
}

TEST_F(FactoryTest, SpecialItemsAndFullPools) {
    Factory* factory = AllocateFactory();
    EXPECT_FALSE(SetSpecialItem(*factory, house_, 0));
    ASSERT_TRUE(SetSpecialItem(*factory, house_, 3));
    ASSERT_TRUE(StartFactory(*factory));
    // 4500 / 108 is 41.67, rounded down.
    EXPECT_EQ(factory->rate, 41);  // 4500 frames
    EXPECT_EQ(house_->TotalSpent(), 0);

    ProductType type(100, 1080);
    // Fills all four unit slots, so the order below cannot get an object. The failed order also
    // clears the special item set earlier.
    for (int i = 0; i < 4; ++i) ASSERT_NE(type.CreateObject(HouseId::kGoodGuy), nullptr);
    EXPECT_FALSE(SetProductType(*factory, house_, &type));
    EXPECT_EQ(FactoryProduct(*factory), nullptr);
    EXPECT_EQ(FactorySpecialItem(*factory), 0);

    // Starts at 1 because the factory allocated at the top already takes one place.
    for (int i = 1; i < kFactoryPoolCapacity; ++i) ASSERT_NE(AllocateFactory(), nullptr);
    EXPECT_EQ(AllocateFactory(), nullptr);
}

TEST_F(FactoryTest, RecordLayout) {
    Factory* factory = AllocateFactory();
    ProductType type(500, 1080);
    ASSERT_TRUE(SetProductType(*factory, house_, &type));
    factory->stage = 0x0102;
    factory->countdown = 3;
    factory->rate = 4;
    factory->EncodePointers();  // as a saved game codes them before writing
    uint8_t bytes[28];
    RecordWriter writer(bytes, sizeof bytes);
    WriteRecordOf(writer, *factory);
    EXPECT_EQ(writer.Position(), 28u);
    EXPECT_EQ(bytes[0], 0x02);
    EXPECT_EQ(bytes[1], 0x01);
    EXPECT_EQ(bytes[2], 3);
    EXPECT_EQ(bytes[3], 4);
    // The factory was never started, so it is still suspended, and setting the product has marked
    // it changed.
    EXPECT_EQ(bytes[4], FactoryFlag::kInUse | FactoryFlag::kSuspended | FactoryFlag::kChanged);
    // Values are stored low byte first: 500 is 0x01F4, written as F4 01.
    EXPECT_EQ(bytes[8] | bytes[9] << 8, 500);
    EXPECT_EQ(bytes[16] | bytes[17] << 8, FactoryProduct(*factory)->AsTarget());
    EXPECT_EQ(bytes[24], 0);  // the owning side's id
}

}  // namespace
