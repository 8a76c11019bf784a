/*
 * Turns the callbacks of a simulated desktop into lines of text, and supplies the launching,
 * serving and waiting helpers that tests need around them. Recorder registers static functions
 * with the ports and passes its own address as the context; each function casts it back and
 * appends to `lines`, so a Recorder must not move while registered. Lines appear only when the
 * client's run loop is pumped. ServedDesktop puts a real-time desktop behind a socket in a
 * temporary folder, and the two waiting helpers poll a condition against a real-time limit.
 */
#include "sim/tests/sim_fixture.h"
#include "base/testing/patience.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "sim/wire/sim_server.h"
#include "sim/wire/wire_client.h"

namespace korvix::sim::testing {

namespace {

constexpr const char* app_notifications[] = {
    "AXCreated",     "AXFocusedWindowChanged", "AXFocusedUIElementChanged",
    "AXWindowMoved", "AXWindowResized",        "AXMenuOpened",
    "AXMenuClosed"};
constexpr const char* window_notifications[] = {"AXUIElementDestroyed", "AXWindowMiniaturized",
                                                "AXWindowDeminiaturized", "AXTitleChanged"};
// These are registered with the Workspace center and the table below with the Distributed one, so
// a new name must go into the table of the center that posts it.
constexpr std::string_view workspace_names[] = {
    macos::notification_name::active_display_did_change,
    macos::notification_name::active_space_did_change,
    macos::notification_name::did_activate_application,
    macos::notification_name::did_deactivate_application,
    macos::notification_name::did_hide_application,
    macos::notification_name::did_unhide_application,
    macos::notification_name::did_wake};
constexpr std::string_view distributed_names[] = {macos::notification_name::menu_bar_hiding_changed,
                                                  macos::notification_name::theme_changed,
                                                  macos::notification_name::dock_pref_changed};

}  // namespace

// The window id is looked up at the moment of the call, not when the event happened. An element
// whose window no longer resolves becomes "gone"; otherwise the result looks like "app 501" or
// "w12".
std::string Recorder::name_of(const macos::AxElement& element) {
    if (element.kind == macos::AxElement::Kind::Application)
        return "app " + std::to_string(element.pid);
    auto id = ports_.accessibility().window_id(element);
    return id.error == 0 ? "w" + std::to_string(id.window_id) : "gone";
}

// A null element is allowed and leaves just the notification name on the line.
void Recorder::on_ax(macos::ObserverRef, const macos::AxElement* element, std::string_view name,
                     void* refcon) {
    auto* self = static_cast<Recorder*>(refcon);
    std::string line = std::string(name);
    if (element) line += " " + self->name_of(*element);
    self->lines.push_back(line);
}

// The payload is untyped bytes: a 64-bit space id, then a 32-bit window id if at least 12 bytes
// came. Values 3 and 7 end the line in "space 3 window 7"; an 8-byte payload stops after the
// space. The first 8 bytes must be there. memcpy avoids relying on the data's alignment.
void Recorder::on_notify(std::uint32_t type, const void* data, std::size_t length, void* context) {
    auto* self = static_cast<Recorder*>(context);
    std::uint64_t space = 0;
    std::memcpy(&space, data, 8);
    std::string line = std::to_string(type) + " space " + std::to_string(space);
    if (length >= 12) {
        std::uint32_t window = 0;
        std::memcpy(&window, static_cast<const char*>(data) + 8, 4);
        line += " window " + std::to_string(window);
    }
    self->lines.push_back(line);
}

void Recorder::on_display(macos::DisplayId display, std::uint32_t flags, void* context) {
    char text[64];
    // The longest text for 32-bit values is 35 characters, so the buffer never cuts a line.
    std::snprintf(text, sizeof text, "display %u flags 0x%x", display, flags);
    static_cast<Recorder*>(context)->lines.push_back(text);
}

macos::OsStatus Recorder::on_carbon(const macos::CarbonEvent& event, void* context) {
    static_cast<Recorder*>(context)->lines.push_back("carbon " + std::to_string(event.kind));
    return 0;
}

void Recorder::on_note(void* observer, const macos::Notification& note) {
    std::string line = note.name;
    if (note.application_pid) line += " " + std::to_string(*note.application_pid);
    static_cast<Recorder*>(observer)->lines.push_back(line);
}

// Keeps one observer per process, so app and window registrations for the same pid share it and
// its run-loop source. The source is added on creation, because without it nothing registered on
// the observer would be delivered.
macos::ObserverRef Recorder::observer_for(macos::Pid pid) {
    for (auto& [p, o] : observers_)
        if (p == pid) return o;
    auto& ax = ports_.accessibility();
    macos::ObserverRef observer = ax.observer_create(pid, &Recorder::on_ax).observer;
    ports_.run_loop().add_source(*ax.observer_run_loop_source(observer),
                                 macos::RunLoopMode::Common);
    observers_.emplace_back(pid, observer);
    return observer;
}

void Recorder::observe_app(macos::Pid pid) {
    auto& ax = ports_.accessibility();
    macos::ObserverRef observer = observer_for(pid);
    macos::AxElement app = *ax.create_application(pid);
    for (const char* name : app_notifications)
        EXPECT_EQ(ax.observer_add_notification(observer, app, name, this), 0) << name;
}

// Finds the window by comparing ids across the application's AXWindows list, so the window must be
// listed at the time of the call. An answer that is not a list makes std::get throw; a list
// without the id records a test failure.
void Recorder::observe_window(macos::Pid pid, macos::WindowId window) {
    auto& ax = ports_.accessibility();
    macos::ObserverRef observer = observer_for(pid);
    auto windows = ax.copy_attribute_value(*ax.create_application(pid), "AXWindows");
    for (const auto& element : std::get<std::vector<macos::AxElement>>(windows.value)) {
        if (ax.window_id(element).window_id != window) continue;
        for (const char* name : window_notifications)
            EXPECT_EQ(ax.observer_add_notification(observer, element, name, this), 0) << name;
        return;
    }
    ADD_FAILURE() << "window " << window << " is not in AXWindows";
}

void Recorder::listen_to_system() {
    auto& ws = ports_.window_server();
    for (std::uint32_t type : {1326u, 1327u, 1328u, 1329u})
        EXPECT_EQ(
            ws.register_connection_notify_proc(ws.main_connection_id(), &on_notify, type, this), 0);
    EXPECT_EQ(ports_.displays().register_reconfiguration_callback(&on_display, this), 0);
    // One handler covers all three kinds, and on_carbon writes the kind, so the lines still tell
    // them apart.
    macos::EventTypeSpec types[] = {{macos::event_class_application, 5},
                                    {macos::event_class_application, 6},
                                    {macos::event_class_application, 7}};
    EXPECT_EQ(ports_.processes().install_application_event_handler(types, &on_carbon, this).status,
              0);
    for (std::string_view name : workspace_names)
        ports_.workspace().add_observer(macos::NotificationCenter::Workspace, name, &on_note, this);
    for (std::string_view name : distributed_names)
        ports_.workspace().add_observer(macos::NotificationCenter::Distributed, name, &on_note,
                                        this);
    ports_.workspace().add_observer(macos::NotificationCenter::Default,
                                    macos::notification_name::dock_did_restart, &on_note, this);
}

// Window titles count from 1: launch("Editor", 2) gives "Editor 1" and "Editor 2" under the bundle
// id "com.example.Editor". With zero windows the application starts without any.
macos::Pid SimTest::launch(std::string name, int windows) {
    AppSpec app;
    app.bundle_id = "com.example." + name;
    app.name = name;
    for (int i = 0; i < windows; ++i) {
        WindowSpec window;
        window.title = name + " " + std::to_string(i + 1);
        app.windows.push_back(window);
    }
    return desktop->launch_app(app);
}

TempFolder::TempFolder() {
    // A writable array, because mkdtemp replaces the X characters in place; the result is then
    // copied into `path`.
    char pattern[] = "/tmp/korvix-sim-test-XXXXXX";
    path = ::mkdtemp(pattern);
}

TempFolder::~TempFolder() { std::filesystem::remove_all(path); }

ServedDesktop::ServedDesktop()
    : desktop(std::make_shared<SimDesktop>(empty_world(), false)), server(std::make_unique<wire::SimServer>(desktop)) {
    // A failed start is only noted in `serving`, so a test has to check it before it connects.
    serving = bool(server->start(folder.path + "/sim.sock"));
}

// Defined here, where SimServer is complete; the header only declares it, and unique_ptr needs the
// full type to delete it. Members go in reverse order, so the server is destroyed before the
// folder holding its socket.
ServedDesktop::~ServedDesktop() = default;

std::unique_ptr<korvix_app::ports::AppPorts> ServedDesktop::connect_app() {
    auto connection = wire::WireConnection::open(folder.path + "/sim.sock");
    if (!connection) return nullptr;
    return wire::wire_app_ports(*connection);
}

// The condition is tested first, so one that already holds succeeds without running anything. The
// short sleep keeps the loop from spinning between tries.
bool run_pending_until(korvix_app::ports::AppPorts& app, const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + korvix::testing::give_up_after();
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        app.runLoop().runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool pump_until(macos::Ports& ports, const std::function<bool()>& done) {
    auto give_up = std::chrono::steady_clock::now() + korvix::testing::give_up_after();
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        // The wait itself paces the loop, so no sleep is needed. Any posted event it returns is
        // discarded, and on a virtual-time desktop each empty turn moves the clock 20 ms ahead
        // while the limit still counts real time.
        ports.run_loop().next_event(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace korvix::sim::testing
