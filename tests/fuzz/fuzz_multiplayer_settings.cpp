// Settings files from outside: the multiplayer sections are read and written back; names, init
// strings and phone book fields stay within their buffers, and a write keeps the text terminated.
// The text's buffer lives from input to input: the writer's room to grow is 64 KiB, and a fresh block
// of that size for each input cost more in page faults than the reading and writing.
#include <cstdint>
#include <cstring>
#include <vector>

#include "interface/multiplayer_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<char> text;
    text.assign(data, data + size);
    text.push_back(0);
    MultiplayerState state;
    ReadMultiplayerSettingsFrom(text.data(), state);
    if (std::strlen(state.PlayerName) >= sizeof state.PlayerName) __builtin_trap();
    if (state.PreferredColor < 0 || state.PreferredColor >= kPlayerColorCount || state.PlayerHouse > 1)
        __builtin_trap();
    for (const PhoneBookEntry& entry : PhoneBookEntries) {
        if (std::strchr(FormatPhoneBookLine(entry).c_str(), '|') == nullptr) __builtin_trap();
    }
    WriteMultiplayerSettingsInto(text, state);
    if (text.empty() || text.back() != 0) __builtin_trap();
    return 0;
}
