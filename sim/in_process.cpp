/*
 * Connects a client to a SimDesktop in the same process and hands back its full set of ports. A
 * port call goes from SimPortSet through the transport to a SimDesktop method, with this client's
 * id put in front of the arguments. The desktop is handed the same inbox that the ports read from,
 * and the id it gives out in return is held until the transport is destroyed.
 */
#include "sim/in_process.h"

#include <thread>

#include "sim/port_set.h"

namespace korvix::sim {

namespace {

// Calls go straight to the desktop; waiting runs the desktop's due steps and, in
// virtual time, moves the clock instead of sleeping.
class InProcessTransport {
public:
    InProcessTransport(std::shared_ptr<SimDesktop> desktop, std::string name)
        : desktop_(std::move(desktop)), inbox_(std::make_shared<ClientInbox>()) {
        // The inbox has to exist by now, since the desktop is handed it here.
        client_ = desktop_->connect(inbox_, std::move(name));
    }
    ~InProcessTransport() { desktop_->disconnect(client_); }
    // A copy would disconnect the same client id a second time when destroyed.
    InProcessTransport(const InProcessTransport&) = delete;
    InProcessTransport& operator=(const InProcessTransport&) = delete;

    template <auto Method, class... A>
    decltype(auto) call(const char*, A&&... args) {
        // The name argument goes unused, as the member pointer already picks the method.
        return ((*desktop_).*Method)(client_, std::forward<A>(args)...);
    }
    ClientInbox& inbox() { return *inbox_; }
    void wait(macos::Instant deadline) { desktop_->wait_for_client(client_, *inbox_, deadline); }
    macos::Instant now() { return desktop_->clock().now(); }
    void sleep_for(macos::Duration duration) {
        if (desktop_->clock().is_virtual())
            desktop_->advance_time(duration);
        else
            std::this_thread::sleep_for(duration);
    }
    ClientId client() const { return client_; }

private:
    // Shared ownership keeps the desktop alive until the destructor has called disconnect on it.
    std::shared_ptr<SimDesktop> desktop_;
    std::shared_ptr<ClientInbox> inbox_;
    ClientId client_ = 0;
};

class Connection final : public InProcessPorts {
public:
    Connection(std::shared_ptr<SimDesktop> desktop, std::string name)
        : ports_(std::move(desktop), std::move(name)) {}
    ClientId client_id() const override {
        // transport() has no const form, so constness is cast away; client() only reads the id.
        return const_cast<SimPortSet<InProcessTransport>&>(ports_).transport().client();
    }
    std::uint64_t posted_events() override { return ports_.transport().inbox().posted_count(); }
    macos::AccessibilityPort& accessibility() override { return ports_.accessibility(); }
    macos::WindowServerPort& window_server() override { return ports_.window_server(); }
    macos::DisplayPort& displays() override { return ports_.displays(); }
    macos::InputTapPort& input_tap() override { return ports_.input_tap(); }
    macos::ProcessPort& processes() override { return ports_.processes(); }
    macos::WorkspacePort& workspace() override { return ports_.workspace(); }
    macos::RunLoopPort& run_loop() override { return ports_.run_loop(); }
    macos::UiPort& ui() override { return ports_.ui(); }
    macos::ClockPort& clock() override { return ports_.clock(); }

private:
    SimPortSet<InProcessTransport> ports_;
};

}  // namespace

std::unique_ptr<InProcessPorts> connect_in_process(std::shared_ptr<SimDesktop> desktop,
                                                   std::string client_name) {
    return std::make_unique<Connection>(std::move(desktop), std::move(client_name));
}

}  // namespace korvix::sim
