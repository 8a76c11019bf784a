// The driver requests for the menu-bar application's side of the desktop
// ("drv.app.*"): preference values, tool behaviours, installed applications
// and how they answer a quit, the login item, display options, languages,
// the trust prompt, VoiceOver, the answers of file panels, what the update
// feed answers, a click on the status item or on an element of the
// application's windows, and the JSON view of it all.

#include "sim/wire/app_driver_requests.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <tuple>

#include "sim/app/menu_keys.h"
#include "sim/wire/json_codec.h"

namespace korvix::sim::wire {

using korvix::json::Array;
using korvix::json::Object;
using korvix::json::Value;
namespace app_ports = korvix_app::ports;

namespace {

// Turns driver requests, each a method name with JSON arguments, into calls on a SimDesktop, and
// renders the applications' side of that desktop as JSON. handle_app_driver_request compares the
// method with one name after another; the matching branch reads its arguments through the two
// field helpers, answers with a failure if a required one is missing or malformed, and only then
// changes the desktop. The state request goes the other way: app_state_json walks the AppWorld and
// builds one object from the small helpers that render windows, menus, panels and enum words. What
// lasts between requests is held by the desktop.
template <class T>
korvix::Result<T> app_field(const Value& args, const char* name) {
    const Value* given = args.find(name);
    if (!given) return korvix::fail(std::string("missing \"") + name + "\"");
    // decode fills in a value that already exists, so T has to be default-constructible.
    T value{};
    if (!decode(*given, value)) return korvix::fail(std::string("\"") + name + "\" has the wrong type");
    return value;
}

// There are three outcomes: a missing or null field succeeds with an empty optional, a field of
// the right type succeeds with its value, and one of the wrong type fails. Callers therefore test
// the Result for the failure and then dereference it to get the optional.
template <class T>
korvix::Result<std::optional<T>> app_optional_field(const Value& args, const char* name) {
    const Value* given = args.find(name);
    if (!given || given->is_null()) return std::optional<T>();
    T value{};
    if (!decode(*given, value)) return korvix::fail(std::string("\"") + name + "\" has the wrong type");
    return std::optional<T>(std::move(value));
}

// These words are also read back: drv.app.login_item finds a status by comparing its argument with
// them, so changing a word here changes what that request accepts. The last case breaks out to the
// final return, which gives the function a result for any value while the switch, having no
// default, lets a compiler warn about an enumerator that is not handled.
std::string_view login_item_word(app_ports::LoginItemStatus status) {
    switch (status) {
        case app_ports::LoginItemStatus::notRegistered: return "notRegistered";
        case app_ports::LoginItemStatus::enabled: return "enabled";
        case app_ports::LoginItemStatus::requiresApproval: return "requiresApproval";
        case app_ports::LoginItemStatus::notFound: break;
    }
    return "notFound";
}

// Built like login_item_word: prohibited, and any value outside the enum, leaves the switch and
// gets the final return.
std::string_view policy_word(app_ports::ActivationPolicy policy) {
    switch (policy) {
        case app_ports::ActivationPolicy::regular: return "regular";
        case app_ports::ActivationPolicy::accessory: return "accessory";
        case app_ports::ActivationPolicy::prohibited: break;
    }
    return "prohibited";
}

Value rect_json(const korvix_app::geometry::Rect& r) {
    return Object::from_members({{"x", r.x}, {"y", r.y}, {"w", r.width}, {"h", r.height}});
}

Value element_json(const app_ports::WindowElement& e) {
    Object out = Object::from_members({{"identifier", e.identifier},
                                       {"role", e.role},
                                       {"label", e.label},
                                       {"value", e.value},
                                       {"frame", rect_json(e.frame)},
                                       {"enabled", e.enabled},
                                       {"hittable", e.hittable}});
    // Both are optionals. The key is left out when the element has no such state, so a reader can
    // tell an element that cannot be checked from one that is unchecked.
    if (e.checked) out.set("checked", *e.checked);
    if (e.selected) out.set("selected", *e.selected);
    if (!e.actions.empty()) {
        Array actions;
        for (const auto& name : e.actions) actions.push_back(name);
        out.set("actions", std::move(actions));
    }
    return out;
}

// One of the applications' windows as its record and pictures stand.
Value app_window_json(const AppWindow& w) {
    const app_ports::AppWindowRecord& r = w.record;
    Array elements;
    for (const auto& e : r.elements) elements.push_back(element_json(e));
    Object entry = Object::from_members({{"client", w.owner},
                                         {"id", r.id},
                                         {"identifier", r.identifier},
                                         {"label", r.label},
                                         {"title", r.title},
                                         {"level", r.level},
                                         {"frame", rect_json(r.frame)},
                                         {"alpha", r.alpha},
                                         {"visible", r.visible},
                                         {"key", r.key},
                                         {"clickThrough", r.clickThrough},
                                         {"titled", r.titled},
                                         {"parent", r.parent},
                                         {"elements", std::move(elements)},
                                         {"records", w.records_received},
                                         {"images", w.images_received}});
    // Zero stands for a window with no time of going, and then the key is left out. Windows still
    // open and windows gone are both rendered here, so this key may be missing in either list.
    if (w.gone_at != 0) entry.set("goneAt", w.gone_at);
    if (w.image)
        entry.set("image", Object::from_members({{"pixelWidth", w.image->pixelWidth},
                                                 {"pixelHeight", w.image->pixelHeight},
                                                 {"bytes", w.image->png.size()}}));
    return entry;
}

// The applications' windows, those that show first, front to back.
Array windows_json(const AppWorld& app) {
    // Sorting pointers avoids copying records and pictures. They point into app.windows, which is
    // const here and so keeps its elements in place until the list is rendered.
    std::vector<const AppWindow*> order;
    for (const auto& [key, w] : app.windows) order.push_back(&w);
    auto rank = [](const AppWindow* w) {
        // The tuple compares from left to right, so showing outweighs level, and level outweighs
        // stacking. A showing window at level 0 stacked at 9 comes after a showing one at level 3
        // stacked at 1, but before a hidden one at level 25. A window with alpha 0 counts as
        // hidden even when its record says visible.
        return std::tuple(w->record.visible && w->record.alpha > 0, w->record.level, w->stacked_at);
    };
    // Greater-than puts the highest rank first. It has to stay strict, since std::sort requires
    // that equal elements never compare as before each other.
    std::sort(order.begin(), order.end(), [&](const AppWindow* a, const AppWindow* b) { return rank(a) > rank(b); });
    Array out;
    for (const AppWindow* w : order) out.push_back(app_window_json(*w));
    return out;
}

Array windows_gone_json(const AppWorld& app) {
    Array out;
    for (const AppWindow& w : app.windows_gone) out.push_back(app_window_json(w));
    return out;
}

std::string_view panel_kind_word(app_ports::FilePanelKind kind) {
    switch (kind) {
        case app_ports::FilePanelKind::save: return "save";
        case app_ports::FilePanelKind::open: return "open";
        case app_ports::FilePanelKind::chooseApplication: break;
    }
    return "chooseApplication";
}

// An answer with paths becomes a list of them and one without a value becomes the word "cancel",
// so a reader tells the two apart by type. Both the panels shown and the answers still queued go
// through here.
Value panel_answer_json(const std::optional<std::vector<std::string>>& answer) {
    return answer ? encode(*answer) : Value("cancel");
}

// Calls itself for submenus, so the result nests as deep as the menus do. An item without a
// submenu has no "items" key, rather than an empty list.
Value menu_items_json(const std::vector<app_ports::MenuItem>& items) {
    Array out;
    for (const app_ports::MenuItem& item : items) {
        // A separator carries nothing but its mark, so a reader must look for "separator" before
        // it reads a title.
        if (item.separator) {
            out.push_back(Object::from_members({{"separator", true}}));
            continue;
        }
        // menu_key may find no key for an item; keyEquivalent is then present but holds an empty
        // Value.
        const auto key = menu_key(item);
        Object entry = Object::from_members({{"title", item.title},
                                             {"enabled", item.enabled},
                                             {"checked", item.checked},
                                             {"keyEquivalent", key ? Value(chord_text(*key)) : Value()}});
        if (!item.submenu.empty()) entry.set("items", menu_items_json(item.submenu));
        out.push_back(std::move(entry));
    }
    return out;
}

// The menus the menu bar shows for an application of its own.
Array main_menu_json(const AppWorld& app) {
    Array out;
    const AppClientId client = app.menu_bar_client();
    // A client of zero means that no application has its menus in the menu bar, and the list stays
    // empty.
    if (!client) return out;
    // at() throws for a client without an entry, so menu_bar_client must only return clients that
    // main_menus holds.
    for (const app_ports::Menu& menu : app.main_menus.at(client))
        out.push_back(Object::from_members({{"title", menu.title}, {"items", menu_items_json(menu.items)}}));
    return out;
}

Value tool_outcome_json(const app_ports::ToolOutcome& outcome) {
    Object out;
    // exitStatus is there in every case, with an empty Value when the tool has no status to
    // report. The two keys below appear only when they apply.
    out.set("exitStatus", outcome.exitStatus ? Value(*outcome.exitStatus) : Value());
    if (!outcome.launchFailure.empty()) out.set("launchFailure", outcome.launchFailure);
    if (outcome.stoppedAtTimeout) out.set("stoppedAtTimeout", true);
    return out;
}

// The login item's program in a session of its own, its output appended to
// `log`; the desktop reaps it when it ends.
korvix::Result<macos::Pid> spawn_login_program(const LoginItemProgram& program, const std::string& log) {
    // posix_spawn wants arrays of char* that end in a null pointer. The pointers borrow the
    // strings of `program`, which must stay unchanged until the spawn call has returned; the
    // const_cast is only for the signature, as the call does not write to them.
    std::vector<char*> argv{const_cast<char*>(program.path.c_str()), nullptr};
    // The child gets exactly these entries. Nothing of this process's own environment is added, so
    // whatever the program needs must be in the list.
    std::vector<char*> env;
    for (const std::string& entry : program.environment) env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions run in the child in the order they are added. Descriptor 2 is a copy of 1,
    // so the log has to be opened on 1 first; the other way round, errors would go to this
    // process's own output.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Appending keeps the output of earlier starts in the same log. A log that does not exist yet
    // is created readable and writable for its owner only.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A fresh process, as launchd starts one: no signal blocked or ignored
    // because the daemon's thread has it so.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // An attribute counts only if its flag is named here: without these flags the mask and the
    // default signals set above would be ignored. SETSID puts the child in a session of its own,
    // apart from this process's terminal and process group.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of setting errno, which is why strerror
    // gets `error`. It takes argv[0] as a path and does not search PATH.
    const int error = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), env.data());
    // Both are destroyed before the error is looked at, so a failed start releases them too.
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return korvix::fail("cannot start " + program.path + ": " + std::strerror(error));
    // A child that has ended stays a zombie until its parent waits for it. Waiting in a detached
    // thread lets the request answer at once; the pid is captured by value because this function
    // returns before the thread is done.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return macos::Pid(pid);
}

}  // namespace

// Searching backwards from position 0 can only match at the very start, so this is a prefix test:
// "drv.app.state" passes and "x.drv.app.state" does not. It says nothing about whether the rest of
// the name is known.
bool is_app_driver_request(std::string_view method) { return method.rfind("drv.app.", 0) == 0; }

// Only reads: both arguments are const, and the desktop is not asked for anything more. The
// pasteboard comes in separately from the AppWorld, and without text it shows as an empty Value.
Value app_state_json(const AppWorld& app, const std::optional<std::string>& pasteboard) {
    Array items;
    for (const auto& [id, item] : app.status_items) {
        // The image key is added further down only for an item that has one. "clickable" tells
        // whether an action is set, with zero standing for none.
        Object entry = Object::from_members({{"item", id},
                                             {"client", item.owner},
                                             {"alpha", item.alpha},
                                             {"accessibilityLabel", item.accessibility_label},
                                             {"toolTip", item.tool_tip},
                                             {"clickable", item.action != 0}});
        if (item.image)
            entry.set("image", Object::from_members({{"width", item.image->width},
                                                     {"height", item.image->height},
                                                     {"template", item.image->isTemplate}}));
        items.push_back(std::move(entry));
    }
    Array keys;
    for (const AppHotKey& key : app.hot_keys)
        keys.push_back(Object::from_members({{"client", key.client},
                                             {"keyCode", key.key_code},
                                             {"modifiers", key.modifiers},
                                             {"signature", key.identity.signature},
                                             {"id", key.identity.id}}));
    Array runs;
    for (const AppToolRun& run : app.tool_runs) {
        Array arguments;
        for (const std::string& a : run.arguments) arguments.push_back(a);
        runs.push_back(Object::from_members(
            {{"path", run.path}, {"arguments", std::move(arguments)}, {"outcome", tool_outcome_json(run.outcome)}}));
    }
    // Two levels of objects: a domain's name leads to its keys, and each key to the stored value
    // as it is.
    Object domains;
    for (const auto& [name, values] : app.domains) {
        Object entries;
        for (const auto& [key, value] : values) entries.set(key, value);
        domains.set(name, std::move(entries));
    }
    Array installed;
    for (const auto& [id, a] : app.installed)
        installed.push_back(Object::from_members(
            {{"bundleId", a.bundle_id}, {"name", a.name}, {"path", a.path}, {"icon", a.has_icon}}));
    Array panels;
    for (const ShownFilePanel& panel : app.panels)
        panels.push_back(Object::from_members({{"client", panel.client},
                                               {"kind", std::string(panel_kind_word(panel.request.kind))},
                                               {"message", panel.request.message},
                                               {"prompt", panel.request.prompt},
                                               {"directory", panel.request.directory},
                                               {"proposedName", panel.request.proposedName},
                                               {"allowedContentTypes", encode(panel.request.allowedContentTypes)},
                                               {"answer", panel_answer_json(panel.answer)},
                                               {"scripted", panel.scripted}}));
    Array waiting;
    for (const auto& answer : app.panel_answers) waiting.push_back(panel_answer_json(answer));
    Array announcements;
    for (const Announcement& a : app.announcements)
        announcements.push_back(
            Object::from_members({{"client", a.client}, {"text", a.text}, {"priority", a.priority}}));
    // Stays an empty Value when VoiceOver's cursor is nowhere, so the key is in the answer either
    // way.
    Value cursor;
    if (const auto& at = app.voice_over_cursor)
        cursor = Object::from_members({{"client", at->client}, {"window", at->window}, {"element", at->element}});
    // Lookups are counted by bundle or other id, one object for icons and one for names, so the
    // two kinds can be told apart for the same id.
    Object icons, names;
    for (const auto& [id, count] : app.icon_lookups) icons.set(id, count);
    for (const auto& [id, count] : app.name_lookups) names.set(id, count);
    Array updaters;
    for (const auto& [controller, u] : app.updaters)
        updaters.push_back(Object::from_members({{"controller", controller},
                                                 {"client", u.owner},
                                                 {"name", u.host.name},
                                                 {"version", u.host.version},
                                                 {"build", u.host.build},
                                                 {"feedURL", u.host.feedURL},
                                                 {"canCheck", u.can_check},
                                                 {"observed", u.observer != 0},
                                                 {"checks", u.checks}}));
    Array choices;
    for (const UpdateChoice& c : app.update_choices)
        choices.push_back(Object::from_members({{"client", c.client}, {"choice", c.choice}, {"version", c.version}}));
    const Value feed = Object::from_members({{"offers", encode(app.update_feed.offers)},
                                             {"failure", encode(app.update_feed.failure)}});
    const app_ports::DisplayOptions& options = app.display_options;
    // The keys of a JSON object are strings, so the client number goes through to_string: the
    // policy of client 3 is found under "3".
    Object policies;
    for (const auto& [client, policy] : app.activation_policies)
        policies.set(std::to_string(client), std::string(policy_word(policy)));
    // The arrays and objects collected above are moved into the result and must not be used after
    // this. The key names are what readers of the state look up, so renaming one breaks them even
    // though everything here still compiles.
    return Object::from_members({{"statusItems", std::move(items)},
                                 {"hotKeys", std::move(keys)},
                                 {"toolRuns", std::move(runs)},
                                 {"openedURLs", encode(app.opened_urls)},
                                 {"pasteboard", pasteboard ? Value(*pasteboard) : Value()},
                                 {"revealed", encode(app.revealed)},
                                 {"quitRequests", encode(app.quit_requests)},
                                 {"installed", std::move(installed)},
                                 {"loginItem", std::string(login_item_word(app.login_item))},
                                 {"loginItemProgram",
                                  app.login_item_program ? Value(app.login_item_program->path) : Value()},
                                 {"systemSettings",
                                  app.system_settings ? Value(Object::from_members({{"pane", app.system_settings->pane},
                                                                                    {"openings", app.system_settings->openings}}))
                                                      : Value()},
                                 {"mainMenu", main_menu_json(app)},
                                 {"activationPolicies", std::move(policies)},
                                 {"activeClient", app.active_client},
                                 {"languages", encode(app.languages)},
                                 {"preferences", std::move(domains)},
                                 {"windows", windows_json(app)},
                                 {"goings", app.goings},
                                 {"windowsGone", windows_gone_json(app)},
                                 {"updaters", std::move(updaters)},
                                 {"updateFeed", feed},
                                 {"updateChoices", std::move(choices)},
                                 {"panels", std::move(panels)},
                                 {"panelAnswersWaiting", std::move(waiting)},
                                 {"voiceOver", app.voice_over},
                                 {"announcements", std::move(announcements)},
                                 {"voiceOverCursor", std::move(cursor)},
                                 {"beeps", app.beeps},
                                 {"iconLookups", std::move(icons)},
                                 {"nameLookups", std::move(names)},
                                 {"displayOptions", Object::from_members({{"reduceMotion", options.reduceMotion},
                                                                          {"increaseContrast", options.increaseContrast},
                                                                          {"reduceTransparency", options.reduceTransparency},
                                                                          {"dark", options.darkAppearance}})}});
}

// Commands with nothing to report answer with an empty Value, and every refusal is a failed Result
// with a message. Methods are compared whole, so the order of the branches does not matter.
korvix::Result<Value> handle_app_driver_request(SimDesktop& desktop, std::string_view method, const Value& args) {
    if (method == "drv.app.state") return app_state_json(desktop.app_world(), desktop.pasteboard());
    if (method == "drv.app.set_pref") {
        auto domain = app_field<std::string>(args, "domain");
        auto key = app_field<std::string>(args, "key");
        // Both fields have been read by now, and the message is that of the first bad one. With
        // domain and key both missing, the caller hears about the domain. Other branches with two
        // fields report in the same way.
        if (!domain || !key) return korvix::fail(!domain ? domain.error().message : key.error().message);
        // A missing value and a null one both reach set_preference as nullopt, so this request
        // cannot store a JSON null.
        const Value* value = args.find("value");
        desktop.set_preference(*domain, *key,
                               value && !value->is_null() ? std::optional<Value>(*value) : std::nullopt);
        return Value();
    }
    if (method == "drv.app.tool") {
        auto tool = app_field<std::string>(args, "tool");
        if (!tool) return korvix::fail(tool.error().message);
        // Looked at before the other fields, so with "clear" set a status or failure in the same
        // request is not even read. app_field fails for a missing flag as well as for one of the
        // wrong type, and value_or turns both into false.
        if (app_field<bool>(args, "clear").value_or(false)) {
            desktop.set_tool_behaviour(*tool, std::nullopt);
            return Value();
        }
        auto status = app_optional_field<std::int32_t>(args, "status");
        auto failure = app_optional_field<std::string>(args, "launchFailure");
        // `!status` asks whether the Result failed, not whether a status was given. A missing
        // status passes this test and reaches the ToolBehaviour as nullopt.
        if (!status || !failure) return korvix::fail(!status ? status.error().message : failure.error().message);
        desktop.set_tool_behaviour(*tool, ToolBehaviour{*status, *failure, app_field<bool>(args, "hang").value_or(false)});
        return Value();
    }
    if (method == "drv.app.install") {
        auto bundle = app_field<std::string>(args, "bundleId");
        auto name = app_field<std::string>(args, "name");
        if (!bundle || !name) return korvix::fail(!bundle ? bundle.error().message : name.error().message);
        // The icon is there unless the request says otherwise, while the flags of the other
        // requests default to false.
        desktop.install_app({*bundle, *name, "", app_field<bool>(args, "icon").value_or(true)});
        return Value();
    }
    if (method == "drv.app.quit_answer") {
        auto pid = app_field<macos::Pid>(args, "pid");
        auto answer = app_field<std::string>(args, "answer");
        if (!pid || !answer) return korvix::fail(!pid ? pid.error().message : answer.error().message);
        // Behaviour is set by pid, so a pid without a process is refused here, before the answer
        // itself is looked at.
        if (!desktop.process(*pid)) return korvix::fail("no process " + std::to_string(*pid));
        QuitBehaviour behaviour;
        if (*answer == "accept") {
            behaviour.answer = QuitAnswer::accept;
        } else if (*answer == "decline") {
            behaviour.answer = QuitAnswer::decline;
        } else if (*answer == "delay") {
            behaviour.answer = QuitAnswer::delay;
            // The delay is one second when none is given. Zero is allowed and only a negative
            // number is refused; "seconds" is not read for the other two answers.
            behaviour.delay_seconds = app_field<double>(args, "seconds").value_or(1);
            if (behaviour.delay_seconds < 0) return korvix::fail("a delay cannot be negative");
        } else {
            return korvix::fail("the answer must be accept, decline or delay");
        }
        desktop.set_quit_behaviour(*pid, behaviour);
        return Value();
    }
    if (method == "drv.app.login_item") {
        auto word = app_field<std::string>(args, "status");
        if (!word) return korvix::fail(word.error().message);
        std::optional<app_ports::LoginItemStatus> status;
        // Runs login_item_word backwards by trying every status until the words agree. A new
        // status has to be added to this list, to that function and to the message below, or it
        // cannot be set from here.
        for (auto s : {app_ports::LoginItemStatus::notRegistered, app_ports::LoginItemStatus::enabled,
                       app_ports::LoginItemStatus::requiresApproval, app_ports::LoginItemStatus::notFound})
            if (login_item_word(s) == *word) status = s;
        if (!status) return korvix::fail("the status must be notRegistered, enabled, requiresApproval or notFound");
        auto failure = app_optional_field<std::string>(args, "failure");
        if (!failure) return korvix::fail(failure.error().message);
        desktop.set_login_item(*status, app_field<bool>(args, "needsApproval").value_or(false), *failure);
        return Value();
    }
    if (method == "drv.app.display_options") {
        // The options start afresh and replace the whole set, so one that is left out is switched
        // off rather than kept. Sending only "dark" after an earlier "reduceMotion" leaves dark on
        // and reduceMotion off.
        app_ports::DisplayOptions options;
        options.reduceMotion = app_field<bool>(args, "reduceMotion").value_or(false);
        options.increaseContrast = app_field<bool>(args, "increaseContrast").value_or(false);
        options.reduceTransparency = app_field<bool>(args, "reduceTransparency").value_or(false);
        options.darkAppearance = app_field<bool>(args, "dark").value_or(false);
        desktop.set_display_options(options);
        return Value();
    }
    if (method == "drv.app.languages") {
        auto languages = app_field<std::vector<std::string>>(args, "languages");
        if (!languages) return korvix::fail(languages.error().message);
        if (languages->empty()) return korvix::fail("at least one language is needed");
        desktop.set_languages(*languages);
        return Value();
    }
    if (method == "drv.app.trust_on_prompt") {
        // The switch has no default: a missing "on" is an error here, so that an empty request
        // cannot quietly turn anything off. The voice_over request does the same.
        auto on = app_field<bool>(args, "on");
        if (!on) return korvix::fail(on.error().message);
        desktop.set_trust_granted_on_prompt(*on);
        return Value();
    }
    if (method == "drv.app.click_status_item") {
        // The item may be left out; the desktop then gets nullopt and picks the item itself, or
        // returns false if there is none to click.
        auto item = app_optional_field<std::uint64_t>(args, "item");
        if (!item) return korvix::fail(item.error().message);
        if (!desktop.click_app_status_item(*item)) return korvix::fail("no status item of an application to click");
        return Value();
    }
    if (method == "drv.app.click_element") {
        auto name = app_field<std::string>(args, "element");
        if (!name) return korvix::fail(name.error().message);
        if (name->empty()) return korvix::fail("name the element by its identifier or label");
        // One scrolled out of view comes a step nearer; the caller asks again.
        if (!desktop.scroll_app_element_into_view(*name)) return Value(Object::from_members({{"scrolled", true}}));
        // Reached only once the element needs no more scrolling. The request so has two kinds of
        // success: {"scrolled": true}, where nothing has been clicked yet, and the x and y of the
        // click that was made. A caller repeats the request until it gets the second.
        auto at = desktop.click_app_element(*name);
        if (!at) return korvix::fail(at.error().message);
        return Value(Object::from_members({{"x", at->x}, {"y", at->y}}));
    }
    if (method == "drv.app.panel_answer") {
        // Cancelling wins over any paths in the same request. Without it there must be at least
        // one path, so an empty list is refused and never taken for a cancel.
        if (app_field<bool>(args, "cancel").value_or(false)) {
            desktop.answer_file_panel(std::nullopt);
            return Value();
        }
        auto paths = app_field<std::vector<std::string>>(args, "paths");
        if (!paths) return korvix::fail(paths.error().message);
        if (paths->empty()) return korvix::fail("an answer needs a path, or cancels");
        desktop.answer_file_panel(*paths);
        return Value();
    }
    if (method == "drv.app.click_menu") {
        auto titles = app_field<std::vector<std::string>>(args, "titles");
        if (!titles) return korvix::fail(titles.error().message);
        // The titles lead from the menu down to the item, as in "File", "New"; a single title
        // would name only a menu, which is nothing to choose.
        if (titles->size() < 2) return korvix::fail("name a menu and an item of it");
        if (auto chosen = desktop.click_app_menu_item(*titles); !chosen) return korvix::fail(chosen.error().message);
        return Value();
    }
    if (method == "drv.app.login") {
        auto log = app_optional_field<std::string>(args, "log");
        if (!log) return korvix::fail(log.error().message);
        // The desktop supplies the program and this callback starts it. The lambda holds `log` by
        // reference, so it must be called before launch_login_item returns and must not be kept.
        // Without a log the program's output goes to /dev/null.
        auto pid = desktop.launch_login_item(
            [&](const LoginItemProgram& program) { return spawn_login_program(program, log->value_or("/dev/null")); });
        if (!pid) return korvix::fail(pid.error().message);
        return Value(*pid);
    }
    if (method == "drv.app.update_feed") {
        auto offers = app_optional_field<std::string>(args, "offers");
        auto failure = app_optional_field<std::string>(args, "failure");
        if (!offers || !failure) return korvix::fail(!offers ? offers.error().message : failure.error().message);
        // Leaving both out is allowed and gives a feed that neither offers a version nor fails.
        // Only giving both is refused, since a check could not then have one result.
        if (*offers && *failure) return korvix::fail("the feed either offers a version or fails, not both");
        // The first test asks whether the field was given, the second whether its text is empty;
        // dereferencing in the other order would read an optional without a value.
        if ((*offers && (*offers)->empty()) || (*failure && (*failure)->empty()))
            return korvix::fail("name the version offered, or the failure's text");
        desktop.set_update_feed(UpdateFeed{*offers, *failure});
        return Value();
    }
    if (method == "drv.app.voice_over") {
        auto on = app_field<bool>(args, "on");
        if (!on) return korvix::fail(on.error().message);
        desktop.set_voice_over(*on);
        return Value();
    }
    // is_app_driver_request lets through any name with the right prefix, so a misspelled request
    // such as "drv.app.stat" ends here with its name in the message.
    return korvix::fail("unknown request " + std::string(method));
}

}  // namespace korvix::sim::wire
