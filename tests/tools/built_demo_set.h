#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/mix_archive.h"
#include "core/search_path.h"
#include "objects/anim_type.h"
#include "platform/disc.h"
#include "tests/support/sanitized_build.h"
#include "tools/lib/demo_set.h"
#include "tools/lib/file_io.h"

// The demo data set for the on-disc tests: a copy of the one the build made in its folder, which is
// the set that ships; made afresh from the sources when that one is not there. Each test program
// runs one test a process, so making the set for every test would cost a whole build each time.
inline bool PlaceDemoSet(const std::string& root, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path built(KORVALD_BUILT_DEMO);
    std::error_code failed;
    if (fs::exists(built / "demo_set.stamp") && fs::exists(built / "LOCAL.MIX")) {
        for (const DemoOutput& output : DemoSetTable()) {
            const fs::path relative = output.folder == DemoFolder::kData
                                          ? fs::path(kDemoDataFolder) / output.name
                                          : fs::path(output.name);
            fs::create_directories((fs::path(root) / relative).parent_path(), failed);
            fs::copy_file(built / relative, fs::path(root) / relative, fs::copy_options::overwrite_existing,
                          failed);
            if (failed) break;
        }
        if (!failed) return true;
    }
    return WriteDemoSet(KORVALD_DEMO_DATA, root, error);
}

// The files of the set the build made in its folder (by kvtool, a process of its own), in table order
// and named as BuildDemoFiles names them; false, with `files` empty, when that set is not there.
inline bool ReadBuiltDemoFiles(std::vector<DemoFile>& files) {
    namespace fs = std::filesystem;
    files.clear();
    const fs::path built(KORVALD_BUILT_DEMO);
    if (!fs::exists(built / "demo_set.stamp")) return false;
    for (const DemoOutput& output : DemoSetTable()) {
        DemoFile file;
        file.path = DemoFilePath(output);
        if (!ReadWholeFile((built / file.path).string(), file.bytes)) {
            files.clear();
            return false;
        }
        files.push_back(std::move(file));
    }
    return true;
}

// An archive of the data folder of the set the build made, as it stands there; false when that set
// is not there.
inline bool ReadBuiltDemoArchive(const std::string& archive, std::vector<uint8_t>& bytes) {
    namespace fs = std::filesystem;
    const fs::path built(KORVALD_BUILT_DEMO);
    return fs::exists(built / "demo_set.stamp") &&
           ReadWholeFile((built / kDemoDataFolder / archive).string(), bytes);
}

// The set placed once for a test suite in a fresh folder that stands for the program's directory,
// with DATA/ as the data path and no disc checks; each test registers the archives it reads.
class DemoArchivesOnDisc : public testing::Test {
  protected:
    // The runner and the capture choose their own working folder: each test's is restored after it.
    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        test_folder_ = cwd;
    }
    void TearDown() override { EXPECT_EQ(chdir(test_folder_.c_str()), 0); }

    static void SetUpTestSuite() {
        char pattern[] = "/tmp/korvald_demo_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        std::string error;
        ASSERT_TRUE(PlaceDemoSet(root_, error)) << error;
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Registers `registered` in order and holds `cached` in memory, as the game does.
    void OpenArchives(std::initializer_list<const char*> registered,
                      std::initializer_list<const char*> cached) {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previous_ = cwd;
        ASSERT_EQ(chdir(root_.c_str()), 0);
        ClearSearchPath();
        platform::SetDiscDirectory("", "");
        RequiredDisc = -2;
        SetSearchPath(kDemoDataFolder);
        for (const char* name : registered) archives_.push_back(std::make_unique<MixFile>(name));
        for (const char* name : cached) ASSERT_TRUE(CacheMixFile(name)) << name;
    }
    void CloseArchives() {
        archives_.clear();
        ClearSearchPath();
        // Animation shapes taken from the archives went with them: loading again from nothing empties
        // the types, so that no later test counts the frames of a shape freed here.
        LoadAnimShapes();
        RequiredDisc = -1;
        EXPECT_EQ(chdir(previous_.c_str()), 0);
    }

    // The member's size from its archive's index, or -1.
    static int32_t MemberSize(const std::string& name) {
        int32_t size = -1;
        return LocateMixEntry(name.c_str(), nullptr, nullptr, nullptr, &size) ? size : -1;
    }

    static inline std::string root_;
    std::string previous_;
    std::string test_folder_;
    std::vector<std::unique_ptr<MixFile>> archives_;
};
