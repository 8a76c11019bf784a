/*
 * Keeps one status item in step with the store and passes its clicks on. The constructor creates
 * the item, sets its action, subscribes to the store and the engine, and draws once. Each change
 * then runs refresh(), which reaches the port only if something shown differs.
 */
#include "app/ui/menu_bar/status_item.h"

#include "app/core/identity/app_identity.h"
#include "app/core/store/app_store.h"
#include "app/core/strip/menu_bar_glyph.h"
#include "app/ui/menu_bar/status_glyph.h"

namespace korvix_ui::menu_bar {

StatusItemController::StatusItemController(korvix_app::ports::StatusItemPort& port,
                                           korvix_app::store::AppStore& store, std::function<void()> clicked)
    : port_(port), store_(store), clicked_(std::move(clicked)) {
    item_ = port_.statusItemCreate(korvix_app::ports::variableStatusItemLength);
    port_.setAction(item_, &StatusItemController::onClick, this);
    storeChanged_ = store_.changed.connect([this](auto) { refresh(); });
    engineChanged_ = store_.live().changed.connect([this](auto) { refresh(); });
    refresh();
}

StatusItemController::~StatusItemController() {
    storeChanged_.disconnect();
    engineChanged_.disconnect();
    // The port holds a bare pointer to this controller, so the action is cleared before the item
    // goes.
    port_.setAction(item_, nullptr, nullptr);
    port_.statusItemRemove(item_);
}

void StatusItemController::onClick(void* target) {
    // The port calls a plain function, so the controller comes back as the target given to
    // setAction().
    auto* self = static_cast<StatusItemController*>(target);
    if (self->clicked_) self->clicked_();
}

void StatusItemController::refresh() {
    bool on = store_.live().running();
    bool warning = store_.banner() && store_.banner()->severity == korvix_app::engine_link::StatusBanner::Severity::error;
    const auto& state = store_.live().state();
    const int shift = korvix_app::strip::MenuBarGlyph::shift(state ? &*state : nullptr);
    std::string label = std::string(korvix_app::identity::ProductInfo::name) + ", " + store_.statusText();
    // Everything shown goes into the key, including the quitting state that dims the item to 0.4.
    // A new visible property must be added here, or its changes would be skipped.
    std::string key = StatusGlyph::key(shift, on, warning).toStdString() + (store_.quitting() ? "-quitting" : "") + label;
    if (key == shownKey_) return;
    shownKey_ = key;
    port_.setImage(item_, StatusGlyph::portImage(StatusGlyph::image(shift, on, warning)));
    port_.setAlphaValue(item_, store_.quitting() ? 0.4 : 1.0);
    port_.setAccessibilityLabel(item_, label);
}

}  // namespace korvix_ui::menu_bar
