/*
 * Exercises the building of the engine's application against a simulated desktop. Each test takes
 * a fresh DesktopFixture, changes the desktop, its files or the inputs, builds, and then looks at
 * the returned error, the world's resources, the queued events or the log. The order matters:
 * whatever start-up is meant to see must be arranged before the build, and a sender must be copied
 * out before the inputs are moved away. Tests that run frames add the service chains first.
 */
#include "engine/ecs/schedule/app_assembly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/keyboard_layout.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/service/service_wiring.h"
#include "engine/ecs/window_state/system_event_triggers.h"
#include "engine/formats/option_loading.h"
#include "engine/ecs/model/resources.h"
#include "tests/desktop/engine/desktop_fixture.h"
#include "engine/formats/session_file.h"
#include "engine/formats/tests/log_capture.h"

namespace korvix_engine::schedule {
namespace {

using core::EngineError;
using testing::DesktopFixture;

TEST(AppAssembly, FailureTable) {
    // One way for start-up to fail. arrange runs after the inputs are made and before the build,
    // so it may alter the desktop, the inputs or both.
    struct Case {
        const char* name;
        std::function<void(DesktopFixture&, AppInputs&)> arrange;
        EngineError expected;
    };
    const std::vector<Case> cases = {
        {"no configuration file", [](DesktopFixture&, AppInputs& in) { in.configuration_file.reset(); },
         EngineError::invalid_config("no configuration file to watch")},
        {"not trusted", [](DesktopFixture& f, AppInputs&) { f.desktop->set_trust(false); },
         EngineError::permission_denied(kAccessibilityRequired)},
        {"no separate Spaces", [](DesktopFixture& f, AppInputs&) { f.desktop->set_separate_spaces(false); },
         EngineError::invalid_config(kSeparateSpacesDisabled)},
        {"configuration file gone",
         [](DesktopFixture& f, AppInputs& in) { in.configuration_file = f.folder / "missing.toml"; },
         EngineError::io("No such file or directory (os error 2)")},
        {"accessibility time-out refused",
         [](DesktopFixture& f, AppInputs&) { f.desktop->fail("AXUIElementSetMessagingTimeout", -25200); },
         EngineError::generic("korvix_engine::manager::app::bound_ax_messaging_timeout: MacOS Error Code: -25200")},
    };
    // A new fixture for each case keeps an injected fault from reaching the next one. The whole
    // error is compared, kind and text, so rewording a message means updating the table. A build
    // that unexpectedly succeeds ends the test at that case, because there is no error to compare.
    for (const Case& c : cases) {
        DesktopFixture f;
        AppInputs in = f.inputs();
        c.arrange(f, in);
        AppResult built = build_app_in_pool(std::move(in));
        ASSERT_FALSE(built) << c.name;
        EXPECT_EQ(built.error(), c.expected) << c.name << ": " << built.error().display();
    }
}

// The expected error comes from parsing the same broken text directly, not from a literal. The
// parser's wording may thus change freely, but start-up may not wrap or prefix it.
TEST(AppAssembly, TheReadersErrorIsReturnedUnchanged) {
    DesktopFixture f;
    DesktopFixture::write(f.toml, "[options\n");
    AppResult built = build_app(f.inputs());
    ASSERT_FALSE(built);
    config::FixedKeyboardLayoutService us(std::make_shared<config::TableKeyboardLayout>(config::us_keyboard_layout()));
    auto direct = config::parse_config_toml_text("[options\n", us);
    ASSERT_FALSE(direct);
    EXPECT_EQ(built.error(), direct.error());
}

TEST(AppAssembly, SeparateSpacesOffLogsOneErrorLine) {
    // Declared before the fixture so that it is already capturing while the fixture is set up and
    // the application is built.
    testing_support::LogCapture log;
    DesktopFixture f;
    f.desktop->set_separate_spaces(false);
    ASSERT_FALSE(build_app(f.inputs()));
    std::vector<std::string> errors;
    for (const std::string& line : log.lines())
        if (line.starts_with("error: ")) errors.push_back(line);
    // Comparing the whole list catches a missing line as well as a duplicate one; lines of other
    // levels were filtered out above.
    EXPECT_EQ(errors, (std::vector<std::string>{std::string("error: ") + kSeparateSpacesDisabled}));
}

// Empties the event queue without running a frame and returns the events in the order received.
// The events are consumed, so a second call sees only what arrived since. Change detection is
// bypassed so that looking at the queue does not mark the resource as changed.
std::vector<platform::Event> drain(ecs::App& app) {
    std::vector<platform::Event> events;
    auto& receiver = app.world().resource_mut<model::EventReceiverHandle>().bypass_change_detection().receiver;
    while (auto event = receiver.try_receive().value) events.push_back(std::move(*event));
    return events;
}

// Key names resolve through the layout the desktop has in use when the
// configuration is read, and so do the later reads (reload, commit); a layout
// that cannot be read leaves the fixed key table and its log line.
TEST(AppAssembly, BindingsResolveThroughTheDesktopsKeyboardLayout) {
    const std::string toml = "[bindings]\nwindow_focus_west = \"ctrl + alt - z\"\n";
    // The configuration the engine starts with, as it hands it to start-up.
    auto code_of_z = [](ecs::App& app) -> int {
        for (const platform::Event& event : drain(app))
            if (const auto* initial = event.get_if<platform::events::InitialConfig>())
                return initial->config.snapshot()->bindings.at("window_focus_west").chords.at(0).code;
        ADD_FAILURE() << "no InitialConfig";
        return -1;
    };
    {
        DesktopFixture f;
        DesktopFixture::write(f.toml, toml);
        ASSERT_TRUE(f.desktop->set_keyboard_layout("German"));
        AppResult built = build_app(f.inputs());
        ASSERT_TRUE(built) << built.error().display();
        // Key codes name positions, not letters. German swaps y and z compared with the US layout,
        // so z sits at 16, where a US keyboard has y.
        EXPECT_EQ(code_of_z(**built), 16) << "z is where the German layout types it";

        // Switched after the build on purpose: the layouts object kept in the ConfigurationFile
        // resource must ask the desktop again and not reuse the German answer. On the French
        // layout a sits at 12, the US position of q.
        ASSERT_TRUE(f.desktop->set_keyboard_layout("French"));
        const auto* file = (*built)->world().resource<model::ConfigurationFile>();
        ASSERT_TRUE(file && file->layouts);
        auto keymap = config::generate_virtual_keymap(*file->layouts);
        ASSERT_TRUE(keymap);
        EXPECT_EQ(config::find_key_code("a", *keymap), 12) << "a later read follows the layout in use then";
    }
    {
        testing_support::LogCapture log;
        DesktopFixture f;
        DesktopFixture::write(f.toml, toml);
        // German stays selected although reading it will fail, which makes the two outcomes
        // distinguishable: 16 would mean the layout was used after all, 6 that the fixed table
        // was. The build must succeed either way.
        ASSERT_TRUE(f.desktop->set_keyboard_layout("German"));
        f.desktop->fail("TISCopyCurrentASCIICapableKeyboardLayoutInputSource", -50);
        AppResult built = build_app(f.inputs());
        ASSERT_TRUE(built) << built.error().display();
        EXPECT_EQ(code_of_z(**built), 6) << "the fixed table's z";
        const auto lines = log.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "error: korvix_engine::config::generate_virtual_keymap: problem fetching current virtual "
                            "keyboard layout."),
                  lines.end());
    }
}

TEST(AppAssembly, SourcesStartBetweenInitialConfigAndProcessesLoaded) {
    DesktopFixture f;
    AppResult built = build_app(f.inputs());
    ASSERT_TRUE(built) << built.error().display();
    const std::vector<platform::Event> events = drain(**built);
    // At least three events guarantee one launch between the two ends and keep the size() - 2
    // below from wrapping around.
    ASSERT_GE(events.size(), 3u);
    EXPECT_TRUE(events.front().is<platform::events::InitialConfig>());
    EXPECT_TRUE(events.back().is<platform::events::ProcessesLoaded>());
    std::size_t launched = 0;
    // Walks everything except the first and last event and counts the launches. With five events,
    // three must be launches, so an event of another kind in between makes the test fail.
    for (std::size_t i = 1; i + 1 < events.size(); ++i)
        launched += events[i].is<platform::events::ApplicationLaunched>();
    EXPECT_EQ(launched, events.size() - 2) << "one ApplicationLaunched per running process in between";

    // The handlers must exist as soon as the build returns; no frame has been run at this point.
    // The pointer is asserted first because the checks after it dereference it.
    const model::PlatformHandle* platform = (*built)->world().resource<model::PlatformHandle>();
    ASSERT_NE(platform, nullptr);
    EXPECT_NE((*platform)->input_handler, nullptr);
    EXPECT_TRUE((*platform)->input_handler->tap());
    EXPECT_TRUE((*platform)->notify_handler);
    EXPECT_NE((*platform)->display_handler, nullptr);
    EXPECT_NE((*platform)->process_handler, nullptr);
}

// Describes the world straight after the build, before an update: start-up is still marked as in
// progress, the windows' and menu bar's holders exist, and the modes are off. Only the session
// resource is expected to be absent, since this test writes no session file.
TEST(AppAssembly, ResourcesOfAFreshApplication) {
    DesktopFixture f;
    AppResult built = build_app(f.inputs());
    ASSERT_TRUE(built) << built.error().display();
    ecs::World& world = (*built)->world();
    EXPECT_TRUE(world.has_resource<model::Initializing>());
    EXPECT_TRUE(world.has_resource<model::WindowManager>());
    EXPECT_TRUE(world.has_resource<model::ConfigWatcher>());
    EXPECT_TRUE(world.has_resource<model::OverlayWindowsHandle>());
    EXPECT_TRUE(world.has_resource<model::MenuBarHandle>());
    EXPECT_FALSE(world.resource<model::FlashMessageWindow>()->window);
    EXPECT_FALSE(world.resource<model::MissionControlActive>()->active);
    EXPECT_FALSE(world.resource<model::LowPowerMode>()->enabled);
    EXPECT_EQ(world.resource<model::SnippetDialect>()->form, 0);
    EXPECT_FALSE(world.has_resource<formats::OndrikState>()) << "no session file";
    EXPECT_TRUE(world.has_resource<ecs::Messages<platform::Event>>());
    EXPECT_TRUE(world.has_resource<ecs::Messages<platform::InputEvent>>());
}

TEST(AppAssembly, DarkModeIsReadFromTheSystem) {
    DesktopFixture f;
    f.desktop->set_theme(true);
    AppResult built = build_app(f.inputs());
    ASSERT_TRUE(built);
    EXPECT_TRUE((*built)->world().resource<model::DarkMode>()->dark);
}

// Versions 1 and 2 differ here in the version field alone, so that field must decide. An unusable
// session must not stop the build either; it only leaves the resource out.
TEST(AppAssembly, OnlyAVersionTwoSessionIsLoaded) {
    formats::OndrikState version2;
    // A recognisable value, so that the check below shows the resource was read from the file.
    version2.timestamp = 7;
    formats::OndrikState version1 = version2;
    version1.version = 1;
    struct Case {
        const char* name;
        // No text means that no file is written, which is different from a file with unusable
        // content.
        std::optional<std::string> text;
        bool loaded;
    };
    const std::vector<Case> cases = {
        {"version 2", formats::session_to_pretty_json(version2), true},
        {"version 1", formats::session_to_pretty_json(version1), false},
        {"not JSON", std::string("{"), false},
        {"no file", std::nullopt, false},
    };
    for (const Case& c : cases) {
        testing_support::LogCapture log;
        DesktopFixture f;
        if (c.text) DesktopFixture::write(f.folder / "session.json", *c.text);
        AppResult built = build_app(f.inputs());
        ASSERT_TRUE(built) << c.name;
        const auto* session = (*built)->world().resource<formats::OndrikState>();
        EXPECT_EQ(session != nullptr, c.loaded) << c.name;
        if (session) {
            EXPECT_EQ(session->timestamp, 7u);
        }
        // Refusing a session is silent: no log line may mention it, whichever case is running.
        for (const std::string& line : log.lines()) EXPECT_EQ(line.find("session"), std::string::npos) << line;
    }
}

TEST(AppAssembly, FrameClockStepIsCappedAtTenSeconds) {
    DesktopFixture f;
    AppResult built = build_app(f.inputs());
    ASSERT_TRUE(built);
    ecs::App& app = **built;
    service::add_service_chains(app);
    // Sets the starting point for the clock, so that the next step measures the five seconds added
    // below.
    app.update();
    f.desktop->advance_time(std::chrono::seconds(5));
    app.update();
    // Below the cap the step follows the desktop's clock, with up to a second of leeway above the
    // amount added. The later jump of 30 seconds is cut to exactly 10, so that comparison needs no
    // leeway.
    EXPECT_GE(app.world().resource<ecs::Time>()->delta(), std::chrono::seconds(5));
    EXPECT_LT(app.world().resource<ecs::Time>()->delta(), std::chrono::seconds(6));
    f.desktop->advance_time(std::chrono::seconds(30));
    app.update();
    EXPECT_EQ(app.world().resource<ecs::Time>()->delta(), std::chrono::seconds(10));
}

TEST(AppAssembly, EventsSentArriveInTheEventQueue) {
    DesktopFixture f;
    AppInputs in = f.inputs();
    // Copied before the inputs are moved into the build; afterwards the test has no other way to
    // reach the queue.
    platform::EventSender sender = in.sender;
    AppResult built = build_app(std::move(in));
    ASSERT_TRUE(built);
    ecs::App& app = **built;
    service::add_service_chains(app);
    std::vector<platform::Event> seen;
    app.add_systems(ecs::Phase::Update, ecs::system("read", [&](ecs::MessageReader<platform::Event> events) {
                        for (const auto& e : events.read()) seen.push_back(e);
                    }));
    app.update();
    // Drops what the first frame delivered, so the count below covers the second frame alone.
    // Exactly one match means the sent event was neither lost nor read twice.
    seen.clear();
    ASSERT_TRUE(sender.send(platform::events::WindowFocused{42}));
    app.update();
    // The desktop reports what start-up did too; the sent event is among them.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), platform::Event(platform::events::WindowFocused{42})), 1);
    EXPECT_FALSE(app.should_exit());
}

TEST(AppAssembly, TheRunnerStopsOnExit) {
    DesktopFixture f;
    AppInputs in = f.inputs();
    platform::EventSender sender = in.sender;
    AppResult built = build_app(std::move(in));
    ASSERT_TRUE(built);
    service::add_service_chains(**built);
    // Queued before run() is entered, because run() holds this thread until the application stops.
    // A lost Exit would show up as a test that hangs, not as a failed comparison.
    ASSERT_TRUE(sender.send(platform::events::Exit{}));
    EXPECT_EQ((*built)->run(), 0);
}

}  // namespace
}  // namespace korvix_engine::schedule
