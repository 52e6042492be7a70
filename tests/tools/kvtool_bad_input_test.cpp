// kvtool given the files a user can give: cut, damaged or far-placed files made by our writers, and
// names of what is no file. Each either reads right or fails with exit 1 and a one-line reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/file_fixture.h"
#include "tests/tools/run_kvtool.h"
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
