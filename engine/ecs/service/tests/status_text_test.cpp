// The status text written with entries kept from earlier revisions must be,
// byte for byte, what writing a fresh build gives, whatever changed between
// them: a kept entry that no longer matches its window would show a stale model.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ecs/service/status_document.h"
#include "engine/ecs/service/tests/service_model.h"

namespace korvix_engine::service {
namespace {

using korvix_engine::testing::frame_of;
using korvix_engine::testing::ServiceModel;
using model::Entity;

TEST(StatusText, WrittenFromKeptEntriesItEqualsAFreshBuildAfterEachChange) {
    struct Step {
        const char* change;
        std::function<void(ServiceModel&, DesktopReadings&)> make;
    };
    // Each step builds on the ones before it, with the same kept entries.
    const Step steps[] = {
        {"as first written", [](ServiceModel&, DesktopReadings&) {}},
        {"nothing changed", [](ServiceModel&, DesktopReadings&) {}},
        {"a window moved", [](ServiceModel& m, DesktopReadings&) { m.facts[m.a]->frame = frame_of(-300, 24, 400, 976); }},
        {"a stack member resized",
         [](ServiceModel& m, DesktopReadings&) { m.facts[m.c]->frame = frame_of(400, 600, 400, 400); }},
        {"two columns swapped", [](ServiceModel& m, DesktopReadings&) { m.layout_of(m.strip).move_column(0, 2); }},
        {"a stack shown as tabs",
         [](ServiceModel& m, DesktopReadings&) { (void)m.layout_of(m.strip).toggle_tabbed_stack(m.b); }},
        {"the focus moved",
         [](ServiceModel& m, DesktopReadings&) {
             m.world.remove<model::FocusedMarker>(m.a);
             m.world.insert(m.c, model::FocusedMarker{});
         }},
        {"a window opened in the strip",
         [](ServiceModel& m, DesktopReadings&) {
             m.layout_of(m.strip).insert_window_at(0, m.add_window(17, frame_of(1200, 24, 400, 976)));
         }},
        {"a window of another application opened",
         [](ServiceModel& m, DesktopReadings&) {
             const Entity other = m.application(200, "org.example.other");
             m.layout_of(m.strip).append_window(m.window(other, 18, frame_of(1600, 24, 400, 976)).first);
         }},
        {"a window closed",
         [](ServiceModel& m, DesktopReadings&) {
             m.layout_of(m.strip).remove_window(m.b);
             m.world.despawn(m.b);
         }},
        {"seventy windows opened in the strip, over three runs of entries",
         [](ServiceModel& m, DesktopReadings&) {
             for (platform::macos::WindowId id = 100; id < 170; ++id)
                 m.layout_of(m.strip).append_window(m.add_window(id, frame_of(2000 + 10 * int(id), 24, 400, 976)));
         }},
        {"a window in the second run moved",
         [](ServiceModel& m, DesktopReadings&) {
             for (auto& [window, facts] : m.facts)
                 if (facts->id == 140) facts->frame = frame_of(-50, 24, 400, 976);
         }},
        {"a window of the first run closed: every later entry moves up",
         [](ServiceModel& m, DesktopReadings&) {
             for (auto& [window, facts] : m.facts)
                 if (facts->id == 100) {
                     m.layout_of(m.strip).remove_window(window);
                     m.world.despawn(window);
                 }
         }},
        {"the configuration changed",
         [](ServiceModel& m, DesktopReadings&) { m.state().configuration.gap += 4; }},
        {"a window floated",
         [](ServiceModel& m, DesktopReadings&) { m.world.insert(m.d, model::Unmanaged{model::Unmanaged::Floating}); }},
        {"a window went into native full screen",
         [](ServiceModel& m, DesktopReadings&) { m.world.insert(m.a, model::FullscreenExclusion{}); }},
        {"the permission revoked", [](ServiceModel&, DesktopReadings& desktop) { desktop.trusted = false; }},
        {"the display shows the other Space",
         [](ServiceModel&, DesktopReadings& desktop) { desktop.spaces = {{1, 2}}; }},
        {"the display's Space unknown", [](ServiceModel&, DesktopReadings& desktop) { desktop.spaces = {{1, std::nullopt}}; }},
        {"paused", [](ServiceModel& m, DesktopReadings&) { m.state().paused = true; }},
        {"a notice left", [](ServiceModel& m, DesktopReadings&) { m.world.resource_mut<model::Notices>()->leave("column-full"); }},
        {"every window closed",
         [](ServiceModel& m, DesktopReadings&) {
             for (const auto& [window, facts] : m.facts)
                 if (m.world.is_alive(window)) m.world.despawn(window);
         }},
    };
    ServiceModel m;
    DesktopReadings desktop{{{1, 1}}, true};
    StatusTextCache cache;
    StatusText last;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.make(m, desktop);
        const StatusText written = write_status_text(m.world, desktop, cache);
        const StatusText fresh = StatusText::of(build_status_document(m.world, desktop));
        EXPECT_EQ(written.joined(), fresh.joined());
        EXPECT_EQ(written.revision_at(), fresh.revision_at());
        // Compared with the last revision, whose kept entries it shares, as the
        // revision rule compares them: by their bytes.
        EXPECT_EQ(written == last, written.joined() == last.joined());
        last = written;
    }
}


TEST(StatusText, TheKeptEntriesHoldTheirTextOnce) {
    // The entries' text lives in their runs, shared with the published
    // revision; a copy kept beside it for each entry doubled what the engine
    // holds at a thousand windows. Also after a window moved: its run is
    // joined again and its entry's own text let go.
    ServiceModel m;
    for (platform::macos::WindowId id = 100; id < 200; ++id)
        m.layout_of(m.strip).append_window(m.add_window(id, frame_of(10 * int(id), 24, 400, 976)));
    DesktopReadings desktop{{{1, 1}}, true};
    StatusTextCache cache;
    const auto held = [](const StatusTextCache& kept) {
        std::size_t bytes = 0;
        const auto count = [&](const auto& runs) {
            for (const auto& text : runs.texts) bytes += text->capacity();
            for (const auto& entry : runs.entries) bytes += entry.text.fresh.capacity();
        };
        count(kept.windows);
        count(kept.columns);
        return bytes;
    };
    for (const char* step : {"as first written", "a window moved"}) {
        SCOPED_TRACE(step);
        if (std::string(step) == "a window moved") m.facts[m.a]->frame = frame_of(-300, 24, 400, 976);
        const StatusText written = write_status_text(m.world, desktop, cache);
        EXPECT_LT(held(cache), written.size());
    }
}
}  // namespace
}  // namespace korvix_engine::service
