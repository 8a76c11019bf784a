#pragma once
// A simulated desktop in virtual time with one client connected, and a recorder
// that registers for every kind of callback and writes one line per callback it
// gets, so a test can compare the order the desktop delivered them in.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/ports/app_ports.h"
#include "sim/in_process.h"
#include "sim/sim_desktop.h"

namespace korvix::sim::wire {
class SimServer;
}

namespace korvix::sim::testing {

namespace macos = korvix_engine::platform::macos;

class Recorder {
public:
    explicit Recorder(macos::Ports& ports) : ports_(ports) {}

    std::vector<std::string> lines;

    // The application notifications on the app element, the window ones on a window.
    void observe_app(macos::Pid pid);
    void observe_window(macos::Pid pid, macos::WindowId window);
    // Connection notifications, display changes, Carbon app events, workspace notes.
    void listen_to_system();

    std::string name_of(const macos::AxElement& element);

private:
    static void on_ax(macos::ObserverRef, const macos::AxElement* element, std::string_view name,
                      void* refcon);
    static void on_notify(std::uint32_t type, const void* data, std::size_t length, void* context);
    static void on_display(macos::DisplayId display, std::uint32_t flags, void* context);
    static macos::OsStatus on_carbon(const macos::CarbonEvent& event, void* context);
    static void on_note(void* observer, const macos::Notification& note);

    macos::ObserverRef observer_for(macos::Pid pid);
    macos::Ports& ports_;
    std::vector<std::pair<macos::Pid, macos::ObserverRef>> observers_;
};

// A private folder for a socket, removed afterwards.
struct TempFolder {
    TempFolder();
    ~TempFolder();
    std::string path;
};

// Pumps the client's run loop until `done` holds; gives up after a generous bound.
bool pump_until(macos::Ports& ports, const std::function<bool()>& done);

// An empty desktop served on a socket of its own, as the daemon serves it,
// for what crosses the wire; `serving` says whether it listens.
struct ServedDesktop {
    ServedDesktop();
    ~ServedDesktop();
    // The menu-bar application's ports of a new connection; none when it cannot connect.
    std::unique_ptr<korvix_app::ports::AppPorts> connect_app();

    TempFolder folder;
    std::shared_ptr<SimDesktop> desktop;
    std::unique_ptr<wire::SimServer> server;
    bool serving = false;
};

// Runs what reached the application's ports until `done` holds, as its
// event loop does when woken; gives up after a generous bound.
bool run_pending_until(korvix_app::ports::AppPorts& app, const std::function<bool()>& done);

class SimTest : public ::testing::Test {
protected:
    explicit SimTest(WorldSpec world = empty_world())
        : desktop(std::make_shared<SimDesktop>(world, true)),
          ports(connect_in_process(desktop)),
          recorder(*ports) {}

    // Runs every callback that is due now.
    void pump() { ports->run_loop().next_event(macos::Duration(0)); }
    // Pumps, then hands back the recorded lines and forgets them.
    std::vector<std::string> take() {
        pump();
        return std::exchange(recorder.lines, {});
    }

    macos::Pid launch(std::string name, int windows = 0);

    std::shared_ptr<SimDesktop> desktop;
    std::unique_ptr<InProcessPorts> ports;
    Recorder recorder;
};

}  // namespace korvix::sim::testing
