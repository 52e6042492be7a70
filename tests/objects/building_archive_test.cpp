#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/keyframe_shape.h"
#include "core/mix_archive.h"
#include "tests/objects/building_fixture.h"
#include "tests/support/file_fixture.h"
#include "tools/lib/keyframe_shape_writer.h"
#include "tools/lib/mix_writer.h"

namespace {

// The scratch directory of the file tests, entered and left around a building test.
class ScratchFiles : public FileTest {
  public:
    void TestBody() override {}
    void Enter() { SetUp(); }
    void Leave() { TearDown(); }
    using FileTest::PackArchive;
};

// Building shapes read from an archive that our own writers pack into a scratch directory.
class BuildingArchiveTest : public BuildingTest {
  protected:
    void SetUp() override {
        BuildingTest::SetUp();
        files_.Enter();
    }
    void TearDown() override {
        BuildingTest::TearDown();  // puts the fake shapes back before the archive goes
        archive_.reset();
        files_.Leave();
    }

    // A keyframe shape of `frames` frames of 4 × 2 pixels.
    static std::vector<uint8_t> Shape(int32_t frames) {
        std::vector<std::vector<uint8_t>> images;
        for (int32_t i = 0; i < frames; ++i)
            images.push_back(std::vector<uint8_t>(8, static_cast<uint8_t>(i)));
        return WriteKeyframeShape(images, 4, 2, PlanKeyframes(images));
    }
    void OpenArchive(const std::vector<MixMember>& members) {
        files_.PackArchive("SHAPES.MIX", members);
        archive_ = std::make_unique<MixFile>("SHAPES.MIX");
        ASSERT_TRUE(archive_->IsRegistered());
        ASSERT_TRUE(archive_->Cache());
    }

    ScratchFiles files_;
    std::unique_ptr<MixFile> archive_;
};

TEST_F(BuildingArchiveTest, BuildUpRateAndSaleComeFromTheArchivedShapes) {
    OpenArchive({{"WEAPMAKE.SHP", Shape(25)},
                 {"WEAP.SHP", Shape(4)},
                 {"GTWR.SHP", Shape(6)},
                 {"GTWRMAKE.SHP", Shape(1)},
                 {"PYLE.SHP", Shape(3)}});
    for (int32_t id = 0; id < kBuildingTypeCount; ++id) MutableBuildingTypeAt(id)->SetAnimControl(0, 1, 0, 0);
    LoadBuildingShapes(ArchivedBuildingShapes());

    const BuildingType* weap = BuildingTypeAt(BuildingId::kWeap);
    const BuildingType* gtwr = BuildingTypeAt(BuildingId::kGtwr);
    const BuildingType* pyle = BuildingTypeAt(BuildingId::kPyle);
    ASSERT_NE(weap->shape_data, nullptr);
    EXPECT_EQ(KeyframeCount(static_cast<const uint8_t*>(weap->shape_data)), 4);
    // 25 build-up frames: 75 / 25 = 3 frames a stage; a single frame gives the whole 75.
    EXPECT_EQ(weap->Anim(0).count, 25);
    EXPECT_EQ(weap->Anim(0).rate, 3);
    EXPECT_EQ(gtwr->Anim(0).count, 1);
    EXPECT_EQ(gtwr->Anim(0).rate, 75);
    // The barracks has no build-up shape in the archive: it cannot be sold.
    EXPECT_EQ(pyle->BuildupShape(), nullptr);
    EXPECT_NE(pyle->shape_data, nullptr);
    Building* barracks = Standing(BuildingId::kPyle, HouseId::kGoodGuy, 10, 10);
    Building* tower = Standing(BuildingId::kGtwr, HouseId::kGoodGuy, 20, 10);
    EXPECT_FALSE(barracks->CanSell());
    EXPECT_TRUE(tower->CanSell());
    // A member missing from the archive leaves the shape empty.
    EXPECT_EQ(BuildingTypeAt(BuildingId::kObli)->shape_data, nullptr);
}

TEST_F(BuildingArchiveTest, TheaterReloadReplacesOnlyTheaterShapedTypes) {
    OpenArchive({{"WEAP.SHP", Shape(4)},
                 {"V01.SHP", Shape(2)},
                 {"V01.WIN", Shape(5)},
                 {"WEAP.WIN", Shape(7)},
                 {"V02.SHP", Shape(3)}});
    LoadBuildingShapes(ArchivedBuildingShapes());
    const BuildingType* v01 = BuildingTypeAt(BuildingId::kV01);
    const BuildingType* weap = BuildingTypeAt(BuildingId::kWeap);
    EXPECT_EQ(KeyframeCount(static_cast<const uint8_t*>(v01->shape_data)), 2);
    LoadTheaterBuildingShapes(ArchivedBuildingShapes(), Theater::Winter);
    EXPECT_EQ(KeyframeCount(static_cast<const uint8_t*>(v01->shape_data)), 5);
    EXPECT_EQ(KeyframeCount(static_cast<const uint8_t*>(weap->shape_data)), 4);
    // A theater without the type's shape leaves it without one.
    EXPECT_EQ(BuildingTypeAt(BuildingId::kV01 + 1)->shape_data, nullptr);
}

}  // namespace
