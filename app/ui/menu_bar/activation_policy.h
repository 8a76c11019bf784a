#pragma once
// Whether the application shows a Dock icon and its own menu bar (regular) or
// stays a menu-bar-only accessory: regular while "Show in Dock" is on or one
// of its windows is open. Every window reports itself when it opens and
// closes; the policy is applied only when it changes.

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "app/core/ports/port_types.h"

namespace korvix_ui::menu_bar {

class ActivationPolicyController {
public:
    using Policy = korvix_app::ports::ActivationPolicy;

    explicit ActivationPolicyController(std::function<void(Policy)> apply) : apply_(std::move(apply)) {}

    // The one controller of the program, once it was installed.
    static ActivationPolicyController* shared();
    static void installShared(ActivationPolicyController* controller);

    void setShowInDock(bool show);
    void windowOpened(const std::string& identifier);
    void windowClosed(const std::string& identifier);

    const std::set<std::string>& openWindows() const { return openWindows_; }
    bool showInDock() const { return showInDock_; }
    std::optional<Policy> applied() const { return applied_; }

private:
    void update();

    std::set<std::string> openWindows_;
    bool showInDock_ = false;
    std::optional<Policy> applied_;
    std::function<void(Policy)> apply_;
};

}  // namespace korvix_ui::menu_bar
