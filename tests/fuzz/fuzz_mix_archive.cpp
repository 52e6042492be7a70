// Registers the input as a MIX archive and reads every file it can find in it, uncached and cached.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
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

// The archive file lives in a fresh directory in memory (/dev/shm where there is one) and stays open
// for the whole run: each input is written over it in place, so the reader's opens find it at once
// and nothing waits on a disk.
int ArchiveFile() {
    static const int file = [] {
        char inMemory[] = "/dev/shm/korvald_fuzz_mix_XXXXXX";
        char onDisk[] = "/tmp/korvald_fuzz_mix_XXXXXX";
        const char* dir = mkdtemp(inMemory);
        if (!dir) dir = mkdtemp(onDisk);
        if (!dir || chdir(dir) != 0) return -1;
        return open("FUZZ.MIX", O_RDWR | O_CREAT | O_TRUNC, 0644);
    }();
    return file;
}

bool WriteArchive(const uint8_t* data, size_t size) {
    const int file = ArchiveFile();
    if (file < 0 || ftruncate(file, 0) != 0) return false;
    return size == 0 || pwrite(file, data, size, 0) == static_cast<ssize_t>(size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20) || !WriteArchive(data, size)) return 0;
    RequiredDisc = -2;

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
