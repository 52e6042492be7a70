// Saved games as a damaged file gives them: a valid saved game of a small world, with the input read as
// edits of it (each edit: a 16-bit offset into the file, modulo its size, and a byte to store there;
// a first input byte of 0xFF also cuts the file at the offset of the first edit). Whatever the file,
// a load either succeeds, and the world saves and loads again, or fails leaving an empty world.
// The edited file and the saves are kept in buffers that live from input to input, and a load reads
// the file where it lies: each input costs the loads and saves themselves, not their copies.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/random.h"
#include "objects/infantry.h"
#include "world/cell_map.h"
#include "world/display_layer.h"
#include "world/game_state.h"
#include "world/game_world.h"
#include "world/house.h"
#include "world/save_game.h"
#include "world/world_state.h"

namespace {

constexpr const char* kDescription = "Fuzz";

const std::vector<uint8_t>& ValidSave() {
    static std::vector<uint8_t> bytes;
    if (!bytes.empty()) return bytes;
    InstallGameWorld();
    GameRunning = true;
    SeedRandomNumbers(7);
    ResetGameState();
    AllocateHouse(HouseId::kGoodGuy);
    AllocateHouse(HouseId::kBadGuy);
    SetPlayerHouse(HouseAt(HouseId::kGoodGuy));
    for (int32_t n = 0; n < 6; ++n) {
        Infantry* infantry = CreateInfantry(n % 3, HouseIdOf(n % 2));
        infantry->PlaceOnMap(MakeCoord((10 + n * 3) * 256 + 128, (10 + n) * 256 + 128), 64);
        if (n > 0) infantry->target = InfantryPool.LiveObjectAt(n - 1)->AsTarget();
    }
    SelectedList.Add(InfantryPool.LiveObjectAt(0));
    MemoryRecordStream stream;
    if (!WriteGameTo(stream, kDescription)) std::abort();
    bytes = stream.Bytes();
    return bytes;
}

// Reads bytes that stay where they are, for the life of the stream.
class ByteReader : public RecordStream {
  public:
    explicit ByteReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    uint32_t Write(const void*, uint32_t) override { return 0; }
    uint32_t Read(void* data, uint32_t count) override {
        const uint32_t left = static_cast<uint32_t>(bytes_.size()) - position_;
        const uint32_t taken = std::min(count, left);
        if (taken != 0) std::memcpy(data, bytes_.data() + position_, taken);
        position_ += taken;
        return taken;
    }

  private:
    const std::vector<uint8_t>& bytes_;
    uint32_t position_ = 0;
};

bool Load(const std::vector<uint8_t>& bytes) {
    ByteReader stream(bytes);
    return ReadGameFrom(stream, static_cast<uint32_t>(bytes.size())) == LoadOutcome::Loaded;
}

// A save into an empty stream with room for the valid file and more, so that it does not grow step
// by step.
bool Save(MemoryRecordStream& stream) {
    std::vector<uint8_t> room;
    room.reserve(ValidSave().size() * 2);
    stream = MemoryRecordStream(std::move(room));
    return WriteGameTo(stream, kDescription);
}

bool WorldIsEmpty() {
    if (HousePool.LiveCount() != 0 || InfantryPool.LiveCount() != 0 || ObjectLogicList.Count() != 0 ||
        SelectedList.Count() != 0) {
        return false;
    }
    return GameMap->ForEachUnclearedCell([](const Cell& cell, uint32_t) {
        return cell.occupiers == nullptr && cell.overlappers[0] == nullptr;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> file;
    file = ValidSave();
    const bool cut = size > 0 && data[0] == 0xFF;
    for (size_t i = cut ? 1 : 0; i + 3 <= size; i += 3) {
        const size_t at = (data[i] | data[i + 1] << 8) % file.size();
        if (cut && i == 1) file.resize(at + 1);
        if (at < file.size()) file[at] = data[i + 2];
    }
    if (!Load(file)) {
        // Past a good header the world was reset, and is reset again after the failure.
        const bool good_header =
            file.size() >= 53 && file[49] == 0x6D && file[50] == 0x17 && file[51] == 0x00 && file[52] == 0x01;
        if (good_header && !WorldIsEmpty()) std::abort();
        return 0;
    }
    // What loaded saves and loads again the same. A save that gives back the file as it was read
    // needs no second round: loading it is the load that just succeeded.
    MemoryRecordStream once;
    if (!Save(once)) std::abort();
    if (once.Bytes() == file) return 0;
    if (!Load(once.Bytes())) std::abort();
    MemoryRecordStream twice;
    if (!Save(twice) || twice.Bytes() != once.Bytes()) std::abort();
    return 0;
}
