/*
 * Holds the display state and translates linear frame addresses into the banked window. A drawing
 * routine calls VesaSetBank for an address, works up to VesaNextBankAddress, then calls it again
 * for the rest of its run.
 */
#include "core/video_state.h"

#include "platform/vga.h"

int32_t CurrentVideoMode = -1;
int32_t RestoreVideoMode = -1;
int32_t ScreenWidth = 320;
int32_t ScreenHeight = 200;
int32_t RetraceSense = 0;

uint32_t VesaBankTable[kVesaMaxBanks];
int32_t VesaBankCount = 0;

namespace {

int32_t mappedBank = -1;
uintptr_t nextBankAddress = 0;

}  // namespace

int32_t VideoModeGet() {
    if (CurrentVideoMode != -1) return CurrentVideoMode;
    return platform::BiosGetVideoMode() & 0xFF;
}

uint8_t* VesaSetBank(const uint8_t* address) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(platform::VideoMemory());
    const uintptr_t offset = reinterpret_cast<uintptr_t>(address) - base;
    // With a 64 KB window, offset 70,000 falls in bank 1 at window offset 4,464. The window is
    // moved only when the bank changes.
    const int32_t bank = static_cast<int32_t>(offset / platform::kVideoWindowSize);
    nextBankAddress = base + static_cast<uintptr_t>(bank + 1) * platform::kVideoWindowSize;
    if (bank != mappedBank && bank >= 0 && bank < VesaBankCount) {
        platform::VesaSetWindow(0, VesaBankTable[bank]);
        mappedBank = bank;
    }
    return platform::VideoMemory() + offset % platform::kVideoWindowSize;
}

const uint8_t* VesaNextBankAddress() { return reinterpret_cast<const uint8_t*>(nextBankAddress); }

void VesaForgetBanks() {
    mappedBank = -1;
    nextBankAddress = 0;
    // With a count of 0, VesaSetBank switches no bank until a table is built again.
    VesaBankCount = 0;
}

void VesaBanksMappedFirst() {
    mappedBank = 0;
    nextBankAddress = reinterpret_cast<uintptr_t>(platform::VideoMemory()) + platform::kVideoWindowSize;
}
