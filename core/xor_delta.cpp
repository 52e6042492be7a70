/*
 * Decodes a stream of skip, literal and fill commands and applies it to a flat buffer or to a
 * rectangle inside a wider surface. DeltaReader turns the bytes into one DeltaCommand at a time
 * and checks each read against the delta's size; the two public functions keep the target position
 * and check it before Change writes. Both stop at the first kEnd, and changes made before a stop
 * remain.
 */
#include "core/xor_delta.h"

#include <algorithm>

namespace {

// One decoded command: skip `count` target bytes, or change them with the literal `bytes` (one
// per target byte) or the single `fill` value.
struct DeltaCommand {
    // kEnd is the default, so a bare early return from the reader ends the stream.
    enum class Kind { kEnd, kSkip, kLiteral, kFill } kind = Kind::kEnd;
    size_t count = 0;
    const uint8_t* bytes = nullptr;
    uint8_t fill = 0;
};

class DeltaReader {
  public:
    DeltaReader(const uint8_t* delta, size_t size) : delta_(delta), size_(delta ? size : 0) {}

    // The next command; kEnd for the end code and for a command that would read past the delta.
    DeltaCommand Next() {
        DeltaCommand command;
        if (!Has(1)) return command;
        const uint8_t first = delta_[position_++];
        if (first == xor_delta::kShortFill) {
            if (!Has(2)) return command;
            command.count = delta_[position_];
            command.fill = delta_[position_ + 1];
            position_ += 2;
            command.kind = DeltaCommand::Kind::kFill;
        } else if (first < xor_delta::kLong) {
            return Literal(first);
        } else if (first > xor_delta::kLong) {
            command.kind = DeltaCommand::Kind::kSkip;
            // The byte carries its own count: 0x85 skips 5 bytes.
            command.count = first - xor_delta::kLong;
        } else {
            if (!Has(2)) return command;
            // Low byte first: 05 80 gives 0x8005, a literal of 5 bytes, and 0A C0 gives 0xC00A, a
            // fill of 10. The tests below go upward through the flag values, so their order
            // matters.
            const uint16_t word = static_cast<uint16_t>(delta_[position_] | delta_[position_ + 1] << 8);
            position_ += 2;
            if (word == 0) return command;
            if (word < xor_delta::kLongLiteralFlag) {
                command.kind = DeltaCommand::Kind::kSkip;
                command.count = word;
            } else if (word < xor_delta::kLongFillFlag) {
                return Literal(word - xor_delta::kLongLiteralFlag);
            } else {
                if (!Has(1)) return command;
                command.kind = DeltaCommand::Kind::kFill;
                command.count = word - xor_delta::kLongFillFlag;
                command.fill = delta_[position_++];
            }
        }
        return command;
    }

  private:
    // Subtracting cannot wrap, because position_ moves only after a successful check and so never
    // passes size_.
    bool Has(size_t count) const { return size_ - position_ >= count; }

    DeltaCommand Literal(size_t count) {
        DeltaCommand command;
        if (!Has(count)) return command;
        command.kind = DeltaCommand::Kind::kLiteral;
        command.count = count;
        // Points into the delta without copying, so the delta must outlive the command.
        command.bytes = delta_ + position_;
        position_ += count;
        return command;
    }

    const uint8_t* delta_;
    size_t size_;
    size_t position_ = 0;
};

// Changes `count` bytes at `target` by one command, from its `offset`th byte on.
void Change(uint8_t* target, const DeltaCommand& command, size_t offset, size_t count, bool store) {
    if (command.kind == DeltaCommand::Kind::kFill) {
        if (store) {
            std::fill(target, target + count, command.fill);
        } else {
            for (size_t i = 0; i < count; ++i) target[i] ^= command.fill;
        }
    } else {
        // A literal split over several rows resumes at offset; a fill has one value and needs no
        // offset.
        const uint8_t* bytes = command.bytes + offset;
        if (store) {
            std::copy(bytes, bytes + count, target);
        } else {
            for (size_t i = 0; i < count; ++i) target[i] ^= bytes[i];
        }
    }
}

}  // namespace

void XorDeltaToBuffer(uint8_t* buffer, size_t bufferSize, const uint8_t* delta, size_t deltaSize) {
    if (!buffer) return;
    DeltaReader reader(delta, deltaSize);
    size_t position = 0;
    for (DeltaCommand command = reader.Next(); command.kind != DeltaCommand::Kind::kEnd;
         command = reader.Next()) {
        if (command.kind == DeltaCommand::Kind::kSkip) {
            // A skip may run past the end of the buffer without harm; only a later change is
            // checked.
            position += command.count;
            continue;
        }
        // The first test keeps the subtraction from wrapping after such a skip. A command that
        // does not fit is dropped whole, not cut short.
        if (position > bufferSize || bufferSize - position < command.count) return;
        Change(buffer + position, command, 0, command.count, false);
        position += command.count;
    }
}

void XorDeltaToView(uint8_t* target, const uint8_t* delta, size_t deltaSize, int width, int pitch, int height,
                    bool store) {
    if (!target || width < 1 || pitch < width || height < 1) return;
    const size_t rowWidth = static_cast<size_t>(width);
    const size_t rows = static_cast<size_t>(height);
    DeltaReader reader(delta, deltaSize);
    size_t row = 0;
    size_t column = 0;
    for (DeltaCommand command = reader.Next(); command.kind != DeltaCommand::Kind::kEnd;
         command = reader.Next()) {
        if (command.kind == DeltaCommand::Kind::kSkip) {
            // Skips count only bytes inside the rectangle, not the gap up to the pitch. At width
            // 10, a skip of 25 from column 7 makes 32: three rows down, column 2.
            column += command.count;
            row += column / rowWidth;
            column %= rowWidth;
            continue;
        }
        // The command must end within the rectangle: count the bytes left from here to its end.
        if (row >= rows || (rows - row) * rowWidth - column < command.count) return;
        size_t done = 0;
        while (done < command.count) {
            // Cuts the command at the row's end: 8 bytes from column 6 of a 10-byte row become 4
            // here and 4 at the start of the next row.
            const size_t step = std::min(command.count - done, rowWidth - column);
            Change(target + row * static_cast<size_t>(pitch) + column, command, done, step, store);
            done += step;
            column += step;
            // Wrapping at once keeps column below rowWidth, so each step is at least 1 and the
            // loop ends.
            if (column == rowWidth) {
                column = 0;
                ++row;
            }
        }
    }
}
