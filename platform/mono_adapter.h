#pragma once

#include <cstdint>

// The monochrome text adapter: 64,000 bytes of adapter memory (16 text pages of 80 by 25 cells, two
// bytes a cell: character, attribute) and the cursor position register. On the host it is a buffer
// that nothing displays; tests read it.

namespace platform {

constexpr uint32_t kMonoAdapterBytes = 64000;

uint8_t* MonoAdapterMemory();

// The cursor register: the cell offset row * 80 + column.
void SetMonoCursorRegister(uint16_t offset);
uint16_t MonoCursorRegister();

}  // namespace platform
