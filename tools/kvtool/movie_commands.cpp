// kvtool zva / vqa: encode / decode / info between animations or movies and numbered PNG frames
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/surface.h"
#include "media/movie_player.h"
#include "media/movie_stream.h"
#include "media/zva_animation.h"
#include "platform/png_file.h"
#include "platform/vga.h"
#include "platform/wav_file.h"
#include "tools/kvtool/command_arguments.h"
#include "tools/kvtool/kvtool.h"
#include "tools/lib/aud_writer.h"
#include "tools/lib/file_io.h"
#include "tools/lib/png_palette.h"
#include "tools/lib/vqa_writer.h"
#include "tools/lib/zva_writer.h"

namespace {

// Four digits keep the names in frame order when sorted: prefix "out" and frame 7 give
// "out0007.png". Frame 10000 simply takes a fifth digit, and the 16 bytes hold any int with ".png"
// and the terminator.
std::string FrameName(const std::string& prefix, int frame) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d.png", frame);
    return prefix + number;
}

// Reads equally sized PNG frames.
bool ReadFrames(const std::vector<std::string>& paths, std::vector<platform::IndexedImage>& images) {
    // Images are appended in the order of the paths, which becomes the frame order. On failure the
    // reason has been printed and images keeps the frames read so far.
    for (const std::string& path : paths) {
        platform::IndexedImage image;
        std::string error;
        if (!platform::ReadPngFile(path, image, &error)) {
            KvtoolFail("%s: %s", path.c_str(), error.c_str());
            return false;
        }
        // The first picture sets the size for the rest, because the encoders store one width and
        // height for the whole animation.
        if (!images.empty() && (image.width != images[0].width || image.height != images[0].height)) {
            KvtoolFail("%s: every frame must be %d x %d", path.c_str(), images[0].width, images[0].height);
            return false;
        }
        images.push_back(std::move(image));
    }
    return true;
}

// The pixels must be width * height bytes with no gap between rows; they are copied into the
// image. The palette may be null when the source has none. A failure is printed here, so callers
// only set their exit code.
bool WriteFrame(const std::string& path, int width, int height, const uint8_t* pixels,
                const uint8_t* palette) {
    std::string error;
    const platform::IndexedImage image = MakeIndexedImage(
        width, height, std::vector<uint8_t>(pixels, pixels + static_cast<size_t>(width) * height), palette);
    if (!platform::WritePngFile(path, image, &error)) {
        KvtoolFail("%s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// The game's readers take DOS names below the program's directory: the tool works from the file's folder.
class InFolderOf {
  public:
    // Remembers the current folder, moves to the file's folder and keeps the bare name:
    // "movies/A.ZVA" changes to "movies" and leaves "A.ZVA" in Name(). A path without a folder
    // part changes nothing. If the move fails the name is cleared, so that a file of the same name
    // in the starting folder is not opened instead.
    explicit InFolderOf(const std::string& path) {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) previous_ = cwd;
        const std::filesystem::path p(path);
        name_ = p.filename().string();
        if (p.has_parent_path() && chdir(p.parent_path().c_str()) != 0) name_.clear();
    }
    // Goes back to the starting folder on every way out of the scope. previous_ is empty when
    // getcwd failed, and then there is no folder to return to.
    ~InFolderOf() {
        if (!previous_.empty() && chdir(previous_.c_str()) != 0) std::perror("chdir");
    }
    const std::string& Name() const { return name_; }

  private:
    std::string previous_;
    std::string name_;
};

std::string Absolute(const std::string& path) { return std::filesystem::absolute(path).string(); }

int ZvaEncode(std::span<const char* const> args) {
    const CommandArguments arguments(args);
    if (arguments.positional.size() < 2) return 2;
    // The first positional argument is the output and the rest are frames. At least one is left
    // after the size check, so images[0] exists once ReadFrames succeeds.
    const std::vector<std::string> inputs(arguments.positional.begin() + 1, arguments.positional.end());
    std::vector<platform::IndexedImage> images;
    if (!ReadFrames(inputs, images)) return 1;
    ZvaSource source;
    // The limits match the 16-bit position fields that ZvaInfo reads back.
    source.x = arguments.Number("x", 0, 0, 65535);
    source.y = arguments.Number("y", 0, 0, 65535);
    if (arguments.Malformed()) return 2;
    source.width = images[0].width;
    source.height = images[0].height;
    for (const auto& image : images) source.frames.push_back(image.pixels);
    // Only the first frame's palette goes into the file. The vector is declared outside the
    // condition because source.palette is a bare pointer into it, which must stay valid until
    // WriteZva returns.
    const std::vector<uint8_t> palette = PaletteFromPng(images[0]);
    if (!arguments.Has("no-palette")) source.palette = palette.data();
    source.loop = arguments.Has("loop");
    std::vector<uint8_t> file;
    std::string error;
    if (!WriteZva(source, file, error)) return KvtoolFail("%s", error.c_str());
    if (!WriteWholeFile(arguments.positional[0], file))
        return KvtoolFail("cannot write %s", arguments.positional[0].c_str());
    return 0;
}

int ZvaDecode(std::span<const char* const> args) {
    if (args.size() != 2) return 2;
    // Made absolute before InFolderOf changes the current folder; a relative prefix would
    // otherwise put the frames beside the animation.
    const std::string prefix = Absolute(args[1]);
    // The game's file layer cannot tell a missing file from one it failed to read: ask the host first.
    std::error_code code;
    // This check also has to come before the folder changes, since args[0] may be a relative path.
    if (!std::filesystem::is_regular_file(args[0], code)) return KvtoolFail("cannot read %s", args[0]);
    InFolderOf folder(args[0]);
    std::vector<uint8_t> palette(kZvaPaletteSize, 0);
    AnimFile* anim = AnimFileOpen(folder.Name().c_str(), nullptr, 0, 0, palette.data());
    if (!anim) return KvtoolFail("%s: not a ZVA animation this player can open", args[0]);
    // Each frame is the animation's own rectangle, drawn at the view's corner wherever the file
    // places it: a placement far off the screen needs no larger surface.
    PixelBuffer view(anim->width, anim->height);
    if (!view.Offset()) {
        AnimFileClose(anim);
        return KvtoolFail("%s: a picture of %d x %d is more than a surface holds", args[0], anim->width,
                          anim->height);
    }
    int result = 0;
    // A non-zero result ends the loop, so control still reaches AnimFileClose after a failure.
    for (int n = 0; n < AnimFrameCount(anim) && result == 0; ++n) {
        // Each frame is one step from the one before, made here so that a step that fails (a delta
        // cut short or one that cannot be unpacked) ends the decoding instead of drawing the last
        // good frame again.
        if (n > 0) {
            // The delta is applied to the picture of the frame before, in place, so the frames
            // have to be made in order without a gap. Frame 0 has no step.
            if (AnimFrameStep(anim, n, anim->picture, anim->width) == 0) {
                result = KvtoolFail("%s: frame %d cannot be made", args[0], n);
                break;
            }
            // Records that the picture already stands at frame n; without this currentFrame would
            // lag behind the step just made when AnimFrameToView is called.
            anim->currentFrame = static_cast<uint16_t>(n);
        }
        // The negative offsets cancel the placement stored in the file: an animation at 100, 50 is
        // drawn at 0, 0 of a view that is only as large as the frame.
        if (AnimFrameToView(anim, view, n, -anim->x, -anim->y) == 0) {
            result = KvtoolFail("%s: frame %d cannot be made", args[0], n);
            break;
        }
        std::vector<uint8_t> pixels;
        // Rows are copied one by one because the view's pitch may differ from the width, while
        // WriteFrame needs them packed.
        for (int row = 0; row < anim->height; ++row) {
            const uint8_t* line = view.Offset() + row * view.Pitch();
            pixels.insert(pixels.end(), line, line + anim->width);
        }
        // The palette is passed on only if the animation has one; otherwise the zero-filled buffer
        // would be stored as real colours.
        if (!WriteFrame(FrameName(prefix, n), anim->width, anim->height, pixels.data(),
                        AnimHasPalette(anim) ? palette.data() : nullptr)) {
            result = 1;
        }
    }
    AnimFileClose(anim);
    return result;
}

int ZvaInfo(std::span<const char* const> args) {
    if (args.size() != 1) return 2;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(args[0], file)) return KvtoolFail("cannot read %s", args[0]);
    // The 8 extra bytes make room for the first two 32-bit entries that follow the header.
    if (file.size() < kZvaHeaderSize + 8) return KvtoolFail("%s: too short for a ZVA file", args[0]);
    const uint8_t* h = file.data();
    const unsigned frames = ReadLittle16(h);
    // The 32-bit entry at byte 14 decides the last line: zero means that no first frame is stored,
    // otherwise a flag tells whether it is xored or copied.
    std::printf("frames %u\nposition %u, %u\nsize %u x %u\nwork size %u\npalette %s\nfirst frame %s\n",
                frames, ReadLittle16(h + 2), ReadLittle16(h + 4), ReadLittle16(h + 6), ReadLittle16(h + 8),
                ReadLittle16(h + 10), (ReadLittle16(h + 12) & kZvaHasPalette) ? "yes" : "no",
                ReadLittle32(h + 14) == 0                    ? "none"
                : (ReadLittle16(h + 12) & kZvaXorFirstFrame) ? "xored"
                                                             : "copied");
    // Entries after the header take 4 bytes each. With 10 frames the one read here starts 4 * 11 =
    // 44 bytes after the header, and a value other than zero means there is a loop delta. A file
    // that ends before this entry gets no loop line.
    const size_t last = kZvaHeaderSize + 4 * (frames + 1);
    if (last + 4 <= file.size()) std::printf("loop delta %s\n", ReadLittle32(h + last) ? "yes" : "no");
    return 0;
}

// The player's file callback over a file of the host.
int32_t HostFileIo(MovieHandle* handle, int32_t operation, void* buffer, int32_t size) {
    // Returns 0 for success and -1 for failure. The FILE belongs to VqaDecode, which opens it
    // before the player starts and closes it after the handle is destroyed, so the open request
    // only checks that it is there and the close request does nothing.
    auto* file = static_cast<std::FILE*>(handle->fileObject);
    switch (operation) {
        case kMovieFileOpen: return file ? 0 : -1;
        case kMovieFileClose: return 0;
        case kMovieFileRead:
            // A short read is a failure: 90 bytes where 100 were asked for give -1.
            return file && std::fread(buffer, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size)
                       ? 0
                       : -1;
        case kMovieFileSkip:
            // The buffer carries no data here and serves as a flag: non-null moves by size from
            // the current position, null moves to size counted from the start of the file.
            return file && std::fseek(file, size, buffer ? SEEK_CUR : SEEK_SET) == 0 ? 0 : -1;
        default: return -1;
    }
}

int VqaEncode(std::span<const char* const> args) {
    const CommandArguments arguments(args);
    if (arguments.positional.size() < 2) return 2;
    const std::vector<std::string> inputs(arguments.positional.begin() + 1, arguments.positional.end());
    std::vector<platform::IndexedImage> images;
    if (!ReadFrames(inputs, images)) return 1;
    VqaSource source;
    source.width = images[0].width;
    source.height = images[0].height;
    source.frameRate = arguments.Number("fps", 15);
    source.groupSize = arguments.Number("group", 8);
    if (arguments.Malformed()) return 2;
    // Unlike a ZVA file, a movie gets a palette for each frame. Both lists grow together, so
    // palettes[i] belongs to frames[i].
    for (const auto& image : images) {
        source.frames.push_back(image.pixels);
        source.palettes.push_back(PaletteFromPng(image));
    }
    const std::string audio = arguments.Text("audio");
    if (!audio.empty()) {
        std::vector<uint8_t> bytes;
        platform::WavData wav;
        std::string error;
        // When the file cannot be read, DecodeWav is not run and error stays empty, so the message
        // ends without a reason.
        if (!ReadWholeFile(audio, bytes) || !platform::DecodeWav(bytes, &wav, &error)) {
            return KvtoolFail("%s: not a WAV file this tool reads %s", audio.c_str(), error.c_str());
        }
        source.hasAudio = true;
        source.audio.rate = wav.rate;
        source.audio.channels = wav.channels;
        source.audio.bits = wav.bits;
        source.audio.bytes = std::move(wav.bytes);
        const std::string codec = arguments.Text("codec");
        // Any text other than "raw" and "delta8" selects ADPCM.
        source.audioCodec = codec == "raw"      ? VqaAudioCodec::Raw
                            : codec == "delta8" ? VqaAudioCodec::Delta8
                                                : VqaAudioCodec::Adpcm;
    }
    const std::string captions = arguments.Text("captions");
    if (!captions.empty()) {
        // One caption a line: FIRST LAST FLAGS LETTERS X Y BACKGROUND FOREGROUND TEXT, "|" for a new line.
        std::FILE* in = std::fopen(captions.c_str(), "r");
        if (!in) return KvtoolFail("cannot read %s", captions.c_str());
        char line[512];
        while (std::fgets(line, sizeof line, in)) {
            unsigned v[8];
            int used = 0;
            // sscanf does not count %n, so a complete line gives 8. The blank before %n skips the
            // spaces, which makes used the offset of the text: for "1 30 0 0 10 180 0 15
            // Hello|you" it is 21, where "Hello" starts. Lines starting with '#' and lines without
            // eight numbers are skipped.
            if (line[0] == '#' || std::sscanf(line, "%u %u %u %u %u %u %u %u %n", &v[0], &v[1], &v[2], &v[3],
                                              &v[4], &v[5], &v[6], &v[7], &used) != 8) {
                continue;
            }
            // The text is copied out of line, so the next fgets can reuse the buffer.
            VqaCaption c{
                static_cast<uint16_t>(v[0]), static_cast<uint16_t>(v[1]), static_cast<uint8_t>(v[2]),
                static_cast<uint8_t>(v[3]),  static_cast<uint16_t>(v[4]), static_cast<uint16_t>(v[5]),
                static_cast<uint8_t>(v[6]),  static_cast<uint8_t>(v[7]),  line + used};
            while (!c.text.empty() && (c.text.back() == '\n' || c.text.back() == '\r')) c.text.pop_back();
            // Done after the line's own ending has been trimmed: a '|' at the end of the text
            // would otherwise become a carriage return and be trimmed with it.
            for (char& ch : c.text) ch = ch == '|' ? '\r' : ch;
            source.captions.push_back(std::move(c));
        }
        std::fclose(in);
    }
    std::vector<uint8_t> file;
    std::string error;
    if (!WriteVqa(source, file, error)) return KvtoolFail("%s", error.c_str());
    if (!WriteWholeFile(arguments.positional[0], file))
        return KvtoolFail("cannot write %s", arguments.positional[0].c_str());
    return 0;
}

// The decoded frames go to PNG files as the frame callback sees them.
struct DecodeState {
    std::string prefix;
    int width = 0, height = 0;
    // The latest palette reported by the player. DecodeFrame writes each frame with the colours in
    // force at that moment, so a palette has to arrive before the frames that use it.
    uint8_t palette[768] = {};
    // Set when a PNG could not be written; the reason has been printed by then.
    bool failed = false;
    int32_t written = 0;  // the frames written so far, in order
    // Borrowed from VqaDecode, which creates and destroys it.
    MovieHandle* handle = nullptr;
} decode;

int32_t DecodePalette(int32_t event, const uint8_t* data, int32_t size) {
    // Copies no more than the 768 bytes the buffer holds. A shorter palette replaces the first
    // entries and leaves the others as they were. Other events are ignored.
    if (event == 1 && data) std::memcpy(decode.palette, data, static_cast<size_t>(std::min(size, 768)));
    return 0;
}

// Takes the picture from the stream's image buffer and ignores the pointer it is given. A failed
// write is also noted in decode.failed, which VqaDecode tests before it looks at the result of
// MoviePlay.
int32_t DecodeFrame(uint8_t*, int32_t frame) {
    const uint8_t* image = decode.handle->stream->imageBuffer;
    if (!WriteFrame(FrameName(decode.prefix, frame), decode.width, decode.height, image, decode.palette)) {
        decode.failed = true;
        return 1;
    }
    ++decode.written;
    return 0;
}

// The movie's sound, decoded chunk by chunk as the player decodes it.
bool DecodeMovieAudio(const std::string& path, const std::string& out) {
    std::vector<uint8_t> file;
    if (!ReadWholeFile(path, file) || file.size() < 12) return false;
    platform::WavData wav;
    AdpcmState adpcm;
    bool header = false;
    // The first 12 bytes are the FORM id, its size and the form type, as VqaInfo checks them.
    // After that each chunk has an 8-byte head, a big-endian id and size, followed by its data.
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint32_t id = ReadBig32(file.data() + at);
        const uint32_t size = ReadBig32(file.data() + at + 4);
        // The loop condition guarantees at + 8 <= file.size(), so this subtraction cannot wrap,
        // and a huge size cannot overflow the test. A chunk cut short ends the walk, and the sound
        // collected so far is still written.
        if (size > file.size() - at - 8) break;
        const uint8_t* data = file.data() + at + 8;
        if (id == MovieChunkId("VQHD") && size == kMovieHeaderSize) {
            const MovieHeader h = ParseMovieHeader(data);
            // For version 1 and below the sound format is fixed at 22050 Hz, one channel and 8
            // bits, and the header's sound fields are not used.
            wav.rate = h.version <= 1 ? 22050 : h.audioRate;
            wav.channels = h.version <= 1 ? 1 : h.audioChannels;
            wav.bits = h.version <= 1 ? 8 : h.audioBits;
            adpcm.bits = static_cast<uint16_t>(wav.bits);
            adpcm.channels = static_cast<uint16_t>(wav.channels);
            // Set up once at the header and then carried from one SND2 chunk to the next, because
            // ADPCM samples build on the ones before. Starting afresh at each chunk would break
            // the sound at its edges.
            AdpcmInit(&adpcm);
            // Sound chunks before this point are skipped, since their sample format is not known
            // yet.
            header = true;
        } else if (header && id == MovieChunkId("SND0")) {
            // SND0 holds plain samples, which are appended unchanged.
            wav.bytes.insert(wav.bytes.end(), data, data + size);
        } else if (header && id == MovieChunkId("SND1") && size >= 4) {
            // SND1 begins with two little-endian sizes, unpacked and then packed. Equal sizes mean
            // plain samples: 1000 and 1000 are copied, while 1000 and 400 go through Delta8Decode.
            const uint16_t unpacked = ReadLittle16(data);
            const uint16_t packed = ReadLittle16(data + 2);
            std::vector<uint8_t> pcm(unpacked);
            if (unpacked == packed && packed <= size - 4) {
                std::memcpy(pcm.data(), data + 4, packed);
            } else {
                // The input is capped at what the chunk holds after its two sizes. The test for
                // size >= 4 above keeps size - 4 from wrapping.
                Delta8Decode(data + 4, static_cast<int>(std::min<uint32_t>(packed, size - 4)), pcm.data(),
                             unpacked);
            }
            wav.bytes.insert(wav.bytes.end(), pcm.begin(), pcm.end());
        } else if (header && id == MovieChunkId("SND2")) {
            // Each byte holds two 4-bit codes and each code gives one sample. 100 bytes become 200
            // samples: 100 * 16 / 4 = 400 bytes at 16 bits, or 100 * 8 / 4 = 200 bytes at 8 bits.
            std::vector<uint8_t> pcm(size * static_cast<uint32_t>(wav.bits) / 4);
            adpcm.source = data;
            adpcm.destination = pcm.data();
            AdpcmDecode(&adpcm, static_cast<int>(pcm.size()), static_cast<int>(size));
            wav.bytes.insert(wav.bytes.end(), pcm.begin(), pcm.end());
        }
        // Chunk data is padded to an even length that the size does not include: sizes 5 and 6
        // both advance by 8 + 6 = 14 bytes.
        at += 8 + ((size + 1) & ~1u);
    }
    // Without a header the sample format is unknown, so no WAV file is written and the result is
    // false.
    return header && platform::WriteWavFile(out, wav);
}

int VqaDecode(std::span<const char* const> args) {
    const CommandArguments arguments(args);
    if (arguments.positional.size() != 2) return 2;
    const std::string path = arguments.positional[0];
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return KvtoolFail("cannot read %s", path.c_str());
    MovieHandle* handle = MovieCreate();
    handle->fileObject = in;
    // The file and the handler must both be in place before MovieOpen, whose requests are answered
    // by HostFileIo.
    MovieSetIoHandler(handle, HostFileIo);
    // Frames are drawn into the image buffer, one by one, with no sound and no clock.
    MovieConfig config;
    MovieDefaultConfig(&config);
    // Frames must not be skipped to keep time: each one has to reach DecodeFrame, or a PNG would
    // be missing from the sequence.
    config.drawFlags = kMovieDrawBuffered | kMovieDrawNeverSkip;
    config.optionFlags = kMovieSingleStep;
    config.retraceSense = 0;
    config.notifyFlags = kMovieNotifyPalette;
    config.eventCallback = DecodePalette;
    config.frameCallback = DecodeFrame;
    // The callbacks receive no user pointer, so what they need lives in this global. It is reset
    // and given the prefix and handle before MovieOpen; the size follows when the header has been
    // read.
    decode = DecodeState{};
    decode.prefix = arguments.positional[1];
    decode.handle = handle;
    platform::UseVirtualRetrace(true);
    int result = 0;
    const int32_t opened = MovieOpen(handle, path.c_str(), &config);
    if (opened != kMovieOk) {
        result = KvtoolFail("%s: the movie cannot be opened (%d)", path.c_str(), opened);
    } else {
        // The header is valid only after a successful MovieOpen, and DecodeFrame needs the size as
        // soon as MoviePlay starts.
        decode.width = handle->header.width;
        decode.height = handle->header.height;
        const int32_t played = MoviePlay(handle, kMoviePlayAll);
        // A movie that stops before its last frame (cut short, or a frame that cannot be read)
        // ends the decoding at the first frame missing.
        if (decode.failed) {
            result = 1;
        } else if ((played != kMovieOk && played != kMovieEnded) || decode.written < handle->header.frames) {
            // Frames count from 0, so the number written is also the number of the first one
            // missing: after frames 0 to 11, written is 12 and frame 12 is named.
            result = KvtoolFail("%s: frame %d cannot be made (%d)", path.c_str(), decode.written, played);
        }
    }
    // The handle goes first, while the file it refers to is still open.
    MovieDestroy(handle);
    std::fclose(in);
    const std::string audio = arguments.Text("audio");
    // The sound is a second pass over the file, independent of the player, and is made only when
    // all the frames came out.
    if (result == 0 && !audio.empty() && !DecodeMovieAudio(path, audio))
        result = KvtoolFail("cannot write %s", audio.c_str());
    return result;
}

int VqaInfo(std::span<const char* const> args) {
    if (args.size() != 1) return 2;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(args[0], file)) return KvtoolFail("cannot read %s", args[0]);
    if (file.size() < 12 || ReadBig32(file.data()) != MovieChunkId("FORM") ||
        ReadBig32(file.data() + 8) != MovieChunkId("WVQA")) {
        return KvtoolFail("%s: not a VQA movie", args[0]);
    }
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint32_t id = ReadBig32(file.data() + at);
        const uint32_t size = ReadBig32(file.data() + at + 4);
        // The header chunk must lie wholly inside the file before it is parsed. Other chunks are
        // stepped over by their size, and the loop ends once that leads past the end.
        if (id == MovieChunkId("VQHD") && size == kMovieHeaderSize && at + 8 + size <= file.size()) {
            const MovieHeader h = ParseMovieHeader(file.data() + at + 8);
            std::printf(
                "version %u\nframes %u\nsize %u x %u\nblocks %u x %u\nframe rate %u\ngroup size %u\n"
                "codebook entries %u\naudio %s",
                h.version, h.frames, h.width, h.height, h.blockWidth, h.blockHeight, h.frameRate, h.groupSize,
                h.codebookEntries, (h.flags & kMovieHasAudio) ? "" : "none\n");
            // For a movie with sound the text above stops after "audio ", and this completes the
            // line.
            if (h.flags & kMovieHasAudio)
                std::printf("%u Hz, %u channels, %u bits\n", h.audioRate, h.audioChannels, h.audioBits);
            return 0;
        }
        at += 8 + ((size + 1) & ~1u);
    }
    return KvtoolFail("%s: no movie header", args[0]);
}

const KvtoolCommand kZvaEncode("zva", "encode", "OUT.ZVA IN.png... [--loop] [--no-palette] [--x=N] [--y=N]",
                               ZvaEncode);
const KvtoolCommand kZvaDecode("zva", "decode", "IN.ZVA OUT_PREFIX", ZvaDecode);
const KvtoolCommand kZvaInfo("zva", "info", "IN.ZVA", ZvaInfo);
const KvtoolCommand kVqaEncode(
    "vqa", "encode",
    "OUT.VQA IN.png... [--fps=N] [--group=N] [--audio=IN.wav] [--codec=adpcm|delta8|raw] "
    "[--captions=FILE]",
    VqaEncode);
const KvtoolCommand kVqaDecode("vqa", "decode", "IN.VQA OUT_PREFIX [--audio=OUT.wav]", VqaDecode);
const KvtoolCommand kVqaInfo("vqa", "info", "IN.VQA", VqaInfo);

}  // namespace
