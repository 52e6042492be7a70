// Archive look-ups and GameFile reads, each beside a plain baseline of the same work.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/mix_archive.h"
#include "tools/lib/file_io.h"
#include "tools/lib/mix_writer.h"

namespace {

// Times finding an entry by name among many archives, and reading one large member through the
// game's file layer. A single fixture, built on first use, writes the data to disk, moves the
// process into that folder and holds the archives that the look-ups search. The look-up pair walks
// the same name list, and the read pair goes through the same bytes in the same piece sizes, so
// their figures compare directly. The large archive is opened only while a GameFile read benchmark
// runs.
constexpr int kArchives = 20;
constexpr int kEntries = 500;
constexpr int kMemberSize = 1 << 20;

std::string MemberName(int archive, int entry) {
    char name[16];
    // Archive 3, entry 14 gives F03_014.DAT; with two and three digits the name is 11 characters,
    // which fits the 16 bytes with its terminator.
    std::snprintf(name, sizeof name, "F%02d_%03d.DAT", archive, entry);
    return name;
}

// A scratch directory holding 20 archives of 500 small files, one archive with a 1 MB file, and the
// same 1 MB as a loose file.
struct Fixture {
    std::vector<std::unique_ptr<MixFile>> archives;
    // Null except during GameFileRead, which opens and drops it.
    std::unique_ptr<MixFile> big;
    std::vector<std::string> names;  // every stored name, spread over the archives
    std::map<int32_t, MixIndexEntry> all_ids;

    Fixture() {
        char pattern[] = "/tmp/korvald_bench_files_XXXXXX";
        // mkdtemp fills in the pattern in place, so it must be a writable array. The relative file
        // names used from here on depend on the chdir.
        if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
        RequiredDisc = -2;
        for (int a = 0; a < kArchives; ++a) {
            std::vector<MixMember> members;
            for (int e = 0; e < kEntries; ++e)
                members.push_back({MemberName(a, e), std::vector<uint8_t>(16, 1)});
            std::vector<uint8_t> archive;
            std::string error;
            const std::string file = "A" + std::to_string(a) + ".MIX";
            if (!PackMixArchive(members, archive, error) || !WriteWholeFile(file, archive)) std::abort();
            archives.push_back(std::make_unique<MixFile>(file.c_str()));
            for (int32_t i = 0; i < archives.back()->Count(); ++i) {
                // emplace keeps the first entry when an id occurs twice.
                all_ids.emplace(archives.back()->Index()[i].id, archives.back()->Index()[i]);
            }
        }
        // Entries 0, 7, ... 497 make 72 per archive, 1,440 names in all. The archive varies
        // fastest, so successive look-ups go to different archives.
        for (int e = 0; e < kEntries; e += 7) {
            for (int a = 0; a < kArchives; ++a) names.push_back(MemberName(a, e));
        }
        std::vector<uint8_t> member(kMemberSize);
        // The cast wraps at 256, so the pattern repeats after 256 bytes.
        for (size_t i = 0; i < member.size(); ++i) member[i] = static_cast<uint8_t>(i * 7);
        std::vector<uint8_t> archive;
        std::string error;
        if (!PackMixArchive({{"BIG.BIN", member}}, archive, error) || !WriteWholeFile("BIG.MIX", archive) ||
            !WriteWholeFile("LOOSE.BIN", member)) {
            std::abort();
        }
    }
};

Fixture& Files() {
    static Fixture fixture;
    return fixture;
}

void BM_LocateMixEntry(benchmark::State& state) {
    Fixture& files = Files();
    size_t i = 0;
    for (auto _ : state) {
        int32_t size = 0;
        benchmark::DoNotOptimize(LocateMixEntry(files.names[i].c_str(), nullptr, nullptr, nullptr, &size));
        benchmark::DoNotOptimize(size);
        i = (i + 1) % files.names.size();
    }
}
BENCHMARK(BM_LocateMixEntry);

// Baseline: the id of the same name, then one std::map over every id of the 20 archives.
void BM_StdMapLookupBaseline(benchmark::State& state) {
    Fixture& files = Files();
    size_t i = 0;
    for (auto _ : state) {
        // The id is computed inside the timed loop, so the baseline pays for turning the name into
        // an id too.
        auto hit = files.all_ids.find(MixNameId(files.names[i].c_str()));
        benchmark::DoNotOptimize(hit);
        i = (i + 1) % files.names.size();
    }
}
BENCHMARK(BM_StdMapLookupBaseline);

void GameFileRead(benchmark::State& state, bool cached) {
    Fixture& files = Files();
    // A fresh object for this run, so data cached by an earlier run does not carry over into an
    // uncached one.
    files.big = std::make_unique<MixFile>("BIG.MIX");
    if (cached) files.big->Cache();
    const int32_t piece = static_cast<int32_t>(state.range(0));
    std::vector<uint8_t> buffer(piece);
    for (auto _ : state) {
        GameFile file("BIG.BIN");
        file.Open(FileRights::Read);
        // Both piece sizes divide 1 MB exactly (1,024 or 16 full pieces), so it takes one further
        // read, coming back short, to end the loop.
        while (file.Read(buffer.data(), piece) == piece) {
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kMemberSize});
    files.big.reset();
}

void BM_GameFileReadUncached(benchmark::State& state) { GameFileRead(state, false); }
void BM_GameFileReadCached(benchmark::State& state) { GameFileRead(state, true); }
BENCHMARK(BM_GameFileReadUncached)->Arg(1024)->Arg(65536);
BENCHMARK(BM_GameFileReadCached)->Arg(1024)->Arg(65536);

// Baseline: read() of the same bytes from a loose file in the same pieces.
void BM_PosixReadBaseline(benchmark::State& state) {
    // Called for its effect: it writes LOOSE.BIN and sets the working folder before the timing
    // starts.
    Files();
    const size_t piece = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> buffer(piece);
    for (auto _ : state) {
        // Opening and closing are timed along with the reads, as the GameFile benchmark also opens
        // its file in each iteration.
        const int fd = open("LOOSE.BIN", O_RDONLY);
        while (read(fd, buffer.data(), piece) == static_cast<ssize_t>(piece)) {
        }
        close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kMemberSize});
}
BENCHMARK(BM_PosixReadBaseline)->Arg(1024)->Arg(65536);

}  // namespace
