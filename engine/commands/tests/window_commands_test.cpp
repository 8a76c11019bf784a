// Display moves, floating windows, the window-rule snippet and the engine's own commands.

#include <gtest/gtest.h>

#include "engine/commands/display_commands.h"
#include "engine/commands/engine_commands.h"
#include "engine/commands/floating_commands.h"
#include "engine/commands/rule_snippet.h"
#include "base/spdlog.h"
#include "ecs/observer.h"
#include "engine/commands/tests/command_fixture.h"
#include "engine/ecs/intake/window_placement.h"

namespace korvix_engine::commands::testing {
namespace {

// Both functions return an index into the list they are given, or nothing when no entry qualifies.
// Callers must handle the empty result, for example when the other display shows no window or the
// pointer is outside all the displays.
TEST(DisplayCommands, WidestVisibleWindowAndDisplayUnderThePointer) {
    const layout::Rect four_hundred{{1000, 0}, {1400, 500}};
    const layout::Rect six_hundred{{1400, 0}, {2000, 500}};
    const layout::Rect other_six{{1100, 0}, {1700, 500}};
    EXPECT_EQ(widest_visible(std::vector{four_hundred, six_hundred}, 1000, 2000), 1u);
    // Both windows are 600 wide within the range. Keeping the earlier one makes the choice depend
    // only on the order of the list.
    EXPECT_EQ(widest_visible(std::vector{six_hundred, other_six}, 1000, 2000), 0u) << "the earlier wins a tie";
    EXPECT_EQ(widest_visible(std::vector<layout::Rect>{}, 0, 10), std::nullopt);

    // The displays meet at x 1000. The point at y 10 is tested against whole frames, not usable
    // areas, so a pointer in a menu bar still finds its display; x 5000 lies outside both.
    const std::vector<layout::Rect> displays{{{0, 0}, {1000, 1000}}, {{1000, 0}, {2000, 1000}}};
    EXPECT_EQ(display_at(displays, {1500, 10}), 1u) << "a menu bar belongs to its display";
    EXPECT_EQ(display_at(displays, {5000, 10}), std::nullopt);
}

// The test walks the pointer through three situations: a display with windows, one with an empty
// strip, and the way back. Besides moving the pointer, the command focuses the window it lands on.
TEST(DisplayCommands, ThePointerGoesToTheWidestWindowOfTheOtherDisplayOrItsCentre) {
    CommandFixture f(1);
    const Entity other = f.ModelBuilder::display(2, {{1000, 0}, {2000, 1000}}, false, 20);
    auto [narrow, n] = f.window(f.app, 50, {{1000, 100}, {1400, 600}});
    auto [wide, w] = f.window(f.app, 51, {{1400, 100}, {2000, 600}});
    const Entity second = f.ModelBuilder::strip(other, 8, 0, {StripColumn::single(narrow), StripColumn::single(wide)});
    // The pairs map a display id to the Space it shows. Display 2 shows Space 8, which is how the
    // handler finds the strip that holds the two windows.
    f.window_manager->shown_spaces = {{1, 7}, {2, 8}};
    f.window_manager->cursor = platform::macos::Point{500.4, 500.6};
    perform<MouseToNextDisplayCommand>(f, Command::Mouse{types::MouseOperation::ToNextDisplay});
    // The wide window covers x 1400 to 2000 and y 100 to 600, so its centre is at 1700, 350. The
    // narrow one is 400 wide and loses.
    EXPECT_EQ(f.window_manager->warps.back(), std::pair(1700, 350));
    EXPECT_TRUE(f.world().has<model::FocusedMarker>(wide));

    // Empty strip there: the display's centre below its menu bar; focus stays.
    ASSERT_TRUE(f.world().get_mut<layout::LayoutStrip>(second)->replace_columns({}).ok());
    // The marker from the first run is removed so that a focus set by the second run would show.
    f.world().remove<model::FocusedMarker>(wide);
    perform<MouseToNextDisplayCommand>(f, Command::Mouse{types::MouseOperation::ToNextDisplay});
    // The menu bar takes the first 20 points, so the usable area runs from y 20 to 1000 and its
    // middle is at 510. The middle of the whole frame would be 500.
    EXPECT_EQ(f.window_manager->warps.back(), std::pair(1500, 510));
    EXPECT_FALSE(f.world().has<model::FocusedMarker>(wide));

    // In the other display's menu bar, the pointer is on that display: the next is this one.
    f.window_manager->cursor = platform::macos::Point{1500, 5};
    perform<MouseToNextDisplayCommand>(f, Command::Mouse{types::MouseOperation::ToNextDisplay});
    // The only window on the first display is 100 wide and 1000 tall from the origin, which puts
    // its centre at 50, 500.
    EXPECT_EQ(f.window_manager->warps.back(), std::pair(50, 500));
}

// The handler must find the destination strip before it takes the window out of its old one. If it
// stopped halfway, the window would be in no strip at all.
TEST(DisplayCommands, SendingAWindowChangesNothingUntilItsNewStripIsKnown) {
    CommandFixture f(2);
    perform<ToNextDisplayCommand>(f, Command::Window{Operation::ToNextDisplay{types::FollowMode::Follow}});
    EXPECT_EQ(f.column_windows().size(), 2u) << "one display: nowhere to go";

    const Entity other = f.ModelBuilder::display(2, {{1000, 0}, {2000, 800}}, false, 0);
    // Display 2 has a strip for Space 8, but the fake is not told which Space that display shows,
    // so the strip cannot be matched to it.
    f.ModelBuilder::strip(other, 8, 0, {});
    perform<ToNextDisplayCommand>(f, Command::Window{Operation::ToNextDisplay{types::FollowMode::Follow}});
    EXPECT_EQ(f.column_windows().size(), 2u) << "the other display's Space cannot be read";
    EXPECT_FALSE(f.world().has<model::RepositionMarker>(f.windows[0]));
}

// The window changes strips at once but gets its new size only when a timer expires. Follow and
// Stay share that path and differ in where the pointer and the focus end up.
TEST(DisplayCommands, ASentWindowArrivesAtTheTopAndTakesItsShareLater) {
    for (types::FollowMode mode : {types::FollowMode::Follow, types::FollowMode::Stay}) {
        CommandFixture f(2);
        f.world().insert_resource(ecs::Time{});
        const Entity other = f.ModelBuilder::display(2, {{1000, 0}, {2000, 800}}, false, 0);
        const Entity there = f.ModelBuilder::strip(other, 8, 0, {});
        f.window_manager->shown_spaces = {{1, 7}, {2, 8}};
        // A width of 500 on a display 1000 wide is a share of one half. That share, not the number
        // of points, is what the window takes along.
        f.world().insert(f.windows[1], model::Bounds{500, 1000});
        f.focus(f.windows[1]);
        perform<ToNextDisplayCommand>(f, Command::Window{Operation::ToNextDisplay{mode}});
        // The window is centred across the new display, 1000 + (1000 - 500) / 2 = 1250, and placed
        // at its top, y 0.
        EXPECT_EQ(*f.get<model::RepositionMarker>(f.windows[1]), (model::RepositionMarker{1250, 0}));
        EXPECT_EQ(f.world().get<layout::LayoutStrip>(there)->columns().size(), 1u);
        EXPECT_EQ(f.column_windows(), (std::vector<std::vector<Entity>>{{f.windows[0]}}));
        // Following takes the pointer along, once. Staying leaves it alone and hands the focus to
        // the window left behind, so that the old strip keeps a focused window.
        EXPECT_EQ(f.window_manager->warps.size(), mode == types::FollowMode::Follow ? 1u : 0u);
        EXPECT_EQ(f.world().has<model::FocusedMarker>(f.windows[0]), mode == types::FollowMode::Stay);

        // The refresh waits 150 ms, then sizes the window to half the new usable width.
        f.world().remove<model::ResizeMarker>(f.windows[1]);
        // The timer's action is run by hand, so the test need not wait. The action only queues its
        // commands, and applying them changes the world under the running query, which is why the
        // loop ends after the first timer.
        for (auto [entity, timeout] : ecs::Query<Entity, ecs::Mut<model::Timeout>>(f.world())) {
            EXPECT_EQ(timeout.get().timer.duration(), std::chrono::milliseconds(150));
            ecs::CommandQueue queue;
            ecs::Commands commands(f.world(), queue);
            timeout->on_expiry(commands, entity);
            f.world().apply(queue);
            break;
        }
        // Half of the usable width is 500, and the height becomes the 800 of the new display
        // instead of the old 1000.
        EXPECT_EQ(*f.get<model::ResizeMarker>(f.windows[1]), (model::ResizeMarker{500, 800}));
    }
}

// The window can close between the move and the timer's expiry. The action must then notice that
// its entity is gone and do nothing, instead of adding components to it.
TEST(DisplayCommands, TheSizeRefreshLeavesAClosedWindowAlone) {
    CommandFixture f(2);
    const Entity other = f.ModelBuilder::display(2, {{1000, 0}, {2000, 800}}, false, 0);
    f.ModelBuilder::strip(other, 8, 0, {});
    f.window_manager->shown_spaces = {{1, 7}, {2, 8}};
    perform<ToNextDisplayCommand>(f, Command::Window{Operation::ToNextDisplay{types::FollowMode::Follow}});
    // windows[0] has the focus, so it is the window that was just sent and the one the pending
    // timer refers to.
    f.world().despawn(f.windows[0]);
    for (auto [entity, timeout] : ecs::Query<Entity, ecs::Mut<model::Timeout>>(f.world())) {
        ecs::CommandQueue queue;
        ecs::Commands commands(f.world(), queue);
        timeout->on_expiry(commands, entity);
        f.world().apply(queue);
        break;
    }
    // The entity no longer exists, so the whole world is searched for a resize request instead.
    EXPECT_TRUE(ecs::Query<model::ResizeMarker>(f.world()).is_empty());
}

// Manage switches between tiled and floating and touches no other state. A minimised, hidden or
// full-screen window keeps its reason, because clearing it would bring back into the strip a
// window that cannot be shown there.
TEST(FloatingCommands, ManageFloatsOrReturnsAWindowButLeavesFullScreenAndHiddenOnesAlone) {
    struct Case {
        const char* what;
        std::optional<std::uint8_t> reason;
        bool native_full_screen;
        bool listed;  // a strip still holds it
        std::optional<std::uint8_t> reason_after;
        std::size_t columns_after;
    };
    // Floating a managed window only sets the reason; the handler leaves its column in the strip,
    // so the count stays at 2. A returning window is added only if no strip holds it: the
    // still-listed case must end with 2 columns, not 3.
    const Case cases[] = {
        {"managed", std::nullopt, false, true, model::Unmanaged::Floating, 2},
        {"floating", model::Unmanaged::Floating, false, false, std::nullopt, 2},
        {"floating, still listed", model::Unmanaged::Floating, false, true, std::nullopt, 2},
        {"minimised", model::Unmanaged::Minimized, false, false, model::Unmanaged::Minimized, 1},
        {"hidden", model::Unmanaged::Hidden, false, false, model::Unmanaged::Hidden, 1},
        {"full-screen reason", model::Unmanaged::Fullscreen, false, false, model::Unmanaged::Fullscreen, 1},
        {"native full screen", std::nullopt, true, true, std::nullopt, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandFixture f(2);
        const Entity w = f.windows[1];
        f.world().insert(w, model::EngineFloated{});
        if (!c.listed) f.world().get_mut<layout::LayoutStrip>(f.strip)->remove_window(w);
        if (c.reason) f.world().insert(w, model::Unmanaged{*c.reason});
        // The window is named through the target because the focus is on windows[0].
        f.world().resource_mut<model::CommandTarget>()->window = w;
        if (c.native_full_screen) {
            // A window in native full screen reports it through its interface.
            f.world().insert(w, model::Window{std::make_unique<korvix_engine::testing::FakeWindow>([] {
                                 auto facts = std::make_shared<korvix_engine::testing::WindowFacts>();
                                 // The fixture numbers its windows from 10, so 11 keeps the id
                                 // that windows[1] already had when its interface is replaced.
                                 facts->id = 11;
                                 facts->full_screen = true;
                                 return facts;
                             }())});
        }
        perform<ManageCommand>(f, Command::Window{Operation::Manage{}});
        // A window without the component is managed, which the table writes as an empty reason.
        const auto* unmanaged = f.get<model::Unmanaged>(w);
        EXPECT_EQ(unmanaged ? std::optional(unmanaged->reason) : std::nullopt, c.reason_after);
        EXPECT_EQ(f.layout_strip().columns().size(), c.columns_after);
    }
}

// The window focused last is preferred, but only while it is still on the workspace; otherwise the
// first candidate is taken. The raise command uses the same candidates.
TEST(FloatingCommands, FocusAndRaiseTheFloatingWindowsOfTheWorkspace) {
    CommandFixture f(2);
    auto [a, fa] = f.window(f.app, 60, {{100, 100}, {300, 300}});
    auto [b, fb] = f.window(f.app, 61, {{400, 100}, {600, 300}});
    // This window is listed in Space 7, yet its frame starts at x 1500, beyond the right edge of
    // the display at 1000. It therefore does not count as a candidate.
    auto [elsewhere, fe] = f.window(f.app, 62, {{1500, 100}, {1600, 300}});
    for (Entity e : {a, b, elsewhere}) f.world().insert(e, model::Unmanaged{model::Unmanaged::Floating});
    f.window_manager->spaces[7] = {60, 61, 62};
    f.world().insert_resource(model::FocusHistory{});
    f.world().resource_mut<model::FocusHistory>()->strips[7].floating = b;

    // Without a focus marker on the tiled window, the one found below must have been set by the
    // command.
    f.world().remove<model::FocusedMarker>(f.windows[0]);
    perform<FocusUnmanagedCommand>(f, Command::Window{Operation::FocusUnmanaged{}});
    EXPECT_TRUE(f.world().has<model::FocusedMarker>(b)) << "the one focused last";

    f.window_manager->spaces[7] = {60, 62};  // b went to another Space
    f.world().remove<model::FocusedMarker>(b);
    perform<FocusUnmanagedCommand>(f, Command::Window{Operation::FocusUnmanaged{}});
    EXPECT_TRUE(f.world().has<model::FocusedMarker>(a)) << "the first candidate";

    std::vector<Entity> raised;
    // The observer records each raise request. Two ids are listed in the Space, but one of them is
    // off the display, so a single candidate is left and no request is expected.
    ecs::add_observer(f.world(), "recorder", [&](ecs::Trigger<model::RaiseFloatingWindows> r) { raised.push_back(r->window); });
    perform<RaiseFloatingCommand>(f, Command::Window{Operation::RaiseFloating{}});
    EXPECT_TRUE(raised.empty()) << "a single candidate is only focused";
}

// The first toggle puts the tiled windows in front: the request names the focused tiled window and
// asks for its neighbours too. The layer is then recorded as not raised, which is the state the
// next toggle starts from.
TEST(FloatingCommands, TheFirstLayerToggleRaisesTheStripAndManagedFocusPrefersHistory) {
    CommandFixture f(3);
    std::vector<std::pair<Entity, bool>> raised;
    ecs::add_observer(f.world(), "recorder", [&](ecs::Trigger<model::RaiseFloatingWindows> r) { raised.emplace_back(r->window, r->neighbours); });
    perform<ToggleFloatingLayerCommand>(f, Command::Window{Operation::ToggleFloatingLayer{}});
    EXPECT_EQ(raised, (std::vector<std::pair<Entity, bool>>{{f.windows[0], true}}));
    const auto layers = ecs::Query<model::FloatingLayer>(f.world());
    ASSERT_EQ(layers.count(), 1u);
    EXPECT_FALSE(layers.first()->raised);

    f.world().insert_resource(model::FocusHistory{});
    // The history names windows[2] while the focus is on windows[0], so the result shows which of
    // the two is used.
    f.world().resource_mut<model::FocusHistory>()->strips[7].tiled = f.windows[2];
    perform<FocusManagedCommand>(f, Command::Window{Operation::FocusManaged{}});
    EXPECT_TRUE(f.world().has<model::ReshuffleAroundMarker>(f.windows[2]));
}

// A key is lower case, and each run of characters outside ASCII letters and digits becomes one
// underscore, with none at the ends. A leading digit is spelled out, but only that one: 42 becomes
// four2. A name with nothing usable gives window.
TEST(RuleSnippet, KeysFromApplicationNames) {
    // Some literals are split after the escaped bytes because a hex escape takes in every hex
    // digit that follows. Without the split, the b and e of the first such name would become part
    // of the escape.
    const std::pair<const char*, const char*> cases[] = {
        {"Visual Studio Code", "visual_studio_code"}, {"1Password 7", "onepassword_7"}, {"\xC3\x9C" "ber-App", "ber_app"},
        {"Caf\xC3\xA9 Bar", "caf_bar"}, {"  42 Tools!", "four2_tools"}, {"--Mail", "mail"}, {"\xE6\x97\xA5\xE6\x9C\xAC", "window"},
        {"\xC3\x89" "2x", "twox"}, {"", "window"},
    };
    for (auto [name, key] : cases) EXPECT_EQ(rule_key(name), key) << name;
}

// Two steps follow each other. The title first becomes a pattern anchored at both ends with its
// special characters escaped; the result is then escaped again for the quoted string, which
// doubles each backslash. In the other order the pattern would be wrong once the string is read
// back. An empty title matches every title.
TEST(RuleSnippet, TitlesArePatternsAndStringsAreEscaped) {
    EXPECT_EQ(title_pattern(""), ".*");
    EXPECT_EQ(title_pattern("a.b (1)"), "^a\\.b \\(1\\)$");
    EXPECT_EQ(snippet_escape(title_pattern("a.b (1)")), "^a\\\\.b \\\\(1\\\\)$");
    EXPECT_EQ(snippet_escape("say \"hi\"\t\n"), "say \\\"hi\\\"\\t\\n");
}

// Both forms carry the same facts and differ in syntax and comment marks. Lines the user may want
// later are written as comments, so the pasted rule works as it stands.
TEST(RuleSnippet, BothFormsLineByLine) {
    // No bundle id is known here, so its line is commented out with a warning that the rule
    // matches every app. The empty subrole gets no line of its own and appears as a question mark
    // in the summary.
    const SnippetInput notes{"Notes Pad", std::nullopt, "Start Page", "AXWindow", ""};
    EXPECT_EQ(window_rule_snippet(notes, SnippetForm::Toml),
              "[windows.notes_pad]\n"
              "# bundle_id = \"\"   # unknown; rule matches every app\n"
              "title = \"^Start Page$\"\n"
              "# title = \".*\"   # all windows of this app\n"
              "# role = \"AXWindow\"\n"
              "# app: Notes Pad  role: AXWindow  subrole: ?\n"
              "# floating = true\n"
              "# manage = true\n"
              "# width = 0.5\n");
    // An empty title makes the active line match every title, so the commented line offering that
    // choice is left out.
    const SnippetInput untitled{"Mail", "com.example.mail", "", "", "AXDialog"};
    EXPECT_EQ(window_rule_snippet(untitled, SnippetForm::Lua),
              "windows = {\n"
              "  mail = {\n"
              "    bundle_id = \"com.example.mail\",\n"
              "    title = \".*\",\n"
              "    -- subrole = \"AXDialog\",\n"
              "    -- app: Mail  role: ?  subrole: AXDialog\n"
              "    -- floating = true,\n"
              "    -- manage = true,\n"
              "    -- width = 0.5,\n"
              "  },\n"
              "}\n");
}

// The application name is printed inside a comment line, and a comment ends at a line break. A raw
// break in the name or the role would turn the rest of the text into a live line of the
// configuration.
TEST(RuleSnippet, AnApplicationNameCannotAddLinesToTheSnippet) {
    const SnippetInput hostile{"Evil\nos.execute(\"rm -rf ~\")\r\n--", std::nullopt, "", "AX\nRole", ""};
    for (SnippetForm form : {SnippetForm::Toml, SnippetForm::Lua}) {
        const std::string snippet = window_rule_snippet(hostile, form);
        // Only a break directly before the text is ruled out; the text itself may still stand
        // within the comment.
        EXPECT_EQ(snippet.find("\nos.execute"), std::string::npos);
        EXPECT_EQ(snippet.find("\nRole"), std::string::npos);
    }
}

// The flash tells the user that the rule can be pasted, so it may appear only after the text has
// really been written.
TEST(RuleSnippet, CopiesToThePasteboardAndFlashesOnlyWhenWritten) {
    CommandFixture f(1);
    perform<CopyRuleCommand>(f, Command::Window{Operation::CopyRule{}});
    EXPECT_TRUE(ecs::Query<model::FlashMessage>(f.world()).is_empty()) << "no pasteboard: nothing copied";
}

// Each strip with a display gets its own record, and a last one collects the windows that none of
// those records covers. Here that last record holds the floating window and the window of a strip
// without a display.
TEST(EngineCommands, TheStateDumpListsStripsThenTheRest) {
    CommandFixture f(2);
    auto [floating, facts] = f.window(f.app, 99, {{5, 6}, {105, 206}});
    f.world().insert(floating, model::Unmanaged{model::Unmanaged::Floating});
    // The euro sign is one character of three bytes. The first 70 characters are therefore 72
    // bytes long, and a cut at 70 bytes would split the sign and leave invalid UTF-8.
    facts->title = std::string(69, 'x') + "\xE2\x82\xAC" + "cut";  // 72 characters
    const Entity orphan_window = f.window(f.app, 98, {{0, 0}, {10, 10}}).first;
    f.ModelBuilder::strip(std::nullopt, 9, 0, {StripColumn::single(orphan_window)});
    const auto records = internal_state_records(f.world());
    ASSERT_EQ(records.size(), 2u);
    // Only the first line is compared whole: it names the display, the Space, the strip entity and
    // its columns. The window lines below it are checked by fragments.
    EXPECT_EQ(records[0].substr(0, records[0].find('\n')),
              fmt::format("Display 1, active, workspace id 7 ({}), active: [Single({}), Single({})]:", f.strip.to_string(),
                          f.windows[0].to_string(), f.windows[1].to_string()));
    EXPECT_NE(records[0].find("\tid: 10, " + f.windows[0].to_string() + ", 0:0, 100x1000, focused, bundle: com.example.app"),
              std::string::npos);
    // The second window has the same line up to its size, so this shows that the focused mark is
    // not printed for every window.
    EXPECT_EQ(records[0].find("id: 11, " + f.windows[1].to_string() + ", 100:0, 100x1000, focused"), std::string::npos);
    EXPECT_NE(records[1].find("id: 99, " + floating.to_string() + ", 5:6, 100x200, Floating"), std::string::npos);
    EXPECT_NE(records[1].find("title: '" + std::string(69, 'x') + "\xE2\x82\xAC'"), std::string::npos)
        << "the title is cut to its first 70 characters";
    EXPECT_NE(records[1].find("id: 98, "), std::string::npos) << "a strip without a display is not printed";
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the record begins with the heading.
    EXPECT_EQ(records[1].rfind("Remaining:\n", 0), 0u);
}

}  // namespace
}  // namespace korvix_engine::commands::testing
