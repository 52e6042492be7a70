#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/zva_animation.h"
#include "tests/tools/run_kvtool.h"
#include "tools/lib/vqa_writer.h"
#include "tools/lib/zva_writer.h"

namespace {

// A command line that names no command prints the usage, with every command, and exits with 2; a
// known command with too few arguments prints its own usage line and exits with 2 as well.
TEST(Kvtool, CommandLinesThatNameNoCommandPrintTheUsageAndExitWithTwo) {
    // The runs write nothing: they go side by side.
    const std::vector<std::string> usage = {"", "mix", "nosuchformat info", "mix nosuchverb", "--help"};
    std::vector<std::string> commands = usage;
    commands.push_back("mix extract");
    commands.push_back("mix id GENERAL.MIX");
    const std::vector<KvtoolRun> runs = RunKvtoolAll(commands);
    for (size_t i = 0; i < usage.size(); ++i) {
        EXPECT_EQ(runs[i].status, 2) << "kvtool " << usage[i];
        EXPECT_EQ(runs[i].output.rfind("usage: kvtool FORMAT VERB ARGS...\n", 0), 0u) << runs[i].output;
        EXPECT_NE(runs[i].output.find("kvtool mix pack "), std::string::npos) << runs[i].output;
    }
    const KvtoolRun& missing = runs[usage.size()];
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("usage: kvtool mix extract "), std::string::npos) << missing.output;
    EXPECT_EQ(runs[usage.size() + 1].status, 0);
}

}  // namespace

namespace {

// A scratch folder for one test, removed with everything in it.
class KvtoolFolder : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvald_kvtool_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(Path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::string folder_;
};

// Frames that differ a little from one to the next.
std::vector<std::vector<uint8_t>> Frames(int count, int width, int height) {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> frame(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i % 11);
    for (int n = 0; n < count; ++n) {
        for (size_t i = static_cast<size_t>(n); i < frame.size(); i += 7)
            frame[i] = static_cast<uint8_t>(n * 13);
        frames.push_back(frame);
    }
    return frames;
}

// Decoding stops at the first frame that cannot be made, says which, and exits with 1; the frames
// before it are written and none after.
TEST_F(KvtoolFolder, DecodingStopsAtTheFirstFrameThatCannotBeMade) {
    ZvaSource zva;
    zva.width = 16;
    zva.height = 8;
    zva.frames = Frames(10, 16, 8);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(WriteZva(zva, file, error)) << error;
    Write("GOOD.ZVA", file);
    const KvtoolRun good = RunKvtool("zva decode " + Path("GOOD.ZVA") + " " + Path("good"));
    EXPECT_EQ(good.status, 0) << good.output;
    EXPECT_TRUE(Exists("good0009.png"));
    // Delta 5 made empty: its offset is the next one's.
    std::vector<uint8_t> broken(file);
    for (int i = 0; i < 4; ++i) broken[kZvaHeaderSize + 4 * 5 + i] = broken[kZvaHeaderSize + 4 * 6 + i];
    Write("BROKEN.ZVA", broken);
    const KvtoolRun step = RunKvtool("zva decode " + Path("BROKEN.ZVA") + " " + Path("broken"));
    EXPECT_EQ(step.status, 1);
    EXPECT_NE(step.output.find("frame 5 cannot be made"), std::string::npos) << step.output;
    EXPECT_TRUE(Exists("broken0004.png"));
    EXPECT_FALSE(Exists("broken0005.png"));
    EXPECT_FALSE(Exists("broken0009.png"));

    VqaSource vqa;
    vqa.width = 16;
    vqa.height = 8;
    vqa.frames = Frames(12, 16, 8);
    vqa.palettes.assign(12, {});
    vqa.palettes[0].assign(768, 0);
    ASSERT_TRUE(WriteVqa(vqa, file, error)) << error;
    Write("GOOD.VQA", file);
    const KvtoolRun movie = RunKvtool("vqa decode " + Path("GOOD.VQA") + " " + Path("movie"));
    EXPECT_EQ(movie.status, 0) << movie.output;
    EXPECT_TRUE(Exists("movie0011.png"));
    file.resize(file.size() - 60);
    Write("CUT.VQA", file);
    const KvtoolRun cut = RunKvtool("vqa decode " + Path("CUT.VQA") + " " + Path("cut"));
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.output.find("cannot be made"), std::string::npos) << cut.output;
    EXPECT_FALSE(Exists("cut0011.png"));
}

}  // namespace
