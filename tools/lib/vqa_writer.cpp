/*
 * Turns frames of one-byte pixels, with optional sound, captions and palettes, into a movie file
 * of chunks. BuildGroup first reduces each group of frames to a codebook of distinct blocks and
 * per-frame pointers into it, because the header and the buffer sizes need the largest codebook.
 * WriteVqa then lays out the chunks frame by frame, sending each later group's codebook in parts
 * during the group before it, and fills in the frame index last. Packed data is used only after a
 * trial unpacking in a buffer of the assumed size gives back the original bytes.
 */
#include "tools/lib/vqa_writer.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "core/run_copy_codec.h"
#include "media/aud_codec.h"
#include "media/movie_captions.h"
#include "media/movie_player.h"
#include "tools/lib/byte_writer.h"
#include "tools/lib/run_copy_compressor.h"

namespace {

constexpr int kBlockWidth = 4;
constexpr int kBlockHeight = 2;
// Equal to width × height of a block, and also the size of the uint64_t that BlockKey fills.
constexpr int kBlockBytes = 8;
// High-plane byte of a block of one colour; the low plane then holds the colour itself.
constexpr uint32_t kSolidHigh = 0x0F;
constexpr uint32_t kLargestEntry = 0xFFFF;

using Bytes = std::vector<uint8_t>;

// Rounds up to an even size, as PutChunk does with its data: 5 becomes 6.
uint32_t Padded(size_t size) { return static_cast<uint32_t>((size + 1) & ~size_t{1}); }

// The size field gives the length without the pad byte, so a reader has to skip that byte itself.
void PutChunk(Bytes& out, const char (&id)[5], const Bytes& data) {
    PutBig32(out, MovieChunkId(id));
    PutBig32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) out.push_back(0);
}

// Codebook entry numbers skip 3840 to 4095, whose high byte 15 marks a solid block.
uint32_t EntryIndex(uint32_t k) { return k < 0x0F00 ? k : k + 0x100; }

struct Group {
    Bytes codebook;               // (largest entry + 1) × 8 bytes
    std::vector<Bytes> pointers;  // per frame: low plane, then high plane
};

// The number serves only for comparing blocks, so the machine's byte order does not affect the
// file.
uint64_t BlockKey(const uint8_t* block) {
    uint64_t key = 0;
    std::memcpy(&key, block, kBlockBytes);
    return key;
}

bool BuildGroup(const VqaSource& source, size_t firstFrame, size_t frameCount, Group& group,
                std::string& error) {
    const int blocksPerRow = source.width / kBlockWidth;
    const int blockRows = source.height / kBlockHeight;
    const size_t blocks = static_cast<size_t>(blocksPerRow) * blockRows;
    // Starts empty for each group: a block is shared between the frames of one group but stored
    // again in the next.
    std::unordered_map<uint64_t, uint32_t> entries;
    bool any = false;
    for (size_t f = firstFrame; f < firstFrame + frameCount; ++f) {
        const Bytes& frame = source.frames[f];
        Bytes pointers(blocks * 2);
        for (int by = 0; by < blockRows; ++by) {
            for (int bx = 0; bx < blocksPerRow; ++bx) {
                uint8_t block[kBlockBytes];
                for (int row = 0; row < kBlockHeight; ++row) {
                    std::memcpy(block + row * kBlockWidth,
                                frame.data() + static_cast<size_t>(by * kBlockHeight + row) * source.width +
                                    bx * kBlockWidth,
                                kBlockWidth);
                }
                const size_t b = static_cast<size_t>(by) * blocksPerRow + bx;
                // Solid blocks need no codebook entry, so they do not count towards its limit.
                if (std::all_of(block, block + kBlockBytes, [&](uint8_t p) { return p == block[0]; })) {
                    pointers[b] = block[0];
                    pointers[blocks + b] = kSolidHigh;
                    continue;
                }
                const uint64_t key = BlockKey(block);
                auto found = entries.find(key);
                uint32_t index = 0;
                if (found == entries.end()) {
                    // The count before insertion is the new block's number. The 3,841st block gets
                    // 4096 instead of 3840, whose high byte would read as a solid block.
                    index = EntryIndex(static_cast<uint32_t>(entries.size()));
                    if (index > kLargestEntry) {
                        error = "a group has more distinct blocks than a codebook can address";
                        return false;
                    }
                    entries.emplace(key, index);
                    const size_t at = static_cast<size_t>(index) * kBlockBytes;
                    // Growing by index, not by count, fills the skipped entries with zeros. They
                    // take up room in the codebook and count in its size.
                    if (group.codebook.size() < at + kBlockBytes) group.codebook.resize(at + kBlockBytes, 0);
                    std::memcpy(group.codebook.data() + at, block, kBlockBytes);
                    any = true;
                } else {
                    index = found->second;
                }
                pointers[b] = static_cast<uint8_t>(index);
                pointers[blocks + b] = static_cast<uint8_t>(index >> 8);
            }
        }
        group.pointers.push_back(std::move(pointers));
    }
    if (!any) group.codebook.assign(kBlockBytes, 0);  // a codebook of one entry for a group of solid blocks
    return true;
}

// Whether packed bytes placed at `offset` of a buffer of `bufferSize` unpack in place to `expected`.
bool UnpacksInPlace(const std::vector<std::pair<uint32_t, const Bytes*>>& pieces, uint32_t bufferSize,
                    uint32_t packedStart, uint32_t packedSize, const Bytes& expected, uint32_t length) {
    Bytes buffer(bufferSize + 2, 0);
    for (const auto& [at, bytes] : pieces) {
        // Pieces that do not fit the buffer count as a failed trial.
        if (at + bytes->size() > bufferSize) return false;
        std::copy(bytes->begin(), bytes->end(), buffer.begin() + at);
    }
    // Decodes to the start of the buffer it is reading from. Output that overtakes packed bytes
    // not yet read spoils them, and the comparison below then fails.
    const size_t written = RunCopyDecode(buffer.data() + packedStart, packedSize, buffer.data(), length);
    return written >= expected.size() && std::equal(expected.begin(), expected.end(), buffer.begin());
}

// A whole chunk stored packed at the end of its buffer, when that is smaller and unpacks exactly.
bool PackAtEnd(const Bytes& raw, uint32_t bufferSize, uint32_t length, Bytes& packed) {
    packed = RunCopyCompress(raw);
    // `packed` is filled even when the answer is false, so callers use it only after true.
    if (packed.size() >= raw.size() || Padded(packed.size()) > bufferSize) return false;
    // The padded size sets the position, since the pad byte takes up room in the buffer too.
    const uint32_t offset = bufferSize - Padded(packed.size());
    return UnpacksInPlace({{offset, &packed}}, bufferSize, offset, Padded(packed.size()), raw, length);
}

// Cuts `bytes` into `count` parts, the first ones the largest.
std::vector<Bytes> SplitParts(const Bytes& bytes, int count) {
    // Rounds up, so later parts can be short or empty: 10 bytes in 4 parts give 3, 3, 3 and 1, and
    // 9 bytes give 3, 3, 3 and 0.
    const size_t each = (bytes.size() + count - 1) / count;
    std::vector<Bytes> parts;
    for (int i = 0; i < count; ++i) {
        const size_t from = std::min(bytes.size(), each * i);
        const size_t to = std::min(bytes.size(), from + each);
        parts.emplace_back(bytes.begin() + static_cast<ptrdiff_t>(from),
                           bytes.begin() + static_cast<ptrdiff_t>(to));
    }
    return parts;
}

// The parts of a codebook that comes over a group: packed when that gains and the player's collecting
// place (group × the first part's padded size + 100 bytes before the buffer's end) unpacks exactly.
std::vector<Bytes> CodebookParts(const Bytes& codebook, int groupSize, uint32_t bufferSize, bool pack,
                                 bool* packed) {
    *packed = false;
    if (pack) {
        const Bytes compressed = RunCopyCompress(codebook);
        std::vector<Bytes> parts = SplitParts(compressed, groupSize);
        // Signed 64-bit, as a small buffer can make this negative. With 8 parts, the first of 101
        // bytes, it is the buffer size - 8 × 102 - 100.
        const int64_t base = int64_t{bufferSize} - int64_t{groupSize} * Padded(parts[0].size()) - 100;
        if (compressed.size() < codebook.size() && base >= 0) {
            std::vector<std::pair<uint32_t, const Bytes*>> pieces;
            uint32_t at = static_cast<uint32_t>(base);
            for (const Bytes& part : parts) {
                pieces.emplace_back(at, &part);
                // Parts join without their pad bytes, so the packed stream is unbroken although
                // each part travels in its own chunk.
                at += static_cast<uint32_t>(part.size());
            }
            if (UnpacksInPlace(pieces, bufferSize, static_cast<uint32_t>(base),
                               static_cast<uint32_t>(compressed.size()), codebook, bufferSize)) {
                *packed = true;
                return parts;
            }
        }
    }
    // Reached when packing is off, gains nothing or fails its trial; the parts are then plain
    // codebook bytes.
    return SplitParts(codebook, groupSize);
}

// The audio of each frame: a lead of half a second with frame 0, then one frame's worth each.
std::vector<Bytes> AudioChunks(const VqaSource& source, const PcmSound& pcm, size_t frames) {
    const int sampleBytes = pcm.bits / 8;
    // Chunks hold whole pairs of samples for every channel, so no sample is split between frames.
    const uint32_t align = 2u * pcm.channels * sampleBytes;
    const uint32_t perSecond = static_cast<uint32_t>(pcm.rate) * pcm.channels * sampleBytes;
    const uint32_t perFrame = perSecond / source.frameRate / align * align;
    // For 16-bit mono at 22,050 Hz and 15 frames a second, align is 4, perFrame 2,940 and the lead
    // 22,048, so frame 0 carries 24,988 bytes.
    const uint32_t lead = perSecond / 2 / align * align;
    std::vector<Bytes> chunks(frames);
    const size_t total = pcm.bytes.size() / align * align;
    size_t used = 0;
    // One state runs through all chunks, so they must be encoded in playing order.
    AdpcmState adpcm;
    adpcm.bits = static_cast<uint16_t>(pcm.bits);
    adpcm.channels = static_cast<uint16_t>(pcm.channels);
    AdpcmInit(&adpcm);
    // When the sound ends early the remaining chunks stay empty; sound left over after the last
    // frame is not written.
    for (size_t f = 0; f < frames && used < total; ++f) {
        const size_t want = std::min<size_t>(total - used, f == 0 ? lead + perFrame : perFrame);
        const uint8_t* data = pcm.bytes.data() + used;
        used += want;
        switch (source.audioCodec) {
            case VqaAudioCodec::Raw: chunks[f].assign(data, data + want); break;
            case VqaAudioCodec::Delta8: {
                Bytes packed = Delta8EncodeChunk(data, static_cast<int>(want));
                // When packing does not make the chunk smaller, the samples go in as they are and
                // the two size fields are equal.
                const bool store = packed.size() >= want;
                PutLittle16(chunks[f], static_cast<uint32_t>(want));
                PutLittle16(chunks[f], static_cast<uint32_t>(store ? want : packed.size()));
                if (store) {
                    chunks[f].insert(chunks[f].end(), data, data + want);
                } else {
                    chunks[f].insert(chunks[f].end(), packed.begin(), packed.end());
                }
                break;
            }
            case VqaAudioCodec::Adpcm:
                chunks[f] = AdpcmEncodeChunk(&adpcm, data, static_cast<int>(want));
                break;
        }
    }
    return chunks;
}

// The movie's audio in the form its codec stores: the delta codec carries 8-bit samples.
PcmSound AudioForCodec(const VqaSource& source) {
    PcmSound pcm = source.audio;
    if (source.audioCodec != VqaAudioCodec::Delta8 || pcm.bits == 8) return pcm;
    const std::vector<int16_t> wide = PcmToSigned16(pcm);
    pcm.bits = 8;
    pcm.bytes.resize(wide.size());
    // Keeps the high byte and moves it to unsigned, where silence is 128.
    for (size_t i = 0; i < wide.size(); ++i) pcm.bytes[i] = static_cast<uint8_t>((wide[i] >> 8) + 128);
    return pcm;
}

// An empty result means failure with `error` set; success is never empty, because the end record
// is there even without captions.
Bytes CaptionTrack(const std::vector<VqaCaption>& captions, size_t frames, std::string& error) {
    Bytes records;
    auto add = [&](const VqaCaption& c) {
        // Counts the whole record with its closing zero. The fields written before the text must
        // add up to kCaptionRecordHeader.
        const size_t size = kCaptionRecordHeader + c.text.size() + 1;
        PutLittle16(records, static_cast<uint32_t>(size));
        PutLittle16(records, c.first);
        PutLittle16(records, c.last);
        records.push_back(c.flags);
        records.push_back(c.letters);
        PutLittle16(records, c.x);
        PutLittle16(records, c.y);
        records.push_back(c.background);
        records.push_back(c.foreground);
        records.insert(records.end(), c.text.begin(), c.text.end());
        records.push_back(0);
    };
    std::vector<VqaCaption> ordered = captions;
    // Stable, so captions that start on the same frame keep the order they were given in.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const VqaCaption& a, const VqaCaption& b) { return a.first < b.first; });
    for (const VqaCaption& c : ordered) add(c);
    VqaCaption end;
    // Lies beyond the last frame, whose number is frames - 1. With 65,535 frames the sum is cut to
    // 65,535, still one past the last.
    end.first = static_cast<uint16_t>(std::min<size_t>(frames + 1, 0xFFFF));
    end.last = end.first;
    add(end);
    // The unpacked size is stored in 16 bits at the head of the track.
    if (records.size() > 0xFFFF) {
        error = "the captions are too long";
        return {};
    }
    const Bytes packed = RunCopyCompress(records);
    const uint32_t room = static_cast<uint32_t>(records.size()) + 50;
    // The chunk also holds the two size bytes, so padding is worked out for both and they are
    // taken off again: 7 packed bytes give 10 - 2 = 8.
    const uint32_t padded = Padded(packed.size() + 2) - 2;
    // Captions have no unpacked form to fall back on, so a failed trial is an error here.
    if (padded > room || !UnpacksInPlace({{room - padded, &packed}}, room, room - padded, padded, records,
                                         static_cast<uint32_t>(records.size()))) {
        error = "the captions do not unpack in the player's room";
        return {};
    }
    Bytes track;
    PutLittle16(track, static_cast<uint32_t>(records.size()));
    track.insert(track.end(), packed.begin(), packed.end());
    return track;
}

}  // namespace

bool WriteVqa(const VqaSource& source, std::vector<uint8_t>& file, std::string& error) {
    const size_t frames = source.frames.size();
    // The upper limit comes from the 16-bit frame count in the header.
    if (frames < kVqaFrameSlots || frames > 0xFFFF) {
        error = "a movie needs at least six frames";
        return false;
    }
    if (source.width <= 0 || source.height <= 0 || source.width > 320 || source.height > 200 ||
        source.width % kBlockWidth || source.height % kBlockHeight) {
        error = "the picture must be at most 320 x 200, in whole blocks of 4 x 2";
        return false;
    }
    // Both values are stored in single header bytes.
    if (source.groupSize < kVqaSmallestGroup || source.groupSize > 255 || source.frameRate < 1 ||
        source.frameRate > 255) {
        error = "the group size must be 5 to 255 and the frame rate 1 to 255";
        return false;
    }
    // BuildGroup copies rows without testing bounds, so the sizes must be exact.
    for (const Bytes& frame : source.frames) {
        if (frame.size() != static_cast<size_t>(source.width) * source.height) {
            error = "every frame must hold width x height pixels";
            return false;
        }
    }
    const int g = source.groupSize;
    std::vector<Group> groups;
    // Only the last group can be shorter than g. The codebook parts rely on this, as they need g
    // frames to travel in.
    for (size_t first = 0; first < frames; first += g) {
        groups.emplace_back();
        if (!BuildGroup(source, first, std::min<size_t>(g, frames - first), groups.back(), error))
            return false;
    }
    size_t entries = 1;
    for (const Group& group : groups) entries = std::max(entries, group.codebook.size() / kBlockBytes);
    // Index 65,535 would make 65,536 entries, too many for the header's 16-bit field.
    if (entries > kLargestEntry) {
        error = "a codebook has too many entries";
        return false;
    }
    const uint32_t blocks =
        static_cast<uint32_t>(source.width / kBlockWidth) * (source.height / kBlockHeight);
    // The packing trials assume buffers of these sizes, so they hold only for a player that
    // reserves the same. 100 entries give 800 + 250, rounded down to 1,048.
    const uint32_t codebookSize = (static_cast<uint32_t>(entries) * kBlockBytes + 250) & ~3u;
    // A 320 x 200 picture has 8,000 blocks and gives 16,000 + 1,024 = 17,024.
    const uint32_t pointerSize = (blocks * 2 + 1024) & ~3u;

    const PcmSound pcm = AudioForCodec(source);
    const std::vector<Bytes> audio =
        source.hasAudio ? AudioChunks(source, pcm, frames) : std::vector<Bytes>(frames);

    Bytes header(kMovieHeaderSize, 0);
    auto put16 = [&](size_t at, uint32_t v) {
        header[at] = static_cast<uint8_t>(v);
        header[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put16(0, 2);
    put16(2, source.hasAudio ? kMovieHasAudio : 0);
    put16(4, static_cast<uint32_t>(frames));
    put16(6, static_cast<uint32_t>(source.width));
    put16(8, static_cast<uint32_t>(source.height));
    header[10] = kBlockWidth;
    header[11] = kBlockHeight;
    header[12] = static_cast<uint8_t>(source.frameRate);
    header[13] = static_cast<uint8_t>(g);
    put16(16, static_cast<uint32_t>(entries));
    if (source.hasAudio) {
        put16(24, static_cast<uint32_t>(pcm.rate));
        header[26] = static_cast<uint8_t>(pcm.channels);
        header[27] = static_cast<uint8_t>(pcm.bits);
    }

    Bytes body;
    PutChunk(body, "VQHD", header);
    if (!source.captions.empty()) {
        const Bytes track = CaptionTrack(source.captions, frames, error);
        if (track.empty()) return false;
        PutChunk(body, "CAP0", track);
    }
    // The frame index is filled in once the frames are laid out; offsets count from the file's start.
    const size_t indexAt = 12 + body.size() + 8;
    // Zeros reserve the full size now, so the positions of the frames after it are final. The
    // position above counts 12 bytes of file header and 8 of chunk header.
    PutChunk(body, "FINF", Bytes(frames * 4, 0));
    std::vector<uint32_t> index(frames);

    std::vector<Bytes> parts;  // the next group's codebook, one part a frame
    bool partsPacked = false;
    const uint8_t* palette = nullptr;
    for (size_t f = 0; f < frames; ++f) {
        const size_t groupNumber = f / g;
        const Group& group = groups[groupNumber];
        // Chunks are padded to even sizes, so halving the position loses nothing: 100 bytes of
        // body give (12 + 100) / 2 = 56. The position is that of the frame's sound, when it has
        // any, ahead of its picture.
        index[f] = static_cast<uint32_t>((12 + body.size()) / 2) | (f == 0 ? kMovieKeyFrameBit : 0);
        if (source.hasAudio && !audio[f].empty()) {
            switch (source.audioCodec) {
                case VqaAudioCodec::Raw: PutChunk(body, "SND0", audio[f]); break;
                case VqaAudioCodec::Delta8: PutChunk(body, "SND1", audio[f]); break;
                case VqaAudioCodec::Adpcm: PutChunk(body, "SND2", audio[f]); break;
            }
        }
        Bytes frameChunks;
        // No earlier frames could bring the first group's codebook in parts, so it comes whole.
        if (f == 0) {
            Bytes packed;
            if (source.pack && PackAtEnd(group.codebook, codebookSize, codebookSize, packed)) {
                PutChunk(frameChunks, "CBFZ", packed);
            } else {
                PutChunk(frameChunks, "CBF0", group.codebook);
            }
        }
        // At the start of each group the next group's codebook is cut into g parts, one for each
        // frame. In the last group parts stays empty and no codebook chunks are written.
        if (f % g == 0) {
            parts.clear();
            if (groupNumber + 1 < groups.size()) {
                parts = CodebookParts(groups[groupNumber + 1].codebook, g, codebookSize, source.pack,
                                      &partsPacked);
            }
        }
        if (!parts.empty()) PutChunk(frameChunks, partsPacked ? "CBPZ" : "CBP0", parts[f % g]);
        const std::vector<uint8_t>* framePalette =
            f < source.palettes.size() && source.palettes[f].size() == kMoviePaletteMaxSize
                ? &source.palettes[f]
                : nullptr;
        // A palette is written only when it differs from the last one written; one of the wrong
        // size counts as none.
        if (framePalette && (!palette || !std::equal(framePalette->begin(), framePalette->end(), palette))) {
            Bytes packed;
            if (source.pack &&
                PackAtEnd(*framePalette, kMoviePaletteBufferSize, kMoviePaletteMaxSize, packed)) {
                PutChunk(frameChunks, "CPLZ", packed);
            } else {
                PutChunk(frameChunks, "CPL0", *framePalette);
            }
            // Points into source, which outlives the loop, so no copy is needed.
            palette = framePalette->data();
        }
        const Bytes& pointers = group.pointers[f % g];
        Bytes packed;
        const bool packPointers = source.pack && PackAtEnd(pointers, pointerSize, pointerSize, packed);
        if (f == 0) {
            PutChunk(frameChunks, packPointers ? "VPTK" : "VPT0", packPointers ? packed : pointers);
        } else {
            PutChunk(frameChunks, packPointers ? "VPTZ" : "VPT0", packPointers ? packed : pointers);
        }
        // The same chunks follow either inside one container per frame or directly in the body.
        if (source.frameContainers) {
            PutChunk(body, f == 0 ? "VQFK" : "VQFR", frameChunks);
        } else {
            body.insert(body.end(), frameChunks.begin(), frameChunks.end());
        }
    }
    for (size_t f = 0; f < frames; ++f) {
        // indexAt counts from the start of the file, and body begins 12 bytes later.
        const size_t at = indexAt - 12 + 4 * f;
        body[at] = static_cast<uint8_t>(index[f]);
        body[at + 1] = static_cast<uint8_t>(index[f] >> 8);
        body[at + 2] = static_cast<uint8_t>(index[f] >> 16);
        body[at + 3] = static_cast<uint8_t>(index[f] >> 24);
    }
    // Touched only once everything has succeeded, so after an error the caller's vector is
    // unchanged.
    file.clear();
    PutBig32(file, MovieChunkId("FORM"));
    // Counts the four bytes of the type below plus the body, but not the eight bytes of id and
    // size.
    PutBig32(file, static_cast<uint32_t>(body.size() + 4));
    PutBig32(file, MovieChunkId("WVQA"));
    file.insert(file.end(), body.begin(), body.end());
    return true;
}
