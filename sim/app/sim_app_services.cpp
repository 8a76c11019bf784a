/*
 * Serves the application's calls for the pasteboard, system facts, file panels, the login item,
 * activation, preferences and process lists out of the simulated world. Methods get that world
 * from client_ and read or change its state, so what one call stores a later one finds. Where the
 * world holds a scripted failure for a call, the method reports it through its return value before
 * changing anything. The preferences and defaults methods share one map of domains, so a string
 * written through one can be read through the other.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include "sim/app/sim_app_ports.h"
#include "sim/sim_client.h"
#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

namespace {

// The program a process runs and its environment, as the system knows them:
// what a login item registered by that process starts, and how.
std::optional<LoginItemProgram> program_of(macos::Pid pid) {
    const std::filesystem::path process = "/proc/" + std::to_string(pid);
    std::error_code error;
    const auto path = std::filesystem::read_symlink(process / "exe", error);
    // Without a readable exe link there is no program to record, so the caller gets none. An
    // environ that cannot be read only leaves the environment empty.
    if (error) return std::nullopt;
    LoginItemProgram program{path.string(), {}};
    std::ifstream in(process / "environ", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Entries in environ are separated by zero bytes. For "A=1\0B=2\0", 8 bytes long, the first
    // pass takes 0 to 3 and moves to 4, the second takes 4 to 7 and moves to 8, which ends the
    // loop. A last entry with no zero byte runs to the end of the data, and empty entries are
    // skipped.
    for (std::size_t at = 0; at < all.size();) {
        std::size_t end = all.find('\0', at);
        if (end == std::string::npos) end = all.size();
        if (end > at) program.environment.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    return program;
}

}  // namespace

// Returns the change count after raising it. Only clearing raises it here; setString leaves the
// count alone.
std::int64_t SimAppPasteboard::clearContents() {
    auto s = client_.world();
    s->pasteboard.reset();
    return ++s->app.pasteboard_changes;
}

// The type argument is ignored, as the pasteboard holds a single text. On failure the earlier text
// stays.
bool SimAppPasteboard::setString(std::string_view text, std::string_view) {
    auto s = client_.world();
    if (s->failure("NSPasteboard.setString")) return false;
    s->pasteboard = std::string(text);
    return true;
}

std::optional<std::string> SimAppPasteboard::stringForType(std::string_view) {
    auto s = client_.world();
    return s->pasteboard;
}

std::optional<double> SimAppSystem::bootTime() {
    auto s = client_.world();
    if (s->failure("sysctl.kern.boottime")) return std::nullopt;
    return s->app.boot_time;
}

app_ports::OsVersion SimAppSystem::operatingSystemVersion() {
    auto s = client_.world();
    return {s->os_version.major, s->os_version.minor, s->os_version.patch};
}

std::vector<std::string> SimAppSystem::preferredLanguages() {
    auto s = client_.world();
    return s->app.languages;
}

void SimAppSystem::beep() {
    auto s = client_.world();
    ++s->app.beeps;
}

// Takes the oldest scripted answer, if one is queued, and uses it up. With an empty queue the
// answer is none and scripted stays false, which tells that case apart in the record. The panel is
// recorded either way, with its request and the client that showed it.
std::optional<std::vector<std::string>> SimAppFilePanels::runModal(const app_ports::FilePanelRequest& request) {
    auto s = client_.world();
    ShownFilePanel shown{client_.id(), request, std::nullopt, false};
    if (!s->app.panel_answers.empty()) {
        shown.answer = std::move(s->app.panel_answers.front());
        shown.scripted = true;
        s->app.panel_answers.pop_front();
    }
    s->app.panels.push_back(shown);
    return shown.answer;
}

app_ports::LoginItemStatus SimAppLoginItem::status() {
    auto s = client_.world();
    return s->app.login_item;
}

// Returns the failure text, or none on success. A failure leaves the status as it was; otherwise
// the item ends up enabled, or waiting for approval when the world asks for it.
std::optional<std::string> SimAppLoginItem::registerItem() {
    auto s = client_.world();
    if (s->app.login_item_failure) return s->app.login_item_failure;
    s->app.login_item = s->app.login_item_needs_approval ? app_ports::LoginItemStatus::requiresApproval
                                                         : app_ports::LoginItemStatus::enabled;
    // The recorded program is replaced only when the client is known and its process can be read;
    // otherwise an earlier one stays.
    if (const auto* client = s->client(client_.id()))
        if (auto program = program_of(client->pid)) s->app.login_item_program = std::move(program);
    return std::nullopt;
}

// Resets the status only; the program recorded by registerItem is kept.
std::optional<std::string> SimAppLoginItem::unregisterItem() {
    auto s = client_.world();
    if (s->app.login_item_failure) return s->app.login_item_failure;
    s->app.login_item = app_ports::LoginItemStatus::notRegistered;
    return std::nullopt;
}

void SimAppLoginItem::openSystemSettingsLoginItems() {
    auto s = client_.world();
    auto& window = s->app.system_settings;
    if (!window) window.emplace();
    window->pane = "Login Items";
    ++window->openings;
}

// The policy is stored twice: in the map that activationPolicy reads, and as a number on the
// client's own entry if there is one. Both must change together.
bool SimAppApplication::setActivationPolicy(app_ports::ActivationPolicy policy) {
    auto s = client_.world();
    s->app.activation_policies[client_.id()] = policy;
    if (auto* c = s->client(client_.id())) c->activation_policy = int(policy);
    return true;
}

app_ports::ActivationPolicy SimAppApplication::activationPolicy() {
    auto s = client_.world();
    auto it = s->app.activation_policies.find(client_.id());
    return it == s->app.activation_policies.end() ? app_ports::ActivationPolicy::regular : it->second;
}

bool SimAppApplication::isActive() {
    auto s = client_.world();
    return s->app.active_client == client_.id();
}

void SimAppApplication::activate() {
    auto s = client_.world();
    s->activate_app_client(client_.id());
}

// Launch events are looked up by process id, not client id. The event is not removed, so asking
// again gives the same one.
std::optional<app_ports::AppleEvent> SimAppApplication::currentAppleEvent() {
    auto s = client_.world_to_read();
    const auto* client = s->client(client_.id());
    if (!client) return std::nullopt;
    auto event = s->app.launch_events.find(client->pid);
    if (event == s->app.launch_events.end()) return std::nullopt;
    return event->second;
}

bool SimAppPreferences::synchronize(std::string_view domain) {
    auto s = client_.world();
    return !s->failure("CFPreferencesAppSynchronize", domain);
}

// A missing domain and a missing key both read as none.
std::optional<korvix_app::preferences::PreferenceValue> SimAppPreferences::copyValue(std::string_view key,
                                                                                     std::string_view domain) const {
    auto s = client_.world();
    auto d = s->app.domains.find(domain);
    if (d == s->app.domains.end()) return std::nullopt;
    auto v = d->second.find(std::string(key));
    if (v == d->second.end()) return std::nullopt;
    return v->second;
}

bool SimAppPreferences::setValue(std::string_view key, std::optional<korvix_app::preferences::PreferenceValue> value,
                                 std::string_view domain) {
    auto s = client_.world();
    // Indexing creates the domain when it is absent, even if the call then only removes a key. A
    // value of none means removal.
    auto& values = s->app.domains[std::string(domain)];
    if (value)
        values[std::string(key)] = std::move(*value);
    else
        values.erase(std::string(key));
    return true;
}

// Reads from the application's own domain. A stored value that is not a string counts as absent,
// though copyValue would return it.
std::optional<std::string> SimAppDefaults::string(std::string_view key) const {
    auto s = client_.world();
    auto d = s->app.domains.find(s->app.own_domain);
    if (d == s->app.domains.end()) return std::nullopt;
    auto v = d->second.find(std::string(key));
    if (v == d->second.end() || !v->second.is_string()) return std::nullopt;
    return v->second.as_string();
}

void SimAppDefaults::setString(std::string_view key, std::string value) {
    auto s = client_.world();
    s->app.domains[s->app.own_domain][std::string(key)] = korvix::json::Value(std::move(value));
}

void SimAppDefaults::remove(std::string_view key) {
    auto s = client_.world();
    s->app.domains[s->app.own_domain].erase(std::string(key));
}

// A null buffer asks for the number of ids, so a caller can size its buffer first. Otherwise it
// copies at most capacity ids and returns how many: three ids with a capacity of 2 give 2. A
// capacity of zero or less writes nothing.
int fill_pid_buffer(const std::vector<std::int32_t>& pids, std::int32_t* buffer, int capacity) {
    if (!buffer) return int(pids.size());
    int n = 0;
    for (std::int32_t pid : pids) {
        if (n >= capacity) break;
        buffer[n++] = pid;
    }
    return n;
}

int fill_name_buffer(const std::optional<std::string>& name, char* buffer, std::uint32_t size) {
    // The zero check must come before size - 1, which would wrap around in unsigned arithmetic.
    if (!name || !buffer || size == 0) return 0;
    // One byte is kept for the terminator. "Finder" with a size of 5 copies "Find", puts the zero
    // at index 4 and returns 4, which leaves the terminator out.
    std::size_t n = std::min<std::size_t>(name->size(), size - 1);
    name->copy(buffer, n);
    buffer[n] = '\0';
    return int(n);
}

int SimAppSetupSystem::listAllPids(std::int32_t* buffer, int capacity) const {
    return fill_pid_buffer(list_all_pids(), buffer, capacity);
}

int SimAppSetupSystem::processName(std::int32_t pid, char* buffer, std::uint32_t size) const {
    return fill_name_buffer(process_name_text(pid), buffer, size);
}

std::int64_t SimAppSetupSystem::operatingSystemMajorVersion() const {
    auto s = client_.world();
    return s->os_version.major;
}

std::vector<std::int32_t> SimAppSetupSystem::list_all_pids() const {
    auto s = client_.world();
    // A scripted failure gives an empty list, which listAllPids reports as 0.
    if (s->failure("proc_listallpids")) return {};
    std::vector<std::int32_t> pids;
    for (const auto& [pid, p] : s->processes) pids.push_back(pid);
    return pids;
}

std::optional<std::string> SimAppSetupSystem::process_name_text(std::int32_t pid) const {
    auto s = client_.world();
    SimProcess* p = s->find_process(pid);
    if (!p) return std::nullopt;
    return p->name;
}

}  // namespace korvix::sim
