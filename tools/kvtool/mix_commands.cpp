// kvtool mix pack / list / extract / id
#include <cstdio>
#include <string>
#include <vector>

#include "core/mix_archive.h"
#include "tools/kvtool/kvtool.h"
#include "tools/lib/file_io.h"
#include "tools/lib/mix_writer.h"

namespace {

// Cuts after the last slash of either kind, so "art/A.SHP" and "art\A.SHP" both give "A.SHP". A
// path without a slash is returned whole.
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Changes only ASCII a to z, so the result does not depend on the locale and other bytes pass
// through.
std::string UpperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

int Pack(std::span<const char* const> args) {
    if (args.size() < 2) return 2;
    std::vector<MixMember> members;
    // args[0] is the output, so the members start at 1. They are all read before the archive is
    // written: an unreadable one leaves the output untouched.
    for (size_t i = 1; i < args.size(); ++i) {
        MixMember member;
        member.name = BaseName(args[i]);  // its id is that of the upper-case name
        if (!ReadWholeFile(args[i], member.data)) return KvtoolFail("cannot read %s", args[i]);
        members.push_back(std::move(member));
    }
    std::vector<uint8_t> archive;
    std::string error;
    if (!PackMixArchive(members, archive, error)) return KvtoolFail("%s", error.c_str());
    if (!WriteWholeFile(args[0], archive)) return KvtoolFail("cannot write %s", args[0]);
    return 0;
}

// Prints its own failure message, so the caller just returns 1. On success bytes holds the whole
// file and contents its index.
bool ReadArchive(const char* path, std::vector<uint8_t>& bytes, MixContents& contents) {
    std::string error;
    if (!ReadWholeFile(path, bytes)) {
        KvtoolFail("cannot read %s", path);
        return false;
    }
    if (!ReadMixContents(bytes, contents, error)) {
        KvtoolFail("%s: %s", path, error.c_str());
        return false;
    }
    return true;
}

// Lists the rows; a name given after the archive is printed beside the row of its id.
int List(std::span<const char* const> args) {
    if (args.empty()) return 2;
    std::vector<uint8_t> bytes;
    MixContents contents;
    if (!ReadArchive(args[0], bytes, contents)) return 1;
    for (const MixIndexEntry& row : contents.rows) {
        // The index holds ids and no names, so each name given is turned into its id and compared.
        // If several match, the last one given is printed; if none does, the name column stays
        // empty.
        const char* name = "";
        for (size_t i = 1; i < args.size(); ++i) {
            if (MixNameId(args[i]) == row.id) name = args[i];
        }
        std::printf("%08X %10u %10u %s\n", static_cast<uint32_t>(row.id), row.offset, row.size,
                    UpperCase(name).c_str());
    }
    return 0;
}

int Extract(std::span<const char* const> args) {
    if (args.size() != 3) return 2;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> data;
    std::string error;
    if (!ReadWholeFile(args[0], bytes)) return KvtoolFail("cannot read %s", args[0]);
    // The member is unpacked into memory first, so a name that is not found does not create or
    // overwrite OUT.
    if (!ExtractMixMember(bytes, args[1], data, error)) return KvtoolFail("%s: %s", args[0], error.c_str());
    if (!WriteWholeFile(args[2], data)) return KvtoolFail("cannot write %s", args[2]);
    return 0;
}

// Prints one id a line in the order of the names, in the same eight hex digits as List, so the two
// outputs can be compared.
int Id(std::span<const char* const> args) {
    if (args.empty()) return 2;
    for (const char* name : args) std::printf("%08X\n", static_cast<uint32_t>(MixNameId(name)));
    return 0;
}

const KvtoolCommand pack_command("mix", "pack", "OUT.MIX FILE...", Pack);
const KvtoolCommand list_command("mix", "list", "ARCHIVE [NAME...]", List);
const KvtoolCommand extract_command("mix", "extract", "ARCHIVE NAME OUT", Extract);
const KvtoolCommand id_command("mix", "id", "NAME...", Id);

}  // namespace
