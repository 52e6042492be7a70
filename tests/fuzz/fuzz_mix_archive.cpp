// Registers the input as a MIX archive and reads every file it can find in it, uncached and cached.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/mix_archive.h"
#include "tests/fuzz/input_file.h"
#include "tools/lib/mix_writer.h"

namespace {

// Names of up to four bytes are their own id, so the fuzzer finds rows for them easily.
constexpr const char* kNames[] = {"A", "B", "AB", "ABCD", "X.Y", "GENERAL.MIX"};

void ReadEveryName() {
    static std::vector<uint8_t> buffer(4096);
    for (const char* name : kNames) {
        GameFile file(name);
        if (!file.Open(FileRights::Read)) continue;
        const int32_t size = file.Size();
        file.Seek(size / 2, 0);
        file.Read(buffer.data(), static_cast<int32_t>(buffer.size()));
        file.Seek(-3, 2);
        file.Read(buffer.data(), 7);
        file.Close();
        if (const uint8_t* data = RetrieveMixData(name)) {
            volatile uint8_t sum = 0;
            for (int32_t i = 0; i < size; ++i) sum = sum + data[i];
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    // The input is the archive file itself.
    const InputFile input("FUZZ.MIX", data, size);
    RequiredDisc = -2;

    const std::vector<uint8_t> bytes(data, data + size);
    MixContents contents;
    std::string error;
    if (ReadMixContents(bytes, contents, error)) {
        // The tools' extraction reads the whole index again for each name: it is run for the names
        // the index holds, and for one that it may not hold.
        std::vector<uint8_t> member;
        for (const char* name : kNames) {
            const int32_t id = MixNameId(name);
            const bool listed = std::any_of(contents.rows.begin(), contents.rows.end(),
                                            [id](const MixIndexEntry& row) { return row.id == id; });
            if (listed || name == kNames[0]) ExtractMixMember(bytes, name, member, error);
        }
    }

    MixFile archive("FUZZ.MIX");
    ReadEveryName();
    const uint64_t body_end = uint64_t{kMixHeaderSize} + uint64_t{kMixIndexEntrySize} * archive.Count() +
                              static_cast<uint64_t>(archive.BodySize());
    if (archive.IsRegistered() && body_end <= size) {  // a shorter body is a fatal error by design
        archive.Cache();
        ReadEveryName();
    }
    return 0;
}
