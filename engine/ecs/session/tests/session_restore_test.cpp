// Restore passes on a model built by hand: the saved arrangement is taken from
// the model itself (as the engine saves it), the model is then shuffled as a
// fresh engine would find it, and the pass must put it back.

#include "engine/ecs/session/session_restore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ecs/app.h"
#include "ecs/observer.h"
#include "ecs/query.h"
#include "ecs/schedule.h"
#include "engine/ecs/schedule/observer_directory.h"
#include "engine/ecs/session/session_snapshot.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/formats/tests/log_capture.h"
#include "engine/formats/tests/scratch_folder.h"

namespace korvix_engine::session {
namespace {

using layout::LayoutStrip;
using layout::StackEntry;
using layout::StripColumn;
using layout::WindowKey;
using model::ActiveWorkspaceMarker;
using model::Position;
using model::PreviousStripPosition;
using model::RestoredWidth;
using model::SelectedVirtualMarker;
using testing::frame_of;
using testing::ModelBuilder;
using testing::WindowFacts;
using testing_support::LogCapture;
namespace macos = platform::macos;

constexpr layout::Rect kScreen{{0, 0}, {1440, 900}};

// Compares the whole line, level prefix included, so a changed count or word in a message fails
// the test that expects it.
bool logged(const LogCapture& log, const std::string& line) {
    const auto lines = log.lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A model with one display (menu bar 25) and one mail application whose windows
// all answer with its process id.
struct Desk {
    // Members are built in the order they are declared: the model builder needs the world, and the
    // display and application need the builder. Reordering them would use a member before it
    // exists.
    ecs::World& world;
    ModelBuilder model{world};
    Entity display = model.display(1, kScreen, true, 25);
    Entity mail = model.application(500, "com.example.mail");

    // The configuration is the defaults unless a test replaces it.
    explicit Desk(ecs::World& w) : world(w) { world.insert_resource(config::Config{}); }

    // A placeholder app means the mail application. The default height of 875 fills the 900-high
    // screen below its menu bar of 25.
    std::pair<Entity, std::shared_ptr<WindowFacts>> window(macos::WindowId id, std::string title,
                                                           std::int32_t width = 720, Entity app = {}) {
        auto made = model.window(app.is_placeholder() ? mail : app, id, frame_of(0, 25, width, 875));
        // The window facts must report the same process id as the owning application, because the
        // snapshot stores the window's own answer and leaves out a window that gives none.
        made.second->pid = world.get<model::Application>(app.is_placeholder() ? mail : app)->application->pid();
        made.second->title = std::move(title);
        return made;
    }
    Entity win(macos::WindowId id, std::string title = "", std::int32_t width = 720) {
        // Without a title the id makes one, such as "w3", so windows made this way differ in their
        // texts and cannot be mistaken for each other by title.
        return window(id, title.empty() ? "w" + std::to_string(id) : std::move(title), width).first;
    }

    // The strips of a Space by virtual row, as (entity, strip).
    std::vector<std::pair<Entity, const LayoutStrip*>> strips(std::uint64_t space) {
        // The strip pointers lead into the world, so the list is for reading straight after a
        // pass; call it again once strips have been created or removed.
        std::vector<std::pair<Entity, const LayoutStrip*>> found;
        for (auto [entity, strip] : ecs::Query<Entity, LayoutStrip>(world))
            if (strip.id == space) found.emplace_back(entity, &strip);
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a.second->virtual_index < b.second->virtual_index; });
        return found;
    }
    // Saves the model as the engine would and empties every strip.
    formats::OndrikState save_and_forget() {
        // The snapshot comes first, as it reads the strips that are removed below. The windows
        // themselves stay alive and just belong to no strip.
        formats::OndrikState state = session::collect_saved_state(world);
        std::vector<Entity> strips;
        // Entities are gathered before any is despawned, so the world does not change while the
        // query walks over it.
        for (auto [entity, strip] : ecs::Query<Entity, LayoutStrip>(world)) strips.push_back(entity);
        for (Entity e : strips) world.despawn(e);
        return state;
    }
    void restore(formats::OndrikState state) {
        // The session has to be in the world before the trigger fires, because the observer works
        // from that resource.
        world.insert_resource(std::move(state));
        world.trigger(model::SessionRestoreTrigger{});
    }
};

// OwnedWorld is listed first so that its world exists by the time Desk takes a reference to it;
// bases are built in this order.
struct RestoreWorld : testing::OwnedWorld, Desk {
    RestoreWorld() : Desk(owned_world) { ecs::add_observer(world, "restore_window_state", restore_window_state); }
};

TEST(SessionRestore, TheSavedArrangementComesBackWithItsWidths) {
    RestoreWorld f;
    // Against the 1440-wide display, window a at 1200 saves the ratio 0.8333 and the others at 720
    // save 0.5. Window e is in no strip when the session is saved, so no record exists for it.
    Entity a = f.win(1, "", 1200), b = f.win(2), c = f.win(3), d = f.win(4), e = f.win(5);
    f.model.strip(f.display, 7, 0,
                  {StripColumn::single(a), StripColumn::stack({StackEntry::single(b), StackEntry::tabs({c, d})})},
                  true);
    formats::OndrikState saved = f.save_and_forget();
    // The next engine finds every window in one row, in another order, with one more.
    f.model.strip(f.display, 7, 0,
                  {StripColumn::single(e), StripColumn::single(d), StripColumn::single(c), StripColumn::single(b),
                   StripColumn::single(a)},
                  true);
    // Starts before the pass, so that the lines the pass writes are caught.
    LogCapture log;
    f.restore(saved);

    const auto rows = f.strips(7);
    ASSERT_EQ(rows.size(), 1u) << "the live row was merged into the restored one";
    const LayoutStrip& strip = *rows[0].second;
    const std::vector<StripColumn> expected{StripColumn::single(a),
                                            StripColumn::stack({StackEntry::single(b), StackEntry::tabs({c, d})}),
                                            StripColumn::single(e)};
    EXPECT_EQ(std::vector<StripColumn>(strip.columns().begin(), strip.columns().end()), expected) << "restored columns first, then the windows that were already there";
    EXPECT_TRUE(f.world.has<ActiveWorkspaceMarker>(rows[0].first));
    EXPECT_EQ(*f.world.get<Position>(rows[0].first), (Position{0, 25})) << "below the menu bar";
    EXPECT_EQ(f.world.get<ecs::ChildOf>(rows[0].first)->parent, f.display);
    ASSERT_NE(f.world.get<RestoredWidth>(a), nullptr);
    // The width is expected back in whole points: 0.8333 * 1440 is 1199.95, which stands here as
    // 1200.
    EXPECT_EQ(*f.world.get<RestoredWidth>(a), (RestoredWidth{0.8333, 1200}));
    EXPECT_EQ(*f.world.get<RestoredWidth>(b), (RestoredWidth{0.5, 720}));
    EXPECT_EQ(f.world.get<RestoredWidth>(e), nullptr) << "not in the saved session";
    EXPECT_TRUE(f.world.has_resource<SessionRestore>());
    // Windows a to d are the four matches. The extra window e adds to no count, since the counts
    // are about saved records.
    EXPECT_TRUE(logged(log, "info: Session restore applied: matched=4, strips=1, missing=0, ambiguous=0"));
}

TEST(SessionRestore, AnUnmanagedWindowIsNeverPlacedButItsRecordMayFitAnother) {
    RestoreWorld f;
    Entity floating = f.win(1, "Notes");
    f.model.strip(f.display, 7, 0, {StripColumn::single(floating)}, true);
    formats::OndrikState saved = f.save_and_forget();
    // Marked after the snapshot, so the record of window 1 exists although its window can no
    // longer be placed.
    f.world.insert(floating, model::Unmanaged{0});  // floating
    // Its id is 2, so the saved id 1 does not fit; application and title are what let the record
    // fall to it.
    Entity twin = f.win(2, "Notes");                // same application and texts, not saved
    f.model.strip(f.display, 7, 0, {}, true);
    f.restore(saved);

    const auto rows = f.strips(7);
    ASSERT_EQ(rows.size(), 1u);
    // The floating window has the very id that was saved, yet it must not show up in the strip.
    EXPECT_EQ(rows[0].second->all_windows(), std::vector<Entity>{twin});
}

TEST(SessionRestore, RowsComeBackAndOnlyTheChosenOneShows) {
    RestoreWorld f;
    Entity a = f.win(1), b = f.win(2), c = f.win(3), x = f.win(4), y = f.win(5);
    // Row 0 is saved hidden with a and c, row 1 is saved showing with b; the live model below has
    // it the other way round, with row 0 showing.
    f.model.strip(f.display, 7, 0, {StripColumn::single(a), StripColumn::single(c)});
    f.model.strip(f.display, 7, 1, {StripColumn::single(b)}, true);
    formats::OndrikState saved = f.save_and_forget();
    // Checks the starting point: the marker on row 1 is what the snapshot recorded as the active
    // row.
    ASSERT_EQ(saved.workspaces[0].active_virtual_index, 1u);

    // Found mixed up, with a Space 9 whose rows hold only saved windows.
    Entity live_row0 = f.model.strip(f.display, 7, 0, {StripColumn::single(b), StripColumn::single(x)}, true);
    Entity live_row1 = f.model.strip(f.display, 7, 1, {StripColumn::single(y)});
    // Both rows of Space 9 are emptied by the pass, as a and c go back to Space 7. Only the row
    // index separates them, 0 against 1, and that decides which one survives.
    Entity other_row0 = f.model.strip(f.display, 9, 0, {StripColumn::single(a)});
    Entity other_row1 = f.model.strip(f.display, 9, 1, {StripColumn::single(c)});
    f.restore(saved);

    EXPECT_FALSE(f.world.is_alive(live_row0)) << "merged into the restored row 0";
    EXPECT_FALSE(f.world.is_alive(live_row1)) << "merged into the restored row 1";
    EXPECT_FALSE(f.world.is_alive(other_row1)) << "a virtual row left empty goes";
    ASSERT_TRUE(f.world.is_alive(other_row0)) << "a Space's own row stays, even empty";
    EXPECT_TRUE(f.world.get<LayoutStrip>(other_row0)->columns().empty());

    const auto rows = f.strips(7);
    ASSERT_EQ(rows.size(), 2u);
    const auto [row0, strip0] = rows[0];
    const auto [row1, strip1] = rows[1];
    // The saved order a, c comes first, then x from the live row 0. Window b was in that live row
    // too but has gone to row 1.
    EXPECT_EQ(strip0->all_windows(), (std::vector<Entity>{a, c, x}));
    EXPECT_FALSE(f.world.has<ActiveWorkspaceMarker>(row0));
    EXPECT_TRUE(f.world.has<SelectedVirtualMarker>(row0));
    // The corner is 10 points in from the right and bottom edges: 1440 - 10 = 1430 and 900 - 10 =
    // 890.
    EXPECT_EQ(*f.world.get<Position>(row0), (Position{1430, 890})) << "parked at the hidden corner";
    // A hidden row remembers where it belongs when shown, here just below the menu bar, together
    // with its first window.
    EXPECT_EQ(*f.world.get<PreviousStripPosition>(row0), (PreviousStripPosition{Position{0, 25}, a}));
    EXPECT_EQ(strip1->all_windows(), (std::vector<Entity>{b, y}));
    EXPECT_TRUE(f.world.has<ActiveWorkspaceMarker>(row1));
    EXPECT_EQ(*f.world.get<Position>(row1), (Position{0, 25}));
    // A showing row is at its real position already, so nothing is kept for it.
    EXPECT_FALSE(f.world.has<PreviousStripPosition>(row1));
}

TEST(SessionRestore, TheRowThatWasShowingGivesWayToTheRestoredRow) {
    RestoreWorld f;
    Entity b = f.win(2), x = f.win(3);
    // Only row 1 is saved, so row 0 found later has no saved counterpart to merge into.
    f.model.strip(f.display, 7, 1, {StripColumn::single(b)}, true);
    formats::OndrikState saved = f.save_and_forget();
    Entity showing = f.model.strip(f.display, 7, 0, {StripColumn::single(b), StripColumn::single(x)}, true);
    // A scrolled row: the offset must survive parking, so a value other than the default is needed
    // to tell the two apart.
    f.world.get_mut<Position>(showing)->x = -200;
    f.restore(saved);

    ASSERT_TRUE(f.world.is_alive(showing));
    EXPECT_FALSE(f.world.has<ActiveWorkspaceMarker>(showing)) << "one row of a Space on screen";
    EXPECT_EQ(*f.world.get<Position>(showing), (Position{1430, 890}));
    // The old position is kept with its -200. The window named is x, because b has moved to the
    // restored row.
    EXPECT_EQ(*f.world.get<PreviousStripPosition>(showing), (PreviousStripPosition{Position{-200, 0}, x}));
    const auto rows = f.strips(7);
    ASSERT_EQ(rows.size(), 2u);
    // The rows are sorted by index, so entry 0 is the parked row and entry 1 the restored one.
    EXPECT_TRUE(f.world.has<ActiveWorkspaceMarker>(rows[1].first));
    EXPECT_EQ(rows[1].second->all_windows(), std::vector<Entity>{b});
}

// Two windows share the title "Draft" and one is titled "Inbox", so after the restart one record
// has a single candidate and two records have two each.
TEST(SessionRestore, AfterAnApplicationRestartTitlesDecideAndTiesAreLeftAlone) {
    RestoreWorld f;
    Entity old_inbox = f.win(1, "Inbox"), old_draft = f.win(2, "Draft"), old_draft2 = f.win(3, "Draft");
    f.model.strip(f.display, 7, 0,
                  {StripColumn::single(old_inbox), StripColumn::single(old_draft), StripColumn::single(old_draft2)},
                  true);
    formats::OndrikState saved = f.save_and_forget();
    f.world.despawn(f.mail);
    // The same bundle id under a new process id, 600 instead of 500; with the new window ids 21 to
    // 23 neither kind of number can match.
    f.mail = f.model.application(600, "com.example.mail");
    auto [inbox, inbox_facts] = f.window(21, "Inbox");
    auto [draft, draft_facts] = f.window(22, "Draft");
    auto [draft2, draft2_facts] = f.window(23, "Draft");
    f.model.strip(f.display, 7, 0,
                  {StripColumn::single(draft2), StripColumn::single(draft), StripColumn::single(inbox)}, true);
    LogCapture log;
    f.restore(saved);

    const auto rows = f.strips(7);
    ASSERT_EQ(rows.size(), 1u);
    // Only the inbox is placed by the session. The drafts follow in the order the live row had
    // them, draft2 before draft.
    EXPECT_EQ(rows[0].second->all_windows(), (std::vector<Entity>{inbox, draft2, draft}));
    // The two drafts count as ambiguous, not as missing: candidates exist, but nothing tells them
    // apart.
    EXPECT_TRUE(logged(log, "info: Session restore applied: matched=1, strips=1, missing=0, ambiguous=2"));
}

TEST(SessionRestore, DisabledRestoreDropsTheSavedSession) {
    RestoreWorld f;
    Entity a = f.win(1);
    f.model.strip(f.display, 7, 0, {StripColumn::single(a)}, true);
    formats::OndrikState saved = f.save_and_forget();
    Entity b = f.win(2);
    // The saved window stands second here. A pass that ran would move it to the front, so the
    // order checked at the end shows whether one did.
    Entity live = f.model.strip(f.display, 7, 0, {StripColumn::single(b), StripColumn::single(a)}, true);
    config::InnerConfig inner;
    inner.restore = config::RestoreOptions{false, std::nullopt, std::nullopt};
    // Replaces the default configuration that Desk put in, and must come before the trigger.
    f.world.insert_resource(config::Config(inner));
    LogCapture log;
    f.restore(saved);

    EXPECT_TRUE(logged(log, "info: Session restore disabled by configuration"));
    // The session is dropped as well, so a later trigger finds nothing to restore.
    EXPECT_FALSE(f.world.has_resource<formats::OndrikState>());
    EXPECT_FALSE(f.world.has_resource<SessionRestore>());
    ASSERT_TRUE(f.world.is_alive(live));
    EXPECT_EQ(f.world.get<LayoutStrip>(live)->all_windows(), (std::vector<Entity>{b, a}));
}

TEST(SessionRestore, NothingMatchedChangesNoStripButStartsTheGracePeriod) {
    RestoreWorld f;
    Entity a = f.win(1);
    f.model.strip(f.display, 7, 0, {StripColumn::single(a)}, true);
    formats::OndrikState saved = f.save_and_forget();
    f.world.despawn(a);
    // Id 2 and title "w2" against the saved id 1 and "w1": the same application alone is not
    // enough for a match.
    Entity b = f.win(2);
    Entity live = f.model.strip(f.display, 7, 0, {StripColumn::single(b)}, true);
    LogCapture log;
    f.restore(saved);

    EXPECT_TRUE(logged(log, "info: Session restore matched 0 windows; missing=1, ambiguous=0"));
    ASSERT_TRUE(f.world.is_alive(live));
    EXPECT_EQ(f.world.get<LayoutStrip>(live)->all_windows(), std::vector<Entity>{b});
    // The missing window may still open, so the pass leaves its bookkeeping behind even though it
    // changed no strip.
    ASSERT_TRUE(f.world.has_resource<SessionRestore>());
    EXPECT_EQ(f.world.resource<SessionRestore>()->saved_keys.size(), 1u);
    // No grace is configured here, so this is the default.
    EXPECT_EQ(f.world.resource<SessionRestore>()->grace.duration(), std::chrono::milliseconds(2000));
}

TEST(SessionRestore, AWorkspaceOnAVanishedDisplayAndSpaceComesOnScreen) {
    RestoreWorld f;
    Entity a = f.win(1), b = f.win(2);
    // A second display to the right of the first, starting at x 1440. Its Space 70 is showing
    // there when the session is saved.
    Entity second = f.model.display(2, {{1440, 0}, {3360, 1080}}, false, 25);
    f.model.strip(second, 70, 0, {StripColumn::single(a)}, true);
    formats::OndrikState saved = f.save_and_forget();
    f.world.despawn(second);  // unplugged, and the Space ids changed on reboot
    // Space 3 on the remaining display holds the saved window a behind the unsaved b.
    Entity current = f.model.strip(f.display, 3, 0, {StripColumn::single(b), StripColumn::single(a)}, true);
    LogCapture log;
    f.restore(saved);

    // Two separate steps are logged: the missing display is replaced first, then the old workspace
    // id is mapped to a Space that exists.
    EXPECT_TRUE(logged(log, "info: Session restore remapping workspace 70 from missing display 2"));
    EXPECT_TRUE(logged(log, "info: Session restore remapping workspace 70 to current space 3"));
    EXPECT_FALSE(f.world.is_alive(current));
    const auto rows = f.strips(3);
    ASSERT_EQ(rows.size(), 1u);
    // The live row is merged like any other: the saved a leads and the unsaved b follows.
    EXPECT_EQ(rows[0].second->all_windows(), (std::vector<Entity>{a, b}));
    EXPECT_TRUE(f.world.has<ActiveWorkspaceMarker>(rows[0].first));
    EXPECT_TRUE(f.strips(70).empty()) << "no strip of a Space that no longer exists";
}

TEST(SessionRestore, AfterARebootEverySavedRowOfADisplayFindsALiveSpace) {
    RestoreWorld f;
    const Entity a = f.win(1), b = f.win(2), c = f.win(3);
    // Three saved rows over two Spaces: 70 has one and is showing, 71 has two and is hidden.
    f.model.strip(f.display, 70, 0, {StripColumn::single(a)}, true);
    f.model.strip(f.display, 71, 0, {StripColumn::single(b)});
    f.model.strip(f.display, 71, 1, {StripColumn::single(c)});
    formats::OndrikState saved = f.save_and_forget();
    // The Space ids changed on reboot, and the display has one Space now.
    const Entity now = f.model.strip(f.display, 5, 0, {StripColumn::single(a), StripColumn::single(b), StripColumn::single(c)},
                                     true);
    f.world.insert(now, Position{0, 25});
    LogCapture log;
    f.restore(saved);

    // Space 5 is taken by workspace 70, so workspace 71 has no Space of its own left and its rows
    // are stacked below.
    EXPECT_TRUE(logged(log, "info: Session restore adding the rows of workspace 71 to space 5"));
    EXPECT_TRUE(f.strips(71).empty()) << "no strip of a Space that no longer exists";
    const auto rows = f.strips(5);
    // Row 0 of workspace 70 stays row 0; rows 0 and 1 of workspace 71 become rows 1 and 2.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].second->all_windows(), std::vector<Entity>{a});
    EXPECT_TRUE(f.world.has<ActiveWorkspaceMarker>(rows[0].first));
    EXPECT_EQ(rows[1].second->all_windows(), std::vector<Entity>{b});
    EXPECT_EQ(rows[2].second->all_windows(), std::vector<Entity>{c});
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(rows[i].second->virtual_index, i) << "after the Space's own rows";
        ASSERT_TRUE(f.world.has<PreviousStripPosition>(rows[i].first)) << "hidden, a row switch away";
        EXPECT_EQ(f.world.get<PreviousStripPosition>(rows[i].first)->position, (Position{0, 25}));
    }
}

TEST(SessionRestore, WithoutAnyDisplayThePlanIsSkipped) {
    RestoreWorld f;
    Entity a = f.win(1);
    f.model.strip(f.display, 7, 0, {StripColumn::single(a)}, true);
    formats::OndrikState saved = f.save_and_forget();
    // Removed after the snapshot, so the session still names a display and a workspace while the
    // model has no display to put them on.
    f.world.despawn(f.display);
    LogCapture log;
    f.restore(saved);
    EXPECT_TRUE(logged(log, "warning: Skipping restore for workspace 7 virtual 0 because no display exists"));
    // The old strip went with save_and_forget, so an empty result means the pass created none.
    EXPECT_TRUE(f.strips(7).empty());
}

TEST(SessionRestore, AFullScreenWindowGetsAFullScreenStrip) {
    RestoreWorld f;
    Entity movie = f.win(1), other = f.win(2);
    f.model.strip(f.display, 12, 0, {StripColumn::fullscren(movie)}, true);
    formats::OndrikState saved = f.save_and_forget();
    // Two live rows with the same Space and index: one holds just the movie and is emptied by the
    // pass, the other holds a window the session does not know.
    Entity found = f.model.strip(f.display, 12, 0, {StripColumn::single(movie)}, true);
    Entity busy = f.model.strip(f.display, 12, 0, {StripColumn::single(other)});
    f.restore(saved);
    EXPECT_FALSE(f.world.is_alive(found)) << "an emptied row of the place gives way";
    ASSERT_TRUE(f.world.is_alive(busy)) << "a full-screen strip takes no other windows";
    EXPECT_EQ(f.world.get<LayoutStrip>(busy)->all_windows(), std::vector<Entity>{other});
    const auto rows = f.strips(12);
    ASSERT_EQ(rows.size(), 2u);
    // Both rows can carry index 0, and std::sort gives no order for equal ones, so the restored
    // strip is picked as the one that is not busy.
    const LayoutStrip& full = rows[0].first == busy ? *rows[1].second : *rows[0].second;
    EXPECT_EQ(full, LayoutStrip::fullscreen(12, movie));
}

// ---- Placement's question and the grace period ------------------------------------

TEST(SessionRestore, PlacementLeavesSavedWindowsToRestore) {
    formats::OndrikState state;
    formats::SavedWindow w;
    w.window_id = 10;
    w.pid = 500;
    w.bundle_id = "com.example.mail";
    // Workspace 7 on display 1 with no active row, and one strip at row 0 holding a single window.
    state.workspaces.push_back({7, 1u, std::nullopt, {{0, {formats::SavedSingle{w}}}}});
    const WindowKey saved_key{"com.example.mail", 10, 500};
    // Differs from the saved key in the window id alone, so an answer based on application and
    // process would be wrong for it.
    const WindowKey other_key{"com.example.mail", 11, 500};
    const SessionRestore held(state, 2000);
    config::InnerConfig off;
    off.restore = config::RestoreOptions{false, std::nullopt, std::nullopt};
    const config::Config disabled(off);

    // With no configuration restore counts as enabled, and the keys held since the first pass give
    // the answer.
    EXPECT_TRUE(left_to_session_restore(nullptr, &held, nullptr, saved_key));
    EXPECT_FALSE(left_to_session_restore(nullptr, &held, nullptr, other_key));
    EXPECT_TRUE(left_to_session_restore(nullptr, nullptr, &state, saved_key)) << "before the first pass";
    EXPECT_FALSE(left_to_session_restore(nullptr, nullptr, nullptr, saved_key)) << "no session";
    // The setting comes first: both sources list the window here, and placement still handles it.
    EXPECT_FALSE(left_to_session_restore(&disabled, &held, &state, saved_key));
}

struct GraceApp {
    // Time moves only when a test advances it, so the end of the grace period can be checked to
    // the millisecond.
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>();
    ecs::App app;
    // Declared after app, whose world it refers to.
    Desk desk{app.world()};

    GraceApp() {
        app.add_plugin(ecs::MinimalPlugins{clock, 1});
        app.add_systems(ecs::Phase::Update, ecs::system("end_restore_grace", end_restore_grace));
        schedule::observe(app, "restore_window_state", restore_window_state);
        app.update();
    }
    void after(std::chrono::milliseconds step) {
        // The clock moves before the update, so the systems of that update see the new time.
        clock->advance(step);
        app.update();
    }
};

TEST(SessionRestore, WindowsArrivingDuringTheGracePeriodAreRestoredAndNoneAfter) {
    GraceApp g;
    Desk& f = g.desk;
    // Early and late are saved, keep is not. Both saved windows are then closed, so the first pass
    // can match nothing.
    Entity early = f.win(1), late = f.win(2), keep = f.win(3);
    f.model.strip(f.display, 7, 0, {StripColumn::single(early), StripColumn::single(late)}, true);
    formats::OndrikState saved = f.save_and_forget();
    f.world.despawn(early);
    f.world.despawn(late);
    Entity live = f.model.strip(f.display, 7, 0, {StripColumn::single(keep)}, true);

    LogCapture log;
    f.restore(saved);  // the end of start-up: nothing of the session is open yet
    // Being kept after a pass without matches is what lets the later triggers restore anything.
    ASSERT_TRUE(f.world.has_resource<SessionRestore>());
    EXPECT_TRUE(f.world.is_alive(live));

    // Half of the default 2000 ms has passed, so the period is still open.
    g.after(std::chrono::milliseconds(1000));
    Entity early_again = f.win(1);  // the same window comes back within the grace period
    // Triggered without putting the session in again: it must still be there from the first pass.
    f.world.trigger(model::SessionRestoreTrigger{});
    ASSERT_EQ(f.strips(7).size(), 1u);
    // The returned window goes ahead of keep, as in a pass at start-up.
    EXPECT_EQ(f.strips(7)[0].second->all_windows(), (std::vector<Entity>{early_again, keep}));

    // 1000 + 999 = 1999 ms, one short of the limit; the next single millisecond reaches 2000 and
    // ends the period.
    g.after(std::chrono::milliseconds(999));
    EXPECT_TRUE(f.world.has_resource<SessionRestore>());
    g.after(std::chrono::milliseconds(1));
    EXPECT_TRUE(logged(log, "info: Session restore grace period ended"));
    EXPECT_FALSE(f.world.has_resource<SessionRestore>());
    // Both resources go together, so neither the held keys nor the session can claim a window
    // afterwards.
    EXPECT_FALSE(f.world.has_resource<formats::OndrikState>());

    // Has the id and title of a saved record, so it would be matched if the session were still
    // there.
    Entity late_again = f.win(2);
    f.world.trigger(model::SessionRestoreTrigger{});
    EXPECT_EQ(f.strips(7)[0].second->all_windows(), (std::vector<Entity>{early_again, keep}))
        << "after the grace period a window is just a new window";
    EXPECT_TRUE(f.world.is_alive(late_again));
}

TEST(SessionRestore, TheGraceComesFromTheConfiguration) {
    formats::OndrikState state;
    EXPECT_EQ(SessionRestore(state, 2500).grace.duration(), std::chrono::milliseconds(2500));
    config::InnerConfig inner;
    EXPECT_EQ(restore_grace_ms(nullptr), 2000u);
    EXPECT_TRUE(restore_enabled(nullptr));
    // A restore table without a value must behave like no table at all, which is a different case
    // from the null configuration above.
    inner.restore = config::RestoreOptions{};
    const config::Config table_only(inner);
    EXPECT_EQ(restore_grace_ms(&table_only), 2000u);
    // Changes the grace alone; restore stays enabled.
    inner.restore->startup_grace_ms = 750;
    const config::Config configured(inner);
    EXPECT_EQ(restore_grace_ms(&configured), 750u);
    EXPECT_TRUE(restore_enabled(&configured));
}

// ---- Save, restart, restore ----------------------------------------------------

TEST(SessionRestore, SaveRestartRestoreRoundTrip) {
    formats::testing::ScratchFolder folder;
    const std::filesystem::path file = folder / "session.json";
    // Kept outside the block below, because the first engine's world ends with that block and this
    // copy is compared at the end.
    formats::OndrikState before;
    {
        testing::ModelFixture engine;
        Desk f(engine.world);
        Entity a = f.win(1, "", 1000), b = f.win(2), c = f.win(3), d = f.win(4), e = f.win(5);
        Entity second = f.model.display(2, {{1440, 0}, {3360, 1080}}, false, 25);
        f.model.strip(f.display, 7, 0, {StripColumn::single(a), StripColumn::tabs({b, c})});
        // Row 2 follows row 0 directly. The gap has to survive, so a restore that renumbered the
        // rows would fail the comparison.
        f.model.strip(f.display, 7, 2, {StripColumn::stack({StackEntry::single(d), StackEntry::single(e)})}, true);
        // An empty strip is saved as well, as a workspace with one row and no columns.
        f.model.strip(second, 8, 0, {});
        before = session::collect_saved_state(f.world);
        ASSERT_TRUE(formats::save_state(before, file));
    }

    // The next engine: the same windows, all found on the Spaces' own rows.
    ecs::World world;
    Desk f(world);
    Entity second = f.model.display(2, {{1440, 0}, {3360, 1080}}, false, 25);
    std::vector<Entity> windows;
    // Created in reverse order, with the same ids, titles and widths. Window 1 needs its 1000
    // again, since its saved ratio 1000 / 1440 = 0.6944 is compared at the end.
    for (macos::WindowId id : {5, 4, 3, 2, 1}) windows.push_back(f.win(id, "", id == 1 ? 1000 : 720));
    std::vector<StripColumn> columns;
    for (Entity w : windows) columns.push_back(StripColumn::single(w));
    // All five windows stand as single columns in row 0, which is also the one showing, so tabs,
    // stack, row 2 and the active row must all come from the file.
    f.model.strip(f.display, 7, 0, columns, true);
    f.model.strip(second, 8, 0, {});
    // Has to be registered before restore fires the trigger.
    ecs::add_observer(world, "restore_window_state", restore_window_state);
    auto loaded = formats::load_saved_state(file);
    ASSERT_TRUE(loaded);
    f.restore(std::move(*loaded));

    formats::OndrikState after = session::collect_saved_state(world);
    auto by_space = [](const formats::SavedWorkspace& x, const formats::SavedWorkspace& y) {
        return x.workspace_id < y.workspace_id;
    };
    // Workspaces are saved in the order their strips are met, which may differ between the two
    // worlds, so both lists are sorted by id first.
    std::sort(before.workspaces.begin(), before.workspaces.end(), by_space);
    std::sort(after.workspaces.begin(), after.workspaces.end(), by_space);
    // Only the workspaces are compared, because the timestamp is taken anew with each snapshot and
    // may differ.
    EXPECT_EQ(after.workspaces, before.workspaces);
}

}  // namespace
}  // namespace korvix_engine::session
