#pragma once

#include <cstdint>
#include <vector>

// Every entry in the key queue from head to tail, positions included, without taking any.
std::vector<uint16_t> KeyQueueEntries();
