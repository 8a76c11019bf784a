/*
 * Checks the atomic file writer on a real file system: contents, mode, symbolic links, error texts
 * and leftover staging files. The fixture gives each of its tests a fresh temporary folder, and
 * most tests set up files there, call the writer, then read the target back and often list the
 * folder to show that no staging file remains. Later tests cover staging and committing as
 * separate steps, and the variant that skips a write when nothing would change, which is told
 * apart from a rewrite by the inode number.
 */
#include "engine/formats/atomic_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace korvix_engine::formats {
namespace {
namespace fs = std::filesystem;

class AtomicWriteTest : public testing::Test {
protected:
    // mkdtemp replaces the X's in the buffer it is given, so the pattern has to be a writable
    // string and holds the real folder name afterwards.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "korvix-atomic-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A file that cannot be opened reads as an empty string, so comparing with "" would not prove
    // that the file exists.
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the next call. The mode of a new file depends on the umask.
    static void put(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Sorted because directory_iterator promises no order, while the tests compare against fixed
    // lists.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir_)) out.push_back(entry.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir_;
};

// The suffix is added to the whole name instead of replacing the extension; otherwise
// engine-config.json and engine-config.toml would share one staging file.
TEST(StagingPath, EachTargetHasItsOwnSibling) {
    struct Case { const char* target; const char* staging; };
    const Case cases[] = {
        {"/a/engine-config.json", "/a/engine-config.json.tmp"},
        {"/a/engine-config.toml", "/a/engine-config.toml.tmp"},
        {"/a/engine-config.profiles.json", "/a/engine-config.profiles.json.tmp"},
        {"/a/noextension", "/a/noextension.tmp"},
    };
    for (const Case& c : cases) EXPECT_EQ(staging_path_for(c.target), fs::path(c.staging)) << c.target;
    EXPECT_NE(staging_path_for("/a/x.json"), staging_path_for("/a/x.toml"));
}

TEST_F(AtomicWriteTest, ReplacesTheTargetWithExactBytesPrivatelyAndLeavesNoStagingFile) {
    const fs::path target = dir_ / "engine-config.json";
    put(target, "old contents that are longer than the new ones");
    // The length of 12 is given because the text holds a zero byte at offset 10; built from the
    // bare literal, the string would end there and the test would miss a writer that stops at a
    // zero.
    ASSERT_TRUE(write_atomically(target, std::string("{\n  \"a\": 1\0}", 12)));
    EXPECT_EQ(read(target), std::string("{\n  \"a\": 1\0}", 12));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(names(), std::vector<std::string>{"engine-config.json"});
}

TEST_F(AtomicWriteTest, JsonAndTomlBesideEachOtherDoNotDisturbOneAnother) {
    ASSERT_TRUE(write_atomically(dir_ / "engine-config.json", "{}"));
    ASSERT_TRUE(write_atomically(dir_ / "engine-config.toml", "[options]\n"));
    EXPECT_EQ(read(dir_ / "engine-config.json"), "{}");
    EXPECT_EQ(read(dir_ / "engine-config.toml"), "[options]\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"engine-config.json", "engine-config.toml"}));
}

// The link text is relative, so it has to be resolved against the folder of the link and not the
// working directory of the test process.
TEST_F(AtomicWriteTest, WritesThroughASymbolicLinkAndKeepsTheLink) {
    fs::create_directory(dir_ / "real");
    put(dir_ / "real" / "config.json", "old");
    fs::create_symlink("real/config.json", dir_ / "link.json");  // relative link
    ASSERT_TRUE(write_atomically(dir_ / "link.json", "new"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.json"));
    EXPECT_EQ(read(dir_ / "real" / "config.json"), "new");
    EXPECT_FALSE(fs::exists(dir_ / "link.json.tmp"));
}

// The link's target does not exist yet, so resolving the link cannot depend on finding a file at
// its end.
TEST_F(AtomicWriteTest, ADanglingLinkCreatesTheFileItNames) {
    fs::create_symlink(dir_ / "made.json", dir_ / "link.json");
    ASSERT_TRUE(write_atomically(dir_ / "link.json", "made"));
    EXPECT_EQ(read(dir_ / "made.json"), "made");
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.json"));
}

TEST_F(AtomicWriteTest, ALinkPlantedAtTheStagingNameIsRemovedNotFollowed) {
    put(dir_ / "victim", "keep me");
    fs::create_symlink(dir_ / "victim", dir_ / "config.json.tmp");
    ASSERT_TRUE(write_atomically(dir_ / "config.json", "written"));
    EXPECT_EQ(read(dir_ / "victim"), "keep me");
    EXPECT_EQ(read(dir_ / "config.json"), "written");
    // symlink_status looks at the name itself, so a link left there would be noticed even if it
    // pointed nowhere.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "config.json.tmp")));
}

// The expected texts and numbers are those of Linux; 40 for a link loop differs on other systems.
TEST_F(AtomicWriteTest, FailuresReportTheSystemErrorAndLeaveNothingBehind) {
    korvix::Status missing_folder = write_atomically(dir_ / "absent" / "config.json", "x");
    ASSERT_FALSE(missing_folder);
    EXPECT_EQ(missing_folder.error().message, "No such file or directory (os error 2)");

    fs::create_directory(dir_ / "config.json");  // a folder cannot be replaced by a file
    korvix::Status over_folder = write_atomically(dir_ / "config.json", "x");
    ASSERT_FALSE(over_folder);
    EXPECT_EQ(over_folder.error().message, "Is a directory (os error 21)");
    EXPECT_EQ(names(), std::vector<std::string>{"config.json"});

    // A link that names itself, so following it never reaches a file.
    fs::create_symlink("loop.json", dir_ / "loop.json");
    korvix::Status looping = write_atomically(dir_ / "loop.json", "x");
    ASSERT_FALSE(looping);
    EXPECT_EQ(looping.error().message, "Too many levels of symbolic links (os error 40)");
}

}  // namespace
}  // namespace korvix_engine::formats

namespace korvix_engine::formats {
namespace {

// Both files are staged before either is committed, which lets a caller prepare a pair and still
// give up one. The inner scope matters: its end destroys the uncommitted staged_json, and the
// listing after it shows that this removed the staging file while the old JSON stayed.
TEST_F(AtomicWriteTest, StagedFilesReachTheirTargetsOnlyWhenCommitted) {
    const fs::path json = dir_ / "engine-config.json";
    const fs::path toml = dir_ / "engine-config.toml";
    put(json, "old json");
    put(toml, "old toml");
    {
        auto staged_json = StagedFile::stage(json, "new json");
        auto staged_toml = StagedFile::stage(toml, "new toml");
        ASSERT_TRUE(staged_json && staged_toml);
        EXPECT_EQ(read(json), "old json") << "nothing moves before commit";
        EXPECT_EQ(names(), (std::vector<std::string>{"engine-config.json", "engine-config.json.tmp",
                                                     "engine-config.toml", "engine-config.toml.tmp"}));
        ASSERT_TRUE(staged_toml->commit());
        EXPECT_FALSE(staged_toml->commit()) << "once only";
        // The JSON is given up: its staging file goes with it.
    }
    EXPECT_EQ(read(json), "old json");
    EXPECT_EQ(read(toml), "new toml");
    EXPECT_EQ(names(), (std::vector<std::string>{"engine-config.json", "engine-config.toml"}));

    // Staging does not create missing parent folders, so the failure shows up here, before any
    // commit.
    auto refused = StagedFile::stage(dir_ / "missing-folder" / "x.json", "bytes");
    EXPECT_FALSE(refused);
}

}  // namespace
}  // namespace korvix_engine::formats

namespace korvix_engine::formats {
namespace {

// Both fields at zero stand for a file that could not be examined, such as a missing one.
struct FileState {
    ino_t inode = 0;
    unsigned mode = 0;
};

// stat follows links, so a link yields the state of the file behind it. The mask 07777 keeps the
// set-id and sticky bits too, so comparing with 0600 also rules those out.
FileState state_of(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return {info.st_ino, static_cast<unsigned>(info.st_mode & 07777)};
}

// A rewrite puts a new file in place (a new inode); a skipped one leaves the old.
TEST_F(AtomicWriteTest, AFileAlreadyHoldingTheBytesPrivatelyIsLeftAsItIs) {
    struct Case {
        const char* name;
        const char* held;  // nullptr: no file
        unsigned mode;
        bool rewritten;
    };
    // Only equal bytes together with mode 0600 skip the write. The longer and shorter contents
    // catch a comparison that stops at the end of the shorter side, and the 0644 row shows that
    // equal bytes alone are not enough.
    const Case cases[] = {
        {"same bytes, private", "{\n  \"a\": 1\n}", 0600, false},
        {"same bytes, readable by others", "{\n  \"a\": 1\n}", 0644, true},
        {"same length, other bytes", "{\n  \"a\": 2\n}", 0600, true},
        {"the bytes and more", "{\n  \"a\": 1\n}\n", 0600, true},
        {"a prefix of the bytes", "{\n  \"a\"", 0600, true},
        {"empty", "", 0600, true},
        {"missing", nullptr, 0, true},
    };
    const std::string bytes = "{\n  \"a\": 1\n}";
    for (const Case& c : cases) {
        const fs::path target = dir_ / "engine-config.json";
        // Removed first because put() would truncate the existing file and keep its mode from the
        // previous case.
        fs::remove(target);
        if (c.held != nullptr) {
            put(target, c.held);
            fs::permissions(target, static_cast<fs::perms>(c.mode));
        }
        // Taken after the mode is set and before the write, so that only the writer can account
        // for a difference.
        const FileState before = state_of(target);
        ASSERT_TRUE(write_atomically_if_changed(target, bytes)) << c.name;
        EXPECT_EQ(read(target), bytes) << c.name;
        EXPECT_EQ(state_of(target).mode, 0600u) << c.name;
        // The staging file exists beside the old one until the rename, so the two cannot share an
        // inode number. In the missing case before.inode is 0, and any new file counts as
        // rewritten.
        EXPECT_EQ(state_of(target).inode != before.inode, c.rewritten) << c.name;
        EXPECT_EQ(names(), std::vector<std::string>{"engine-config.json"}) << c.name;
    }
}

TEST_F(AtomicWriteTest, AnUnchangedFileBehindALinkIsLeftAndAChangedOneWrittenThrough) {
    fs::create_directory(dir_ / "real");
    // Written by write_atomically and not put(), so the file is already 0600; another mode would
    // force a rewrite and the inode check below would fail.
    ASSERT_TRUE(write_atomically(dir_ / "real" / "config.json", "same"));
    fs::create_symlink("real/config.json", dir_ / "link.json");
    const FileState before = state_of(dir_ / "real" / "config.json");

    ASSERT_TRUE(write_atomically_if_changed(dir_ / "link.json", "same"));
    EXPECT_EQ(state_of(dir_ / "real" / "config.json").inode, before.inode);

    ASSERT_TRUE(write_atomically_if_changed(dir_ / "link.json", "changed"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.json"));
    EXPECT_EQ(read(dir_ / "real" / "config.json"), "changed");
}

// A folder cannot be compared with the bytes, and that must not pass for "unchanged": the write is
// tried and its error is the one returned.
TEST_F(AtomicWriteTest, WhatCannotBeReadIsWrittenAndItsFailureReported) {
    fs::create_directory(dir_ / "config.json");
    korvix::Status over_folder = write_atomically_if_changed(dir_ / "config.json", "x");
    ASSERT_FALSE(over_folder);
    EXPECT_EQ(over_folder.error().message, "Is a directory (os error 21)");
}

}  // namespace
}  // namespace korvix_engine::formats
