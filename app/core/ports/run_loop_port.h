#pragma once
// How the system's callbacks reach the application: everything the ports call
// back (hot keys pressed, notifications, a click on the status item) waits in
// a queue until the main thread takes it. The program's event loop hears that
// something is queued and then runs it.

#include <functional>

namespace korvix_app::ports {

class RunLoopPort {
public:
    virtual ~RunLoopPort() = default;
    // Called from any thread whenever a callback was queued; the program
    // answers by running runPending() on its main thread soon.
    virtual void setWakeUp(std::function<void()> wakeUp) = 0;
    // Runs the callbacks queued so far, in order, on the calling (main) thread.
    virtual void runPending() = 0;
};

}  // namespace korvix_app::ports
