// The status document of a small fixed world, byte for byte, and the rules
// behind its entries and groups.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/ecs/service/status_document.h"
#include "engine/ecs/service/status_pieces.h"
#include "engine/ecs/service/status_publication.h"
#include "engine/ecs/service/tests/service_model.h"
#include "engine/ecs/service/undo_snapshots.h"
#include "engine/ecs/intake/window_placement.h"
#include "base/json/writer.h"

namespace korvix_engine::service {
namespace {

using ecs::Entity;
using korvix_engine::testing::frame_of;
using korvix_engine::testing::ServiceModel;

// ServiceModel, and:
//   B and C shown as tabs, C the front tab; F floated by the engine;
//   a parked second row of Space 1 holding I (23);
//   display 2 (1440 x 900 at x 1600, a 38-point notch) showing Space 5, whose
//   grid strip has three slots: G (21) and H (22) in the first, nothing in the
//   other two, H selected;
//   a window of the menu-bar application itself; the notice "column-full";
//   one undo snapshot.
struct StatusWorld : ServiceModel {
    // Handles to what the constructor adds, kept so that a test can change one strip or window
    // before it builds the document. The two strips are reached through layout_of, as the
    // constructor does itself.
    Entity second_screen, grid_strip, row_strip, g, h, i, own;

    // The base model already stands when this body runs, so the steps add to it or alter it.
    // Entities are made before the strips that hold them, because a strip takes the finished
    // handles.
    StatusWorld() {
        (void)layout_of(strip).toggle_tabbed_stack(b);
        // The toggle above turns the whole stack of B and C into tabs. The marker then says which
        // of the two is in front, which would otherwise have to be picked without it.
        world.insert(c, model::FrontTab{});
        world.insert(f, model::EngineFloated{});

        i = add_window(23, frame_of(1590, 990, 400, 300));
        row_strip = ModelBuilder::strip(screen, 1, 1, {layout::StripColumn::single(i)});
        world.insert(row_strip, model::PreviousStripPosition{});

        // The notch of 38 is taller than the menu bar of 24, so the usable area starts at y 38 and
        // is 900 - 38 = 862 high. G and H are placed to fill exactly that, each 720 wide.
        second_screen = display(2, frame_of(1600, 0, 1440, 900), false, 24, 38);
        window_manager->shown_spaces[2] = 5;
        g = add_window(21, frame_of(1600, 38, 720, 862));
        h = add_window(22, frame_of(2320, 38, 720, 862));
        // The strip's columns still list G and H one by one although the grid below puts both in
        // one slot. Columns and slots are separate records of the same windows, and a test that
        // moves windows between slots leaves the columns alone.
        grid_strip = ModelBuilder::strip(second_screen, 5, 0, {layout::StripColumn::single(g), layout::StripColumn::single(h)});
        model::LayoutStrip& grid = layout_of(grid_strip);
        grid.layout_mode = core::LayoutMode::Grid;
        grid.fixed.emplace();
        // The slots, rects and tabbed lists run in parallel: index 0 describes the slot with G and
        // H, 1 and 2 the empty ones. A test that replaces the slots must keep three entries or the
        // lists no longer match.
        grid.fixed->slots = {{g, h}, {}, {}};
        grid.fixed->selected = {h};
        // Corners, not sizes, and relative to the display's usable area: two columns of 720 make
        // 1440, two rows of 431 make 862.
        grid.fixed->rects = {{{0, 0}, {720, 431}}, {{720, 0}, {1440, 431}}, {{0, 431}, {720, 862}}};
        grid.fixed->tabbed = {true, false, false};

        const Entity own_app = application(200, std::string(kOwnBundleId));
        own = window(own_app, 30, frame_of(10, 10, 200, 100)).first;

        world.resource_mut<model::Notices>()->leave("column-full");
        // Pushed after the windows, strips and notice are in place, so the snapshot is taken from
        // a world that is already complete in those respects.
        push_undo_snapshot(world);
        world.insert_resource(model::AccessibilityTrust{[] { return true; }});
    }
};

// Binary mode keeps line endings as they are, which a byte for byte comparison needs. A file that
// cannot be opened gives an empty string, so the caller sees a mismatch and not an exception.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(StatusDocument, GoldenDocumentOfASmallWorld) {
    StatusWorld w;
    // The build carries no revision of its own; it is added afterwards. A fixed 3 keeps the golden
    // text independent of how often anything was published.
    const korvix::json::Value document = status_with_revision(build_status_document(w.world), 3);
    const std::string written = korvix::json::to_indented(document) + "\n";
    // The path is relative, so the test has to run from the directory that holds tests/golden.
    const char* golden = "tests/golden/status_document.json";
    // The stream is a temporary, closed at the end of this statement. The new text is therefore on
    // disk before the next line reads it back, and an updating run compares the file with what it
    // has just written.
    if (std::getenv("KORVIX_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << written;
    EXPECT_EQ(written, read_text(golden)) << "the document changed; if that is intended, review the diff and "
                                             "rerun with KORVIX_UPDATE_GOLDEN=1";

}

TEST(StatusDocument, AFreshEngine) {
    ServiceModel m;
    // The base model comes with at least one stored profile, so an empty list has to be made on
    // purpose.
    m.state().stored_profiles.clear();
    const korvix::json::Object document = build_status_document(m.world);
    // A missing value is told in two ways: activeProfile and captureGroups are present and null,
    // while notice and revision are left out altogether. Readers of the document can depend on the
    // difference, so both forms are checked.
    EXPECT_EQ(*document.find("activeProfile"), korvix::json::Value(nullptr));
    EXPECT_EQ(*document.find("profiles"), korvix::json::Value(korvix::json::Array{}));
    EXPECT_FALSE(document.contains("notice"));
    EXPECT_FALSE(document.contains("revision"));
    EXPECT_EQ(*document.find("paused"), korvix::json::Value(false));
    EXPECT_EQ(*document.find("running"), korvix::json::Value(true));
    EXPECT_EQ(*document.find("permissionGranted"), korvix::json::Value(false)) << "nobody says it is granted";
    // Null and not an empty array: with no window in a layout focus there is no second set of
    // groups to tell.
    EXPECT_EQ(*document.find("captureGroups"), korvix::json::Value(nullptr));
    EXPECT_EQ(*document.find("capabilities"), korvix::json::Value(korvix::json::Array{"fixed-layouts", "focus-layout"}));
}

TEST(StatusDocument, TheTopLevelFollowsTheConfigurationNotTheStrips) {
    ServiceModel m;
    // The general settings and those for display 1 differ in all three values, so a mix-up of the
    // two sources shows in whichever field it touches. The strips of the model are left as they
    // were.
    m.state().configuration.axis = core::LayoutAxis::Vertical;
    m.state().configuration.layout_mode = core::LayoutMode::Columns;
    m.state().configuration.layout_slots = 3;
    // The per-display settings are keyed by the display's id written as text.
    m.state().configuration.display_axes["1"] = core::LayoutAxis::Horizontal;
    m.state().configuration.display_layouts["1"] = core::LayoutPolicy{core::LayoutMode::Strip, 2};
    const korvix::json::Object document = build_status_document(m.world);
    EXPECT_EQ(*document.find("axis"), korvix::json::Value("vertical"));
    EXPECT_EQ(*document.find("layoutMode"), korvix::json::Value("columns"));
    EXPECT_EQ(*document.find("layoutSlots"), korvix::json::Value(3));
    const korvix::json::Value& display = document.find("displays")->as_array()[0];
    EXPECT_EQ(*display.find("axis"), korvix::json::Value("horizontal"));
    EXPECT_EQ(*display.find("layoutMode"), korvix::json::Value("strip"));
    EXPECT_EQ(*display.find("layoutSlots"), korvix::json::Value(2));
}

// The display is 982 high and what lies above y is taken off its height. A menu bar of 37 gives
// 982 - 37 = 945; an override of 24 replaces the 37 and gives 958; a notch of 38 is taller than
// the bar, so it wins and gives 944. The width stays whole.
TEST(StatusDocument, DisplayFramesBelowTheMenuBar) {
    struct Case {
        std::uint32_t menubar, notch;
        std::optional<std::uint32_t> override_height;
        std::int64_t y, height;
    };
    for (const Case& c : {Case{37, 0, std::nullopt, 37, 945}, Case{37, 0, 24, 24, 958}, Case{37, 38, std::nullopt, 38, 944}}) {
        ServiceModel m;
        // Inserting on the existing screen entity puts this Display in place of the one it had.
        // The order of the last two arguments is the reverse of Case: override first, then notch.
        m.world.insert(m.screen, model::Display{1, frame_of(0, 0, 1512, 982), c.menubar, c.override_height, c.notch});
        const korvix::json::Object document = build_status_document(m.world);
        const korvix::json::Value& display = document.find("displays")->as_array()[0];
        EXPECT_EQ(*display.find("y"), korvix::json::Value(c.y));
        EXPECT_EQ(*display.find("height"), korvix::json::Value(c.height));
        EXPECT_EQ(*display.find("width"), korvix::json::Value(1512));
    }
}

TEST(StatusDocument, AWindowNoStripHoldsBelongsToTheDisplayItOverlapsMost) {
    ServiceModel m;
    m.display(2, frame_of(1600, 0, 1600, 1000));
    // Moves F, whose window id is 16, builds a new document and returns the displayId told for it.
    // The value is returned as a copy, since the document it was found in ends with the call.
    auto display_of = [&](layout::Rect frame) {
        m.facts[m.f]->frame = frame;
        const korvix::json::Object document = build_status_document(m.world);
        for (const korvix::json::Value& window : document.find("windows")->as_array())
            if (*window.find("id") == korvix::json::Value(16)) return *window.find("displayId");
        // A text can equal neither display number, so a window left out of the document fails the
        // comparison with a readable value.
        return korvix::json::Value("missing");
    };
    // The frames cross x 1600, where display 2 begins, by different amounts. From 1000 to 1500
    // lies wholly on display 1; from 1500 to 2000 puts 100 on display 1 and 400 on display 2; from
    // 1400 to 1800 puts 200 on each.
    EXPECT_EQ(display_of(frame_of(1000, 100, 500, 500)), korvix::json::Value(1));
    EXPECT_EQ(display_of(frame_of(1500, 100, 500, 500)), korvix::json::Value(2));
    EXPECT_EQ(display_of(frame_of(1400, 100, 400, 500)), korvix::json::Value(2)) << "equal overlap: the later display";
    EXPECT_EQ(display_of(frame_of(-5000, -5000, 10, 10)), korvix::json::Value(2)) << "on no display: the last";
}

TEST(StatusDocument, EqualModelsGiveEqualDocumentsAndTheRevisionMovesOnlyOnChange) {
    ServiceModel m;
    bool trusted = true;
    // The callback holds a reference to the local flag, so the permission can change without any
    // write to the world.
    m.world.insert_resource(model::AccessibilityTrust{[&] { return trusted; }});
    m.world.insert_resource(model::StatusChangeTracker{});
    const auto& monitor = *m.state().monitor;
    (void)publish_status(m.world);
    EXPECT_EQ(monitor.revision(), 1u);
    (void)publish_status(m.world);
    EXPECT_EQ(monitor.revision(), 1u) << "nothing changed";
    trusted = false;
    (void)publish_status(m.world);
    EXPECT_EQ(monitor.revision(), 2u) << "the permission alone is a change";
    // This first notice takes the revision from 2 to 3; the repeat below takes it to 4. The
    // notice's text is the same both times, but its serial goes from 1 to 2, and that alone makes
    // the documents differ.
    m.world.resource_mut<model::Notices>()->leave("column-full");
    (void)publish_status(m.world);
    m.world.resource_mut<model::Notices>()->leave("column-full");
    const korvix::json::Value reply = publish_status(m.world)->value();
    EXPECT_EQ(monitor.revision(), 4u) << "the same notice again is a new one";
    EXPECT_EQ(*reply.find("revision"), korvix::json::Value(4));
    EXPECT_EQ(*reply.find("notice")->find("serial"), korvix::json::Value(2));
}

TEST(StatusDocument, APublicationOnChangeStoresTheDocumentAsARequestWouldSeeIt) {
    ServiceModel m;
    // The tracker starts out marked as changed, which is what lets the first call publish. That
    // call clears the mark, so the second finds nothing to do.
    m.world.insert_resource(model::StatusChangeTracker{std::nullopt, true});
    const auto& monitor = *m.state().monitor;
    publish_status_on_change(m.world);
    EXPECT_EQ(monitor.revision(), 1u);
    EXPECT_FALSE(m.world.resource<model::StatusChangeTracker>()->changed);
    publish_status_on_change(m.world);
    EXPECT_EQ(monitor.revision(), 1u) << "nothing changed";
    const korvix::json::Value reply = publish_status(m.world)->value();
    EXPECT_EQ(*reply.find("revision"), korvix::json::Value(1));
    korvix::json::Object stored = reply.as_object();
    // The stored document has revision 1 and a fresh build has none. Giving both the revision 0
    // leaves only their contents to be compared.
    stored.set("revision", std::uint64_t{0});
    EXPECT_EQ(korvix::json::Value(std::move(stored)), status_with_revision(build_status_document(m.world), 0));
}

TEST(StatusDocument, GroupsOfALayoutFocus) {
    StatusWorld w;
    model::LayoutStrip& grid = w.layout_of(w.grid_strip);
    // One window per slot now, with the third empty. The focus is on H, so the slot of G exists
    // but should not be shown.
    grid.fixed->slots = {{w.g}, {w.h}, {}};
    grid.fixed->selected = {w.g, w.h};
    grid.fixed->focus = w.h;
    const korvix::json::Object document = build_status_document(w.world);
    EXPECT_EQ(*document.find("focusWindowId"), korvix::json::Value(22));

    std::vector<std::string> slot_ids;
    for (const korvix::json::Value& group : document.find("groups")->as_array()) {
        const std::string& id = group.find("id")->as_string();
        if (id.find(":slot:") == std::string::npos) continue;
        // Cuts off the strip's own number in front of the first colon, which depends on the
        // entity, and keeps a stable rest such as \":slot:0\".
        slot_ids.push_back(id.substr(id.find(':')));
        const bool holds_focus = *group.find("windowIds") == korvix::json::Value(korvix::json::Array{22});
        EXPECT_EQ(*group.find("visible"), korvix::json::Value(holds_focus)) << id;
        EXPECT_EQ(*group.find("tabbed"), korvix::json::Value(false)) << id;
        if (holds_focus) {
            // The focused window's group covers the whole usable area of display 2 and not its
            // slot: x from 1600 to 1600 + 1440 = 3040, y from 38 to 900.
            EXPECT_EQ(*group.find("frame"), korvix::json::Value(frame_json({1600, 38}, {3040, 900})));
        }
    }
    EXPECT_EQ(slot_ids, (std::vector<std::string>{":slot:0", ":slot:1", ":slot:2"}));

    // Capture groups: the real slots in place of the focus view, the empty one left out.
    std::vector<std::string> captured;
    for (const korvix::json::Value& group : document.find("captureGroups")->as_array())
        captured.push_back(group.find("id")->as_string());
    const std::string grid_number = std::to_string(w.grid_strip.to_bits());
    // Must be fatal: with fewer than two entries the unsigned size() - 2 below would wrap round
    // and index far outside the vector.
    ASSERT_GE(captured.size(), 2u);
    EXPECT_EQ(captured[captured.size() - 2], grid_number + ":capture:0");
    EXPECT_EQ(captured.back(), grid_number + ":capture:1");
    for (const std::string& id : captured) EXPECT_EQ(id.find(grid_number + ":slot:"), std::string::npos);

    // Paused: slot groups hide and nothing is in focus; capture groups keep their visibility.
    w.state().paused = true;
    // Pausing changes neither the slots nor the stored focus; the document is only told
    // differently. The second build from the same world shows that.
    const korvix::json::Object paused = build_status_document(w.world);
    EXPECT_EQ(*paused.find("focusWindowId"), korvix::json::Value(nullptr));
    for (const korvix::json::Value& group : paused.find("groups")->as_array())
        if (group.find("slot")) {
            EXPECT_EQ(*group.find("visible"), korvix::json::Value(false));
        }
    EXPECT_EQ(*paused.find("captureGroups")->as_array().back().find("visible"), korvix::json::Value(true));
}

TEST(StatusDocument, CaptureGroupsKeepOtherStripsWhateverTheirIds) {
    // A strip whose Space id reads like the focus strip's entity number keeps its groups.
    StatusWorld w;
    w.layout_of(w.grid_strip).fixed->focus = w.g;
    // Group ids begin with a number and a colon. With the Space id set to the grid strip's entity
    // number, the ids of both strips begin alike, so groups picked out by that prefix would lose
    // the wrong ones.
    w.layout_of(w.strip).id = w.grid_strip.to_bits();
    // Display 1 has to show the Space under its new id as well, or the renamed strip would no
    // longer be the one in view.
    w.window_manager->shown_spaces[1] = w.grid_strip.to_bits();
    const korvix::json::Object document = build_status_document(w.world);
    std::size_t kept = 0;
    for (const korvix::json::Value& group : document.find("captureGroups")->as_array())
        if (*group.find("spaceId") == korvix::json::Value(w.grid_strip.to_bits())) ++kept;
    EXPECT_EQ(kept, 3u) << "A, the tabs of B and C, and D";
}

}  // namespace
}  // namespace korvix_engine::service
