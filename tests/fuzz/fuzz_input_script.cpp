// Input scripts as KORVALD_INPUT gives them: any text either parses into events inside the screen
// and in order of their ticks, or is refused with a line number.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<platform::ScriptEvent> events;
    std::string error;
    if (!platform::ParseInputScript(text, events, error)) {
        if (error.rfind("line ", 0) != 0 || !events.empty()) std::abort();
        return 0;
    }
    uint32_t last = 0;
    for (const platform::ScriptEvent& scripted : events) {
        const platform::WindowEvent& event = scripted.event;
        if (scripted.tick < last || event.x < 0 || event.x >= 320 || event.y < 0 || event.y >= 200)
            std::abort();
        last = scripted.tick;
    }
    return 0;
}
