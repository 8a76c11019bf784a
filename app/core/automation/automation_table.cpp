/*
 * Holds the verbs and the shortcut actions, checks text arguments against them and turns accepted
 * arguments into typed values for the engine. The lists and tables are built on first use and then
 * kept, with the verbs and shortcuts drawing on the same direction and position lists. A request
 * enters through `invocation`, which resolves aliases and refuses anything the verb does not take,
 * but keeps the arguments as text. `engineArguments` later types that text by the same parameter
 * definitions. `url` and `json` write out a single invocation and the whole table.
 */
#include "app/core/automation/automation_table.h"

#include <charconv>
#include <utility>

#include "app/core/automation/url_components.h"
#include "base/json/writer.h"

namespace korvix_app::automation {

namespace json = korvix::json;

namespace {

using Parameter = AutomationTable::Parameter;
using Verb = AutomationTable::Verb;

// The upper end for displayId, and `accepts` uses it for window IDs as well.
constexpr std::int64_t kMaxDisplayID = 4294967295;        // 2^32 - 1
// Every integer up to this one is exact in a double. It has 16 digits, the most that `digits`
// reads, so the full range can be entered.
constexpr std::int64_t kMaxSpaceID = 9007199254740991;    // 2^53 - 1

// The two empty braces are mcpName and aliases; a verb that needs them sets them on the parameter
// afterwards.
Parameter choiceParameter(std::string name, bool required, std::vector<std::string> values) {
    return Parameter{std::move(name), Parameter::Choice{std::move(values)}, required, {}, {}};
}
Parameter integerParameter(std::string name, bool required, std::int64_t lower, std::int64_t upper) {
    return Parameter{std::move(name), Parameter::Integer{lower, upper}, required, {}, {}};
}

Verb plainVerb(std::string name, std::string summary) {
    Verb verb;
    // The name is copied here before the next line moves it away; in the other order the action
    // would be read from a moved-from string.
    verb.engineAction = name;
    verb.name = std::move(name);
    verb.summary = std::move(summary);
    return verb;
}
Verb verbWith(std::string name, std::string engineAction, Parameter parameter, std::string summary) {
    Verb verb;
    verb.name = std::move(name);
    verb.engineAction = std::move(engineAction);
    verb.parameter = std::move(parameter);
    verb.summary = std::move(summary);
    return verb;
}

std::vector<std::string> concatenatedLists(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // Works on a copy, because the arguments can be the shared static lists.
    std::vector<std::string> all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

// The order of the calls is the order in which `json` lists the verbs and `verb` searches them.
// The first match wins there, so a second verb with the same name would never be found.
std::vector<Verb> buildVerbs() {
    // Going through the accessors builds the lists if they do not exist yet, so the verbs do not
    // depend on what was called before.
    const auto& edges = AutomationTable::edges();
    const auto& directions = AutomationTable::directions();
    std::vector<Verb> verbs;
    // Six edges and nine positions give 15 choices. Because they are choices, a window number
    // travels to the engine as the text "3", not as an integer.
    verbs.push_back(verbWith("focus", "focus",
                             choiceParameter("direction", true, concatenatedLists(edges, AutomationTable::positions())),
                             "focus left|right|up|down|first|last, or 1 to 9 for that window of the strip"));
    {
        // "windowId" is only reported as mcpName in the JSON; `invocation` looks for "id" and
        // refuses "windowId" as an unknown argument.
        Parameter id{"id", Parameter::WindowID{}, true, "windowId", {}};
        Verb verb = verbWith("focus-window", "focus-window", std::move(id),
                             "focus the window with this ID from the status");
        // `invocation` does not look at the url, cli and mcp flags. A caller that serves one of
        // these channels has to test its flag itself, as the link parser does with url.
        verb.cli = false;
        verbs.push_back(std::move(verb));
    }
    verbs.push_back(verbWith("move", "move", choiceParameter("direction", true, edges),
                             "move the focused window left|right|up|down|first|last"));
    verbs.push_back(verbWith("resize", "resize", choiceParameter("direction", true, {"grow", "shrink"}),
                             "make the focused window wider (grow) or narrower (shrink), stopping at the ends"));
    verbs.push_back(plainVerb("cycle-width",
                              "step the focused window through the width presets, wrapping to the narrowest"));
    verbs.push_back(plainVerb("full-width", "make the focused window as wide as the display, or put it back"));
    verbs.push_back(plainVerb("resize-taller", "make the focused window taller in its group"));
    verbs.push_back(plainVerb("resize-shorter", "make the focused window shorter in its group"));
    {
        Verb verb = verbWith("resize-cross", "resize-cross", choiceParameter("direction", false, {"grow", "shrink"}),
                             "grow or shrink the focused window across its group");
        // The verb stays in the table and `invocation` accepts it, but a link that names it is
        // refused.
        verb.url = false;
        verb.mcp = false;
        verbs.push_back(std::move(verb));
    }
    verbs.push_back(verbWith("center", "center", choiceParameter("mode", false, {"window", "strip"}),
                             "center the focused window, or the whole strip"));
    verbs.push_back(verbWith("stack", "stack", choiceParameter("direction", false, directions),
                             "stack the focused window onto its neighbour"));
    verbs.push_back(verbWith("unstack", "unstack", choiceParameter("direction", false, directions),
                             "take the focused window out of its stack"));
    verbs.push_back(plainVerb("toggle-tabs", "show the focused group as tabs, or as a stack"));
    verbs.push_back(plainVerb("equalize", "give the windows of the focused group equal sizes"));
    verbs.push_back(plainVerb("toggle-floating", "let the focused window float, or put it back in the strip"));
    verbs.push_back(plainVerb("next-display", "send the focused window to the next display"));
    verbs.push_back(plainVerb("toggle-native-fullscreen", "enter or leave macOS full screen for the focused window"));
    verbs.push_back(plainVerb("minimize", "minimize the focused window to the Dock"));
    // The verb's name and its engine action differ here, so the action has to be taken from the
    // definition and not from the name a caller used.
    verbs.push_back(verbWith("axis", "set-axis", choiceParameter("axis", true, {"horizontal", "vertical"}),
                             "scroll horizontal or vertical"));
    {
        Parameter mode = choiceParameter("mode", true, {"strip", "grid", "columns"});
        // "scroll" is replaced by "strip" before the value is checked and stored, so an invocation
        // made by `invocation` never carries the alias.
        mode.aliases = {{"scroll", "strip"}};
        Verb verb = verbWith("layout", "set-layout", std::move(mode),
                             "choose Scroll (strip), Grid or Columns, with optional slots, displayId and native spaceId");
        // Each of these may be left out on its own, except that a spaceId needs a displayId. A
        // parameter cannot express that rule, so `invocation` checks it.
        verb.additionalParameters = {integerParameter("slots", false, 1, 4),
                                     integerParameter("displayId", false, 0, kMaxDisplayID),
                                     integerParameter("spaceId", false, 0, kMaxSpaceID)};
        verbs.push_back(std::move(verb));
    }
    {
        // The display is the required main parameter here, so a spaceId can never arrive without
        // it.
        Verb verb = verbWith("inherit-layout", "reset-layout", integerParameter("displayId", true, 0, kMaxDisplayID),
                             "remove a display or native Space layout override");
        verb.additionalParameters = {integerParameter("spaceId", false, 0, kMaxSpaceID)};
        verbs.push_back(std::move(verb));
    }
    verbs.push_back(plainVerb("toggle-focus", "fill the work area with the focused window, or restore its layout"));
    verbs.push_back(plainVerb("exit-focus", "leave temporary layout Focus"));
    // Unlike the positions of "focus", this is an integer parameter: "3" reaches the engine as the
    // number 3.
    verbs.push_back(verbWith("workspace", "workspace", integerParameter("number", true, 1, 9),
                             "switch to workspace 1 to 9"));
    verbs.push_back(verbWith("move-to-workspace", "move-to-workspace", integerParameter("number", true, 1, 9),
                             "send the focused window to workspace 1 to 9"));
    verbs.push_back(plainVerb("undo", "undo the last layout change"));
    verbs.push_back(plainVerb("pause", "pause Korvix and put windows back where they were"));
    return verbs;
}

// These invocations are written directly and do not pass through `invocation`, so nothing here
// checks them. Each verb, parameter name and value must match the verb table, and a renamed verb
// has to be renamed here too.
std::map<std::string, AutomationTable::Invocation> buildShortcuts() {
    std::map<std::string, AutomationTable::Invocation> shortcuts;
    for (const auto& edge : AutomationTable::edges()) {
        // For "left" this adds "focus-left" and, on the next line, "move-left". The positions get
        // their own loop below because "move" takes edges only.
        shortcuts["focus-" + edge] = {"focus", {{"direction", edge}}};
        shortcuts["move-" + edge] = {"move", {{"direction", edge}}};
    }
    for (const auto& position : AutomationTable::positions())
        shortcuts["focus-" + position] = {"focus", {{"direction", position}}};
    for (int n = 1; n <= 9; ++n) {
        // Arguments are stored as text even for integer parameters; `engineArguments` turns "4"
        // into 4 when the action runs.
        std::string number = std::to_string(n);
        shortcuts["workspace-" + number] = {"workspace", {{"number", number}}};
        shortcuts["move-to-workspace-" + number] = {"move-to-workspace", {{"number", number}}};
    }
    shortcuts["resize-grow"] = {"resize", {{"direction", "grow"}}};
    shortcuts["resize-shrink"] = {"resize", {{"direction", "shrink"}}};
    // The action id doubles as the verb name. Only verbs that work without arguments fit here:
    // "center", "stack" and "unstack" have a parameter, but it is optional.
    for (const char* verb : {"resize-taller", "resize-shorter", "cycle-width", "full-width", "center", "stack",
                             "unstack", "toggle-tabs", "toggle-floating", "equalize", "next-display", "pause"})
        shortcuts[verb] = {verb, {}};
    return shortcuts;
}

// Writes the limits that `accepts` applies, so a reader of the JSON can check a value the same
// way. A window ID's range is not written.
json::Value parameterJson(const Parameter& parameter) {
    json::Object object;
    object.set("name", parameter.name);
    object.set("required", parameter.required);
    if (const auto* choice = std::get_if<Parameter::Choice>(&parameter.kind)) {
        object.set("kind", "choice");
        json::Array values;
        for (const auto& value : choice->values) values.emplace_back(value);
        object.set("values", std::move(values));
    } else if (const auto* range = std::get_if<Parameter::Integer>(&parameter.kind)) {
        object.set("kind", "integer");
        object.set("min", range->lower);
        object.set("max", range->upper);
    } else {
        // Reached for a window ID, the one kind left. A kind added to the variant would also be
        // reported as "windowID" until it gets its own branch.
        object.set("kind", "windowID");
    }
    // mcpName and aliases are left out when they are not set, so a reader must treat both keys as
    // optional.
    if (parameter.mcpName) object.set("mcpName", *parameter.mcpName);
    if (!parameter.aliases.empty()) {
        json::Object aliases;
        for (const auto& [alias, target] : parameter.aliases) aliases.set(alias, target);
        object.set("aliases", std::move(aliases));
    }
    return object;
}

}  // namespace

// One lookup, not a chain: an alias that points to another alias is not followed. A value without
// an alias comes back unchanged, whether it is valid or not.
std::string Parameter::canonical(std::string_view value) const {
    auto alias = aliases.find(std::string(value));
    return alias == aliases.end() ? std::string(value) : alias->second;
}

// Resolves the alias first, so "scroll" passes for the layout mode although it is not among the
// choices. Numbers go through `digits`, which takes no sign: "+3" is refused here although
// `engineValue` would read it as 3.
bool Parameter::accepts(std::string_view value) const {
    std::string canonicalValue = canonical(value);
    if (const auto* choice = std::get_if<Choice>(&kind)) {
        for (const auto& allowed : choice->values)
            if (allowed == canonicalValue) return true;
        return false;
    }
    auto number = digits(canonicalValue);
    if (!number) return false;
    if (const auto* range = std::get_if<Integer>(&kind)) return *number >= range->lower && *number <= range->upper;
    // Only a window ID gets this far; 0 is refused.
    return *number >= 1 && *number <= kMaxDisplayID;
}

// Converts without checking choices or ranges and without resolving aliases, so it relies on
// `invocation` having done both. In an invocation filled in by hand, the mode "scroll" would be
// sent as it stands.
json::Value Parameter::engineValue(std::string_view value) const {
    if (std::holds_alternative<Choice>(kind)) return json::Value(value);
    std::string_view text = value;
    // from_chars takes a leading minus but not a plus, so the plus is removed first.
    if (text.starts_with('+')) text.remove_prefix(1);
    std::int64_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // "+-3" and "3x" are not numbers; neither is anything out of range.
    if (error != std::errc{} || end != text.data() + text.size() || (value.starts_with('+') && text.starts_with('-')))
        return json::Value(0);
    return json::Value(number);
}

std::optional<std::int64_t> Parameter::digits(std::string_view text) {
    // The length limit also rules out overflow in the loop: 16 digits reach at most
    // 9999999999999999, far below the largest 64-bit value. Leading zeros count towards the 16,
    // and "007" gives 7.
    if (text.empty() || text.size() > 16) return std::nullopt;
    std::int64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

// The references point into this verb, so the list must not outlive it. For verbs of the table
// that holds as long as the table exists.
std::vector<std::reference_wrapper<const Parameter>> Verb::parameters() const {
    std::vector<std::reference_wrapper<const Parameter>> all;
    if (parameter) all.emplace_back(*parameter);
    for (const auto& additional : additionalParameters) all.emplace_back(additional);
    return all;
}

const Verb* AutomationTable::Invocation::definition() const { return AutomationTable::verb(verb); }

std::optional<std::string> AutomationTable::Invocation::engineAction() const {
    const Verb* known = definition();
    if (!known) return std::nullopt;
    return known->engineAction;
}

// Walks the verb's parameters rather than the stored arguments, so an argument the verb does not
// define is dropped and an optional one that is missing gets no key. For "layout" with mode "grid"
// and slots "2" the result is mode "grid" as text and slots 2 as a number.
json::Object AutomationTable::Invocation::engineArguments() const {
    json::Object typed;
    const Verb* known = definition();
    if (!known) return typed;
    for (const Parameter& parameter : known->parameters()) {
        auto argument = arguments.find(parameter.name);
        if (argument != arguments.end()) typed.set(parameter.name, parameter.engineValue(argument->second));
    }
    return typed;
}

const std::vector<std::string>& AutomationTable::directions() {
    static const std::vector<std::string> list{"left", "right", "up", "down"};
    return list;
}

const std::vector<std::string>& AutomationTable::edges() {
    static const std::vector<std::string> list = concatenatedLists(directions(), {"first", "last"});
    return list;
}

const std::vector<std::string>& AutomationTable::positions() {
    static const std::vector<std::string> list{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    return list;
}

const std::vector<Verb>& AutomationTable::verbs() {
    // Built once on the first call and const from then on. The pointers that `verb` hands out stay
    // valid because the vector never changes.
    static const std::vector<Verb> table = buildVerbs();
    return table;
}

const std::map<std::string, AutomationTable::Invocation>& AutomationTable::shortcuts() {
    static const std::map<std::string, Invocation> table = buildShortcuts();
    return table;
}

const Verb* AutomationTable::verb(std::string_view name) {
    for (const auto& verb : verbs())
        if (verb.name == name) return &verb;
    return nullptr;
}

// The query is taken by value because aliases are replaced inside it. Nothing is returned until
// all checks have passed, so one bad argument refuses the whole request.
std::optional<AutomationTable::Invocation> AutomationTable::invocation(std::string_view verbName,
                                                                       std::map<std::string, std::string> query) {
    const Verb* known = verb(verbName);
    if (!known) return std::nullopt;
    auto parameters = known->parameters();
    for (const Parameter& parameter : parameters) {
        auto argument = query.find(parameter.name);
        // This must come before the arguments are stored, since `engineValue` does not resolve
        // aliases: mode "scroll" leaves here as "strip".
        if (argument != query.end()) argument->second = parameter.canonical(argument->second);
    }
    // A key that no parameter has is refused, not ignored: "slot" instead of "slots" makes the
    // request fail instead of running without it.
    for (const auto& [key, value] : query) {
        bool isParameter = false;
        for (const Parameter& parameter : parameters) isParameter = isParameter || parameter.name == key;
        if (!isParameter) return std::nullopt;
    }
    for (const Parameter& parameter : parameters) {
        auto argument = query.find(parameter.name);
        if (argument == query.end()) {
            // "workspace" without a number stops here, while "stack" without a direction goes on.
            if (parameter.required) return std::nullopt;
        } else if (!parameter.accepts(argument->second)) {
            return std::nullopt;
        }
    }
    // A native Space is only ever addressed together with its display.
    if (query.contains("spaceId") && !query.contains("displayId")) return std::nullopt;
    return Invocation{std::string(verbName), std::move(query)};
}

std::optional<std::string> AutomationTable::url(const Invocation& invocation, std::string_view scheme) {
    // The map hands its entries over sorted by name, so equal invocations give the same item
    // order. Nothing is validated here; the verb and arguments are written as they are.
    std::vector<std::pair<std::string, std::string>> items(invocation.arguments.begin(), invocation.arguments.end());
    return makeUrl(scheme, invocation.verb, items);
}

std::string AutomationTable::json() {
    json::Array verbList;
    for (const auto& verb : verbs()) {
        json::Object object;
        object.set("name", verb.name);
        object.set("engineAction", verb.engineAction);
        object.set("summary", verb.summary);
        object.set("url", verb.url);
        object.set("cli", verb.cli);
        object.set("mcp", verb.mcp);
        // A verb without a main parameter has no "parameter" key, and the additional ones are
        // likewise written only when there are some.
        if (verb.parameter) object.set("parameter", parameterJson(*verb.parameter));
        if (!verb.additionalParameters.empty()) {
            json::Array additional;
            for (const auto& parameter : verb.additionalParameters) additional.push_back(parameterJson(parameter));
            object.set("additionalParameters", std::move(additional));
        }
        // The verbs form an array and keep their table order; the shortcuts below are an object
        // keyed by action id.
        verbList.emplace_back(std::move(object));
    }
    json::Object shortcutMap;
    for (const auto& [action, invocation] : shortcuts()) {
        json::Object arguments;
        for (const auto& [key, value] : invocation.arguments) arguments.set(key, value);
        json::Object entry;
        entry.set("verb", invocation.verb);
        entry.set("arguments", std::move(arguments));
        shortcutMap.set(action, std::move(entry));
    }
    json::Object document;
    document.set("verbs", std::move(verbList));
    document.set("shortcuts", std::move(shortcutMap));
    return json::to_indented(document) + "\n";
}

}  // namespace korvix_app::automation
