// The frame step's hot paths beside plain baselines in the same run: the game check over full pools
// of infantry, units and buildings (300 each) against a loop adding the same values, and packing a
// full outgoing list into packets and unpacking them against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <new>
#include <vector>

#include "core/random.h"
#include "objects/game_object.h"
#include "objects/object_pool.h"
#include "world/event_queue.h"
#include "world/game_check.h"
#include "world/game_state.h"

namespace {

// A pooled map object with the fields the check reads: its coordinate, a body and a turret facing.
class CheckedObject : public GameObject {
  public:
    CheckedObject(Coordinate at, Facing body, Facing turret) : body(body), turret(turret) { coord = at; }
    const ObjectType* TypeOf() const override { return nullptr; }
    void Draw(int32_t, int32_t, int32_t) override {}
    Facing body;
    Facing turret;
};

constexpr int kPoolSize = 300;

struct FullPools {
    TypedPool<CheckedObject> infantry;
    TypedPool<CheckedObject> units;
    TypedPool<CheckedObject> buildings;

    FullPools() {
        uint32_t seed = 1;
        for (TypedPool<CheckedObject>* pool : {&infantry, &units, &buildings}) {
            pool->SetPoolCapacity(kPoolSize);
            for (int i = 0; i < kPoolSize; ++i) {
                seed = seed * 1103515245 + 12345;
                new (pool->AllocateFromPool()) CheckedObject(
                    seed & 0x3FFF3FFF, static_cast<Facing>(seed >> 8), static_cast<Facing>(seed >> 16));
            }
        }
    }
};

FullPools* Pools = nullptr;

void StepPools(uint32_t* check) {
    for (int i = 0; i < Pools->infantry.LiveCount(); ++i) {
        const CheckedObject* o = Pools->infantry.LiveObjectAt(i);
        CrcStep(check, o->coord + o->body);
    }
    for (int i = 0; i < Pools->units.LiveCount(); ++i) {
        const CheckedObject* o = Pools->units.LiveObjectAt(i);
        CrcStep(check, o->coord + o->body + o->turret);
    }
    for (int i = 0; i < Pools->buildings.LiveCount(); ++i) {
        const CheckedObject* o = Pools->buildings.LiveObjectAt(i);
        CrcStep(check, o->coord + o->body);
    }
}

void BM_SumPoolValues(benchmark::State& state) {
    FullPools pools;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (TypedPool<CheckedObject>* pool : {&pools.infantry, &pools.units, &pools.buildings}) {
            for (int i = 0; i < pool->LiveCount(); ++i) sum += pool->LiveObjectAt(i)->coord;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 3 * kPoolSize);
}
BENCHMARK(BM_SumPoolValues);

void BM_GameCheckFullPools(benchmark::State& state) {
    FullPools pools;
    Pools = &pools;
    SetGameCheckObjectsHook(StepPools);
    SeedRandomNumbers(1);
    for (auto _ : state) {
        ChecksumGameState();
        benchmark::DoNotOptimize(GameCheck);
    }
    SetGameCheckObjectsHook(nullptr);
    Pools = nullptr;
    state.SetItemsProcessed(state.iterations() * 3 * kPoolSize);
}
BENCHMARK(BM_GameCheckFullPools);

constexpr int kPacketSize = 533;

void FillOutgoing() {
    for (int i = 0; i < kOutgoingEventCapacity; ++i) {
        GameEvent event;
        MakeMegaMissionEvent(event, static_cast<uint16_t>(0x2000 + i), 3, 0,
                             static_cast<uint16_t>(0x1000 + i));
        AddToOutgoing(event);
    }
}

void BM_MemcpyOutgoingBytes(benchmark::State& state) {
    std::vector<uint8_t> source(kOutgoingEventCapacity * kEventSize + 2 * kEventSize, 7);
    std::vector<uint8_t> target(source.size());
    for (auto _ : state) {
        // The same bytes as a pack and an unpack: into the packets, and from them into the do list.
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::ClobberMemory();
        std::memcpy(source.data(), target.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_MemcpyOutgoingBytes);

void DrainDoList() {
    while (!DoEventList.Empty()) DoEventList.RemoveHead();
}

// One round: 64 events queued, packed into two packets (which also copies them into the local do
// list), and the two packets unpacked on the receiving side; the do list is emptied after each.
void BM_PackAndUnpackFullOutgoingList(benchmark::State& state) {
    ResetEventQueues();
    uint8_t packets[2][kPacketSize];
    int lengths[2] = {};
    for (auto _ : state) {
        FillOutgoing();
        for (int p = 0; p < 2; ++p) lengths[p] = PackOutgoingEvents(packets[p], kPacketSize, 3, 64, 64);
        DrainDoList();
        for (int p = 0; p < 2; ++p) benchmark::DoNotOptimize(UnpackIncomingEvents(packets[p], lengths[p]));
        DrainDoList();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(lengths[0] + lengths[1]));
}
BENCHMARK(BM_PackAndUnpackFullOutgoingList);

}  // namespace
