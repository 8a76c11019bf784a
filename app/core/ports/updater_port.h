#pragma once
// The update framework the application carries: its standard updater
// controller, which checks a signed feed and installs a new version with a
// user interface of its own (its windows tell the user what it found). The
// application uses three things of it: creating the controller (the updater
// starts at once), observing whether the updater can check for updates now,
// and the user-initiated check.
//
// In the process on a Mac the framework reads the host bundle's information
// (its name, version, feed and key) itself; here it is handed over when the
// controller is created.

#include <string>

#include "app/core/ports/port_types.h"

namespace korvix_app::ports {

struct UpdaterControllerTag;
using UpdaterControllerRef = Handle<UpdaterControllerTag>;

// What the framework reads of the host application's bundle.
struct UpdaterHost {
    std::string name;
    std::string version;  // CFBundleShortVersionString
    std::string build;    // CFBundleVersion; empty when the bundle names none
    std::string feedURL;
    std::string publicKey;  // base64
    friend bool operator==(const UpdaterHost&, const UpdaterHost&) = default;
};

// A new value of the updater's "can check for updates", on the main thread.
using CanCheckForUpdatesObserver = void (*)(bool canCheck, void* context);

class UpdaterPort {
public:
    virtual ~UpdaterPort() = default;
    // The standard updater controller, its updater started, with no updater
    // delegate and no user-driver delegate.
    virtual UpdaterControllerRef createStandardUpdaterController(const UpdaterHost& host) = 0;
    // Key-value observation of its updater's canCheckForUpdates: the initial
    // value and every new one, delivered on the main run loop. One observer
    // per controller; a new one replaces it, none ends the observation.
    virtual void observeCanCheckForUpdates(UpdaterControllerRef controller, CanCheckForUpdatesObserver observer,
                                           void* context) = 0;
    // checkForUpdates: with no sender: the framework shows its progress and what it found.
    virtual void checkForUpdates(UpdaterControllerRef controller) = 0;
};

}  // namespace korvix_app::ports
