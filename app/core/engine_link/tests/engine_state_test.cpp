/*
 * Holds the JSON decoders for engine state and engine replies to their contract by feeding them
 * two fixture documents. Most tests swap a piece of fixture text through replaced(), decode the
 * result, and check either the decoded fields or the path carried by the error. The swaps match
 * text exactly, so spacing and member order in the fixtures matter. minimalState has no space
 * after its colons and fullState has one, so a search text for a member of one does not fit the
 * other.
 */
#include "app/core/engine_link/engine_state.h"

#include <gtest/gtest.h>

#include <string>

namespace korvix_app::engine_link {
namespace {

// The seven required keys, nothing else.
const std::string minimalState =
    R"({"running":true,"paused":false,"axis":"horizontal","undoCount":0,"permissionGranted":true,"windows":[],"displays":[]})";

// Every member the application reads, and a few it does not.
const std::string fullState = R"({
  "revision": 42, "running": true, "paused": false, "axis": "vertical", "layoutMode": "grid", "layoutSlots": 4,
  "capabilities": ["fixed-layouts", "focus-layout"], "focusWindowId": 7, "undoCount": 2, "permissionGranted": true,
  "windows": [
    {"id": 7, "appName": "Terminal", "bundleId": "com.apple.Terminal", "focused": true,
     "frame": {"x": 0, "y": 25, "width": 1280, "height": 775}, "workspace": 1, "displayId": 1,
     "floating": false, "floatedByEngine": null},
    {"id": 8, "appName": "Notes", "bundleId": "com.apple.Notes", "focused": false, "frame": null, "floating": true}
  ],
  "displays": [
    {"id": 1, "name": "Built-in", "width": 1512, "height": 982, "axis": "vertical", "enabled": true,
     "spaceId": 3, "active": true, "x": 0, "y": 0, "workspace": 1, "workspaces": [1, 2], "layoutMode": "strip",
     "layoutSlots": 2}
  ],
  "config": {"axis": "vertical", "gap": 12, "animationMs": 180, "focusFollowsMouse": false, "borderEnabled": true,
             "dimInactive": false, "reducedMotion": false, "trackpadGestures": true, "modifierScroll": false,
             "enabledDisplays": [], "displayAxes": {"1": "vertical"},
             "shortcuts": {"focus-left": "ctrl + alt - h", "focus-right": ["ctrl + alt - l"], "close": ""},
             "rules": [{"bundleId": "com.apple.Notes", "floating": true, "displayId": 1}],
             "displayLayouts": {"1": {"mode": "columns", "slots": 3}}, "centerMode": "overflow",
             "dragModifier": "nonsense", "futureKey": {"nested": [1]}},
  "groups": [
    {"id": "g1", "windowIds": [7], "tabbed": false, "focused": true,
     "frame": {"x": 0, "y": 25, "width": 1280, "height": 775}, "displayId": 1, "axis": "vertical",
     "widthRatio": 1.0, "heightRatio": 0.5, "layoutMode": "grid", "slot": 0, "selectedWindowId": 7}
  ],
  "notice": {"code": "column-full", "serial": 5},
  "profiles": [], "activeProfile": null, "engineVersion": "1.2.3"
})";

// Changes only the first match, so a search text that occurs more than once must be made longer
// until it picks out the intended place. The text is taken by value, which leaves the shared
// fixture untouched. When nothing matches, a failure naming the search text is recorded and the
// text comes back unchanged, so a case that has drifted from its fixture shows itself.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(EngineStateDecoding, MinimalDocumentHasEveryOptionalAbsent) {
    auto state = decodeEngineState(minimalState);
    ASSERT_TRUE(state.ok()) << state.error().text();
    // A single optional that is present makes the whole chain true, so the failure tells that
    // something was filled in but not which member.
    EXPECT_FALSE(state->revision || state->layoutMode || state->layoutSlots || state->capabilities ||
                 state->focusWindowId || state->config || state->groups || state->captureGroups || state->notice);
    EXPECT_FALSE(state->supportsFixedLayouts());
    EXPECT_FALSE(state->supportsLayoutFocus());
}

TEST(EngineStateDecoding, FullDocumentReadsEveryMember) {
    auto decoded = decodeEngineState(fullState);
    ASSERT_TRUE(decoded.ok()) << decoded.error().text();
    const EngineState& state = *decoded;
    // Comparing an optional with a plain value is false when the optional is empty, so this checks
    // presence and value in one step without dereferencing.
    EXPECT_EQ(state.revision, 42);
    EXPECT_EQ(state.layoutMode, settings::LayoutMode::grid);
    EXPECT_TRUE(state.supportsFixedLayouts());
    EXPECT_TRUE(state.supportsLayoutFocus());
    // The size is asserted, not just expected, because the lines below index both windows and
    // would read past the end of a shorter list.
    ASSERT_EQ(state.windows.size(), 2u);
    EXPECT_EQ(state.windows[0].frame, (EngineState::Frame{0, 25, 1280, 775}));
    // Window 7 spells floatedByEngine out as null, and that must read as absent, not as false.
    EXPECT_FALSE(state.windows[0].floatedByEngine.has_value());
    EXPECT_FALSE(state.windows[1].frame.has_value()) << "a window's frame may be null";
    EXPECT_EQ(state.displays[0].workspaces, (std::vector<std::int64_t>{1, 2}));
    ASSERT_TRUE(state.groups && state.groups->size() == 1);
    EXPECT_EQ((*state.groups)[0].heightRatio, 0.5);
    ASSERT_TRUE(state.config);
    EXPECT_EQ(state.config->gap, 12);
    // A shortcut may be one string or a list of strings. Here the single string becomes a list of
    // one, so readers of the config handle one shape.
    EXPECT_EQ(state.config->shortcuts.at("focus-left").values, (std::vector<std::string>{"ctrl + alt - h"}));
    EXPECT_TRUE(state.config->shortcuts.at("close").values.empty()) << "an empty string is no chord";
    EXPECT_EQ(state.config->rules[0].displayId, 1u);
    // Display ids are numbers elsewhere but text here, because JSON object keys are strings.
    EXPECT_EQ(state.config->displayLayouts->at("1"), (settings::LayoutPolicy{settings::LayoutMode::columns, 3}));
    EXPECT_EQ(state.config->dragModifier, "nonsense") << "taken as text, checked by whoever folds it";
    EXPECT_EQ(state.notice->known(), EngineNotice::Code::columnFull);
    EXPECT_EQ(EngineNotice::message(EngineNotice::Code::columnFull), "This column is full");
}

// Each case makes one edit to an otherwise valid document, so the reported path can only come from
// that edit.
TEST(EngineStateDecoding, OneBadValueAnywhereFailsTheWholeDocumentAndSaysWhere) {
    struct Case {
        std::string from;
        std::string to;
        // A bad value is reported at its own member, with dots between names and brackets around
        // list positions, as in groups[0].windowIds[1]. A missing member is reported at the object
        // that lacks it: without gap the path is config, and without serial it is notice.
        std::string path;
    };
    // Numbers are refused rather than rounded or wrapped, as the 2.5 and the largest unsigned
    // 64-bit value show, and mode words are case-sensitive. The last case hands the old array to a
    // new key "x", which keeps the JSON well formed, so the failure comes from the type of windows
    // and not from a syntax error.
    const Case cases[] = {
        {R"("running": true)", R"("running": null)", "running"},
        {R"("undoCount": 2)", R"("undoCount": 2.5)", "undoCount"},
        {R"("undoCount": 2)", R"("undoCount": 18446744073709551615)", "undoCount"},
        {R"("layoutMode": "grid", "layoutSlots": 4)", R"("layoutMode": "scroll", "layoutSlots": 4)", "layoutMode"},
        {R"("layoutMode": "strip")", R"("layoutMode": "Strip")", "displays[0].layoutMode"},
        {R"("slot": 0)", R"("slot": "0")", "groups[0].slot"},
        {R"("frame": null)", R"("frame": {"x": 1})", "windows[1].frame"},
        {R"("windowIds": [7])", R"("windowIds": [7, null])", "groups[0].windowIds[1]"},
        {R"("notice": {"code": "column-full", "serial": 5})", R"("notice": {"code": "column-full"})", "notice"},
        {R"("centerMode": "overflow")", R"("centerMode": "sometimes")", "config.centerMode"},
        {R"("displayAxes": {"1": "vertical"})", R"("displayAxes": {"1": "diagonal"})", "config.displayAxes.1"},
        {R"("gap": 12,)", "", "config"},
        {R"("capabilities": ["fixed-layouts", "focus-layout"])", R"("capabilities": "fixed-layouts")", "capabilities"},
        {R"("windows": [)", R"("windows": {"a": 1}, "x": [)", "windows"},
    };
    for (const Case& c : cases) {
        auto state = decodeEngineState(replaced(fullState, c.from, c.to));
        // The error exists only after a failed decode, so the test must stop here before reading
        // it.
        ASSERT_FALSE(state.ok()) << c.to;
        EXPECT_EQ(state.error().path, c.path) << c.to << " -> " << state.error().text();
    }
    // A group's frame is required even though a window's may be null.
    auto group = decodeEngineState(
        replaced(fullState, R"("frame": {"x": 0, "y": 25, "width": 1280, "height": 775}, "displayId": 1, "axis")",
                 R"("frame": null, "displayId": 1, "axis")"));
    // The search text runs on to displayId and axis because window 7 has an identical frame
    // earlier in the document, and a shorter text would have changed that one.
    ASSERT_FALSE(group.ok());
    EXPECT_EQ(group.error().path, "groups[0].frame");
    // Well-formed JSON that is not an object fails just as a document cut off in the middle does.
    EXPECT_FALSE(decodeEngineState("[]").ok());
    EXPECT_FALSE(decodeEngineState("{\"running\":").ok());
}

TEST(EngineStateDecoding, OptionalsMayBeNullAndCapabilityWordsAreExact) {
    // New members are put in front of "running":true, which is repeated at the end of the
    // replacement so that the required key survives.
    auto nulls = decodeEngineState(replaced(minimalState, "\"running\":true",
                                            R"("revision":null,"layoutMode":null,"config":null,"notice":null,"running":true)"));
    ASSERT_TRUE(nulls.ok()) << nulls.error().text();
    EXPECT_FALSE(nulls->layoutMode.has_value());

    struct Case {
        std::string capabilities;
        bool fixed;
        bool focus;
    };
    // Each word switches on its own flag and leaves the other alone. The differently cased pair
    // still decodes but switches on neither, since the comparison is exact.
    const Case cases[] = {{"[]", false, false}, {R"(["fixed-layouts"])", true, false},
                          {R"(["Fixed-Layouts","FOCUS-LAYOUT"])", false, false}, {R"(["focus-layout"])", false, true}};
    for (const Case& c : cases) {
        auto state = decodeEngineState(replaced(minimalState, "\"running\":true", "\"capabilities\":" + c.capabilities + ",\"running\":true"));
        ASSERT_TRUE(state.ok());
        EXPECT_EQ(state->supportsFixedLayouts(), c.fixed) << c.capabilities;
        EXPECT_EQ(state->supportsLayoutFocus(), c.focus) << c.capabilities;
    }
}

// An unfamiliar notice code is kept as text and known() is empty, unlike an unfamiliar layout
// mode, which fails the document. A state with a new kind of notice therefore stays usable.
TEST(EngineStateDecoding, UnknownNoticeCodesDecodeButAreNotKnown) {
    auto state = decodeEngineState(replaced(fullState, "column-full", "new-kind"));
    ASSERT_TRUE(state.ok());
    EXPECT_EQ(state->notice->code, "new-kind");
    EXPECT_FALSE(state->notice->known().has_value());
}

// Joining needs three things at once: floating is true, floatedByEngine is not true, and the
// bundle id is not empty. An absent floatedByEngine counts as not floated by the engine, while an
// absent floating counts as not floating.
TEST(EngineStateDecoding, WindowCanJoinTheStripOnlyWhenTheUserFloatedIt) {
    struct Case {
        std::string members;
        bool canJoin;
    };
    const Case cases[] = {
        {R"("floating":true)", true},
        {R"("floating":true,"floatedByEngine":false)", true},
        {R"("floating":true,"floatedByEngine":true)", false},
        {R"("floating":false)", false},
        {R"("floatedByEngine":false)", false},
    };
    for (const Case& c : cases) {
        // Runs each case with and without a bundle id, so an empty id must turn even the two
        // joinable cases into a refusal.
        for (const std::string bundle : {"com.x", ""}) {
            // The window leaves out frame, workspace and displayId, so this also relies on those
            // members being optional.
            const std::string window =
                R"({"id":1,"appName":"X","bundleId":")" + bundle + R"(","focused":false,)" + c.members + "}";
            auto state = decodeEngineState(replaced(minimalState, "\"windows\":[]", "\"windows\":[" + window + "]"));
            ASSERT_TRUE(state.ok()) << state.error().text();
            EXPECT_EQ(state->windows[0].canBeAddedToStrip(), c.canJoin && !bundle.empty()) << window;
        }
    }
}

TEST(EngineStateDecoding, EqualityCoversEveryField) {
    auto a = decodeEngineState(fullState);
    // Decoding the same text twice gives two separate objects, so equality has to come from their
    // contents.
    auto b = decodeEngineState(fullState);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(*a, *b);
    // The three edits change a top-level member, one inside config and one inside notice, so the
    // comparison has to reach into nested values.
    auto later = decodeEngineState(replaced(fullState, R"("revision": 42)", R"("revision": 43)"));
    EXPECT_NE(*a, *later);
    auto otherConfig = decodeEngineState(replaced(fullState, R"("gap": 12)", R"("gap": 13)"));
    EXPECT_NE(*a, *otherConfig);
    auto otherNotice = decodeEngineState(replaced(fullState, R"("serial": 5)", R"("serial": 6)"));
    EXPECT_NE(*a, *otherNotice);
}

TEST(EngineReplyDecoding, EnvelopeNeedsIdVersionAndOk) {
    // Two results are in play: reply.ok() says the line could be decoded, while the "ok":false
    // inside it is the engine's refusal. A refusal is therefore a successful decode that carries
    // an error sentence.
    auto reply = decodeEngineReply(R"({"id":"A","version":1,"ok":false,"error":"No focused window"})");
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply->error, "No focused window");
    EXPECT_FALSE(reply->state.has_value());

    auto withState = decodeEngineReply(R"({"id":"A","version":1,"ok":true,"state":)" + minimalState + "}");
    ASSERT_TRUE(withState.ok());
    EXPECT_TRUE(withState->state.has_value());

    // The first three lines each lack one required member. The fourth has a complete envelope
    // around a state without its other required keys, and that alone fails the reply.
    for (const std::string line : {R"({"version":1,"ok":true})", R"({"id":"A","ok":true})", R"({"id":"A","version":1})",
                                   R"({"id":"A","version":1,"ok":true,"state":{"running":true}})", "garbage", ""}) {
        EXPECT_FALSE(decodeEngineReply(line).ok()) << line;
    }
}

}  // namespace
}  // namespace korvix_app::engine_link
