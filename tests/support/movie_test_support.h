/*
 * Feeds the movie player from memory and assembles the bytes to feed it. ChunkBuilder collects
 * chunks and File wraps them in a FORM; the result can become a MemoryMovie's bytes, which
 * MemoryMovieIo serves through the handle's fileObject. The callback also counts opens and closes,
 * so a test can check that they balance.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "media/movie_player.h"
#include "tools/lib/byte_writer.h"

// A movie in memory behind the player's file callback; the handle's file object points at it.
struct MemoryMovie {
    std::vector<uint8_t> bytes;
    // The callback never moves this past the end of bytes, so its unsigned subtractions cannot
    // wrap while the bytes keep their size.
    size_t position = 0;
    bool open = false;
    int opens = 0;
    int closes = 0;
};

inline int32_t MemoryMovieIo(MovieHandle* handle, int32_t operation, void* buffer, int32_t size) {
    auto* movie = static_cast<MemoryMovie*>(handle->fileObject);
    if (!movie) return -1;
    switch (operation) {
        case kMovieFileOpen:
            movie->open = true;
            movie->position = 0;
            ++movie->opens;
            return 0;
        case kMovieFileClose:
            movie->open = false;
            ++movie->closes;
            return 0;
        case kMovieFileRead:
            // A read is all or nothing: with 10 bytes and position 8, a read of 4 returns -1 and
            // leaves the position at 8.
            if (!movie->open || size < 0 || movie->bytes.size() - movie->position < static_cast<size_t>(size))
                return -1;
            std::memcpy(buffer, movie->bytes.data() + movie->position, static_cast<size_t>(size));
            movie->position += static_cast<size_t>(size);
            return 0;
        case kMovieFileSkip: {
            // Here buffer is only a flag. From position 12, a size of 8 moves to 20 when it is
            // non-null and to 8 when it is null.
            const size_t from = buffer ? movie->position : 0;
            if (size < 0 || movie->bytes.size() - from < static_cast<size_t>(size)) return -1;
            movie->position = from + static_cast<size_t>(size);
            return 0;
        }
        default: return -1;
    }
}

// Builds movie files chunk by chunk, for files the writer would not make.
struct ChunkBuilder {
    std::vector<uint8_t> body;

    ChunkBuilder& Chunk(const std::string& id, const std::vector<uint8_t>& data) {
        // The first character lands in the top byte, so "VQHD" becomes 0x56514844. The id needs
        // four characters.
        PutBig32(body, static_cast<uint32_t>(static_cast<uint8_t>(id[0])) << 24 |
                           static_cast<uint8_t>(id[1]) << 16 | static_cast<uint8_t>(id[2]) << 8 |
                           static_cast<uint8_t>(id[3]));
        PutBig32(body, static_cast<uint32_t>(data.size()));
        body.insert(body.end(), data.begin(), data.end());
        // The pad byte keeps the next chunk at an even offset but is not in the stored size: 3
        // bytes of data store size 3 and take 12 bytes in all.
        if (data.size() & 1) body.push_back(0);
        return *this;
    }
    std::vector<uint8_t> File(const char (&form)[5] = "WVQA") const {
        std::vector<uint8_t> file;
        PutBig32(file, MovieChunkId("FORM"));
        // The size covers the form type and the body but not the 8 bytes before them: a 20-byte
        // body gives 24 in a 32-byte file.
        PutBig32(file, static_cast<uint32_t>(body.size() + 4));
        PutBig32(file, MovieChunkId(form));
        file.insert(file.end(), body.begin(), body.end());
        return file;
    }
};

// A VQHD of a w × h picture with 4 × 2 blocks.
inline std::vector<uint8_t> MovieHeaderBytes(int frames, int w, int h, int rate, int group, int entries) {
    std::vector<uint8_t> header(kMovieHeaderSize, 0);
    WriteLittle16(header.data(), 2);
    WriteLittle16(header.data() + 4, static_cast<uint32_t>(frames));
    WriteLittle16(header.data() + 6, static_cast<uint32_t>(w));
    WriteLittle16(header.data() + 8, static_cast<uint32_t>(h));
    header[10] = 4;
    header[11] = 2;
    header[12] = static_cast<uint8_t>(rate);
    header[13] = static_cast<uint8_t>(group);
    WriteLittle16(header.data() + 16, static_cast<uint32_t>(entries));
    return header;
}
