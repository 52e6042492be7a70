#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Whole-file reading and writing for the tools and the test fixtures.

// Reads the whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

// Writes the bytes to a temporary file beside `path` and renames it over `path`, so a failed write
// never leaves a half-written file in its place.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
