#include "platform/vga.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/settings.h"

namespace platform {
namespace {

struct VesaModeEntry {
    uint16_t mode;
    uint16_t width;
    uint16_t height;
};

constexpr VesaModeEntry kVesaModes[] = {
    {0x100, 640, 400}, {0x101, 640, 480}, {0x103, 800, 600}, {0x105, 1024, 768}, {0x107, 1280, 1024},
};

constexpr uint32_t kWindowFunction = 0xC0001234;  // a far pointer the card reports; never called

struct VgaState {
    alignas(64) uint8_t window[kVideoWindowSize] = {};
    int biosMode = kTextMode;
    // VESA
    const VesaModeEntry* vesa = nullptr;
    std::vector<uint8_t> vesaFrame;
    uint32_t windowOffset = 0;  // byte offset of the window in the VESA frame
    uint32_t windowMoves = 0;
    uint32_t granularityKb = 64;
    int dacBits = 6;
    // DAC
    uint8_t dac[768] = {};
    uint32_t dacWriteIndex = 0;  // component position, 0 to 767
    uint32_t dacReadIndex = 0;
    uint64_t dacWrites = 0;
    // retrace
    bool virtualRetrace = false;
    uint64_t statusReads = 0;
    bool inRetrace = false;
    RetraceHook retraceHook = nullptr;
    // The real retrace: when the status was last read (host clock, nanoseconds) and what it showed.
    int64_t lastStatusRead = -1;
    bool lastStatusActive = false;
    // CRTC
    uint8_t crtcIndex = 0;
    uint8_t crtc[32] = {};
};

VgaState& State() {
    static VgaState* state = [] {
        auto* s = new VgaState;
        s->virtualRetrace = Setting("VIDEO") == "headless";
        return s;
    }();
    return *state;
}

const VesaModeEntry* FindVesaMode(int mode) {
    for (const VesaModeEntry& entry : kVesaModes) {
        if (entry.mode == mode) return &entry;
    }
    return nullptr;
}

void Put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
    Put16(at, value);
    Put16(at + 2, value >> 16);
}

// Writes the window back into the VESA frame at its position.
void FlushWindow(VgaState& s) {
    if (!s.vesa) return;
    const uint32_t size = static_cast<uint32_t>(s.vesaFrame.size());
    if (s.windowOffset >= size) return;
    const uint32_t count = std::min(kVideoWindowSize, size - s.windowOffset);
    std::memcpy(s.vesaFrame.data() + s.windowOffset, s.window, count);
}

void LoadWindow(VgaState& s) {
    std::memset(s.window, 0, sizeof s.window);
    const uint32_t size = static_cast<uint32_t>(s.vesaFrame.size());
    if (s.windowOffset >= size) return;
    const uint32_t count = std::min(kVideoWindowSize, size - s.windowOffset);
    std::memcpy(s.window, s.vesaFrame.data() + s.windowOffset, count);
}

constexpr int64_t kRetraceFrameNanoseconds = 1'000'000'000 / 70;
constexpr int64_t kRetraceNanoseconds = kRetraceFrameNanoseconds / 8;
// Reads of the status closer together than this, in one phase, are a loop waiting for the phase to end.
constexpr int64_t kStatusSpinNanoseconds = 50'000;

int64_t HostNanoseconds() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

bool RealRetraceAt(int64_t now) { return now % kRetraceFrameNanoseconds < kRetraceNanoseconds; }

// The retrace phase: a 70 Hz frame in which the retrace takes the first eighth. A real retrace is
// waited for the way a program for the card waits, by reading the status until the bit changes; a
// read that follows another of the same phase at once sleeps until the phase ends instead, so that
// such a loop sees what it would have seen and leaves the processor to others meanwhile.
bool RetraceActive(VgaState& s) {
    if (s.virtualRetrace) {
        constexpr uint64_t kReadsPerFrame = 16;
        return (s.statusReads % kReadsPerFrame) < 2;
    }
    int64_t now = HostNanoseconds();
    bool active = RealRetraceAt(now);
    if (s.lastStatusRead >= 0 && active == s.lastStatusActive &&
        now - s.lastStatusRead < kStatusSpinNanoseconds) {
        const int64_t frameStart = now - now % kRetraceFrameNanoseconds;
        const int64_t phaseEnd = frameStart + (active ? kRetraceNanoseconds : kRetraceFrameNanoseconds);
        const timespec until = {static_cast<time_t>(phaseEnd / 1'000'000'000),
                                static_cast<long>(phaseEnd % 1'000'000'000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
        now = std::max(HostNanoseconds(), phaseEnd);
        active = RealRetraceAt(now);
    }
    s.lastStatusRead = now;
    s.lastStatusActive = active;
    return active;
}

}  // namespace

uint8_t* VideoMemory() { return State().window; }

void BiosSetVideoMode(int mode) {
    VgaState& s = State();
    s.biosMode = mode & 0x7F;
    s.vesa = nullptr;
    s.vesaFrame.clear();
    s.windowOffset = 0;
    s.windowMoves = 0;
    s.dacBits = 6;
    std::memset(s.window, 0, sizeof s.window);
    std::memset(s.crtc, 0, sizeof s.crtc);
}

int BiosGetVideoMode() { return State().biosMode; }

uint16_t VesaControllerInfo(uint8_t block[256]) {
    std::memset(block, 0, 256);
    std::memcpy(block, "VESA", 4);
    Put16(block + 4, 0x0102);  // version 1.2
    Put32(block + 10, 1);      // capabilities: the DAC can switch to 8 bits
    Put16(block + 18, 32);     // memory in 64 KB units
    return kVesaOk;
}

uint16_t VesaModeInfo(int mode, uint8_t block[256]) {
    const VesaModeEntry* entry = FindVesaMode(mode);
    if (!entry) return 0x014F;
    std::memset(block, 0, 256);
    VgaState& s = State();
    Put16(block + 0, 0x001B);  // supported, colour, graphics
    block[2] = 0x07;           // window A relocatable, readable, writable
    Put16(block + 4, s.granularityKb);
    Put16(block + 6, 64);
    Put16(block + 8, 0xA000);
    Put32(block + 12, kWindowFunction);
    Put16(block + 16, entry->width);
    Put16(block + 18, entry->width);
    Put16(block + 20, entry->height);
    block[22] = 8;
    block[23] = 16;
    block[24] = 1;
    block[25] = 8;
    block[26] = 1;
    block[27] = 4;  // packed pixels
    return kVesaOk;
}

uint16_t VesaSetMode(int mode) {
    const VesaModeEntry* entry = FindVesaMode(mode & 0x7FFF);
    if (!entry) return 0x014F;
    BiosSetVideoMode(kMode13);
    VgaState& s = State();
    s.vesa = entry;
    s.vesaFrame.assign(static_cast<size_t>(entry->width) * entry->height, 0);
    return kVesaOk;
}

uint16_t VesaSetDacWidth(int bits) {
    VgaState& s = State();
    if (!s.vesa || (bits != 6 && bits != 8)) return 0x014F;
    s.dacBits = bits;
    return kVesaOk;
}

uint16_t VesaSetWindow(int window, uint32_t position) {
    VgaState& s = State();
    if (!s.vesa || window != 0) return 0x014F;
    const uint64_t offset = static_cast<uint64_t>(position) * s.granularityKb * 1024;
    if (offset >= s.vesaFrame.size()) return 0x014F;
    FlushWindow(s);
    s.windowOffset = static_cast<uint32_t>(offset);
    LoadWindow(s);
    ++s.windowMoves;
    return kVesaOk;
}

uint32_t VesaWindowMoves() { return State().windowMoves; }

void VesaSetGranularity(uint32_t kilobytes) {
    if (kilobytes >= 1 && kilobytes <= 64 && 64 % kilobytes == 0) State().granularityKb = kilobytes;
}

int FrameWidth() {
    const VgaState& s = State();
    if (s.vesa) return s.vesa->width;
    return s.biosMode == kMode13 ? 320 : 0;
}

int FrameHeight() {
    const VgaState& s = State();
    if (s.vesa) return s.vesa->height;
    return s.biosMode == kMode13 ? 200 : 0;
}

const uint8_t* FramePixels() {
    VgaState& s = State();
    if (!s.vesa) return s.window;
    FlushWindow(s);
    return s.vesaFrame.data();
}

void DacSetWriteIndex(uint8_t index) { State().dacWriteIndex = index * 3u; }

void DacWriteData(uint8_t value) {
    VgaState& s = State();
    // An 8-bit DAC keeps the top six bits in our six-bit store.
    s.dac[s.dacWriteIndex] = s.dacBits == 8 ? static_cast<uint8_t>(value >> 2) : (value & 0x3F);
    s.dacWriteIndex = (s.dacWriteIndex + 1) % 768;
    ++s.dacWrites;
}

void DacSetReadIndex(uint8_t index) { State().dacReadIndex = index * 3u; }

uint8_t DacReadData() {
    VgaState& s = State();
    const uint8_t value = s.dac[s.dacReadIndex];
    s.dacReadIndex = (s.dacReadIndex + 1) % 768;
    return s.dacBits == 8 ? static_cast<uint8_t>(value << 2) : value;
}

const uint8_t* DacEntries() { return State().dac; }
uint64_t DacWriteCount() { return State().dacWrites; }

uint8_t InputStatus() {
    VgaState& s = State();
    ++s.statusReads;
    const bool active = RetraceActive(s);
    if (active && !s.inRetrace && s.retraceHook) s.retraceHook();
    s.inRetrace = active;
    return active ? 0x09 : 0x00;  // bit 3 vertical retrace, bit 0 display disabled
}

uint64_t InputStatusReads() { return State().statusReads; }
void UseVirtualRetrace(bool on) { State().virtualRetrace = on; }
void SetRetraceHook(RetraceHook hook) { State().retraceHook = hook; }

void CrtcWrite(uint8_t reg, uint8_t value) { State().crtc[reg & 31] = value; }
uint8_t CrtcRead(uint8_t reg) { return State().crtc[reg & 31]; }

uint32_t PresentationOffset() {
    const VgaState& s = State();
    const uint32_t start = (static_cast<uint32_t>(s.crtc[0x0C]) << 8) | s.crtc[0x0D];
    return s.vesa ? start : start * 4;
}

}  // namespace platform
