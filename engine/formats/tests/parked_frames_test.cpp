// The parked-frames file: its reader and writer, handing records back to their
// windows, the recorder, and what exit keeps.

#include <algorithm>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/formats/parked_frames.h"
#include "engine/formats/tests/scratch_folder.h"

namespace korvix_engine::formats {
namespace {

using testing::ScratchFolder;

void write_file(const std::filesystem::path& path, std::string_view text) { std::ofstream(path) << text; }

// Returns nullopt when the file cannot be opened, so the tests can tell a missing file from an
// empty one.
std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ParkedFramesFile, WritesCompactRecordsInFieldOrder) {
    // The six values are window id, pid, x, y, width and height, the same order the reader expects
    // in its array form. The second record checks that negative numbers are written as they are.
    const ParkedFrame records[] = {{120, 501, 0, 25, 800, 600}, {-3, 7, -10, -20, 1, 2}};
    EXPECT_EQ(parked_frames_to_json(records),
              R"([{"windowId":120,"pid":501,"x":0,"y":25,"width":800,"height":600},)"
              R"({"windowId":-3,"pid":7,"x":-10,"y":-20,"width":1,"height":2}])");
    EXPECT_EQ(parked_frames_to_json({}), "[]");
    auto back = parse_parked_frames(parked_frames_to_json(records));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, std::vector<ParkedFrame>(std::begin(records), std::end(records)));
}

TEST(ParkedFramesFile, ReaderTable) {
    struct Case {
        const char* text;
        std::optional<std::vector<ParkedFrame>> expected;
    };
    // Records may be objects, with keys in any order and unknown keys ignored, or arrays of
    // exactly six numbers. Numbers must be integers within 32 bits: 2147483647 is read, 2147483648
    // is refused. A missing or repeated field, or one bad element, refuses the whole list, so no
    // caller gets half of it.
    const Case cases[] = {
        {"[]", std::vector<ParkedFrame>{}},
        {" [ { \"height\" : 6 , \"width\":5,\"y\":4,\"x\":3,\"pid\":2,\"windowId\":1 } ] ",
         std::vector<ParkedFrame>{{1, 2, 3, 4, 5, 6}}},
        {R"([{"windowId":1,"pid":2,"x":3,"y":4,"width":5,"height":6,"note":"ignored"}])",
         std::vector<ParkedFrame>{{1, 2, 3, 4, 5, 6}}},
        {"[[1,2,3,4,5,6],[7,8,9,10,11,12]]", std::vector<ParkedFrame>{{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}},
        {R"([{"windowId":1,"pid":2,"x":-2147483648,"y":2147483647,"width":5,"height":6}])",
         std::vector<ParkedFrame>{{1, 2, INT32_MIN, INT32_MAX, 5, 6}}},
        // Refused as a whole:
        {R"([{"windowId":1,"pid":2,"x":3,"y":4,"width":5}])", std::nullopt},
        {R"([{"windowId":1,"pid":2,"x":3,"y":4,"width":5,"height":6,"x":3}])", std::nullopt},
        {R"([{"windowId":1,"pid":2,"x":3.5,"y":4,"width":5,"height":6}])", std::nullopt},
        {R"([{"windowId":1,"pid":"2","x":3,"y":4,"width":5,"height":6}])", std::nullopt},
        {R"([{"windowId":2147483648,"pid":2,"x":3,"y":4,"width":5,"height":6}])", std::nullopt},
        {"[[1,2,3,4,5]]", std::nullopt},
        {"[[1,2,3,4,5,6,7]]", std::nullopt},
        {R"([[1,2,3,4,5,6], 7])", std::nullopt},
        {R"({"windowId":1,"pid":2,"x":3,"y":4,"width":5,"height":6})", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // Adds the input to each failure inside this pass, including those from the assertions
        // that have no message of their own.
        SCOPED_TRACE(c.text);
        auto read = parse_parked_frames(c.text);
        if (c.expected) {
            ASSERT_TRUE(read) << read.error().message;
            EXPECT_EQ(*read, *c.expected);
        } else {
            EXPECT_FALSE(read);
        }
    }
}

TEST(ParkedFramesFile, LoadingKeepsTheLaterOfTwoEqualIdsAndIgnoresBadFiles) {
    ScratchFolder folder;
    const auto path = parked_path_for(folder / "engine-config.json");
    EXPECT_EQ(path.filename(), "engine-config.parked.json");
    EXPECT_TRUE(load_parked_frames(path).empty()) << "missing file";

    // The ids are 1, 9 and 1 again. Two records remain, and id 1 must hold pid 7 from the third
    // array and not pid 2 from the first.
    write_file(path, "[[1,2,3,4,5,6],[9,9,9,9,9,9],[1,7,8,9,10,11]]");
    ParkedFrames loaded = load_parked_frames(path);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded.at(1), (ParkedFrame{1, 7, 8, 9, 10, 11}));

    write_file(path, "[[1,2,3,4,5,6],{}]");
    EXPECT_TRUE(load_parked_frames(path).empty()) << "one bad record spoils the file";
    // Opening a folder as a file must end in an empty list as well, so a caller of
    // load_parked_frames needs no error path.
    EXPECT_TRUE(load_parked_frames(folder.path()).empty()) << "a folder";
}

TEST(TakeParkedFrame, OnlyTheSameWindowOfTheSameProcessTakesItsRecordOnce) {
    ParkedFrames parked = {{120, {120, 501, 100, 50, -40, 30}}};
    int pid_reads = 0;
    // Builds a process lookup that counts its calls. The value is captured by copy because the
    // returned lambda outlives the parameter; the counter is captured by reference so that all
    // lookups add to the same number.
    auto pid = [&](std::optional<std::int32_t> value) {
        return [&pid_reads, value] {
            ++pid_reads;
            return value;
        };
    };

    EXPECT_FALSE(take_parked_frame(parked, 121, pid(501)));
    EXPECT_EQ(pid_reads, 0) << "no record: the process is not asked";
    // Window ids can be used again by another process, so the id alone is not enough. A mismatch
    // or an unreadable pid must leave the record in place for its real owner.
    EXPECT_FALSE(take_parked_frame(parked, 120, pid(502))) << "same id, other process";
    EXPECT_FALSE(take_parked_frame(parked, 120, pid(std::nullopt))) << "process unreadable";
    EXPECT_EQ(parked.size(), 1u) << "kept for its own window";

    // A successful take removes the record. The recorded corner is x = 100 with width -40, so the
    // rectangle runs from 60 to 100 across, and from 50 to 80 down with height 30.
    auto rect = take_parked_frame(parked, 120, pid(501));
    ASSERT_TRUE(rect);
    // A negative width spans to the left of the recorded corner.
    EXPECT_EQ(*rect, (core::Rect{{60, 50}, {100, 80}}));
    EXPECT_TRUE(parked.empty());
    EXPECT_FALSE(take_parked_frame(parked, 120, pid(501)));
}

TEST(ParkedFrameFor, RecordsTheSavedFramesCornerAndSize) {
    // The size is the difference between the corners: 700 - (-100) = 800 wide and 625 - 25 = 600
    // high.
    EXPECT_EQ(parked_frame_for(7, 42, core::Rect{{-100, 25}, {700, 625}}), (ParkedFrame{7, 42, -100, 25, 800, 600}));
}

// The members depend on each other in this order: the path is built from the folder, and the
// recorder from the path and the shared list. Members are initialised in declaration order, so
// they must not be rearranged.
class ParkedFrameRecorderTest : public ::testing::Test {
protected:
    ScratchFolder folder_;
    std::filesystem::path path_ = folder_ / "engine-config.parked.json";
    ParkedFrameList shared_;
    ParkedFrameRecorder recorder_{path_, shared_};
};

TEST_F(ParkedFrameRecorderTest, WritesSortedRecordsOnlyWhenTheListChanges) {
    const ParkedFrame a{30, 1, 0, 0, 10, 10}, b{10, 1, 5, 5, 20, 20};
    // Handed over as ids 30 and 10, and expected as 10 and 30 both in the file and in the shared
    // list.
    recorder_.record({a, b});
    EXPECT_EQ(read_file(path_), parked_frames_to_json(std::vector<ParkedFrame>{b, a}));
    EXPECT_EQ(shared_.try_copy(), (std::vector<ParkedFrame>{b, a}));

    // The same list in another order: nothing to write (the removed file stays gone).
    std::filesystem::remove(path_);
    // The comparison with the previous list is made on sorted records, so a mere change of order
    // does not count. Removing the file first makes an unwanted write visible.
    recorder_.record({b, a});
    EXPECT_FALSE(read_file(path_));

    ParkedFrame moved = a;
    moved.x = 1;
    // a and moved share id 30 and both are kept, in the order given. That order matters later,
    // since loading keeps the later of two equal ids.
    recorder_.record({a, b, moved});
    EXPECT_EQ(read_file(path_), parked_frames_to_json(std::vector<ParkedFrame>{b, a, moved}))
        << "equal ids keep their order";

    recorder_.record({});
    EXPECT_FALSE(std::filesystem::exists(path_)) << "no records: no file";
    EXPECT_EQ(shared_.try_copy(), std::vector<ParkedFrame>{});
}

TEST_F(ParkedFrameRecorderTest, FirstRunDeletesALeftoverFileWhenNothingIsRecorded) {
    write_file(path_, "[[1,2,3,4,5,6]]");
    // This is the recorder's first call, and its list is as empty as the shared one. It must still
    // act, or records left from an earlier run would survive.
    recorder_.record({});
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(ParkedFrameRecorderTest, WithoutAPathNothingIsRecorded) {
    // Without a path the recorder leaves the shared list untouched as well, so there is nothing
    // for the exit to write either.
    ParkedFrameRecorder off(std::nullopt, shared_);
    off.record({{1, 2, 3, 4, 5, 6}});
    EXPECT_EQ(shared_.try_copy(), std::vector<ParkedFrame>{});
}

TEST_F(ParkedFrameRecorderTest, ExitKeepsTheRecordsOfWindowsThatWereNotPutBack) {
    recorder_.record({{1, 9, 0, 0, 5, 5}, {2, 9, 0, 0, 6, 6}, {3, 9, 0, 0, 7, 7}});

    // Ids 1 and 3 leave the list, and 99, which has no record, is ignored. Only window 2 stays in
    // the file for a later run.
    const std::int32_t restored[] = {1, 3, 99};
    ASSERT_TRUE(release_restored_frames(path_, shared_, restored));
    EXPECT_EQ(read_file(path_), R"([{"windowId":2,"pid":9,"x":0,"y":0,"width":6,"height":6}])");
    EXPECT_EQ(load_parked_frames(path_).size(), 1u);

    const std::int32_t the_rest[] = {2};
    // Releasing the last record deletes the file instead of leaving an empty list in it.
    ASSERT_TRUE(release_restored_frames(path_, shared_, the_rest));
    EXPECT_FALSE(std::filesystem::exists(path_));
    EXPECT_EQ(shared_.try_copy(), std::vector<ParkedFrame>{});
}

// Writes handed to another thread may run late, in any order, or after the
// exit has written the file: the file always ends up holding the newest list.
TEST_F(ParkedFrameRecorderTest, AWriteOvertakenByANewerListOrByTheExitWritesNothing) {
    const ParkedFrame a{1, 9, 0, 0, 5, 5}, b{2, 9, 0, 0, 6, 6};
    struct Case {
        const char* name;
        std::vector<std::size_t> order;  // of the two handed-over writes
    };
    // Index 0 is the write for {a} and index 1 the one for {a, b}. With "newest first", the older
    // write runs last and must not replace the newer list. With "only the oldest", it finds that a
    // newer list was recorded and leaves the file at "[]".
    for (const Case& c : {Case{"in order", {0, 1}}, Case{"newest first", {1, 0}}, Case{"only the oldest", {0}}}) {
        // A new list and recorder for each case, so nothing recorded in one case can make the next
        // one look unchanged.
        ParkedFrameList shared;
        ParkedFrameRecorder recorder{path_, shared};
        std::vector<ParkedFrameRecorder::FileWrite> handed;
        // Stores the write instead of running it, standing in for another thread while the test
        // keeps control of the order.
        const auto later = [&](ParkedFrameRecorder::FileWrite write) { handed.push_back(std::move(write)); };
        write_file(path_, "[]");
        recorder.record({a}, later);
        recorder.record({a, b}, later);
        ASSERT_EQ(handed.size(), 2u);
        EXPECT_EQ(read_file(path_), "[]") << c.name << ": nothing written until the writes run";
        for (std::size_t i : c.order) handed[i]();
        const bool newest_ran = std::find(c.order.begin(), c.order.end(), 1u) != c.order.end();
        EXPECT_EQ(read_file(path_), newest_ran ? parked_frames_to_json(std::vector<ParkedFrame>{a, b}) : "[]")
            << c.name;
    }

    // The exit writes at once; the write still waiting then changes nothing.
    std::vector<ParkedFrameRecorder::FileWrite> handed;
    recorder_.record({a, b}, [&](ParkedFrameRecorder::FileWrite write) { handed.push_back(std::move(write)); });
    const std::int32_t restored[] = {1};
    ASSERT_TRUE(release_restored_frames(path_, shared_, restored));
    // Runs the write for {a, b} after the exit has already written {b}. If it went through, window
    // 1 would get back a record although it was restored.
    handed.front()();
    EXPECT_EQ(read_file(path_), parked_frames_to_json(std::vector<ParkedFrame>{b}));
}

}  // namespace
}  // namespace korvix_engine::formats
