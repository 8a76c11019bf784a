/*
 * Runs the settings repository against a real scratch folder: loading, keeping copies of files it
 * cannot read, and saving through a writer driven by a hand-moved clock. Submitted text reaches
 * the disk only as the test advances that clock, so each check of the file follows an advanceBy. A
 * failed load matters to later saving, since the broken file may not be overwritten until a copy
 * of it exists. Where a test must know what is really on disk, it loads through a new repository
 * with no memory of earlier calls.
 */
#include "app/core/settings/settings_repository.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "app/core/runtime/manual_scheduler.h"
#include "base/atomic_write.h"
#include "base/testing/scratch_folder.h"

namespace korvix_app::settings {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using korvix::testing::file_text;
using korvix::testing::put_file;

// The folder must exist, as the iterator throws otherwise. The order of entries is unspecified, so
// callers look at the first copy only after checking that there is just one.
std::vector<fs::path> keptCopies(const fs::path& folder) {
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("settings-unreadable-")) copies.push_back(entry.path());
    }
    return copies;
}

// Members are built in the order written: folder needs scratch, and repository needs folder.
// Writers made in a test body are destroyed before the fixture, so the queue and the error list
// they refer to outlive them.
struct RepositoryFixture : ::testing::Test {
    korvix::testing::ScratchFolder scratch;
    fs::path folder = scratch.path() / "Korvix";
    bool copiesFail = false;
    // Reads copiesFail at each call, so a test can switch the failure on and off while the same
    // repository goes on.
    SettingsRepository repository{folder, [this](const fs::path& file, std::string_view bytes) -> korvix::Status {
                                      if (copiesFail) return korvix::fail("No space left on device (os error 28)");
                                      return korvix::write_atomically(file, bytes);
                                  }};
    runtime::ManualScheduler queue;
    std::vector<std::string> writeErrors;
};

TEST_F(RepositoryFixture, NoFileGivesTheDefaultsAndCreatesNothing) {
    auto loaded = repository.load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->profiles.size(), 4u);
    // Loading alone must not create the folder; the first save does.
    EXPECT_FALSE(fs::exists(folder));

    auto writer = repository.makeSettingsWriter(queue, nullptr);
    // Submitting only hands over the text; the clock has to move before the file is there.
    writer->submit(*repository.encode(*loaded));
    queue.advanceBy(300ms);
    // Only the owner may list or enter the folder.
    EXPECT_EQ(korvix::testing::mode_of(folder), 0700u);
    auto again = SettingsRepository(folder).load();
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *loaded);
}

TEST_F(RepositoryFixture, AnUnreadableFileIsKeptOnceAndLeftInPlace) {
    struct Case {
        std::string_view bytes;
        SettingsLoadError::Kind kind;
    };
    // Text of the wrong type or that is no JSON is undecodable; a gap of 500 decodes well but is
    // out of range, hence invalid.
    for (const Case& c : std::initializer_list<Case>{
             {R"({"minimapMode": 5})", SettingsLoadError::Kind::undecodable},
             {R"({"configuration": {"gap": 500}})", SettingsLoadError::Kind::invalid},
             {"{not json", SettingsLoadError::Kind::undecodable},
         }) {
        // Clears the copy left by the case before, so that the count of one below belongs to this
        // case.
        fs::remove_all(folder);
        fs::create_directories(folder);
        put_file(folder / "settings.json", std::string(c.bytes));
        for (int launch = 0; launch < 3; ++launch) {
            auto loaded = repository.load();
            ASSERT_FALSE(loaded);
            EXPECT_EQ(loaded.error().kind, c.kind) << c.bytes;
        }
        const auto copies = keptCopies(folder);
        ASSERT_EQ(copies.size(), 1u) << c.bytes;  // one copy, however many launches
        // Between the prefix and the extension the name has 36 characters.
        EXPECT_EQ(copies[0].filename().string().size(), std::string("settings-unreadable-.json").size() + 36);
        EXPECT_EQ(file_text(copies[0]), c.bytes);
        EXPECT_EQ(file_text(folder / "settings.json"), c.bytes);
    }
    // A different unreadable file gets a copy of its own.
    put_file(folder / "settings.json", "[]");
    EXPECT_FALSE(repository.load());
    // The folder still holds the copy from the last case above, which with the new one makes two.
    EXPECT_EQ(keptCopies(folder).size(), 2u);
}

TEST_F(RepositoryFixture, AnUnreadableFileIsNotReplacedUntilACopyOfItIsKept) {
    fs::create_directories(folder);
    put_file(folder / "settings.json", "{broken");
    // Set before loading, so that the attempt to keep a copy during load fails.
    copiesFail = true;
    auto loaded = repository.load();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().kind, SettingsLoadError::Kind::backupFailed);
    EXPECT_EQ(loaded.error().description, "No space left on device (os error 28)");

    // The store goes on with the defaults and saves them: nothing replaces the file yet.
    auto writer = repository.makeSettingsWriter(queue, [this](const korvix::Error& e) { writeErrors.push_back(e.message); });
    writer->submit(*repository.encode(PersistedSettings()));
    // Time enough for the save to be tried and to report its error, with the broken file
    // untouched.
    queue.advanceBy(2s);
    EXPECT_EQ(file_text(folder / "settings.json"), "{broken");
    ASSERT_FALSE(writeErrors.empty());
    // The refused text is not dropped; it waits for a later attempt.
    EXPECT_TRUE(writer->hasPending());
    EXPECT_FALSE(writer->flush());  // not at quit either
    EXPECT_EQ(file_text(folder / "settings.json"), "{broken");

    // Once a copy can be kept, the next attempt keeps it and then writes.
    copiesFail = false;
    // The test submits nothing again: the waiting text is retried by itself within this minute.
    queue.advanceBy(1min);
    ASSERT_EQ(keptCopies(folder).size(), 1u);
    EXPECT_EQ(file_text(keptCopies(folder)[0]), "{broken");
    // Loading succeeds only if the broken text has been replaced by the submitted settings.
    EXPECT_TRUE(SettingsRepository(folder).load());
    EXPECT_FALSE(writer->hasPending());
}

TEST_F(RepositoryFixture, WhatIsNotARegularFileIsUnreadableWithoutWaitingOnIt) {
    // A pipe with nobody writing: opening it to read would wait for a writer.
    fs::create_directories(folder);
    ASSERT_EQ(::mkfifo((folder / "settings.json").c_str(), 0600), 0);
    auto loaded = repository.load();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().kind, SettingsLoadError::Kind::unreadable);
    EXPECT_TRUE(keptCopies(folder).empty()) << "a pipe holds no settings to keep";

    // Saving puts a settings file in its place.
    auto writer = repository.makeSettingsWriter(queue, [this](const korvix::Error& e) { writeErrors.push_back(e.message); });
    writer->submit(*repository.encode(PersistedSettings()));
    // Unlike a broken file, the pipe does not hold up the save, since there is nothing in it to
    // copy first.
    queue.advanceBy(2s);
    EXPECT_TRUE(writeErrors.empty());
    EXPECT_TRUE(fs::is_regular_file(folder / "settings.json"));
    EXPECT_TRUE(SettingsRepository(folder).load());

    // A folder in its place is unreadable too; a link to a regular file is read through.
    fs::remove(folder / "settings.json");
    fs::create_directory(folder / "settings.json");
    loaded = repository.load();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().kind, SettingsLoadError::Kind::unreadable);
    // The path must be free again, because creating a link fails where something already exists.
    fs::remove(folder / "settings.json");
    // The target lies outside the settings folder, so loading has to follow the link to reach it.
    put_file(scratch.path() / "dotfiles.json", *repository.encode(PersistedSettings()));
    fs::create_symlink(scratch.path() / "dotfiles.json", folder / "settings.json");
    EXPECT_TRUE(repository.load());
}

// The range of the gap is checked for the configuration in use, while in a profile 999 passes and
// only a value JSON cannot express, such as NaN, is refused.
TEST_F(RepositoryFixture, EncodingValidatesFirst) {
    PersistedSettings settings;
    settings.configuration.gap = 100;
    auto refused = repository.encode(settings);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), ConfigurationError::invalidValues);
    // Back in range, so that the next refusal can come only from the profile.
    settings.configuration.gap = 10;
    settings.profiles[0].configuration.gap = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(repository.encode(settings));
    settings.profiles[0].configuration.gap = 999;  // profiles keep what they hold; only numbers JSON can hold
    EXPECT_TRUE(repository.encode(settings));
}

}  // namespace
}  // namespace korvix_app::settings
