/*
 * Exercises the saved-session format from state to disk and back: the exact text written, the
 * documents the decoder accepts or refuses, the choice of state path and the way a save reaches
 * its file. The acceptance cases start from one small valid document built by with_column and
 * single, and replaced then alters a fragment of it, so a wrong verdict points at that fragment.
 * The saving tests use real files in a ScratchFolder and read them back with load_saved_state,
 * comparing whole states rather than single fields.
 */
#include "engine/formats/session_file.h"

#include <gtest/gtest.h>

#include "engine/formats/atomic_write.h"
#include "engine/formats/tests/scratch_folder.h"

namespace korvix_engine::formats {
namespace {

using testing::file_text;
using testing::mode_of;
using testing::put_file;
using testing::ScratchFolder;

// Derives the process fields and the title from the id, so windows that swap places in a round
// trip compare unequal: window(3) has pid 403, a low psn of 7003 and a title ending in a tab and
// 3. The quotes and the tab in the title force the writer to escape and the reader to undo it.
// Passing std::nullopt gives a window whose ratio is unknown.
SavedWindow window(std::int32_t id, std::optional<double> ratio = 0.5) {
    return SavedWindow{
        .window_id = id,
        .pid = 400 + id,
        .psn = {.high = 0, .low = static_cast<std::uint32_t>(7000 + id)},
        .bundle_id = "com.example.editor",
        .title = "Notes \"draft\"\t" + std::to_string(id),
        .identifier = "",
        .role = "AXWindow",
        .subrole = "AXStandardWindow",
        .width_ratio = ratio,
    };
}

// Every column and stack-row kind, an unknown ratio, an empty strip and a
// workspace with no display.
OndrikState rich_state() {
    OndrikState state;
    state.timestamp = 1'700'000'000;
    state.active_display_id = 1;
    // The second workspace id is the largest unsigned 64-bit value. A signed integer or a double
    // cannot hold it exactly, so the round trip fails if ids pass through either. The bounds start
    // at a negative x for a similar reason: the sign has to survive.
    state.displays.push_back({.display_id = 1,
                              .bounds = {{-1512, 32}, {0, 982}},
                              .active = true,
                              .workspace_ids = {5, 18446744073709551615u}});
    // The stack mixes a single row with a tabs row, and windows 4 and 6 carry no ratio, so a
    // missing ratio is met both inside a nested list and directly in a column.
    SavedStrip first{.virtual_index = 0,
                     .columns = {SavedSingle{window(1, 0.6944)},
                                 SavedStack{{SavedSingle{window(2)}, SavedTabs{{window(3), window(4, std::nullopt)}}}},
                                 SavedTabs{{window(5)}}, SavedFullscreen{window(6, std::nullopt)}}};
    // The active index names the second strip, the one without columns, so an empty strip cannot
    // be dropped on the way without a difference.
    state.workspaces.push_back({.workspace_id = 5,
                                .display_id = 1,
                                .active_virtual_index = 1,
                                .strips = {first, SavedStrip{.virtual_index = 1, .columns = {}}}});
    state.workspaces.push_back({.workspace_id = 18446744073709551615u, .strips = {}});
    return state;
}

TEST(SessionFile, WritesThePrettyLayoutInDeclarationOrder) {
    // The version is written although the state does not set one. An absent display id becomes
    // null, empty lists stay on the line of their key, and no line feed follows the last brace.
    EXPECT_EQ(session_to_pretty_json(OndrikState{.timestamp = 3}),
              "{\n"
              "  \"version\": 2,\n"
              "  \"timestamp\": 3,\n"
              "  \"active_display_id\": null,\n"
              "  \"displays\": [],\n"
              "  \"workspaces\": []\n"
              "}");

    OndrikState state{.timestamp = 9, .active_display_id = 4};
    state.workspaces.push_back(
        {.workspace_id = 8,
         .strips = {{.virtual_index = 0,
                     .columns = {SavedFullscreen{SavedWindow{.window_id = -3, .pid = 12, .psn = {1, 2}}}}}}});
    // Absent ids are written as null, but an absent width_ratio leaves its key out, so the window
    // ends at subrole. Empty strings are still written.
    EXPECT_EQ(session_to_pretty_json(state),
              "{\n"
              "  \"version\": 2,\n"
              "  \"timestamp\": 9,\n"
              "  \"active_display_id\": 4,\n"
              "  \"displays\": [],\n"
              "  \"workspaces\": [\n"
              "    {\n"
              "      \"workspace_id\": 8,\n"
              "      \"display_id\": null,\n"
              "      \"active_virtual_index\": null,\n"
              "      \"strips\": [\n"
              "        {\n"
              "          \"virtual_index\": 0,\n"
              "          \"columns\": [\n"
              "            {\n"
              "              \"Fullscreen\": {\n"
              "                \"window_id\": -3,\n"
              "                \"pid\": 12,\n"
              "                \"psn\": {\n"
              "                  \"high\": 1,\n"
              "                  \"low\": 2\n"
              "                },\n"
              "                \"bundle_id\": \"\",\n"
              "                \"title\": \"\",\n"
              "                \"identifier\": \"\",\n"
              "                \"role\": \"\",\n"
              "                \"subrole\": \"\"\n"
              "              }\n"
              "            }\n"
              "          ]\n"
              "        }\n"
              "      ]\n"
              "    }\n"
              "  ]\n"
              "}");
}

TEST(SessionFile, WrittenDocumentsReadBackEqual) {
    OndrikState state = rich_state();
    std::string text = session_to_pretty_json(state);
    // Comparing states alone would not show how the number was spelled. This pins the short form
    // 0.6944 instead of a longer run of digits that reads back as the same double.
    EXPECT_NE(text.find("\"width_ratio\": 0.6944"), std::string::npos);
    auto back = decode_session(text);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(*back, state);
}

// Holds every key a window must have and leaves out width_ratio, the one it may omit. The spacing
// matters too, because the cases below search for exact fragments such as "pid":2.
constexpr std::string_view kWindow =
    R"({"window_id":1,"pid":2,"psn":{"high":0,"low":3},"bundle_id":"b","title":"t","identifier":"","role":"r","subrole":"s"})";

// Wraps one column in the smallest document around it. The displays, the active display and the
// optional ids of the workspace are left out, so each accepted case also shows that they may be
// absent.
std::string with_column(std::string_view column) {
    return R"({"version":2,"timestamp":1,"workspaces":[{"workspace_id":5,"strips":[{"virtual_index":0,"columns":[)" +
           std::string(column) + "]}]}]}";
}

std::string single(std::string_view window) { return R"({"Single":)" + std::string(window) + "}"; }

// Changes the first match only. The fragment must occur in the text: otherwise find gives npos and
// replace throws std::out_of_range, which stops a mistyped case from quietly testing the unchanged
// document.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// In the array form the values stand in declaration order. For the whole document that is version,
// timestamp, active display, displays, workspaces, so four values are one too few. A window has
// nine values and may stop after eight, while seven are refused.
TEST(SessionFile, ReadsOnlyWholeDocumentsOfVersionTwo) {
    const std::string base = with_column(single(kWindow));
    const std::string window = std::string(kWindow);
    struct Case {
        std::string text;
        bool readable;
    };
    // The numbers sit at the edges of their types: 2147483648 is one more than a signed 32-bit
    // window id can hold, while 18446744073709551615 still fits an unsigned workspace id. A lone
    // 0xff byte is not valid UTF-8, so that title is refused. A column object needs exactly one
    // key, spelled with its capital, and a stack row may be neither another stack nor a fullscreen
    // window.
    const Case cases[] = {
        {base, true},
        {base + " \n\t", true},
        {R"({"version":2,"timestamp":1,"workspaces":[],"displays":null,"active_display_id":null})", true},
        {R"({"version":2,"timestamp":1})", false},
        {replaced(base, R"("version":2)", R"("version":1)"), false},
        {replaced(base, R"("version":2)", R"("version":"2")"), false},
        {base + "x", false},
        {replaced(base, R"("timestamp":1)", R"("timestamp":1,"timestamp":2)"), false},
        // Unknown keys at every level.
        {replaced(replaced(replaced(base, R"("timestamp":1)", R"("timestamp":1,"extra":[1,{"a":null}])"),
                           R"("virtual_index":0)", R"("virtual_index":0,"x":"y")"),
                  R"("low":3)", R"("low":3,"mid":4)"),
         true},
        // Integer widths and kinds.
        {replaced(base, R"("window_id":1)", R"("window_id":1.5)"), false},
        {replaced(base, R"("window_id":1)", R"("window_id":2147483648)"), false},
        {replaced(base, R"("pid":2)", R"("pid":-2)"), true},
        {replaced(base, R"("high":0)", R"("high":-1)"), false},
        {replaced(base, R"("workspace_id":5)", R"("workspace_id":18446744073709551615)"), true},
        {replaced(base, R"("subrole":"s")", R"("subrole":"s","width_ratio":null)"), true},
        {replaced(base, R"("subrole":"s")", R"("subrole":"s","width_ratio":1)"), true},
        {replaced(base, R"("title":"t")", "\"title\":\"\xff\""), false},
        {replaced(base, R"("bundle_id":"b",)", ""), false},
        // Column kinds.
        {with_column(R"({"single":)" + window + "}"), false},
        {with_column(R"("Single")"), false},
        {with_column(R"({"Single":)" + window + R"(,"Tabs":[]})"), false},
        {with_column("{}"), false},
        {with_column(R"({"Tabs":[)" + window + "," + window + "]}"), true},
        {with_column(R"({"Stack":[{"Tabs":[)" + window + "]}," + single(window) + "]}"), true},
        {with_column(R"({"Stack":[{"Stack":[]}]})"), false},
        {with_column(R"({"Stack":[{"Fullscreen":)" + window + "}]}"), false},
        {with_column(R"({"Fullscreen":[)" + window + "]}"), false},
        // Records as arrays of their values; only a window may leave out its ratio.
        {with_column(single(R"([1,2,[0,3],"b","t","","r","s"])")), true},
        {with_column(single(R"([1,2,[0,3],"b","t","","r","s",0.25])")), true},
        {with_column(single(R"([1,2,[0,3],"b","t","","r"])")), false},
        {R"([2,1,null,[],[[5,null,null,[[0,[]]]]]])", true},
        {R"([2,1,null,[]])", false},
        {R"([2,1,null,[[1,[0,0,10,10],true,[5]]],[]])", true},
        {R"([2,1,null,[[1,[0,0,10],true,[5]]],[]])", false},
    };
    ScratchFolder folder;
    const auto path = folder / "session.json";
    // The cases share one path, each replacing the text of the case before. A refused document
    // shows up as an empty optional, and the text is printed on failure because the cases have no
    // names.
    for (const auto& c : cases) {
        put_file(path, c.text);
        EXPECT_EQ(load_saved_state(path).has_value(), c.readable) << c.text;
    }
}

TEST(SessionFile, DecodesWhatItReads) {
    auto positional = decode_session(with_column(R"({"Stack":[{"Tabs":[[1,2,[0,3],"b","t","","r","s"]]}]})"));
    ASSERT_TRUE(positional);
    EXPECT_TRUE(positional->displays.empty());
    EXPECT_EQ(positional->active_display_id, std::nullopt);
    // The references point into the decoded state, which therefore has to outlive them. Here at()
    // and std::get throw on a missing element or another column kind.
    const SavedColumn& column = positional->workspaces.at(0).strips.at(0).columns.at(0);
    const auto& rows = std::get<SavedStack>(column).rows;
    // Must stop the test on a wrong size, since rows[0] below is not bounds-checked.
    ASSERT_EQ(rows.size(), 1u);
    const SavedWindow& read = std::get<SavedTabs>(rows[0]).windows.at(0);
    EXPECT_EQ(read, (SavedWindow{.window_id = 1,
                                 .pid = 2,
                                 .psn = {0, 3},
                                 .bundle_id = "b",
                                 .title = "t",
                                 .identifier = "",
                                 .role = "r",
                                 .subrole = "s"}));
}

TEST(SessionFile, StatePathComesFromTheEnvironment) {
    struct Case {
        SessionEnvironment environment;
        std::optional<std::string> path;
    };
    // An explicit state path wins and is taken as it stands, even when relative. The XDG folder
    // counts only when it is absolute; an empty or relative one falls back to .local/state under
    // the home folder. With nothing to go on there is no path.
    const Case cases[] = {
        {{.state_path = "rel/session.json", .xdg_state_home = "/x", .home = "/h"}, "rel/session.json"},
        {{.xdg_state_home = "/xdg", .home = "/home/u"}, "/xdg/ondrik/state.json"},
        {{.xdg_state_home = "relative", .home = "/home/u"}, "/home/u/.local/state/ondrik/state.json"},
        {{.xdg_state_home = "", .home = "/home/u"}, "/home/u/.local/state/ondrik/state.json"},
        {{.home = "/home/u"}, "/home/u/.local/state/ondrik/state.json"},
        {{.xdg_state_home = "/xdg"}, "/xdg/ondrik/state.json"},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto path = resolve_state_path(c.environment);
        EXPECT_EQ(path ? std::optional<std::string>(path->string()) : std::nullopt, c.path);
    }
}

TEST(SessionFile, SavesPrivatelyThroughAStagingFile) {
    ScratchFolder folder;
    const auto path = folder / "new/deeper/session.json";
    OndrikState state = rich_state();

    ASSERT_TRUE(save_state(state, path));
    EXPECT_EQ(file_text(path), session_to_pretty_json(state));
    EXPECT_EQ(mode_of(path), 0600u);
    // Both missing folders have to be created for the owner alone, not just the innermost one.
    EXPECT_EQ(mode_of(folder / "new"), 0700u);
    EXPECT_EQ(mode_of(folder / "new/deeper"), 0700u);
    EXPECT_FALSE(std::filesystem::exists(staging_path_for(path)));
    EXPECT_EQ(load_saved_state(path), state);

    // A staging file left behind by an interrupted save is replaced; an
    // existing folder keeps its permissions.
    ::chmod((folder / "new/deeper").c_str(), 0755);
    put_file(staging_path_for(path), "half a docu");
    // Makes the second state differ from the first, so that reading back the old file could not
    // pass for a successful save.
    state.timestamp += 300;
    ASSERT_TRUE(save_state(state, path));
    EXPECT_EQ(load_saved_state(path), state);
    EXPECT_FALSE(std::filesystem::exists(staging_path_for(path)));
    EXPECT_EQ(mode_of(folder / "new/deeper"), 0755u);
}

TEST(SessionFile, AFailedSaveLeavesTheOldFile) {
    ScratchFolder folder;
    // A regular file in the place of a parent folder makes creating that folder fail with error
    // 20, whoever runs the test.
    put_file(folder / "blocker", "a file where a folder should be");
    auto blocked = save_state(OndrikState{}, folder / "blocker/session.json");
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().message, "Not a directory (os error 20)");

    const auto path = folder / "session.json";
    ASSERT_TRUE(save_state(OndrikState{.timestamp = 1}, path));
    std::filesystem::create_directory(staging_path_for(path));  // the staging name cannot be written
    // With an entry inside, the folder cannot be removed by a plain remove either, so the save has
    // no easy way to clear the staging name.
    std::filesystem::create_directory(staging_path_for(path) / "inside");
    EXPECT_FALSE(save_state(OndrikState{.timestamp = 2}, path));
    // The first state must still be there: a save that fails at the staging step may not have
    // touched the real file.
    EXPECT_EQ(load_saved_state(path), (OndrikState{.timestamp = 1}));

    EXPECT_EQ(load_saved_state(folder / "missing.json"), std::nullopt);
}

}  // namespace
}  // namespace korvix_engine::formats
