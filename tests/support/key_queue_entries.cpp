/*
 * Walks the ring by byte offsets, two to an entry, wrapping at its end; equal head and tail give
 * an empty list.
 */
#include "tests/support/key_queue_entries.h"

#include "core/input_state_block.h"

std::vector<uint16_t> KeyQueueEntries() {
    std::vector<uint16_t> out;
    const InputStateBlock& block = InputBlock();
    for (uint32_t at = block.head; at != block.tail; at = (at + 2) % (2 * kKeyQueueEntries)) {
        out.push_back(block.keyQueue[at / 2]);
    }
    return out;
}
