// Writes a seed corpus for every fuzz target: valid files of each variant its reader knows, made by
// our own writers, one directory per target under the directory given on the command line.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/game_build.h"
#include "core/picture.h"
#include "interface/recording.h"
#include "net/ipx_manager.h"
#include "net/serial_connection.h"
#include "objects/radio_object.h"
#include "platform/png_file.h"
#include "tools/lib/aud_writer.h"
#include "tools/lib/file_io.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/icon_set_writer.h"
#include "tools/lib/keyframe_shape_writer.h"
#include "tools/lib/mix_writer.h"
#include "tools/lib/picture_writer.h"
#include "tools/lib/run_copy_compressor.h"
#include "tools/lib/scenario_runner.h"
#include "tools/lib/scenario_writer.h"
#include "tools/lib/shape_file_writer.h"
#include "tools/lib/strings_writer.h"
#include "tools/lib/vqa_writer.h"
#include "tools/lib/xor_delta_differ.h"
#include "tools/lib/zva_writer.h"
#include "world/cell.h"
#include "world/game_event.h"
#include "world/game_session.h"
#include "world/game_state.h"
#include "world/game_world.h"
#include "world/house.h"
#include "world/save_game.h"
#include "world/scenario_state.h"
#include "world/world_state.h"

// The seeds are files of the reference build.
const GameVersion kGameBuild = GameVersion::V122;

namespace {

using Bytes = std::vector<uint8_t>;

// Set once by main before the first writer runs; Write reads it for every path.
std::string root;
// Goes from false to true and never back. One seed that cannot be made does not stop the others,
// but main still ends with status 1.
bool failed = false;

// Reports and returns. A caller that must not go on after a failure has to return or continue by
// itself, as PlayedSaves does.
void Fail(const std::string& what) {
    std::fprintf(stderr, "seed_corpus: %s\n", what.c_str());
    failed = true;
}

// The file lands at root/target/seed_name, and a second call with the same target and name
// replaces the first file.
void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
    const std::string dir = root + "/" + target;
    // The results of both mkdir calls are ignored, since the directories exist from the second
    // call on. A directory that could not be made shows up when fopen fails below. Only one level
    // is made at a time, so the parent of root must exist already.
    mkdir(root.c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    const std::string path = dir + "/seed_" + name;
    FILE* out = std::fopen(path.c_str(), "wb");
    // An empty vector counts as success: zero bytes asked for, zero written. The "unchanged" seed
    // of SavedGames needs this.
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) Fail("cannot write " + path);
    if (out) std::fclose(out);
}

// Stores the characters alone; no terminating zero is added.
void Write(const std::string& target, const std::string& name, const std::string& text) {
    Write(target, name, Bytes(text.begin(), text.end()));
}

// A picture of flat bands, stripes and a gradient, with `colours` colours.
Bytes Picture(int width, int height, int colours) {
    // Rows follow each other without padding, so the pixel at x, y is at y * width + x.
    Bytes pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // For 320x200 the bands are rows 0 to 65 (values 0 to 8, one step every 8 rows), rows
            // 66 to 132 (8x8 squares of values 0 to 4) and rows 133 to 199 (a ramp from 0 to 239
            // across the row). The modulo then folds this into the colour count, which must be
            // from 1 to 256 for the values to fit a byte.
            const int v = y < height / 3 ? y / 8 : y < 2 * height / 3 ? (x / 8 + y / 8) % 5 : x * 3 / 4;
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(v % colours);
        }
    }
    return pixels;
}

// 256 colours of three bytes. The modulo keeps each component in the 0 to 63 range of a VGA
// palette: byte 12 is 60, byte 13 is 65 % 64 = 1.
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
    // The colour count goes with the plane count: 4 colours need 2 planes, 256 need 8, and the raw
    // one below uses 2 colours in 1 plane. Change both together, or pixel values will not fit the
    // planes.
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
    // Sizes of 3, 40, 300 and 0 bytes give each member a different length, and the last one gives
    // the reader an entry without data.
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
    // The design is made anew for each height, so no cell of one font is left over in the next.
    for (const int height : {6, 8, 12}) {
        FontDesign design;
        design.height = height;
        for (int code = 0; code < 256; ++code) {
            // Codes below 32 get width 0 and so an empty cell. The others are 2 to 7 wide: code 32
            // gives 2 + 2 = 4, code 65 gives 2 + 5 = 7.
            const int width = code < 32 ? 0 : 2 + code % 6;
            design.widths[code] = width;
            design.cells[code].assign(static_cast<size_t>(width) * height, 0);
            // Pixels stay in 0 to 3. Adding the code shifts the pattern, so that neighbouring
            // characters differ: the first pixel of code 65 is 1, that of code 66 is 2.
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
    // Three icons of 24x24 stacked in one column, with one transparency entry for each. Width and
    // height keep the defaults of IconSetSource until the small icons below.
    source.pixels = Picture(24, 24 * 3, 200);
    source.transparency = {0, 1, 0};
    Write("fuzz_icon_set", "no_map", BuildIconSetFile(source));
    // Five map positions over three icons: the order is mixed, icon 1 is used twice, and 255 is no
    // index of an icon here.
    source.map = {2, 0, 1, 255, 1};
    Write("fuzz_icon_set", "mapped", BuildIconSetFile(source));
    // The same source is used again, so all that depends on the icon size must change with it:
    // 8x16 pixels make two icons, hence two transparency entries and a map that uses only 0 and 1.
    source.width = 8;
    source.height = 8;
    source.pixels = Picture(8, 16, 5);
    source.map = {1, 0};
    source.transparency = {1, 1};
    Write("fuzz_icon_set", "small_icons", BuildIconSetFile(source));
}

// Square frames of a block on a ground of 0. From frame to frame the left edge and the colours
// change, so that deltas between frames have something to hold.
std::vector<Bytes> UnitFrames(int count, int size) {
    std::vector<Bytes> frames;
    for (int f = 0; f < count; ++f) {
        Bytes frame(static_cast<size_t>(size) * size, 0);
        for (int y = size / 4; y < 3 * size / 4; ++y) {
            // In a 16-pixel frame the block covers rows 4 to 11 and ends at column 11. It begins
            // at column 4 in frame 0, 5 in frame 1, 7 in frame 3 and 4 again in frame 4. Colours
            // run from 100 to 111: frame 1 at x 5, y 4 has 100 + 21 % 12 = 109.
            for (int x = size / 4 + f % 4; x < 3 * size / 4; ++x)
                frame[y * size + x] = static_cast<uint8_t>(100 + (x * y + f) % 12);
        }
        frames.push_back(frame);
    }
    return frames;
}

void Shapes() {
    const std::vector<Bytes> frames = UnitFrames(6, 16);
    // The resize keeps these two kinds and fills up the rest, so the six frames are one key, one
    // delta on the key and four chained. The list must be as long as the frame list.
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
    // Entry 0 stays 0, and the others run from 101 to 115.
    for (int i = 0; i < 16; ++i) table[i] = static_cast<uint8_t>(i == 0 ? 0 : 100 + i);
    Write("fuzz_shape_file", "colour_table", WriteShapeFile(images, ShapeStorage::kPacked, table));
}

void Codecs() {
    // 64 * 40 = 2560 pixels, which is 0x0A00, the two bytes put before each stream below. Another
    // picture size needs another prefix.
    const Bytes picture = Picture(64, 40, 256);
    // The decode target takes a big-endian output length before the stream.
    Bytes stream = {0x0A, 0x00};
    const Bytes packed = RunCopyCompress(picture);
    stream.insert(stream.end(), packed.begin(), packed.end());
    Write("fuzz_run_copy_decode", "picture", stream);
    // Starts again from the prefix alone, as the insert above has appended the first stream.
    stream = {0x0A, 0x00};
    // The same pixels without the closing code, so the stream itself does not tell where it ends.
    const Bytes open = RunCopyCompress(picture, RunCopyEnd::kWithoutEndCode);
    stream.insert(stream.end(), open.begin(), open.end());
    Write("fuzz_run_copy_decode", "no_end_code", stream);

    // The delta target takes width, pitch, height and mode bytes before the delta.
    const int width = 40, height = 20;
    const Bytes from = Picture(width, height, 7);
    Bytes to = from;
    // Bytes 0, 9, 18 and so on up to 792 change, 89 of the 800, so the delta has to mix skipped
    // runs with changed bytes. The source values are at most 6, so adding 3 never wraps.
    for (size_t i = 0; i < to.size(); i += 9) to[i] = static_cast<uint8_t>(to[i] + 3);
    for (const auto& [name, mode] :
         {std::pair{"xor", XorDeltaMode::kXor}, std::pair{"store", XorDeltaMode::kStore}}) {
        // The target computes 1 + byte % 64 for width and height, so 39 and 19 stand for 40 and
        // 20; this holds for sizes from 1 to 64. The second byte is the extra pitch: 0 leaves no
        // gutter, which fits a delta made over 800 bytes without a gap. The lowest bit of the last
        // byte chooses store mode.
        Bytes input = {static_cast<uint8_t>(width - 1), 0, static_cast<uint8_t>(height - 1),
                       static_cast<uint8_t>(mode == XorDeltaMode::kStore)};
        const Bytes delta = XorDeltaDiff(from.data(), to.data(), to.size(), mode);
        input.insert(input.end(), delta.begin(), delta.end());
        Write("fuzz_xor_delta", name, input);
    }
}

void Texts() {
    // Besides plain texts there are an empty one, one with a carriage return inside and one with a
    // percent sign.
    const std::vector<std::string> texts = {"",          "Mission accomplished.",           "Building",
                                            "Low power", std::string("Line one\rline two"), "%d credits"};
    Bytes table;
    std::string error;
    if (!BuildStringTable(texts, table, error)) Fail(error);
    Write("fuzz_string_table", "six_texts", table);
    if (!BuildStringTable(std::vector<std::string>{"", "only"}, table, error)) Fail(error);
    Write("fuzz_string_table", "one_text", table);

    // The mouse positions include both corners of a 320x200 screen, 0 0 and 319 199.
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
    // Pixel values must stay below paletteCount, so the picture has 4 colours here, and the pixels
    // are replaced together with the count further down.
    image.pixels = Picture(16, 8, 4);
    image.paletteCount = 4;
    // Four colours of three bytes, with components from 0 to 220.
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
        // Each message has 46 bytes, and what is not set below stays 0. The zero after the six
        // letters copied from byte 1 on also ends the name.
        Bytes bytes(46, 0);
        bytes[0] = command;
        const char name[] = "Player";
        std::copy(name, name + 6, bytes.begin() + 1);
        bytes[13] = 1;                                  // version, house or scenario
        bytes[14] = static_cast<uint8_t>(command % 6);  // colour
        bytes[17] = 1;                                  // open flag
        bytes[22] = 3;                                  // tech level
        // This must follow the fields above: the five letters go to bytes 13 to 17 and replace the
        // values just written to 13, 14 and 17. Byte 18 is still 0 and ends the text.
        if (command == 10) {
            const char text[] = "hello";
            std::copy(text, text + 5, bytes.begin() + 13);
            bytes[41] = 0x21;
        }
        all.insert(all.end(), bytes.begin(), bytes.end());
        Write("fuzz_global_packet", "command_" + std::to_string(command), bytes);
    }
    // The twelve messages one after another, 12 * 46 = 552 bytes.
    Write("fuzz_global_packet", "all_commands", all);
    // The first phone book entry has all its fields, with eight bars between them; the second has
    // only two bars and mostly empty fields.
    Write("fuzz_multiplayer_settings", "sections",
          "[MultiPlayer]\r\nHandle=Noname\r\nColor=2\r\nSide=1\r\nPhoneIndex=0\r\n"
          "[SerialDefaults]\r\nPort=3f8\r\nIRQ=4\r\nBaud=9600\r\nDialMethod=T\r\n"
          "[InitStrings]\r\n000=ATZ\r\n001=AT&F\r\n"
          "[PhoneBook]\r\n000=BOB|555|3f8|4|9600|T|0|3|*70,\r\n001=||0\r\n"
          "[SyncBug]\r\nFrame=10\r\nType=UNIT\r\n");
}

// Lowest byte first, whatever the byte order of the host: 0x00400040 becomes 40 00 40 00.
void Append32(Bytes& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A sawtooth for the audio encoders. Any bit depth other than 8 is written as 16-bit samples.
PcmSound Tone(int bits, int channels, int frames) {
    PcmSound sound;
    sound.bits = bits;
    sound.channels = channels;
    for (int i = 0; i < frames * channels; ++i) {
        // Rises from -125 to 120 in steps of 5 and starts again after 50 samples. The count runs
        // over all channels, so in stereo the left and right samples of one frame are neighbouring
        // steps.
        const int v = (i % 50) * 5 - 125;
        if (bits == 8) {
            // 8-bit samples are unsigned around 128, so they run from 3 to 248.
            sound.bytes.push_back(static_cast<uint8_t>(128 + v));
        } else {
            // 16-bit samples are signed, low byte first. The factor 200 gives -25000 to 24000,
            // which stays inside the range of 16 bits.
            sound.bytes.push_back(static_cast<uint8_t>(v * 200));
            sound.bytes.push_back(static_cast<uint8_t>((v * 200) >> 8));
        }
    }
    return sound;
}

// The sound target: a codec choice (0 delta8, 1 ADPCM, 2 raw), the AUD flags with bit 7 (the body as
// it is), then the body of a file of that codec.
void Sounds() {
    const struct {
        const char* name;
        AudCodec codec;
        uint8_t choice;
        int bits, channels;
    } kinds[] = {{"delta8", AudCodec::Delta8, 0, 8, 1},
                 {"adpcm_8", AudCodec::Adpcm, 1, 8, 1},
                 {"adpcm_16_stereo", AudCodec::Adpcm, 1, 16, 2},
                 {"raw", AudCodec::Raw, 2, 8, 1}};
    for (const auto& kind : kinds) {
        const Bytes file = EncodeAud(Tone(kind.bits, kind.channels, 3000), kind.codec);
        // The header is dropped below, so this byte has to carry what the body alone does not
        // tell: stereo and 16 bits, together with bit 7.
        const uint8_t flags = static_cast<uint8_t>(0x80 | (kind.channels == 2 ? kAudFlagStereo : 0) |
                                                   (kind.bits == 16 ? kAudFlag16Bit : 0));
        Bytes input = {kind.choice, flags};
        // Only the body follows the two bytes. EncodeAud must have returned at least
        // kAudHeaderSize bytes for this range to be valid.
        input.insert(input.end(), file.begin() + kAudHeaderSize, file.end());
        Write("fuzz_aud_decode", kind.name, input);
    }
}

std::vector<Bytes> AnimationFrames(int count, int width, int height) {
    std::vector<Bytes> frames;
    Bytes frame = Picture(width, height, 200);
    for (int n = 0; n < count; ++n) {
        // The changes add up: `frame` lives outside the loop, so each picture is the one before it
        // with 11 added to every seventh pixel, starting at pixel n. Successive frames thus differ
        // in about one pixel of seven. Even frame 0 is no longer the plain picture.
        for (int i = n; i < width * height; i += 7) frame[i] = static_cast<uint8_t>(frame[i] + 11);
        frames.push_back(frame);
    }
    return frames;
}

void Movies() {
    const Bytes palette = Palette();
    struct {
        const char* name;
        bool palette, loop, xorFirst, noFirst;
    } zvas[] = {{"palette_loop", true, true, false, false},
                {"plain", false, false, false, false},
                {"xor_first", true, false, true, false},
                {"no_first_frame", false, true, false, true}};
    for (const auto& kind : zvas) {
        ZvaSource source;
        source.x = 10;
        source.y = 6;
        source.width = 32;
        source.height = 16;
        source.frames = AnimationFrames(5, 32, 16);
        // A pointer into the local palette, which therefore has to outlive the WriteZva call; null
        // stands for a file without a palette.
        source.palette = kind.palette ? palette.data() : nullptr;
        source.loop = kind.loop;
        source.xorFirstFrame = kind.xorFirst;
        source.noFirstFrame = kind.noFirst;
        Bytes file;
        std::string error;
        if (!WriteZva(source, file, error)) Fail(error);
        Write("fuzz_zva_animation", kind.name, file);
    }

    struct {
        const char* name;
        bool audio;
        VqaAudioCodec codec;
        bool pack, containers, captions;
    } vqas[] = {{"silent_packed", false, VqaAudioCodec::Raw, true, false, false},
                {"adpcm_containers", true, VqaAudioCodec::Adpcm, true, true, false},
                {"delta8_unpacked", true, VqaAudioCodec::Delta8, false, false, true},
                {"raw_audio", true, VqaAudioCodec::Raw, true, false, false}};
    for (const auto& kind : vqas) {
        VqaSource source;
        source.width = 32;
        source.height = 16;
        source.groupSize = kVqaSmallestGroup;
        // One frame more than there are slots, so the movie cannot be played without using a slot
        // again.
        source.frames = AnimationFrames(kVqaFrameSlots + 1, 32, 16);
        // One entry for each frame, all empty but the first, so only frame 0 brings a palette.
        source.palettes.assign(source.frames.size(), Bytes());
        source.palettes[0] = palette;
        source.hasAudio = kind.audio;
        // The silent movie is given the tone too; what sets it apart is hasAudio being false.
        source.audio = Tone(8, 1, 2000);
        source.audioCodec = kind.codec;
        source.pack = kind.pack;
        source.frameContainers = kind.containers;
        // The carriage return puts a line break into the caption text.
        if (kind.captions) source.captions.push_back(VqaCaption{1, 4, 0, 0, 8, 4, 0, 15, "Hello\rthere"});
        Bytes file;
        std::string error;
        if (!WriteVqa(source, file, error)) Fail(error);
        Write("fuzz_vqa_movie", kind.name, file);
    }
}

// Input for EncodeScenario, not the text the game reads. Positions after @ and the place of the
// grid must lie in the map rectangle, columns 4 to 33 and rows 4 to 23. Each letter in the grid
// row needs its line in the legend. The closing line end matters as well, since Scenarios appends
// another section to this text.
const char* const kScenarioDescription = R"([Basic]
Name=Seed
Player=GoodGuy
BuildLevel=3
[MAP]
X=4
Y=4
Width=30
Height=20
Theater=TEMPERATE
[Waypoints]
0=@8:8
26=@10:10
[GoodGuy]
Credits=20
Edge=South
[BadGuy]
Credits=30
Edge=North
[INFANTRY]
GoodGuy,E1,256,@10:10,0,Guard,0,None
BadGuy,E3,128,@20:10,2,Hunt,0,None
[STRUCTURES]
GoodGuy,GTWR,256,@8:12,0,None
[Briefing]
A seed for the reader.
[Legend]
w=template W1
t=terrain T01
m=overlay KR4
c=smudge CR1
[Grid]
at=12,15
wt.m.c
)";

// Scenario texts as the game reads them, and the map target's two forms: 33-byte cell records behind
// a first byte below 128, or a scenario's object sections behind one of 128 and more.
void Scenarios() {
    ScenarioFiles files;
    std::string error;
    if (!EncodeScenario(kScenarioDescription, files, error)) Fail(error);
    Write("fuzz_scenario_ini", "single_player", files.ini);
    std::string lf;
    // Dropping the carriage returns leaves the same scenario with bare line feeds.
    for (const char c : files.ini)
        if (c != '\r') lf += c;
    Write("fuzz_scenario_ini", "lf_line_ends", lf);
    // Written out as the game reads it, so the waypoints are plain cell numbers instead of the @
    // positions of a description.
    Write("fuzz_scenario_ini", "multiplayer",
          "[Basic]\r\nPlayer=Multi1\r\n[MAP]\r\nX=2\r\nY=2\r\nWidth=40\r\nHeight=40\r\nTheater=TEMPERATE\r\n"
          "[Waypoints]\r\n0=200\r\n1=900\r\n2=1500\r\n3=2100\r\n");
    ScenarioFiles templates;
    if (!EncodeScenario(std::string(kScenarioDescription) + "[Writer]\nBinary=no\n", templates, error))
        Fail(error);

    // 0x80 is 128, the lowest first byte that selects the sections form; the 0x03 further down
    // selects the cell records.
    Bytes text = {0x80};
    text.insert(text.end(), templates.ini.begin(), templates.ini.end());
    Write("fuzz_map_cells", "scenario_sections", text);
    Bytes cells = {0x03};
    for (int n = 0; n < 256; ++n) {
        // Cleared first, so fields not set here are zero and the seed is the same on every run.
        Cell cell{};
        // Every fifth cell gets template 2 and every ninth overlay 3, starting at cell 0, with 255
        // in the others. Cells 0 and 45 have both.
        cell.templateType = static_cast<uint8_t>(n % 5 == 0 ? 2 : 255);
        cell.icon = static_cast<uint8_t>(n % 4);
        cell.overlay = static_cast<uint8_t>(n % 9 == 0 ? 3 : 255);
        cell.smudge = kNoSmudge;
        uint8_t record[kCellRecordSize];
        WriteCellRecord(cell, record);
        cells.insert(cells.end(), record, record + kCellRecordSize);
    }
    Write("fuzz_map_cells", "cell_records", cells);
}

// The saved-game target reads its input as edits of a valid save: none, a few, and a cut.
void SavedGames() {
    // No bytes at all, which means no edits.
    Write("fuzz_saved_game", "unchanged", Bytes{});
    Write("fuzz_saved_game", "one_edit", Bytes{0x40, 0x00, 0x07});
    Write("fuzz_saved_game", "edits", Bytes{0x00, 0x01, 0xFF, 0x35, 0x00, 0x00, 0x10, 0x02, 0x80});
    Write("fuzz_saved_game", "cut", Bytes{0xFF, 0x00, 0x02, 0x00});
}

// Saved games of the demo missions, each started as the headless runner starts it with every side
// the computer's and saved at several frames: the first frame, as reinforcements arrive and teams
// form, and in the fights. The missions are read from their descriptions, in a folder of their own
// beside the demo data set the build made next to this program.
void PlayedSaves() {
    // A writable array, because mkdtemp puts the final name in place of the six X. Each run gets a
    // folder of its own.
    char pattern[] = "/tmp/korvald_seeds_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        Fail("no folder for the demo missions");
        return;
    }
    const std::string folder = pattern;
    // Passing an error code keeps the filesystem calls from throwing, so a link that cannot be
    // made does not end the program here.
    std::error_code ignored;
    std::filesystem::create_directory_symlink(ProgramFolder() + "/DATA", folder + "/DATA", ignored);
    std::filesystem::create_symlink(ProgramFolder() + "/LOCAL.MIX", folder + "/LOCAL.MIX", ignored);
    const struct {
        const char* name;
        // Frame numbers must rise within a mission, because the world only runs forward between
        // two saves.
        std::vector<uint32_t> frames;
    } missions[] = {{"SCG01EA", {1, 90, 400, 1200}}, {"SCB01EA", {1, 200, 800}}, {"SCG20EA", {60, 270, 450}}};
    char previous[4096];
    // Kept for the way back after the last mission. An empty string marks that the folder is not
    // known, and then no return is tried.
    if (getcwd(previous, sizeof previous) == nullptr) previous[0] = '\0';
    for (const auto& mission : missions) {
        const std::string source = std::string(KORVALD_DEMO_DATA) + "/scenarios/" + mission.name + ".txt";
        std::string text;
        // A file that cannot be opened leaves the text empty, which the check below reports
        // together with encoding errors.
        if (FILE* in = std::fopen(source.c_str(), "rb")) {
            char chunk[4096];
            for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) text.append(chunk, got);
            std::fclose(in);
        }
        ScenarioFiles files;
        std::string error;
        if (text.empty() || !EncodeScenario(text, files, error)) {
            Fail(source + ": " + error);
            continue;
        }
        // Both files carry the mission name, and they have to be in the folder before
        // ReadScenarioByName asks for them.
        const std::string base = folder + "/" + mission.name;
        WriteWholeFile(base + ".INI", Bytes(files.ini.begin(), files.ini.end()));
        if (files.has_binary) WriteWholeFile(base + ".BIN", files.binary);
        // Declared inside the loop, so it is destroyed at the end of each pass, after the game
        // state has been reset.
        ScenarioDataFolder data;
        if (!data.Open(folder)) {
            Fail("cannot enter " + folder);
            continue;
        }
        StartHeadlessWorld(nullptr);
        if (!ReadScenarioByName(mission.name, error)) {
            Fail(std::string(mission.name) + ": " + error);
            continue;
        }
        if (PlayerHouse != nullptr) PlayerHouse->Set(HouseFlag::kHuman, false);
        ClearScenarioSetupState();
        // One run serves all saves of a mission: between the saves at 90 and 400 the world runs
        // 310 more frames. Once the mission is won or lost it stands still, and the files left to
        // write hold that state under the frame number asked for.
        for (const uint32_t frame : mission.frames) {
            while (GameFrame < frame && !GameWinFlag && !GameLoseFlag) RunGameFrame();
            // A new stream for each save, so that a file holds one saved game and not the earlier
            // ones as well.
            MemoryRecordStream stream;
            if (!WriteGameTo(stream, mission.name)) Fail(std::string("cannot save ") + mission.name);
            Write("fuzz_saved_play", std::string(mission.name) + "_" + std::to_string(frame), stream.Bytes());
        }
        // The world lives in globals, so it is cleared before the next mission starts.
        GameRunning = false;
        ResetGameState();
    }
    // Goes back before the folder is removed, so that the process is not left standing in a
    // deleted one.
    if (previous[0] != '\0' && chdir(previous) != 0) Fail("cannot go back to the working folder");
    // Removes the two links themselves; what they point to stays.
    std::filesystem::remove_all(folder, ignored);
}

// Pool blocks as a saved game holds them: a count, then for each object its slot, the record size
// and the record.
void PoolBlocks() {
    // Slots 0, 2 and 5 leave gaps, so a slot number is not simply the position in the block. The
    // empty block is only its count, four zero bytes.
    for (const auto& [name, slots] : {std::pair<const char*, std::vector<uint32_t>>{"one_object", {0}},
                                      {"three_objects", {0, 2, 5}},
                                      {"empty", {}}}) {
        Bytes block;
        Append32(block, static_cast<uint32_t>(slots.size()));
        for (const uint32_t slot : slots) {
            Append32(block, slot);
            Append32(block, kRadioObjectRecordSize);
            Bytes record(kRadioObjectRecordSize, 0);
            // The one byte that is not zero tells the records apart: slot 0 gives 1, slot 5 gives
            // 6.
            record[0] = static_cast<uint8_t>(slot + 1);
            block.insert(block.end(), record.begin(), record.end());
        }
        Write("fuzz_pool_block", name, block);
    }
}

// Game events: a recording (first byte even) of frame blocks, and lockstep packets (first byte odd),
// each a length byte and the packet.
void Events() {
    // The player and, in the loop, the frame are set before the events are made, so that they are
    // made under known values.
    PlayerHouseIndex = 1;
    Bytes recording = {0x00};
    Bytes packets = {0x03};
    for (uint32_t frame = 0; frame < 6; ++frame) {
        GameFrame = frame;
        GameEvent events[2];
        MakeValueEvent(events[0], EventType::Idle, static_cast<int32_t>(frame));
        MakeTargetEvent(events[1], EventType::Scatter, static_cast<uint16_t>(0x1000 + frame));
        // The six frames carry 0, 1, 2, 0, 1 and 2 events. Both events are made each time, but
        // only the first `count` are written.
        const uint32_t count = frame % 3;
        Append32(recording, count);
        // One byte holds the length, so count * kEventSize must not exceed 255. A frame without
        // events becomes a packet of length 0.
        packets.push_back(static_cast<uint8_t>(count * kEventSize));
        for (uint32_t i = 0; i < count; ++i) {
            recording.insert(recording.end(), events[i].bytes, events[i].bytes + kEventSize);
            packets.insert(packets.end(), events[i].bytes, events[i].bytes + kEventSize);
        }
    }
    // Puts the counter back, so the recordings made later do not start from frame 5.
    GameFrame = 0;
    Write("fuzz_game_events", "recording", recording);
    // Still even, so the same blocks are read as a recording again; only the first byte differs.
    recording[0] = 0x02;
    Write("fuzz_game_events", "network_recording", recording);
    Write("fuzz_game_events", "packets", packets);
}

// Recordings: a sound one of three frames (a selection, events), its header cut to 100 bytes, a frame
// cut short, and a target count no file can hold.
void Recordings() {
    Bytes file(RecordingHeader::kSize);
    EncodeRecordingHeader(CurrentRecordingHeader(), file.data());
    // Copied before the frames are appended, because the three seeds after this one start from the
    // bare header.
    const Bytes header = file;
    for (uint32_t frame = 0; frame < 3; ++frame) {
        Append32(file, 0x00400040u + frame);
        Append32(file, frame);
        // The sum of the targets that follow. Each is 01 20, low byte first, that is 0x2001, so
        // frame 2 with two targets has 0x4002.
        Append32(file, frame * 0x2001u);
        for (uint32_t i = 0; i < frame; ++i) {
            file.push_back(0x01);
            file.push_back(0x20);
        }
        // The event count: frames 0 and 1 have none, frame 2 has the one added below.
        Append32(file, frame == 2 ? 1u : 0u);
        if (frame == 2) {
            GameEvent event;
            MakeValueEvent(event, EventType::Idle, 0);
            file.insert(file.end(), event.bytes, event.bytes + kEventSize);
        }
    }
    Write("fuzz_recording", "three_frames", file);
    Write("fuzz_recording", "short_header", Bytes(header.begin(), header.begin() + 100));
    Bytes cut = header;
    Append32(cut, 0x00400040u);
    // One byte where the four bytes of the target count belong, so the file ends inside that
    // field.
    cut.push_back(0x01);
    Write("fuzz_recording", "cut_frame", cut);
    Bytes endless = header;
    Append32(endless, 0x00400040u);
    // The largest 32-bit target count, with the sum after it but not a single target.
    Append32(endless, 0xFFFFFFFFu);
    Append32(endless, 0);
    Write("fuzz_recording", "endless_count", endless);
}

// Link traffic: serial frames fed in slices (each slice a count byte and the bytes), and IPX
// datagrams (two bytes of the header's length, a count of thirds, then the data).
void Links() {
    Bytes stream;
    for (int n = 0; n < 3; ++n) {
        // Seven bytes of header, with the packet number in the third, then 20 data bytes that
        // differ from packet to packet.
        uint8_t packet[7 + 20] = {0x34, 0x12, static_cast<uint8_t>(n), 0, 0, 0, 0};
        for (int i = 7; i < 27; ++i) packet[i] = static_cast<uint8_t>(i * (n + 1));
        uint8_t frame[sizeof packet + kSerialFrameOverhead];
        // The buffer has room for the packet and the framing; the returned length tells how much
        // of it is the frame.
        const int32_t length = WriteSerialFrame(frame, packet, static_cast<int32_t>(sizeof packet));
        stream.insert(stream.end(), frame, frame + length);
    }
    Bytes sliced;
    // Slices of 16 bytes are shorter than a frame, so the receiver has to put each frame together
    // from several slices.
    for (size_t at = 0; at < stream.size(); at += 16) {
        const size_t take = std::min<size_t>(16, stream.size() - at);
        // The count byte holds one less than the slice length: 15 stands for 16 bytes. The loop
        // condition leaves at least one byte to take, so this never goes below 0.
        sliced.push_back(static_cast<uint8_t>(take - 1));
        sliced.insert(sliced.end(), stream.begin() + static_cast<std::ptrdiff_t>(at),
                      stream.begin() + static_cast<std::ptrdiff_t>(at + take));
    }
    Write("fuzz_serial_receive", "three_frames", sliced);

    Bytes datagrams;
    for (int n = 0; n < 2; ++n) {
        // The length must be a multiple of 3, since it is passed on as a count of thirds: 24 / 3 =
        // 8.
        Bytes data(24, 0);
        WriteLittle16(data.data(), static_cast<uint16_t>(kIpxProductId));
        data[2] = static_cast<uint8_t>(n);
        for (size_t i = 4; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i + n);
        // The length field of IPX counts its own 30-byte header too, and is sent high byte first:
        // 30 + 24 = 54 gives 00 36.
        const uint16_t length = static_cast<uint16_t>(30 + data.size());
        datagrams.push_back(static_cast<uint8_t>(length >> 8));
        datagrams.push_back(static_cast<uint8_t>(length));
        datagrams.push_back(static_cast<uint8_t>(data.size() / 3));
        datagrams.insert(datagrams.end(), data.begin(), data.end());
    }
    Write("fuzz_ipx_datagram", "two_datagrams", datagrams);
}

}  // namespace

int main(int argc, char** argv) {
    // Status 2 means wrong usage, 1 that at least one seed failed, 0 that all were written.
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
    Sounds();
    Movies();
    Scenarios();
    SavedGames();
    PlayedSaves();
    PoolBlocks();
    // The three writers from PlayedSaves to Recordings that touch game globals run in this order
    // on purpose of state: the missions are reset first, then Events leaves GameFrame at 0, and
    // Recordings takes its header from the state it finds.
    Events();
    Recordings();
    Links();
    MultiplayerMessages();
    return failed ? 1 : 0;
}
