/*
 * Registers hot keys under string ids and runs their handlers on the main executor. Each
 * successful registration ties an id to a system reference and a number; a press arrives with the
 * number, which is posted and looked up when the task runs.
 */
#include "app/core/hotkeys/hot_key_center.h"

#include "app/core/keys/hot_key_code.h"

namespace korvix_app::hotkeys {

// Owned by the centre; the system callback and posted tasks hold weak references, so a task that
// runs after the centre is gone does nothing.
struct HotKeyCenter::Handlers {
    std::map<std::uint32_t, std::function<void()>> byNumber;
    runtime::Executor* main = nullptr;
};

HotKeyCenter::HotKeyCenter(ports::HotKeysPort& port, runtime::Executor& main)
    : port_(port), main_(main), handlers_(std::make_shared<Handlers>()) {
    handlers_->main = &main_;
}

HotKeyCenter::~HotKeyCenter() { unregisterAll(); }

ports::OsStatus HotKeyCenter::pressed(const ports::HotKeyID& identity, void* context) {
    auto* weak = static_cast<std::weak_ptr<Handlers>*>(context);
    auto handlers = weak->lock();
    if (!handlers) return ports::os_status::noError;
    // Looked up when the call runs, outside the system's callback.
    std::uint32_t number = identity.id;
    handlers->main->post([weak = std::weak_ptr<Handlers>(handlers), number] {
        auto alive = weak.lock();
        if (!alive) return;
        auto found = alive->byNumber.find(number);
        if (found == alive->byNumber.end()) return;
        // Copied because the handler may unregister its own id, which erases the map entry while
        // it runs.
        auto handler = found->second;
        handler();
    });
    return ports::os_status::noError;
}

void HotKeyCenter::installHandlerIfNeeded() {
    // Installed once; the context must stay at this address, as the port is given a raw pointer to
    // it.
    if (pressContext_) return;
    pressContext_ = std::make_unique<std::weak_ptr<Handlers>>(handlers_);
    port_.installHotKeyHandler(&HotKeyCenter::pressed, pressContext_.get());
}

void HotKeyCenter::drop(const std::string& id) {
    if (auto ref = references_.find(id); ref != references_.end()) {
        port_.unregisterEventHotKey(ref->second);
        references_.erase(ref);
    }
    if (auto number = numbers_.find(id); number != numbers_.end()) {
        // A press already posted for this number now finds nothing, and a new registration of the
        // id takes another number.
        handlers_->byNumber.erase(number->second);
        numbers_.erase(number);
    }
}

bool HotKeyCenter::registerHotKey(const std::string& id, const keys::KeyChord& chord, std::function<void()> handler) {
    installHandlerIfNeeded();
    // Comes before the checks, so a failed registration also leaves the id without its former hot
    // key.
    drop(id);
    auto code = keys::HotKeyCode::of(chord);
    if (!code) return false;
    // Used up before the system is asked, so a refused registration leaves a gap.
    std::uint32_t number = nextID_++;
    auto registration = port_.registerEventHotKey(code->keyCode, code->modifierMask, {signature, number}, 0);
    if (registration.status != ports::os_status::noError || !registration.ref) return false;
    references_[id] = registration.ref;
    numbers_[id] = number;
    handlers_->byNumber[number] = std::move(handler);
    return true;
}

void HotKeyCenter::unregister(const std::string& id) { drop(id); }

void HotKeyCenter::unregisterAll() {
    for (const auto& [id, ref] : references_) port_.unregisterEventHotKey(ref);
    references_.clear();
    numbers_.clear();
    handlers_->byNumber.clear();
}

std::optional<std::uint32_t> HotKeyCenter::number(const std::string& id) const {
    auto found = numbers_.find(id);
    if (found == numbers_.end()) return std::nullopt;
    return found->second;
}

}  // namespace korvix_app::hotkeys
