/*
 * Turns a byte buffer into run-copy commands in one greedy pass. At each position the compressor
 * weighs a fill against copies from earlier places with the same three-byte hash, and takes the
 * largest saving. Bytes that no command shortens gather as literals, which are flushed before the
 * next command so that the output keeps input order. Positions enter the hash chains only after
 * they are coded, so a copy source always lies before its target.
 */
#include "tools/lib/run_copy_compressor.h"

#include <algorithm>

#include "core/run_copy_codec.h"
#include "tools/lib/byte_writer.h"

namespace {

constexpr int kHashBits = 16;
constexpr int kChainLimit = 48;
constexpr size_t kAbsoluteReach = 0xFFFF;  // absolute offsets are 16 bits

// One way to code the bytes at the current position, and what it saves against literals.
struct Choice {
    enum class Kind { kNone, kFill, kShortCopy, kAbsoluteCopy, kLongCopy } kind = Kind::kNone;
    size_t covered = 0;
    size_t from = 0;  // source position of a copy
    long saving = 0;  // covered bytes minus the bytes of the command

    void Consider(Kind candidateKind, size_t candidateCovered, size_t cost, size_t candidateFrom) {
        const long candidateSaving = static_cast<long>(candidateCovered) - static_cast<long>(cost);
        // A candidate must beat the best so far, which starts at 0, so ties keep the earlier one.
        // A run of 4 as a fill costs 4 bytes and is refused; a run of 5 saves 1.
        if (candidateSaving > saving) {
            kind = candidateKind;
            covered = candidateCovered;
            from = candidateFrom;
            saving = candidateSaving;
        }
    }
};

class Compressor {
  public:
    Compressor(const uint8_t* data, size_t size)
        : data_(data),
          size_(size),
          bits_(HashBits(size)),
          head_(size_t{1} << bits_, -1),
          previous_(size, -1) {}

    std::vector<uint8_t> Run(RunCopyEnd end) {
        size_t position = 0;
        while (position < size_) {
            const Choice choice = Choose(position);
            if (choice.kind == Choice::Kind::kNone) {
                literals_.push_back(data_[position]);
                if (literals_.size() == run_copy::kLiteralMax) FlushLiterals();
                Insert(position);
                ++position;
                continue;
            }
            FlushLiterals();
            Emit(choice, position);
            // Covered positions are indexed too, so later matches can start inside a command.
            for (size_t i = 0; i < choice.covered; ++i) Insert(position + i);
            position += choice.covered;
        }
        FlushLiterals();
        if (end == RunCopyEnd::kWithEndCode) out_.push_back(run_copy::kEnd);
        // The output is moved out, so an object serves a single run.
        return std::move(out_);
    }

  private:
    // A hash table about twice the input's size (at most 2^kHashBits heads): a small frame does not
    // pay for clearing a table made for a whole picture.
    static int HashBits(size_t size) {
        // For 1000 bytes the loop stops at 11 bits, 2048 heads, the first power of two not below
        // 2000.
        int bits = 8;
        while (bits < kHashBits && (size_t{1} << bits) < size * 2) ++bits;
        return bits;
    }

    uint32_t Hash(const uint8_t* p) const {
        const uint32_t value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                               static_cast<uint32_t>(p[2]) << 16;
        return (value * 2654435761u) >> (32 - bits_);
    }

    void Insert(size_t position) {
        // The hash reads three bytes, so the last two positions are never indexed.
        if (position + 3 > size_) return;
        const uint32_t hash = Hash(data_ + position);
        // Linking to the old head makes each chain run from newest to oldest.
        previous_[position] = head_[hash];
        head_[hash] = static_cast<int32_t>(position);
    }

    // The match may run past `position` into the bytes being coded, which gives an overlapping
    // copy: in five equal bytes, position 1 matches position 0 for 4 bytes. The limit keeps both
    // reads inside the input.
    size_t MatchLength(size_t from, size_t position, size_t limit) const {
        size_t length = 0;
        while (length < limit && data_[from + length] == data_[position + length]) ++length;
        return length;
    }

    Choice Choose(size_t position) const {
        Choice best;
        const size_t limit = std::min<size_t>(size_ - position, run_copy::kLongCountMax);
        size_t run = 1;
        while (run < limit && data_[position + run] == data_[position]) ++run;
        best.Consider(Choice::Kind::kFill, run, 4, 0);
        // With fewer than three bytes left there is nothing to hash, so only the fill was weighed.
        if (position + 3 > size_) return best;
        int chain = 0;
        for (int32_t candidate = head_[Hash(data_ + position)]; candidate >= 0 && chain < kChainLimit;
             candidate = previous_[candidate], ++chain) {
            const size_t from = static_cast<size_t>(candidate);
            const size_t distance = position - from;
            const bool shortReach = distance <= run_copy::kShortCopyDistanceMax;
            const bool absoluteReach = from <= kAbsoluteReach;
            // The walk goes on, since an older candidate too far back for a short copy may still
            // have a 16-bit offset. Skipped candidates count towards the chain limit.
            if (!shortReach && !absoluteReach) continue;
            const size_t length = MatchLength(from, position, limit);
            // Different bytes can share a hash, so a candidate may match too little or not at all.
            if (length < run_copy::kShortCopyMin) continue;
            if (shortReach) {
                best.Consider(Choice::Kind::kShortCopy, std::min<size_t>(length, run_copy::kShortCopyMax), 2,
                              from);
            }
            if (absoluteReach) {
                best.Consider(Choice::Kind::kAbsoluteCopy,
                              std::min<size_t>(length, run_copy::kAbsoluteCopyMax), 3, from);
                // The long form costs two bytes more than the absolute one, so it wins only when
                // the match exceeds that form's maximum by more than two.
                best.Consider(Choice::Kind::kLongCopy, length, 5, from);
            }
        }
        return best;
    }

    void Emit(const Choice& choice, size_t position) {
        switch (choice.kind) {
            case Choice::Kind::kFill:
                out_.push_back(run_copy::kFill);
                PutLittle16(out_, static_cast<uint32_t>(choice.covered));
                out_.push_back(data_[position]);
                break;
            case Choice::Kind::kShortCopy: {
                const size_t distance = position - choice.from;
                // The length less 3 sits above the distance's high four bits, and the low eight
                // follow: length 5 at distance 300 gives 0x21, 0x2C.
                out_.push_back(static_cast<uint8_t>((choice.covered - 3) << 4 | distance >> 8));
                out_.push_back(static_cast<uint8_t>(distance));
                break;
            }
            case Choice::Kind::kAbsoluteCopy:
                out_.push_back(static_cast<uint8_t>(run_copy::kAbsoluteBase + choice.covered - 3));
                // Absolute and long copies store the source as an offset from the start of the
                // data, not as a distance.
                PutLittle16(out_, static_cast<uint32_t>(choice.from));
                break;
            case Choice::Kind::kLongCopy:
                out_.push_back(run_copy::kLongCopy);
                PutLittle16(out_, static_cast<uint32_t>(choice.covered));
                PutLittle16(out_, static_cast<uint32_t>(choice.from));
                break;
            case Choice::Kind::kNone: break;
        }
    }

    void FlushLiterals() {
        if (literals_.empty()) return;
        // The count shares the command byte with the base, which is why Run flushes at
        // kLiteralMax.
        out_.push_back(static_cast<uint8_t>(run_copy::kLiteralBase + literals_.size()));
        out_.insert(out_.end(), literals_.begin(), literals_.end());
        literals_.clear();
    }

    const uint8_t* data_;
    size_t size_;
    int bits_;
    // Newest indexed position for each hash, or -1 for none.
    std::vector<int32_t> head_;
    // For each position, the next older one with the same hash, or -1 at the chain's end.
    std::vector<int32_t> previous_;
    std::vector<uint8_t> literals_;
    std::vector<uint8_t> out_;
};

}  // namespace

std::vector<uint8_t> RunCopyCompress(const uint8_t* data, size_t size, RunCopyEnd end) {
    return Compressor(data, size).Run(end);
}
