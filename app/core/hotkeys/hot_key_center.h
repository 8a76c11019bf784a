#pragma once
// The application's registry of global hot keys: text ids ("cheat-sheet",
// "profile:<UUID>") to system registrations. A chord becomes a key code and
// a modifier mask (a sided modifier counts as its plain one; a chord that
// would register a bare key is refused), every registration gets a number
// never handed out again, and one press handler, installed on the first
// registration, calls the pressed number's handler on the main executor, on
// a later turn: a press that races an unregister finds nothing and does nothing.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/core/keys/key_chord.h"
#include "app/core/ports/hot_keys_port.h"
#include "app/core/runtime/executor.h"
#include "app/core/store/service_interfaces.h"

namespace korvix_app::hotkeys {

class HotKeyCenter final : public store::HotKeyRegistering {
public:
    // The application's four-character signature, 'KVXH'.
    static constexpr std::uint32_t signature = 0x4B565848;

    HotKeyCenter(ports::HotKeysPort& port, runtime::Executor& main);
    // The press handler stays installed (the system offers no way back), so
    // the center lives as long as the port delivers presses: the program's
    // one center lives as long as the program.
    ~HotKeyCenter() override;
    HotKeyCenter(const HotKeyCenter&) = delete;
    HotKeyCenter& operator=(const HotKeyCenter&) = delete;

    // Registers the chord under the id, replacing what the id had; false when
    // the chord cannot be a hot key or the system refused it (the id is then
    // left without a registration).
    bool registerHotKey(const std::string& id, const keys::KeyChord& chord, std::function<void()> handler) override;
    void unregister(const std::string& id) override;
    void unregisterAll() override;

    bool handlerInstalled() const { return pressContext_ != nullptr; }
    std::uint32_t nextID() const { return nextID_; }
    // The number an id is registered under.
    std::optional<std::uint32_t> number(const std::string& id) const;

private:
    struct Handlers;
    static ports::OsStatus pressed(const ports::HotKeyID& identity, void* context);
    void installHandlerIfNeeded();
    void drop(const std::string& id);

    ports::HotKeysPort& port_;
    runtime::Executor& main_;
    std::map<std::string, ports::HotKeyRef> references_;
    std::map<std::string, std::uint32_t> numbers_;
    // Shared with the presses still on their way, which hold it weakly.
    std::shared_ptr<Handlers> handlers_;
    // The handler's context: presses on their way after the center's work ended find nothing.
    std::unique_ptr<std::weak_ptr<Handlers>> pressContext_;
    std::uint32_t nextID_ = 1;
};

}  // namespace korvix_app::hotkeys
