// Registers the input as a MIX archive and reads every file it can find in it, uncached and cached.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/mix_archive.h"
#include "tools/lib/mix_writer.h"

namespace {

// Names of up to four bytes are their own id, so the fuzzer finds rows for them easily.
constexpr const char* kNames[] = {"A", "B", "AB", "ABCD", "X.Y", "GENERAL.MIX"};

void ReadEveryName() {
    std::vector<uint8_t> buffer(4096);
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

bool InTempDirectory() {
    static const bool ready = [] {
        char pattern[] = "/tmp/korvald_fuzz_mix_XXXXXX";
        return mkdtemp(pattern) && chdir(pattern) == 0;
    }();
    return ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!InTempDirectory() || size > (1 << 20)) return 0;
    RequiredDisc = -2;
    FILE* out = std::fopen("FUZZ.MIX", "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    const std::vector<uint8_t> bytes(data, data + size);
    MixContents contents;
    std::string error;
    if (ReadMixContents(bytes, contents, error)) {
        std::vector<uint8_t> member;
        for (const char* name : kNames) ExtractMixMember(bytes, name, member, error);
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
