// Writes a seed corpus for every fuzz target: valid files of each variant its reader knows, made by
// our own writers, one directory per target under the directory given on the command line.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/picture.h"
#include "platform/png_file.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/icon_set_writer.h"
#include "tools/lib/keyframe_shape_writer.h"
#include "tools/lib/mix_writer.h"
#include "tools/lib/picture_writer.h"
#include "tools/lib/run_copy_compressor.h"
#include "tools/lib/shape_file_writer.h"
#include "tools/lib/strings_writer.h"
#include "tools/lib/xor_delta_differ.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string root;
bool failed = false;

void Fail(const std::string& what) {
    std::fprintf(stderr, "seed_corpus: %s\n", what.c_str());
    failed = true;
}

void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
    const std::string dir = root + "/" + target;
    mkdir(root.c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    const std::string path = dir + "/seed_" + name;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) Fail("cannot write " + path);
    if (out) std::fclose(out);
}

void Write(const std::string& target, const std::string& name, const std::string& text) {
    Write(target, name, Bytes(text.begin(), text.end()));
}

// A picture of flat bands, stripes and a gradient, with `colours` colours.
Bytes Picture(int width, int height, int colours) {
    Bytes pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int v = y < height / 3 ? y / 8 : y < 2 * height / 3 ? (x / 8 + y / 8) % 5 : x * 3 / 4;
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(v % colours);
        }
    }
    return pixels;
}

Bytes Palette() {
    Bytes palette(768);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>((i * 5) % 64);
    return palette;
}

void Pictures() {
    const Bytes picture = Picture(320, 200, 256);
    const Bytes palette = Palette();
    Write("fuzz_picture_load", "cps_runcopy", WriteCps(picture, 4, palette.data()));
    Write("fuzz_picture_load", "cps_runcopy_no_palette", WriteCps(picture, 4, nullptr));
    Write("fuzz_picture_load", "cps_stored", WriteCps(Picture(320, 200, 4), 0, nullptr));
    Write("fuzz_picture_load", "ilbm_2_planes",
          WriteIlbm(Picture(320, 200, 4), 2, false, IffCompression::kByteRun, palette.data()));
    Write("fuzz_picture_load", "ilbm_8_planes_masked",
          WriteIlbm(picture, 8, true, IffCompression::kByteRun, palette.data()));
    Write("fuzz_picture_load", "ilbm_raw",
          WriteIlbm(Picture(320, 200, 2), 1, false, IffCompression::kNone, nullptr));
    Write("fuzz_picture_load", "pbm_packed", WritePbm(picture, IffCompression::kByteRun, palette.data()));
    Write("fuzz_picture_load", "pbm_raw", WritePbm(Picture(320, 200, 16), IffCompression::kNone, nullptr));
}

void Archives() {
    Bytes archive;
    std::string error;
    const std::vector<MixMember> members = {
        {"A", {1, 2, 3}}, {"AB", Bytes(40, 7)}, {"X.Y", Bytes(300, 9)}, {"GENERAL.MIX", {}}};
    if (!PackMixArchive(members, archive, error)) Fail(error);
    Write("fuzz_mix_archive", "four_members", archive);
    if (!PackMixArchive({{"ABCD", Bytes(5000, 3)}}, archive, error)) Fail(error);
    Write("fuzz_mix_archive", "one_member", archive);
    if (!PackMixArchive({}, archive, error)) Fail(error);
    Write("fuzz_mix_archive", "empty", archive);
}

void Fonts() {
    for (const int height : {6, 8, 12}) {
        FontDesign design;
        design.height = height;
        for (int code = 0; code < 256; ++code) {
            const int width = code < 32 ? 0 : 2 + code % 6;
            design.widths[code] = width;
            design.cells[code].assign(static_cast<size_t>(width) * height, 0);
            for (size_t i = 0; i < design.cells[code].size(); ++i)
                design.cells[code][i] = static_cast<uint8_t>((i * 7 + code) % 4);
        }
        Bytes font;
        std::string error;
        if (!BuildFontFile(design, font, error)) Fail(error);
        Write("fuzz_font", "height_" + std::to_string(height), font);
    }
}

void IconSets() {
    IconSetSource source;
    source.pixels = Picture(24, 24 * 3, 200);
    source.transparency = {0, 1, 0};
    Write("fuzz_icon_set", "no_map", BuildIconSetFile(source));
    source.map = {2, 0, 1, 255, 1};
    Write("fuzz_icon_set", "mapped", BuildIconSetFile(source));
    source.width = 8;
    source.height = 8;
    source.pixels = Picture(8, 16, 5);
    source.map = {1, 0};
    source.transparency = {1, 1};
    Write("fuzz_icon_set", "small_icons", BuildIconSetFile(source));
}

std::vector<Bytes> UnitFrames(int count, int size) {
    std::vector<Bytes> frames;
    for (int f = 0; f < count; ++f) {
        Bytes frame(static_cast<size_t>(size) * size, 0);
        for (int y = size / 4; y < 3 * size / 4; ++y) {
            for (int x = size / 4 + f % 4; x < 3 * size / 4; ++x)
                frame[y * size + x] = static_cast<uint8_t>(100 + (x * y + f) % 12);
        }
        frames.push_back(frame);
    }
    return frames;
}

void Shapes() {
    const std::vector<Bytes> frames = UnitFrames(6, 16);
    std::vector<KeyframeKind> kinds = {KeyframeKind::kKey, KeyframeKind::kDeltaOnKey};
    kinds.resize(frames.size(), KeyframeKind::kChained);
    Write("fuzz_keyframe_build", "chained", WriteKeyframeShape(frames, 16, 16, kinds));
    Write("fuzz_keyframe_build", "planned", WriteKeyframeShape(frames, 16, 16, PlanKeyframes(frames, 2)));
    const Bytes palette = Palette();
    Write(
        "fuzz_keyframe_build", "with_palette",
        WriteKeyframeShape(UnitFrames(2, 8), 8, 8, {KeyframeKind::kKey, KeyframeKind::kKey}, palette.data()));

    std::vector<ShapeImage> images;
    for (const Bytes& frame : UnitFrames(3, 12)) images.push_back({12, 12, frame});
    Write("fuzz_shape_file", "packed", WriteShapeFile(images, ShapeStorage::kPacked));
    Write("fuzz_shape_file", "stored", WriteShapeFile(images, ShapeStorage::kStored));
    uint8_t table[16];
    for (int i = 0; i < 16; ++i) table[i] = static_cast<uint8_t>(i == 0 ? 0 : 100 + i);
    Write("fuzz_shape_file", "colour_table", WriteShapeFile(images, ShapeStorage::kPacked, table));
}

void Codecs() {
    const Bytes picture = Picture(64, 40, 256);
    // The decode target takes a big-endian output length before the stream.
    Bytes stream = {0x0A, 0x00};
    const Bytes packed = RunCopyCompress(picture);
    stream.insert(stream.end(), packed.begin(), packed.end());
    Write("fuzz_run_copy_decode", "picture", stream);
    stream = {0x0A, 0x00};
    const Bytes open = RunCopyCompress(picture, RunCopyEnd::kWithoutEndCode);
    stream.insert(stream.end(), open.begin(), open.end());
    Write("fuzz_run_copy_decode", "no_end_code", stream);

    // The delta target takes width, pitch, height and mode bytes before the delta.
    const int width = 40, height = 20;
    const Bytes from = Picture(width, height, 7);
    Bytes to = from;
    for (size_t i = 0; i < to.size(); i += 9) to[i] = static_cast<uint8_t>(to[i] + 3);
    for (const auto& [name, mode] :
         {std::pair{"xor", XorDeltaMode::kXor}, std::pair{"store", XorDeltaMode::kStore}}) {
        Bytes input = {static_cast<uint8_t>(width - 1), 0, static_cast<uint8_t>(height - 1),
                       static_cast<uint8_t>(mode == XorDeltaMode::kStore)};
        const Bytes delta = XorDeltaDiff(from.data(), to.data(), to.size(), mode);
        input.insert(input.end(), delta.begin(), delta.end());
        Write("fuzz_xor_delta", name, input);
    }
}

void Texts() {
    const std::vector<std::string> texts = {"",          "Mission accomplished.",           "Building",
                                            "Low power", std::string("Line one\rline two"), "%d credits"};
    Bytes table;
    std::string error;
    if (!BuildStringTable(texts, table, error)) Fail(error);
    Write("fuzz_string_table", "six_texts", table);
    if (!BuildStringTable(std::vector<std::string>{"", "only"}, table, error)) Fail(error);
    Write("fuzz_string_table", "one_text", table);

    Write("fuzz_input_script", "keys_and_mouse",
          "# a short session\n"
          "0 move 160 100\n"
          "10 click left 20 30\n"
          "12 key a\n"
          "15 down escape\n"
          "16 up escape\n"
          "20 press right 319 199\n"
          "21 release right 0 0\n"
          "30 repeat 7\n"
          "40 quit\n");

    platform::IndexedImage image;
    image.width = 16;
    image.height = 8;
    image.pixels = Picture(16, 8, 4);
    image.paletteCount = 4;
    for (int i = 0; i < 12; ++i) image.palette[i] = static_cast<uint8_t>(i * 20);
    Bytes png;
    if (!platform::EncodePng(image, png)) Fail("PNG");
    Write("fuzz_png_decode", "indexed_4", png);
    image.paletteCount = 256;
    image.pixels = Picture(16, 8, 256);
    if (!platform::EncodePng(image, png)) Fail("PNG");
    Write("fuzz_png_decode", "indexed_256", png);
}

// The twelve global-channel commands, each with a name and plausible fields (written out here, as a
// peer would send them).
void MultiplayerMessages() {
    Bytes all;
    for (uint8_t command = 0; command < 12; ++command) {
        Bytes bytes(46, 0);
        bytes[0] = command;
        const char name[] = "Player";
        std::copy(name, name + 6, bytes.begin() + 1);
        bytes[13] = 1;                                  // version, house or scenario
        bytes[14] = static_cast<uint8_t>(command % 6);  // colour
        bytes[17] = 1;                                  // open flag
        bytes[22] = 3;                                  // tech level
        if (command == 10) {
            const char text[] = "hello";
            std::copy(text, text + 5, bytes.begin() + 13);
            bytes[41] = 0x21;
        }
        all.insert(all.end(), bytes.begin(), bytes.end());
        Write("fuzz_global_packet", "command_" + std::to_string(command), bytes);
    }
    Write("fuzz_global_packet", "all_commands", all);
    Write("fuzz_multiplayer_settings", "sections",
          "[MultiPlayer]\r\nHandle=Noname\r\nColor=2\r\nSide=1\r\nPhoneIndex=0\r\n"
          "[SerialDefaults]\r\nPort=3f8\r\nIRQ=4\r\nBaud=9600\r\nDialMethod=T\r\n"
          "[InitStrings]\r\n000=ATZ\r\n001=AT&F\r\n"
          "[PhoneBook]\r\n000=BOB|555|3f8|4|9600|T|0|3|*70,\r\n001=||0\r\n"
          "[SyncBug]\r\nFrame=10\r\nType=UNIT\r\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    root = argv[1];
    Pictures();
    Archives();
    Fonts();
    IconSets();
    Shapes();
    Codecs();
    Texts();
    MultiplayerMessages();
    return failed ? 1 : 0;
}
