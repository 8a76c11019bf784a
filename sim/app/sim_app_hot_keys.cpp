/*
 * Keeps hot keys and press handlers in desktop-wide lists, with each entry marked by its client.
 * Registering checks the chord against the entries of every client and returns a new ref, which
 * the same client later uses to unregister.
 */
#include <algorithm>

#include "sim/app/sim_app_ports.h"
#include "sim/sim_client.h"
#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

app_ports::OsStatus SimAppHotKeys::installHotKeyHandler(app_ports::HotKeyPressHandler handler, void* context) {
    if (!handler) return app_ports::os_status::paramError;
    return install_handler_with_token(client_.side().callbacks().add(handler, context));
}

app_ports::OsStatus SimAppHotKeys::install_handler_with_token(std::uint64_t callback) {
    auto s = client_.world();
    // Handlers are appended, so installing twice leaves two entries.
    s->app.hot_key_handlers.push_back({client_.id(), callback});
    return app_ports::os_status::noError;
}

app_ports::HotKeyRegistration SimAppHotKeys::registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                                 app_ports::HotKeyID identity, std::uint32_t) {
    auto s = client_.world();
    if (auto code = s->failure("RegisterEventHotKey")) return {*code, {}};
    // The system refuses a chord another registration holds, in any application.
    bool taken = std::any_of(s->app.hot_keys.begin(), s->app.hot_keys.end(), [&](const AppHotKey& key) {
        // Both values must be equal: the same key with different modifiers is a free chord.
        return key.key_code == keyCode && key.modifiers == modifiers;
    });
    if (taken) return {app_ports::os_status::eventHotKeyExistsError, {}};
    AppHotKey key{{s->new_ref()}, client_.id(), keyCode, modifiers, identity};
    s->app.hot_keys.push_back(key);
    return {app_ports::os_status::noError, key.ref};
}

app_ports::OsStatus SimAppHotKeys::unregisterEventHotKey(app_ports::HotKeyRef ref) {
    auto s = client_.world();
    // The client is compared as well, so a ref held by another client is left alone. Unregistering
    // the same ref twice gives eventHotKeyInvalidError the second time.
    auto removed = std::erase_if(s->app.hot_keys, [&](const AppHotKey& key) {
        return key.ref == ref && key.client == client_.id();
    });
    return removed ? app_ports::os_status::noError : app_ports::os_status::eventHotKeyInvalidError;
}

}  // namespace korvix::sim
