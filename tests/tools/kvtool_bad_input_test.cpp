// kvtool given the files a user can give: cut, damaged or far-placed files made by our writers, and
// names of what is no file. Each either reads right or fails with exit 1 and a one-line reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/png_file.h"
#include "platform/wav_file.h"
#include "tests/support/file_fixture.h"
#include "tests/tools/run_kvtool.h"
#include "tools/lib/aud_writer.h"
#include "tools/lib/keyframe_shape_writer.h"
#include "tools/lib/picture_writer.h"
#include "tools/lib/shape_file_writer.h"
#include "tools/lib/vqa_writer.h"
#include "tools/lib/zva_writer.h"

namespace {

std::vector<uint8_t> SmallZva(int x, int y) {
    ZvaSource source;
    source.x = x;
    source.y = y;
    source.width = 8;
    source.height = 4;
    for (int n = 0; n < 3; ++n)
        source.frames.push_back(std::vector<uint8_t>(32, static_cast<uint8_t>(n * 40)));
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(WriteZva(source, file, error)) << error;
    return file;
}

std::vector<uint8_t> Shapes(ShapeStorage storage) {
    ShapeImage image;
    image.width = 12;
    image.height = 5;
    for (int i = 0; i < 60; ++i) image.pixels.push_back(static_cast<uint8_t>(i % 5 ? 30 + i : 0));
    return WriteShapeFile({image, image}, storage, nullptr);
}

std::vector<uint8_t> KeyframeShape() {
    const std::vector<std::vector<uint8_t>> frames = {std::vector<uint8_t>(64, 7),
                                                      std::vector<uint8_t>(64, 9)};
    return WriteKeyframeShape(frames, 8, 8, PlanKeyframes(frames));
}

std::vector<uint8_t> Sound() {
    PcmSound sound;
    sound.bits = 8;
    for (int i = 0; i < 4000; ++i) sound.bytes.push_back(static_cast<uint8_t>(128 + (i % 40) - 20));
    return EncodeAud(sound, AudCodec::Adpcm);
}

std::vector<uint8_t> Picture() {
    std::vector<uint8_t> pixels(320 * 200);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i / 320 % 4);
    return pixels;
}

std::vector<uint8_t> Ilbm() {
    std::vector<uint8_t> palette(768, 20);
    return WriteIlbm(Picture(), 2, false, IffCompression::kByteRun, palette.data());
}

std::vector<uint8_t> Movie() {
    VqaSource source;
    source.width = 16;
    source.height = 8;
    source.groupSize = kVqaSmallestGroup;
    for (int n = 0; n < kVqaFrameSlots + 1; ++n) {
        std::vector<uint8_t> frame(128);
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>((i + n * 3) % 7);
        source.frames.push_back(frame);
        source.palettes.push_back(n == 0 ? std::vector<uint8_t>(768, 9) : std::vector<uint8_t>());
    }
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(WriteVqa(source, file, error)) << error;
    return file;
}

// The offset of a chunk's length field, found by its tag.
size_t LengthOf(const std::vector<uint8_t>& bytes, const char* tag) {
    for (size_t at = 12; at + 8 <= bytes.size(); ++at)
        if (std::equal(tag, tag + 4, bytes.begin() + static_cast<std::ptrdiff_t>(at))) return at + 4;
    ADD_FAILURE() << "no " << tag;
    return 0;
}

std::vector<uint8_t> WithBig32(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    return bytes;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t less) {
    bytes.resize(bytes.size() - less);
    return bytes;
}

std::vector<uint8_t> WithLittle32(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

std::vector<uint8_t> WithLittle16(std::vector<uint8_t> bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    return bytes;
}

// The one line of a refusal: the run's whole output, without its line end.
std::string OneLine(const KvtoolRun& run) {
    std::string text = run.output;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text.find('\n') == std::string::npos ? text : "(more than one line) " + text;
}

}  // namespace

class KvtoolBadInput : public FileTest {};

// An animation placed at the far corner of its coordinates decodes to the same frames as one at the
// screen's corner: the frames are its own rectangle, wherever the file puts it.
TEST_F(KvtoolBadInput, AnAnimationPlacedFarAwayDecodesAsOneAtTheCorner) {
    WriteHostFile("NEAR.ZVA", SmallZva(0, 0));
    std::vector<uint8_t> far = SmallZva(0, 0);
    far[2] = far[3] = far[4] = far[5] = 0xFF;  // x = y = 65535
    WriteHostFile("FAR.ZVA", far);
    MakeDirectory("near");
    MakeDirectory("far");
    ASSERT_EQ(RunKvtool("zva decode " + HostPath("NEAR.ZVA") + " " + HostPath("near/f")).status, 0);
    const KvtoolRun run = RunKvtool("zva decode " + HostPath("FAR.ZVA") + " " + HostPath("far/f"));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* frame : {"f0000.png", "f0001.png", "f0002.png"}) {
        EXPECT_EQ(ReadHostFile(std::string("far/") + frame), ReadHostFile(std::string("near/") + frame))
            << frame;
    }
}

// Names of what is no file, and output that cannot be written, fail with exit 1 and say why.
TEST_F(KvtoolBadInput, WhatCannotBeReadOrWrittenFailsWithOneLine) {
    WriteHostFile("GOOD.ZVA", SmallZva(3, 2));
    MakeDirectory("folder.zva");
    struct Case {
        std::string arguments;
        std::string says;
    };
    const Case cases[] = {
        {"zva decode " + HostPath("MISSING.ZVA") + " " + HostPath("f"), "cannot read"},
        {"zva decode " + HostPath("folder.zva") + " " + HostPath("f"), "cannot read"},
        // Standard output to a full device, the messages still to the pipe (the shell's comment
        // drops the runner's own redirection).
        {"zva info " + HostPath("GOOD.ZVA") + " 3>&1 >/dev/full 2>&3 #", "cannot write the standard output"},
    };
    for (const Case& c : cases) {
        const KvtoolRun run = RunKvtool(c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments << "\n" << run.output;
        EXPECT_NE(OneLine(run).find(c.says), std::string::npos) << c.arguments << "\n" << run.output;
        EXPECT_EQ(OneLine(run).rfind("kvtool: ", 0), 0u) << run.output;
    }
}

// Files cut short, emptied or given sizes they cannot hold are refused with exit 1 and one line that
// says why, before anything large is allocated; the same commands read the whole files.
TEST_F(KvtoolBadInput, DamagedFilesAreRefusedWithOneLine) {
    platform::WavData wav;
    wav.channels = 1;
    wav.bits = 8;
    wav.bytes.assign(400, 128);
    const std::vector<uint8_t> wave = platform::EncodeWav(wav);
    struct Case {
        const char* what;
        const char* file;
        std::vector<uint8_t> bytes;
        const char* command;  // the file's path follows, then OUT in the test folder but for info
        const char* says;
    };
    const Case cases[] = {
        {"an empty shapes file", "EMPTY.SHP", {}, "shapes info", "too short"},
        {"a shapes file of no shapes", "NONE.SHP", {0, 0}, "shapes decode", "no shapes"},
        {"another kind of SHP", "OTHER.SHP", KeyframeShape(), "shapes info", "lies outside the file"},
        {"a stored shapes file cut short", "CUT.SHP", Cut(Shapes(ShapeStorage::kStored), 9), "shapes decode",
         "cut short"},
        {"a keyframe shape of 65535 x 65535", "HUGE.SHP",
         WithLittle16(WithLittle16(KeyframeShape(), 6, 0xFFFF), 8, 0xFFFF), "shp decode", "65535 pixels"},
        {"a sound that declares 4 GB", "HUGE.AUD", WithLittle32(Sound(), 6, 0xFFFFFFFF), "aud decode",
         "decodes to"},
        {"a WAV cut short", "CUT.WAV", Cut(wave, 100), "aud encode", "cut short"},
        {"an ILBM cut short", "CUT.LBM", Cut(Ilbm(), 40), "ilbm decode", "cut short"},
        {"a BMHD of 0xFFFFFFFF bytes", "BMHD.LBM", WithBig32(Ilbm(), LengthOf(Ilbm(), "BMHD"), 0xFFFFFFFF),
         "ilbm decode", "no picture body"},
        {"a CMAP of 0xFFFFFFFF bytes", "CMAP.LBM", WithBig32(Ilbm(), LengthOf(Ilbm(), "CMAP"), 0xFFFFFFFF),
         "ilbm decode", "no picture body"},
        {"a movie of 255 x 255 blocks", "BLOCKS.VQA",
         [] {
             std::vector<uint8_t> movie = Movie();
             const size_t header = LengthOf(movie, "VQHD") + 4;
             movie[header + 10] = movie[header + 11] = 255;
             return movie;
         }(),
         "vqa decode", "cannot be opened"},
    };
    // Every command reads a file of its own and writes under a name of its own: they run side by side.
    std::vector<std::string> commands;
    for (const Case& c : cases) {
        WriteHostFile(c.file, c.bytes);
        const std::string command = c.command;
        const std::string out =
            command.find(" info") == std::string::npos ? " " + HostPath(std::string("OUT_") + c.file) : "";
        commands.push_back(command + " " + HostPath(c.file) + out);
    }
    // The whole files read.
    WriteHostFile("GOOD.SHP", Shapes(ShapeStorage::kStored));
    WriteHostFile("PACKED.SHP", Shapes(ShapeStorage::kPacked));
    WriteHostFile("GOOD.AUD", Sound());
    WriteHostFile("GOOD.WAV", wave);
    WriteHostFile("GOOD.LBM", Ilbm());
    WriteHostFile("GOOD.VQA", Movie());
    const std::vector<std::string> whole = {
        "ilbm decode " + HostPath("GOOD.LBM") + " " + HostPath("OUT.png"),
        "vqa decode " + HostPath("GOOD.VQA") + " " + HostPath("v"),
        "shapes decode " + HostPath("GOOD.SHP") + " " + HostPath("GOOD"),
        "shapes decode " + HostPath("PACKED.SHP") + " " + HostPath("PACKED"),
        "aud decode " + HostPath("GOOD.AUD") + " " + HostPath("OUT.wav"),
        "aud encode " + HostPath("GOOD.WAV") + " " + HostPath("OUT.AUD"),
    };
    commands.insert(commands.end(), whole.begin(), whole.end());
    const std::vector<KvtoolRun> runs = RunKvtoolAll(commands);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(runs[i].status, 1) << c.what << "\n" << runs[i].output;
        EXPECT_NE(OneLine(runs[i]).find(c.says), std::string::npos) << c.what << "\n" << runs[i].output;
    }
    for (size_t i = std::size(cases); i < runs.size(); ++i)
        EXPECT_EQ(runs[i].status, 0) << commands[i] << "\n" << runs[i].output;
    EXPECT_EQ(ReadHostFile("GOOD_001.png"), ReadHostFile("PACKED_001.png"));  // both forms draw alike
}

// Number options that do not read, or lie outside what they can be, give the usage and exit 2.
TEST_F(KvtoolBadInput, NumberOptionsThatDoNotReadGiveTheUsage) {
    platform::IndexedImage image;
    image.width = 8;
    image.height = 8;
    image.pixels.assign(64, 3);
    ASSERT_TRUE(platform::WritePngFile(HostPath("F.png"), image));
    // Only the run with good options writes its file: the runs go side by side.
    const std::vector<std::string> options = {"--strip=-4", "--strip=0", "--strip=4x", "--chain=abc",
                                              "--chain=0"};
    std::vector<std::string> commands;
    for (const std::string& option : options)
        commands.push_back("shp encode " + HostPath("OUT.SHP") + " " + HostPath("F.png") + " " + option);
    commands.push_back("shp encode " + HostPath("GOOD.SHP") + " " + HostPath("F.png") +
                       " --strip=4 --chain=3");
    commands.push_back("zva encode " + HostPath("OUT.ZVA") + " " + HostPath("F.png") + " --x=-1");
    const std::vector<KvtoolRun> runs = RunKvtoolAll(commands);
    for (size_t i = 0; i < options.size(); ++i) {
        EXPECT_EQ(runs[i].status, 2) << options[i] << "\n" << runs[i].output;
        EXPECT_NE(runs[i].output.find("usage: kvtool shp encode"), std::string::npos) << options[i];
    }
    EXPECT_EQ(runs[options.size()].status, 0) << runs[options.size()].output;
    EXPECT_EQ(runs[options.size() + 1].status, 2) << runs[options.size() + 1].output;
}
