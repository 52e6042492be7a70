#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The compressor for the run-copy codec (core/run_copy_codec.h). It matches greedily over what the
// codec can address (4095 bytes back for short copies, the first 64 KiB for absolute copies) with
// hash chains, codes runs of one byte as fills or as overlapping copies, and picks per match the
// cheapest of the short, absolute and long copy forms. Its output decodes to the input exactly.

enum class RunCopyEnd { kWithEndCode, kWithoutEndCode };

std::vector<uint8_t> RunCopyCompress(const uint8_t* data, size_t size,
                                     RunCopyEnd end = RunCopyEnd::kWithEndCode);

inline std::vector<uint8_t> RunCopyCompress(const std::vector<uint8_t>& data,
                                            RunCopyEnd end = RunCopyEnd::kWithEndCode) {
    return RunCopyCompress(data.data(), data.size(), end);
}
