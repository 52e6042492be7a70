/*
 * Converts between an editable text source and a binary string table, with the list of strings in
 * memory as the middle step in both directions; encoding writes a file, decoding prints to
 * standard output.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "tools/kvtool/kvtool.h"
#include "tools/lib/file_io.h"
#include "tools/lib/strings_writer.h"

namespace {

int StringsEncode(std::span<const char* const> args) {
    if (args.size() != 2) return 2;
    std::vector<uint8_t> source;
    if (!ReadWholeFile(args[0], source)) return KvtoolFail("cannot read %s", args[0]);
    std::vector<std::string> texts;
    std::vector<uint8_t> table;
    std::string error;
    // The order matters: the table is built only from texts that parsed, and whichever step fails
    // leaves its message in the shared `error`. The output file is not touched until both have
    // succeeded.
    if (!ParseStringsSource(std::string_view(reinterpret_cast<const char*>(source.data()), source.size()),
                            texts, error) ||
        !BuildStringTable(texts, table, error)) {
        return KvtoolFail("%s: %s", args[0], error.c_str());
    }
    if (!WriteWholeFile(args[1], table)) return KvtoolFail("cannot write %s", args[1]);
    return 0;
}

int StringsDecode(std::span<const char* const> args) {
    if (args.size() != 1) return 2;
    std::vector<uint8_t> table;
    if (!ReadWholeFile(args[0], table)) return KvtoolFail("cannot read %s", args[0]);
    std::vector<std::string> texts;
    std::string error;
    if (!ReadStringTable(table, texts, error)) return KvtoolFail("%s: %s", args[0], error.c_str());
    const std::string source = FormatStringsSource(texts);
    // Written by length, so a zero byte inside a text would not end the output early.
    std::fwrite(source.data(), 1, source.size(), stdout);
    return 0;
}

const KvtoolCommand kEncode("strings", "encode", "IN.txt OUT.ENG", StringsEncode);
const KvtoolCommand kDecode("strings", "decode", "IN.ENG", StringsDecode);

}  // namespace
