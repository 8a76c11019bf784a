// The daemon and its clients in one test process: the same ports over the
// socket, callbacks as messages, several clients, leaving, and a lost daemon.

#include <gmock/gmock.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <future>
#include <thread>
#include <vector>

#include "base/json/value.h"
#include "base/json/writer.h"
#include "sim/tests/sim_fixture.h"
#include "sim/wire/json_codec.h"
#include "sim/wire/desktop_ports.h"
#include "sim/wire/sim_server.h"
#include "sim/wire/socket_io.h"
#include "sim/wire/wire_client.h"
#include "base/testing/patience.h"

namespace korvix::sim::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;
namespace json = korvix::json;

// The line of a request reading an application's attribute, as a client writes it.
std::string attribute_request(int id, macos::Pid pid, const char* attribute) {
    json::Value element(json::Object::from_members(
        {{"kind", int(macos::AxElement::Kind::Application)}, {"pid", pid}, {"element_id", 0}}));
    return json::to_compact(json::Object::from_members(
               {{"id", id}, {"m", "accessibility.copy_attribute_value"}, {"a", json::Array{element, attribute}}})) +
           "\n";
}

class Wire : public ::testing::Test {
protected:
    void SetUp() override {
        desktop = std::make_shared<SimDesktop>(empty_world(), false);
        server = std::make_unique<wire::SimServer>(desktop);
        socket = folder.path + "/sim.sock";
        ASSERT_TRUE(server->start(socket));
    }
    std::shared_ptr<wire::WireConnection> connect() {
        auto connection = wire::WireConnection::open(socket);
        EXPECT_TRUE(connection) << connection.error().message;
        return *connection;
    }
    macos::Pid launch(const std::string& name, int windows = 1) {
        AppSpec app;
        app.name = name;
        app.windows.resize(std::size_t(windows));
        return desktop->launch_app(app);
    }

    TempFolder folder;
    std::string socket;
    std::shared_ptr<SimDesktop> desktop;
    std::unique_ptr<wire::SimServer> server;
};

TEST_F(Wire, CallbacksArriveAsMessagesInTheOrderTheDesktopSentThem) {
    auto ports = wire::wire_ports(connect());
    Recorder recorder(*ports);
    recorder.listen_to_system();
    AppSpec app;
    app.name = "Editor";
    app.windows.resize(1);
    macos::Pid pid = desktop->launch_app(app);
    ASSERT_TRUE(pump_until(*ports, [&] { return recorder.lines.size() >= 3; }));
    EXPECT_THAT(recorder.lines,
                ElementsAre("carbon 5",
                            "NSWorkspaceDidActivateApplicationNotification " + std::to_string(pid),
                            "carbon 7"));
}

TEST_F(Wire, TwoClientsSeeEachOthersEffects) {
    auto engine = wire::wire_ports(connect());
    auto other = wire::wire_ports(connect());
    AppSpec app;
    app.name = "Editor";
    app.windows.resize(1);
    macos::Pid pid = desktop->launch_app(app);
    Recorder recorder(*engine);
    recorder.observe_app(pid);

    // The other client moves the window through its own ports ...
    auto& ax = other->accessibility();
    auto element = std::get<macos::AxElement>(
        ax.copy_attribute_value(*ax.create_application(pid), "AXFocusedWindow").value);
    ASSERT_EQ(ax.set_attribute_value(element, "AXPosition", macos::Point{300, 200}), 0);
    // ... and the engine hears of it and reads the new place.
    ASSERT_TRUE(pump_until(*engine, [&] { return !recorder.lines.empty(); }));
    EXPECT_THAT(recorder.lines[0], HasSubstr("AXWindowMoved w"));
    auto& engine_ax = engine->accessibility();
    EXPECT_EQ(std::get<macos::Point>(engine_ax.copy_attribute_value(element, "AXPosition").value),
              (macos::Point{300, 200}));
    EXPECT_NE(engine->window_server().main_connection_id(),
              other->window_server().main_connection_id());
}

// The once-a-second reading asks for the window numbers alone: each record holds
// just the keys asked for, with the values a reading of every key gives.
TEST_F(Wire, WindowListInfoHoldsTheKeysAskedForOverEitherTransport) {
    launch("Editor", 2);
    desktop->add_display({{{1728, 0}, {1920, 1080}}, 24, 0, 1, 2});
    auto remote = wire::wire_ports(connect());
    auto local = connect_in_process(desktop);
    macos::OverlayWindowRef overlay = local->ui().window_create({{0, 0}, {400, 300}}, 0, 2, false);
    local->ui().window_set_level(overlay, 3);
    local->ui().window_order_front(overlay);
    namespace key = macos::window_info_key;
    const auto every = *local->window_server().copy_window_list_info(17, 0, key::all);
    ASSERT_EQ(every.size(), 3u);
    EXPECT_EQ(every[0].layer, 3);
    for (std::uint32_t keys : {key::number, key::owner_pid, key::bounds, key::layer, key::number | key::bounds}) {
        SCOPED_TRACE(keys);
        for (macos::Ports* ports : {remote.get(), static_cast<macos::Ports*>(local.get())}) {
            const auto asked = *ports->window_server().copy_window_list_info(17, 0, keys);
            ASSERT_EQ(asked.size(), every.size());
            for (std::size_t i = 0; i < asked.size(); ++i) {
                EXPECT_EQ(asked[i].window_number, keys & key::number ? every[i].window_number : std::nullopt);
                EXPECT_EQ(asked[i].owner_pid, keys & key::owner_pid ? every[i].owner_pid : std::nullopt);
                EXPECT_EQ(asked[i].bounds, keys & key::bounds ? every[i].bounds : std::nullopt);
                EXPECT_EQ(asked[i].layer, keys & key::layer ? every[i].layer : 0);
            }
        }
    }
}

TEST_F(Wire, PortCallsAnswerAsInProcess) {
    AppSpec app;
    app.name = "Editor";
    app.windows.resize(2);
    desktop->launch_app(app);
    desktop->add_display({{{1728, 0}, {1920, 1080}}, 24, 0, 1, 2});
    auto remote = wire::wire_ports(connect());
    auto local = connect_in_process(desktop);
    auto& rw = remote->window_server();
    auto& lw = local->window_server();
    // Everything below compares values of each kind across the two transports.
    EXPECT_EQ(rw.copy_managed_display_spaces(0)->size(), lw.copy_managed_display_spaces(0)->size());
    EXPECT_EQ((*rw.copy_managed_display_spaces(0))[1].display_identifier,
              (*lw.copy_managed_display_spaces(0))[1].display_identifier);
    EXPECT_EQ(rw.copy_window_list_info(17, 0, macos::window_info_key::all)->size(), 2u);
    std::vector<macos::WindowId> ids;
    auto on_screen = *lw.copy_window_list_info(17, 0, macos::window_info_key::all);
    for (const auto& info : on_screen) ids.push_back(macos::WindowId(*info.window_number));
    auto remote_records = *rw.query_windows(0, ids);
    auto local_records = *lw.query_windows(0, ids);
    ASSERT_EQ(remote_records.size(), 2u);
    ASSERT_EQ(local_records.size(), 2u);
    EXPECT_EQ(remote_records[1].tags, local_records[1].tags);
    EXPECT_EQ(rw.find_window_and_owner(0, 0, 1, 0, {100, 100}).window_id,
              lw.find_window_and_owner(0, 0, 1, 0, {100, 100}).window_id);
    EXPECT_EQ(remote->displays().screens().size(), 2u);
    EXPECT_EQ(remote->displays().screens()[1].frame, local->displays().screens()[1].frame);
    EXPECT_EQ(remote->processes().next_process({0, 0}).psn,
              local->processes().next_process({0, 0}).psn);
    auto value = remote->accessibility().copy_attribute_value(
        *remote->accessibility().create_application(desktop->snapshot().front_pid), "AXWindows");
    const auto windows = std::get<std::vector<macos::AxElement>>(value.value);
    EXPECT_EQ(windows.size(), 2u);
    const std::vector<std::string> asked = {"AXTitle", "AXPosition", "AXIdentifier"};
    const auto remote_read = remote->accessibility().copy_multiple_attribute_values(windows[0], asked);
    const auto local_read = local->accessibility().copy_multiple_attribute_values(windows[0], asked);
    ASSERT_EQ(remote_read.values.size(), 3u);
    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(remote_read.values[i].error, local_read.values[i].error) << asked[i];
        EXPECT_EQ(remote_read.values[i].value, local_read.values[i].value) << asked[i];
    }
    EXPECT_EQ(remote->ui().measure_text("Hello", {13, true, false}),
              local->ui().measure_text("Hello", {13, true, false}));
    macos::DimViewSpec dim{{{0, 0}, {100, 100}},
                           {0, 0, 0, 1},
                           0.3f,
                           macos::Rect{{10, 10}, {20, 20}},
                           macos::DimBorder{{1, 1, 1, 1}, 2, 8}};
    auto overlay = remote->ui().window_create({{0, 0}, {100, 100}}, 0, 2, false);
    remote->ui().window_set_content_view(overlay, dim);
    WorldSnapshot world = desktop->snapshot();
    EXPECT_EQ(std::get<macos::DimViewSpec>(*world.overlays.at(0).view), dim);
    // Bytes from a span arrive whole, zeros and all.
    std::vector<std::uint8_t> record(macos::event_record_size, 0);
    record[0x04] = 0xf8;
    record[0x3a] = 0x10;
    EXPECT_EQ(rw.post_event_record_to(remote->processes().next_process({0, 0}).psn, record), 0);
    ASSERT_EQ(desktop->event_records().size(), 1u);
    EXPECT_EQ(desktop->event_records()[0].bytes, record);
    // What a key of the layout in use types.
    ASSERT_TRUE(desktop->set_keyboard_layout("de"));
    for (macos::Ports* ports : {static_cast<macos::Ports*>(remote.get()), static_cast<macos::Ports*>(local.get())}) {
        macos::TextInputPort& text = ports->text_input();
        const auto source = text.copy_current_ascii_capable_keyboard_layout_input_source();
        const auto data = text.unicode_key_layout_data(source);
        text.release_input_source(source);
        const auto typed = text.key_translate(text.data_byte_ptr(data), 41, macos::key_action::down, 0,
                                              text.keyboard_type(), macos::key_translate_option::no_dead_keys, 0, 4);
        EXPECT_EQ(typed.status, macos::os_status::no_error);
        EXPECT_EQ(typed.characters, std::vector<std::uint16_t>{0x00F6});  // ö
    }
}

TEST_F(Wire, TheDaemonCountsPortCallsByCallAndTheNameTheyAskFor) {
    AppSpec app;
    app.name = "Editor";
    app.windows.resize(1);
    macos::Pid pid = desktop->launch_app(app);
    auto connection = connect();
    auto ports = wire::wire_ports(connection);
    auto& ax = ports->accessibility();
    const auto element = ax.create_application(pid);
    ASSERT_TRUE(element);
    ax.copy_attribute_value(*element, "AXTitle");
    ax.copy_attribute_value(*element, "AXTitle");
    ax.copy_attribute_value(*element, "AXRole");
    // Data is no name: every event record would be counted apart.
    const macos::Psn psn = ports->processes().next_process({0, 0}).psn;
    for (std::uint8_t window : {7, 8}) {
        std::vector<std::uint8_t> record(macos::event_record_size, 0);
        record[0x3c] = window;
        (void)ports->window_server().post_event_record_to(psn, record);
    }
    // Driver requests are not port calls.
    ASSERT_TRUE(connection->request("drv.windows", json::Object()));

    const auto calls = server->port_calls_made();
    EXPECT_EQ(calls.at("accessibility.copy_attribute_value AXTitle"), 2u);
    EXPECT_EQ(calls.at("accessibility.copy_attribute_value AXRole"), 1u);
    EXPECT_EQ(calls.at("accessibility.create_application"), 1u);
    EXPECT_EQ(calls.at("window_server.post_event_record_to"), 2u);
    EXPECT_EQ(calls.at("processes.next_process"), 1u);
    EXPECT_EQ(calls.size(), 5u);
    auto view = connection->request("calls", json::Object());
    ASSERT_TRUE(view) << view.error().message;
    EXPECT_EQ(view->find("total")->as_unsigned(), 7u);
    EXPECT_EQ(view->find("calls")->find("accessibility.copy_attribute_value AXTitle")->as_unsigned(), 2u);
}

// A program wakes its own run loop (the engine does it for every socket
// request): the event is made and queued in the program, never at the daemon.
TEST_F(Wire, AProgramWakesItsOwnRunLoopWithoutAskingTheDaemon) {
    auto ports = wire::wire_ports(connect());
    auto& run_loop = ports->run_loop();
    const auto event = run_loop.make_other_event(macos::app_event_application_defined, {}, 0, 0, 0, 7, 1, 2);
    ASSERT_TRUE(event);
    run_loop.post_event(*event, false);
    EXPECT_EQ(run_loop.next_event(korvix::testing::give_up_after()), event);
    EXPECT_TRUE(server->port_calls_made().empty());
}

TEST_F(Wire, ATapOverTheWireDecidesWhatTheAppsGet) {
    auto ports = wire::wire_ports(connect());
    auto& taps = ports->input_tap();
    auto consume_keys = [](std::uint32_t type, const macos::CgEvent& e,
                           void*) -> const macos::CgEvent* {
        return type == macos::event_type::key_down ? nullptr : &e;
    };
    macos::TapRef tap =
        *taps.tap_create(macos::TapLocation::Hid, macos::TapPlacement::HeadInsert,
                         macos::TapOptions::Default, macos::engine_tap_mask, consume_keys, nullptr);
    ports->run_loop().add_source(*taps.create_run_loop_source(tap), macos::RunLoopMode::Common);
    macos::CgEvent key;
    key.type = macos::event_type::key_down;
    desktop->inject(key);
    desktop->set_pointer({5, 5});
    ASSERT_TRUE(pump_until(*ports, [&] { return desktop->input_log().size() == 2; }));
    EXPECT_TRUE(desktop->input_log()[0].consumed);
    EXPECT_FALSE(desktop->input_log()[1].consumed);
}

TEST_F(Wire, AClientThatLeavesTakesOnlyItsOwnThingsAlong) {
    AppSpec app;
    app.name = "Editor";
    app.windows.resize(1);
    macos::Pid pid = desktop->launch_app(app);
    {
        auto ports = wire::wire_ports(connect());
        Recorder recorder(*ports);
        recorder.listen_to_system();
        recorder.observe_app(pid);
        ports->ui().status_item_create(-1);
        ASSERT_EQ(desktop->snapshot().status_items.size(), 1u);
    }
    auto gone = std::chrono::steady_clock::now() + korvix::testing::give_up_after();
    while (server->connection_count() > 0 && std::chrono::steady_clock::now() < gone)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(server->connection_count(), 0u);
    WorldSnapshot world = desktop->snapshot();
    EXPECT_TRUE(world.status_items.empty());
    EXPECT_TRUE(desktop->live_observers(pid).empty());
    EXPECT_EQ(world.windows.size(), 1u);
    EXPECT_TRUE(desktop->process(pid));
    desktop->open_window(pid, {});  // nobody listens any more; nothing breaks
}

TEST_F(Wire, ALostDaemonEndsTheWaitAndCallsFailQuietly) {
    auto connection = connect();
    std::atomic<bool> lost{false};
    connection->on_lost([&] { lost = true; });
    auto ports = wire::wire_ports(connection);
    server->stop();
    auto give_up = std::chrono::steady_clock::now() + korvix::testing::give_up_after();
    while (!lost && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(lost);
    EXPECT_FALSE(ports->run_loop().next_event(60s));
    EXPECT_EQ(ports->accessibility().copy_attribute_value({}, "AXRole").error,
              macos::ax_error::cannot_complete);
    EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST_F(Wire, DriverRequestsNameWhatIsWrong) {
    auto object = [](std::vector<json::Object::Member> members) {
        return json::Value(json::Object::from_members(std::move(members)));
    };
    auto connection = connect();
    auto pid = connection->request("drv.launch_app", object({{"name", "Notes"}, {"windows", 2}}));
    ASSERT_TRUE(pid);
    auto windows = connection->request("drv.windows", json::Object());
    ASSERT_TRUE(windows);
    ASSERT_TRUE(windows->is_array());
    ASSERT_EQ(windows->as_array().size(), 2u);
    const json::Value& first = windows->as_array()[0];
    EXPECT_EQ(*first.find("app"), json::Value("Notes"));
    EXPECT_EQ(*first.find("onScreen"), json::Value(true));
    struct Case {
        const char* method;
        json::Value args;
        const char* message;
    };
    const Case cases[] = {
        {"drv.close_window", object({{"id", 4242}}), "no window 4242"},
        {"drv.close_window", object({{"id", -1}}), "\"id\" has the wrong type"},
        {"drv.open_window", object({{"pid", 77}}), "no application with pid 77"},
        {"drv.move_window", object({{"id", *first.find("id")}, {"frame", json::Array{1, 2, 0, 4}}}),
         "positive size"},
        {"drv.key", object({{"chord", "ctrl+banana"}}), "unknown key"},
        {"drv.key", object({{"chord", "hyper+h"}}), "Invalid modifier: hyper"},
        {"drv.launch_app", object({{"name", ""}}), "needs a name"},
        {"drv.remove_display", object({{"id", 1}}), "the last display"},
        {"drv.select_tab", object({{"id", *first.find("id")}}), "is not a tab"},
        {"drv.close_tab", object({{"id", *first.find("id")}}), "is not a tab"},
        {"drv.add_tab", object({{"id", 4242}}), "no window 4242"},
        {"drv.snapshot", json::Object(), "without a renderer"},
        {"drv.fly", json::Object(), "unknown request drv.fly"},
        {"accessibility.copy_attribute_value", json::Array{1, 2},
         "bad arguments for accessibility.copy_attribute_value: argument 0"},
        {"accessibility.copy_attribute_value", json::Array{1},
         "bad arguments for accessibility.copy_attribute_value: expected 2 arguments"},
    };
    for (const Case& c : cases) {
        auto reply = connection->request(c.method, c.args);
        ASSERT_FALSE(reply) << c.method;
        EXPECT_THAT(reply.error().message, HasSubstr(c.message)) << c.method;
    }
    auto sheet = connection->request("drv.open_sheet", object({{"id", *first.find("id")}}));
    ASSERT_TRUE(sheet);
    auto tab_of_sheet = connection->request("drv.add_tab", object({{"id", *sheet}}));
    ASSERT_FALSE(tab_of_sheet);
    EXPECT_THAT(tab_of_sheet.error().message, HasSubstr("is a sheet and takes no tabs"));
    EXPECT_TRUE(connection->connected());
}

// Holds the port calls a test picks at the daemon until it lets them go, and
// notes each call as it reaches the desktop: "<pid> <attribute>" for a read of
// an attribute, the call's name for anything else.
class CallGate {
public:
    void hold(std::string label) {
        std::lock_guard lock(mutex_);
        held_ = std::move(label);
    }

    void before_call(std::string_view method, const json::Value& args) {
        std::string label(method);
        if (method == "accessibility.copy_attribute_value" && args.as_array().size() == 2)
            label = std::to_string(args.as_array()[0].find("pid")->as_unsigned()) + " " +
                    args.as_array()[1].as_string();
        std::unique_lock lock(mutex_);
        reached_.push_back(label);
        changed_.notify_all();
        // Bounded, so a daemon that serves one call at a time fails the test instead of hanging it.
        if (label == held_) changed_.wait_for(lock, korvix::testing::give_up_after(), [&] { return open_; });
    }
    bool wait_until_reached(const std::string& label) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, korvix::testing::give_up_after(), [&] {
            return std::find(reached_.begin(), reached_.end(), label) != reached_.end();
        });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    std::vector<std::string> reached() {
        std::lock_guard lock(mutex_);
        return reached_;
    }

private:
    std::string held_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> reached_;
    bool open_ = false;
};

class ConcurrentWire : public Wire {
protected:
    void SetUp() override {
        Wire::SetUp();
        editor = launch("Editor");
        notes = launch("Notes");
        server->stop();
        server = std::make_unique<wire::SimServer>(
            desktop, wire::SnapshotRenderer{},
            [this](std::string_view method, const json::Value& args) { gate.before_call(method, args); },
            4);
        ASSERT_TRUE(server->start(socket));
    }
    void TearDown() override { gate.open(); }
    std::string label(macos::Pid pid, const std::string& attribute) {
        return std::to_string(pid) + " " + attribute;
    }

    macos::Pid editor = 0;
    macos::Pid notes = 0;
    CallGate gate;
};

// The engine asks applications side by side from its task pool: a call to one
// application that takes long holds back no call to another.
TEST_F(ConcurrentWire, ACallHeldAtOneApplicationDoesNotHoldBackAnother) {
    gate.hold(label(editor, "AXTitle"));
    auto ports = wire::wire_ports(connect());
    auto& ax = ports->accessibility();
    std::atomic<bool> editor_answered{false};
    std::string editor_title;
    std::thread slow([&] {
        editor_title = std::get<std::string>(ax.copy_attribute_value(*ax.create_application(editor), "AXTitle").value);
        editor_answered = true;
    });
    ASSERT_TRUE(gate.wait_until_reached(label(editor, "AXTitle")));
    auto notes_title = ax.copy_attribute_value(*ax.create_application(notes), "AXTitle");
    EXPECT_EQ(std::get<std::string>(notes_title.value), "Notes");
    EXPECT_FALSE(editor_answered) << "the second call waited for the first";
    gate.open();
    slow.join();
    EXPECT_EQ(editor_title, "Editor");
}

// Holds the first read made inside the desktop, with the desktop held for
// reading, once armed, until released.
class ReadHold {
public:
    void arm() {
        std::lock_guard lock(mutex_);
        armed_ = true;
    }
    void enter() {
        std::unique_lock lock(mutex_);
        if (!armed_) return;
        armed_ = false;
        holding_ = true;
        changed_.notify_all();
        // Bounded, so a desktop that serves one read at a time fails the test instead of hanging it.
        timed_out_ = !changed_.wait_for(lock, korvix::testing::give_up_after(), [&] { return released_; });
    }
    bool wait_until_holding() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, korvix::testing::give_up_after(), [&] { return holding_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    bool timed_out() {
        std::lock_guard lock(mutex_);
        return timed_out_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool holding_ = false;
    bool released_ = false;
    bool timed_out_ = false;
};

// The engine reads applications side by side at start-up: a read held inside
// the desktop itself, not only at the daemon's door, lets another read through.
TEST_F(ConcurrentWire, AReadHeldInsideTheDesktopDoesNotHoldBackAnotherRead) {
    ReadHold hold;
    desktop->set_while_reading([&] { hold.enter(); });
    {
        auto ports = wire::wire_ports(connect());
        auto& ax = ports->accessibility();
        const macos::AxElement editor_app = *ax.create_application(editor);
        const macos::AxElement notes_app = *ax.create_application(notes);
        hold.arm();
        std::atomic<bool> editor_answered{false};
        std::jthread slow([&] {
            auto title = ax.copy_attribute_value(editor_app, "AXTitle");
            EXPECT_EQ(std::get<std::string>(title.value), "Editor");
            editor_answered = true;
        });
        EXPECT_TRUE(hold.wait_until_holding());
        auto windows = ax.copy_attribute_value(notes_app, "AXWindows");
        EXPECT_EQ(std::get<std::vector<macos::AxElement>>(windows.value).size(), 1u);
        EXPECT_FALSE(editor_answered) << "the second read waited for the first";
        hold.release();
        slow.join();
        EXPECT_FALSE(hold.timed_out()) << "the second read was answered only after the first";
    }
    desktop->set_while_reading({});
}

// Calls to one application are served in the order they came, even when they
// come back to back and later calls to others are answered meanwhile.
TEST_F(ConcurrentWire, CallsToOneApplicationKeepTheirOrder) {
    gate.hold(label(editor, "AXTitle"));
    auto fd = wire::connect_to(socket);
    ASSERT_TRUE(fd) << fd.error().message;
    const auto call = attribute_request;
    // Three requests in one write: two to the editor, the first of them held, then one to Notes.
    ASSERT_TRUE(wire::write_all(*fd, call(1, editor, "AXTitle") + call(2, editor, "AXRole") +
                                         call(3, notes, "AXTitle")));
    wire::LineReader replies(*fd);
    auto next_reply = [&] {
        auto line = replies.next();
        EXPECT_TRUE(line && *line);
        return line && *line ? *json::parse_value(**line) : json::Value();
    };
    json::Value first = next_reply();
    EXPECT_EQ(*first.find("id"), json::Value(3));
    // Notes was answered, so the editor's second call was read and waits behind its
    // first. The two lanes are served by different threads: either may reach the gate first.
    ASSERT_TRUE(gate.wait_until_reached(label(editor, "AXTitle")));
    EXPECT_THAT(gate.reached(), UnorderedElementsAre(label(editor, "AXTitle"), label(notes, "AXTitle")));
    gate.open();
    EXPECT_EQ(*next_reply().find("id"), json::Value(1));
    EXPECT_EQ(*next_reply().find("id"), json::Value(2));
    const auto reached = gate.reached();
    ASSERT_EQ(reached.size(), 3u);
    EXPECT_EQ(reached.back(), label(editor, "AXRole"));
    ::close(*fd);
}

// Requests read in one go are served by several threads; those a client sent
// right before it stopped writing are still answered, each once.
TEST_F(Wire, RequestsSentRightBeforeTheClientStopsWritingAreAnswered) {
    const macos::Pid editor = launch("Editor");
    const macos::Pid notes = launch("Notes");
    auto fd = wire::connect_to(socket);
    ASSERT_TRUE(fd) << fd.error().message;
    ASSERT_TRUE(wire::write_all(*fd, attribute_request(1, editor, "AXTitle") + attribute_request(2, notes, "AXTitle") +
                                         attribute_request(3, editor, "AXRole")));
    ::shutdown(*fd, SHUT_WR);
    wire::LineReader replies(*fd);
    std::vector<std::uint64_t> answered;
    while (auto line = replies.next()) {
        if (!*line) break;
        auto reply = json::parse_value(**line);
        ASSERT_TRUE(reply && reply->find("id"));
        EXPECT_EQ(reply->find("e"), nullptr) << **line;
        answered.push_back(reply->find("id")->as_unsigned());
    }
    std::sort(answered.begin(), answered.end());
    EXPECT_THAT(answered, ElementsAre(1u, 2u, 3u));
    ::close(*fd);
}

// Requests to two applications and to the system, written in bursts and in
// pieces that split a request across writes, while both serving threads take
// turns at the socket: each is answered once, with its own answer, and each
// lane's answers come in the order its requests went. A request whose wake-up
// went missing leaves its reply out (the read gives up after a bound).
TEST_F(Wire, RequestsInBurstsAndPiecesFromSeveralLanesAreEachAnsweredOnceInLaneOrder) {
    const macos::Pid editor = launch("Editor");
    const macos::Pid notes = launch("Notes");
    auto fd = wire::connect_to(socket);
    ASSERT_TRUE(fd) << fd.error().message;
    const timeval bound{30, 0};
    ASSERT_EQ(::setsockopt(*fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound), 0);

    constexpr int kRequests = 3000;
    enum Lane { kEditor, kNotes, kSystem };
    auto lane_of = [](int id) { return Lane(id % 3); };
    auto request = [&](int id) {
        switch (lane_of(id)) {
            case kEditor: return attribute_request(id, editor, "AXTitle");
            case kNotes: return attribute_request(id, notes, "AXTitle");
            case kSystem: break;
        }
        return json::to_compact(json::Object::from_members({{"id", id}, {"m", "window_server.front_process"}})) + "\n";
    };
    std::thread writer([&] {
        std::mt19937 random(21);
        std::string pending;
        for (int id = 1; id <= kRequests; ++id) {
            pending += request(id);
            // Some writes carry several requests, some end inside one.
            if (random() % 4 != 0) continue;
            const std::size_t cut = random() % 3 == 0 ? pending.size() - random() % 20 - 1 : pending.size();
            if (!wire::write_all(*fd, std::string_view(pending).substr(0, cut))) return;
            pending.erase(0, cut);
            if (random() % 8 == 0) std::this_thread::yield();
        }
        wire::write_all(*fd, pending);
    });

    wire::LineReader replies(*fd);
    std::vector<int> answered(kRequests + 1, 0);
    std::map<Lane, std::vector<int>> order;
    int wrong = 0;
    for (int received = 0; received < kRequests; ++received) {
        auto line = replies.next();
        ASSERT_TRUE(line && *line) << "only " << received << " of " << kRequests << " requests were answered";
        auto reply = json::parse_value(**line);
        ASSERT_TRUE(reply && reply->find("id")) << **line;
        const int id = int(reply->find("id")->as_unsigned());
        ASSERT_TRUE(id >= 1 && id <= kRequests) << **line;
        ++answered[std::size_t(id)];
        order[lane_of(id)].push_back(id);
        const json::Value* result = reply->find("r");
        if (lane_of(id) != kSystem) {
            const std::string title = lane_of(id) == kEditor ? "Editor" : "Notes";
            if (!result || json::to_compact(*result).find(title) == std::string::npos) ++wrong;
        } else if (!result || reply->find("e")) {
            ++wrong;
        }
    }
    writer.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(std::count(answered.begin() + 1, answered.end(), 1), kRequests) << "some request was answered twice";
    for (const auto& [lane, ids] : order)
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << "lane " << int(lane) << " answered out of order";
    ::close(*fd);
}

// Many threads of one client asking at once each get their own answer.
TEST_F(Wire, EachOfManyThreadsAskingAtOnceGetsItsOwnAnswer) {
    std::vector<macos::Pid> pids;
    for (int i = 0; i < 6; ++i) pids.push_back(launch("App " + std::to_string(i), 0));
    auto ports = wire::wire_ports(connect());
    auto& ax = ports->accessibility();
    std::atomic<int> wrong{0};
    std::vector<std::thread> askers;
    for (int i = 0; i < 6; ++i) {
        askers.emplace_back([&, i] {
            const macos::AxElement app = *ax.create_application(pids[std::size_t(i)]);
            for (int n = 0; n < 200; ++n) {
                auto title = ax.copy_attribute_value(app, "AXTitle");
                auto* text = std::get_if<std::string>(&title.value);
                if (!text || *text != "App " + std::to_string(i)) ++wrong;
            }
        });
    }
    for (std::thread& asker : askers) asker.join();
    EXPECT_EQ(wrong, 0);
}

// A daemon the test plays itself: it writes exactly the bytes a case gives, so
// how the client reads them shows on its own.
class ScriptedDaemon : public ::testing::Test {
protected:
    void SetUp() override {
        auto listening = wire::listen_on(socket);
        ASSERT_TRUE(listening) << listening.error().message;
        listener = *listening;
        auto opened = wire::WireConnection::open(socket);
        ASSERT_TRUE(opened) << opened.error().message;
        connection = *opened;
        connection->on_lost([this] { ++lost; });
        daemon = ::accept(listener, nullptr, nullptr);
        ASSERT_GE(daemon, 0);
        requests = std::make_unique<wire::LineReader>(daemon);
    }
    void TearDown() override {
        connection.reset();
        if (daemon >= 0) ::close(daemon);
        if (listener >= 0) ::close(listener);
    }
    // The id of the next request the client sent.
    std::uint64_t next_request_id() {
        auto line = requests->next();
        if (!line || !*line) return 0;
        auto request = json::parse_value(**line);
        return request ? request->find("id")->as_unsigned() : 0;
    }
    static std::string reply(std::uint64_t id, int value) {
        return R"({"id":)" + std::to_string(id) + R"(,"r":)" + std::to_string(value) + "}\n";
    }
    static std::string record_line() {
        CallbackRecord record = CarbonEventRecord{7, {}, {}};
        std::string text = R"({"cb":)";
        json::StringSink sink(text);
        json::Writer writer(sink, json::Layout::Compact);
        wire::write_json(writer, record);
        return text + "}\n";
    }
    // Asks on another thread; the answer's text, or the error's.
    std::future<std::string> ask() {
        return std::async(std::launch::async, [this] {
            auto answer = connection->request_text("window_server.front_process", "[]");
            return answer ? *answer : "error: " + answer.error().message;
        });
    }

    TempFolder folder;
    std::string socket = folder.path + "/sim.sock";
    int listener = -1;
    int daemon = -1;
    std::unique_ptr<wire::LineReader> requests;
    std::shared_ptr<wire::WireConnection> connection;
    std::atomic<int> lost{0};
};

// The thread that waits for a reply reads the socket itself; the callbacks it
// reads on the way, or that come after, still reach the inbox without another call.
TEST_F(ScriptedDaemon, CallbacksReachTheInboxWhereverTheyComeAroundAReply) {
    enum class Where { before_the_reply, after_it_in_the_same_write, after_the_call_returned };
    for (Where where : {Where::before_the_reply, Where::after_it_in_the_same_write, Where::after_the_call_returned}) {
        SCOPED_TRACE(int(where));
        auto answer = ask();
        const std::uint64_t id = next_request_id();
        ASSERT_NE(id, 0u);
        if (where == Where::before_the_reply) {
            ASSERT_TRUE(wire::write_all(daemon, record_line() + reply(id, 5)));
            EXPECT_EQ(answer.get(), "5");
            // Read before the reply, so queued before the caller has its answer.
            EXPECT_EQ(connection->inbox().queued_records(), 1u);
        } else if (where == Where::after_it_in_the_same_write) {
            ASSERT_TRUE(wire::write_all(daemon, reply(id, 5) + record_line()));
            EXPECT_EQ(answer.get(), "5");
        } else {
            ASSERT_TRUE(wire::write_all(daemon, reply(id, 5)));
            EXPECT_EQ(answer.get(), "5");
            ASSERT_TRUE(wire::write_all(daemon, record_line()));
        }
        EXPECT_TRUE(connection->inbox().wait_until(std::chrono::steady_clock::now() + korvix::testing::give_up_after()));
        auto record = connection->inbox().take_record();
        ASSERT_TRUE(record);
        EXPECT_EQ(std::get<CarbonEventRecord>(*record).callback, 7u);
    }
}

// Whichever thread reads hands the other's reply over, in any order they come.
TEST_F(ScriptedDaemon, RepliesInAnyOrderReachTheThreadsThatAsked) {
    auto first = ask();
    const std::uint64_t first_id = next_request_id();
    auto second = ask();
    const std::uint64_t second_id = next_request_id();
    ASSERT_TRUE(wire::write_all(daemon, reply(second_id, 2)));
    EXPECT_EQ(second.get(), "2");
    ASSERT_TRUE(wire::write_all(daemon, reply(first_id, 1)));
    EXPECT_EQ(first.get(), "1");
}

// The daemon goes away while threads wait for their replies, one of them reading.
TEST_F(ScriptedDaemon, ADaemonGoneWhileThreadsWaitFailsEachOfThemAndIsToldOnce) {
    auto first = ask();
    auto second = ask();
    next_request_id();
    next_request_id();
    ::close(daemon);
    daemon = -1;
    EXPECT_EQ(first.get(), "error: the simulated desktop is gone");
    EXPECT_EQ(second.get(), "error: the simulated desktop is gone");
    EXPECT_FALSE(connection->request_text("window_server.front_process", "[]"));
    EXPECT_FALSE(connection->inbox().wait_until(std::chrono::steady_clock::now() + 30s)) << "closed";
    connection.reset();  // joins the watching thread, which tells of the loss
    EXPECT_EQ(lost, 1);
}

// Many threads ask at once while the daemon answers whatever it has read in the
// reverse order, with a callback record among the replies: each thread gets the
// answer to its own request, whichever thread holds the reading turn, and
// requests written together by one thread for others all arrive.
TEST_F(ScriptedDaemon, ManyThreadsGetTheirOwnRepliesAnsweredOutOfOrderInBatches) {
    constexpr int kThreads = 8;
    constexpr int kCallsEach = 150;
    std::atomic<std::size_t> records_sent{0};
    // On a fault the daemon hangs up, so the askers fail rather than wait.
    std::thread daemon_side([&] {
        int answered = 0;
        std::vector<std::pair<std::uint64_t, std::string>> batch;  // id, the request's argument
        while (answered < kThreads * kCallsEach) {
            for (auto fill = wire::LineReader::Fill::wait;; fill = wire::LineReader::Fill::none) {
                auto line = requests->next(fill);
                if (!line || !*line) break;
                auto request = json::parse_value(**line);
                if (!request || !request->find("id") || !request->find("a")) {
                    ADD_FAILURE() << "a request that does not read: " << **line;
                    break;
                }
                batch.emplace_back(request->find("id")->as_unsigned(),
                                   json::to_compact(request->find("a")->as_array()[0]));
            }
            std::string replies;
            for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
                replies += R"({"id":)" + std::to_string(it->first) + R"(,"r":)" + it->second + "}\n";
                if (it == batch.rbegin()) replies += record_line();
            }
            if (batch.empty() || !wire::write_all(daemon, replies)) {
                ADD_FAILURE() << "the connection ended after " << answered << " answers";
                break;
            }
            ++records_sent;
            answered += int(batch.size());
            batch.clear();
        }
        if (answered < kThreads * kCallsEach) ::shutdown(daemon, SHUT_RDWR);
    });
    std::atomic<int> wrong{0};
    std::vector<std::thread> askers;
    for (int t = 0; t < kThreads; ++t)
        askers.emplace_back([&, t] {
            for (int n = 0; n < kCallsEach; ++n) {
                const std::string mine = "\"" + std::to_string(t) + "/" + std::to_string(n) + "\"";
                auto answer = connection->request_text("window_server.front_process", "[" + mine + "]");
                if (!answer || *answer != mine) ++wrong;
            }
        });
    for (std::thread& asker : askers) asker.join();
    daemon_side.join();
    EXPECT_EQ(wrong, 0);
    // Every record came through too, though no call waits for the last.
    std::size_t records = 0;
    while (records < records_sent && connection->inbox().wait_until(std::chrono::steady_clock::now() + korvix::testing::give_up_after()))
        while (connection->inbox().take_record()) ++records;
    EXPECT_EQ(records, records_sent);
}

// Many threads asking, one of them reading and others writing, when the daemon
// goes away: each call fails, later ones too, and none waits for good.
TEST_F(ScriptedDaemon, ADaemonGoneUnderManyAskingThreadsFailsEveryCall) {
    constexpr int kThreads = 8;
    std::atomic<int> failed{0};
    std::atomic<int> answered{0};
    std::vector<std::thread> askers;
    for (int t = 0; t < kThreads; ++t)
        askers.emplace_back([&] {
            // Asks until the connection is gone; the daemon answers a few first.
            while (true) {
                auto answer = connection->request_text("window_server.front_process", "[]");
                if (!answer) {
                    EXPECT_EQ(answer.error().message, "the simulated desktop is gone");
                    ++failed;
                    return;
                }
                ++answered;
            }
        });
    for (int n = 0; n < 50; ++n) {
        const std::uint64_t id = next_request_id();
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(wire::write_all(daemon, reply(id, 1)));
    }
    ::close(daemon);
    daemon = -1;
    for (std::thread& asker : askers) asker.join();
    EXPECT_EQ(failed, kThreads);
    EXPECT_EQ(answered, 50);
    EXPECT_FALSE(connection->request_text("window_server.front_process", "[]"));
    connection.reset();
    EXPECT_EQ(lost, 1);
}

TEST(WireSocket, TheSocketFolderMustBePrivate) {
    TempFolder folder;
    std::string open_folder = folder.path + "/open";
    ::mkdir(open_folder.c_str(), 0755);
    auto refused = wire::listen_on(open_folder + "/sim.sock");
    ASSERT_FALSE(refused);
    EXPECT_THAT(refused.error().message, HasSubstr("mode 0700"));

    // A missing folder is made private; a plain file in the way is left alone.
    std::string made = folder.path + "/made";
    auto fd = wire::listen_on(made + "/sim.sock");
    ASSERT_TRUE(fd) << fd.error().message;
    struct stat info {};
    ::stat(made.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ::close(*fd);
    // The socket file is stale now: a new daemon takes its place.
    auto again = wire::listen_on(made + "/sim.sock");
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_FALSE(wire::listen_on(made + "/sim.sock"));  // a live one is not replaced
    ::close(*again);
    std::string file = made + "/plain";
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fclose(f);
    EXPECT_THAT(wire::listen_on(file).error().message, HasSubstr("not a socket"));
}

}  // namespace
}  // namespace korvix::sim::testing

namespace korvix::sim::testing {
namespace {

TEST(DesktopChoice, TheSocketVariableChoosesTheDaemonElseTheDefaultWorldInProcess) {
    ::unsetenv("KORVIX_SIM_SOCKET");
    auto local = open_desktop_ports();
    ASSERT_TRUE(local) << local.error().message;
    EXPECT_EQ((*local)
                  ->processes()
                  .running_applications_with_bundle_identifier("com.apple.finder")
                  .size(),
              1u);

    TempFolder folder;
    auto desktop = std::make_shared<SimDesktop>(empty_world(), false);
    wire::SimServer server(desktop);
    std::string socket = folder.path + "/sim.sock";
    ASSERT_TRUE(server.start(socket));
    AppSpec marker;
    marker.bundle_id = "com.example.marker";
    marker.name = "Marker";
    desktop->launch_app(marker);
    ::setenv("KORVIX_SIM_SOCKET", socket.c_str(), 1);
    auto remote = open_desktop_ports();
    ::unsetenv("KORVIX_SIM_SOCKET");
    ASSERT_TRUE(remote) << remote.error().message;
    auto& processes = (*remote)->processes();
    EXPECT_EQ(processes.running_applications_with_bundle_identifier("com.example.marker").size(),
              1u);
    EXPECT_TRUE(processes.running_applications_with_bundle_identifier("com.apple.finder").empty());

    ::setenv("KORVIX_SIM_SOCKET", (folder.path + "/nobody.sock").c_str(), 1);
    auto missing = open_desktop_ports();
    ::unsetenv("KORVIX_SIM_SOCKET");
    ASSERT_FALSE(missing);
    EXPECT_THAT(missing.error().message, HasSubstr("KORVIX_SIM_SOCKET"));
}

}  // namespace
}  // namespace korvix::sim::testing
