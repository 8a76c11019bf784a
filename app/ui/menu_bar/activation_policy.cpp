/*
 * Derives the activation policy from the Dock setting and the set of open windows, and hands it to
 * a callback when the result changes.
 */
#include "app/ui/menu_bar/activation_policy.h"

namespace korvix_ui::menu_bar {

namespace {
ActivationPolicyController* sharedPolicyController = nullptr;
}

ActivationPolicyController* ActivationPolicyController::shared() { return sharedPolicyController; }

void ActivationPolicyController::installShared(ActivationPolicyController* controller) {
    sharedPolicyController = controller;
}

void ActivationPolicyController::setShowInDock(bool show) {
    showInDock_ = show;
    update();
}

void ActivationPolicyController::windowOpened(const std::string& identifier) {
    // A set, not a count: an identifier opened twice is gone after one close.
    openWindows_.insert(identifier);
    update();
}

void ActivationPolicyController::windowClosed(const std::string& identifier) {
    openWindows_.erase(identifier);
    update();
}

void ActivationPolicyController::update() {
    Policy wanted = showInDock_ || !openWindows_.empty() ? Policy::regular : Policy::accessory;
    if (applied_ == wanted) return;
    // Empty at first, so the first update always applies. Recorded before the callback, so a
    // nested update compares with the new policy.
    applied_ = wanted;
    if (apply_) apply_(wanted);
}

}  // namespace korvix_ui::menu_bar
