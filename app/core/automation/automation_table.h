#pragma once
// The one vocabulary through which anything outside the interface drives
// window management: links, scripts and the store's automation runner all speak
// in these verbs. Each verb names the engine action it runs and the arguments it
// takes; `invocation` validates raw text arguments into an `Invocation`, and
// only an invocation of a verb in the table ever yields an engine action.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/value.h"

namespace korvix_app::automation {

class AutomationTable {
public:
    AutomationTable() = delete;

    struct Parameter {
        // The value must be one of the texts, compared exactly.
        struct Choice {
            std::vector<std::string> values;
            friend bool operator==(const Choice&, const Choice&) = default;
        };
        // The value must be plain decimal digits within the inclusive range.
        struct Integer {
            std::int64_t lower = 0;
            std::int64_t upper = 0;
            friend bool operator==(const Integer&, const Integer&) = default;
        };
        // A window id from the status: plain decimal digits, 1 to 2^32 - 1.
        struct WindowID {
            friend bool operator==(const WindowID&, const WindowID&) = default;
        };
        using Kind = std::variant<Choice, Integer, WindowID>;

        std::string name;
        Kind kind;
        bool required = false;
        std::optional<std::string> mcpName;
        std::map<std::string, std::string> aliases;

        // The alias target of a value, or the value itself.
        std::string canonical(std::string_view value) const;
        bool accepts(std::string_view value) const;
        // What travels to the engine: a choice as text, a number as an integer
        // (optional sign allowed; 0 when the text is not a number).
        korvix::json::Value engineValue(std::string_view value) const;
        // 1 to 16 ASCII digits, leading zeros allowed, nothing else.
        static std::optional<std::int64_t> digits(std::string_view text);

        friend bool operator==(const Parameter&, const Parameter&) = default;
    };

    struct Verb {
        std::string name;
        std::string engineAction;
        std::optional<Parameter> parameter;
        std::vector<Parameter> additionalParameters;
        bool url = true;
        bool cli = true;
        bool mcp = true;
        std::string summary;

        // The main parameter, if any, then the additional ones.
        std::vector<std::reference_wrapper<const Parameter>> parameters() const;

        friend bool operator==(const Verb&, const Verb&) = default;
    };

    struct Invocation {
        std::string verb;
        std::map<std::string, std::string> arguments;

        // The table's verb of this name, or nullptr.
        const Verb* definition() const;
        // The engine action of the table's verb; absent for a verb the table
        // does not know, so outside text can never name an engine action.
        std::optional<std::string> engineAction() const;
        // The typed arguments under the parameter names; empty for an unknown verb.
        korvix::json::Object engineArguments() const;

        friend bool operator==(const Invocation&, const Invocation&) = default;
    };

    static const std::vector<std::string>& directions();
    static const std::vector<std::string>& edges();
    static const std::vector<std::string>& positions();

    static const std::vector<Verb>& verbs();
    // Bindable shortcut action id -> the invocation it runs.
    static const std::map<std::string, Invocation>& shortcuts();

    // Exact, case-sensitive lookup.
    static const Verb* verb(std::string_view name);
    // The validated invocation, or absent; no reason is given, callers word
    // their own refusal.
    static std::optional<Invocation> invocation(std::string_view verb,
                                                std::map<std::string, std::string> query);
    // <scheme>://<verb>?<sorted arguments>; absent when no URL can be formed.
    static std::optional<std::string> url(const Invocation& invocation, std::string_view scheme);
    // The table as a JSON document, keys sorted, ending in a line feed.
    static std::string json();
};

}  // namespace korvix_app::automation
