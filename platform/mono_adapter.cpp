/*
 * Keeps the adapter memory in one static buffer, zero at start-up and handed out by pointer, and
 * the cursor offset in an atomic.
 */
#include "platform/mono_adapter.h"

#include <atomic>

namespace platform {
namespace {

uint8_t adapter_memory[kMonoAdapterBytes];
std::atomic<uint16_t> cursor_register{0};

}  // namespace

uint8_t* MonoAdapterMemory() { return adapter_memory; }
void SetMonoCursorRegister(uint16_t offset) { cursor_register = offset; }
uint16_t MonoCursorRegister() { return cursor_register.load(); }

}  // namespace platform
