#pragma once
// The application's links (<scheme>://settings, ://profile?name=..., ://layout?
// mode=grid ...). Parsing is strict: anything unexpected makes the whole link
// nothing, so a link does exactly what it says or nothing at all.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/core/automation/automation_table.h"
#include "app/core/coding/enum_words.h"
#include "app/core/settings/profile_lookup.h"
#include "app/core/settings_index/settings_section_id.h"

namespace korvix_app::automation {

class KorvixDeepLink {
public:
    // Links longer than this many bytes are refused.
    static constexpr std::size_t maximumLength = 512;

    enum class Destination : std::uint8_t { settings, profiles };

    // A validated automation verb with its arguments. It can only be made from
    // a verb of the table with arguments the verb accepts, so whatever holds
    // one holds an engine action.
    class Command {
    public:
        static std::optional<Command> make(std::string_view verb, std::map<std::string, std::string> query);
        static std::optional<Command> make(const AutomationTable::Invocation& invocation);

        const AutomationTable::Invocation& invocation() const { return invocation_; }
        const std::string& verb() const { return invocation_.verb; }
        const std::map<std::string, std::string>& arguments() const { return invocation_.arguments; }
        // The engine action the verb runs.
        const std::string& action() const { return definition_->engineAction; }
        korvix::json::Object engineArguments() const { return invocation_.engineArguments(); }

        friend bool operator==(const Command& a, const Command& b) { return a.invocation_ == b.invocation_; }

    private:
        Command(AutomationTable::Invocation invocation, const AutomationTable::Verb* definition)
            : invocation_(std::move(invocation)), definition_(definition) {}
        AutomationTable::Invocation invocation_;
        const AutomationTable::Verb* definition_;
    };

    struct Navigate {
        Destination destination;
        friend bool operator==(const Navigate&, const Navigate&) = default;
    };
    struct Automation {
        Command command;
        friend bool operator==(const Automation&, const Automation&) = default;
    };
    struct SettingsPane {
        settings_index::SettingsSectionID section;
        friend bool operator==(const SettingsPane&, const SettingsPane&) = default;
    };
    struct Profile {
        settings::ProfileSelector selector;
        friend bool operator==(const Profile&, const Profile&) = default;
    };
    // No selector: the profile whose desk was applied last.
    struct RestoreDesk {
        std::optional<settings::ProfileSelector> selector;
        friend bool operator==(const RestoreDesk&, const RestoreDesk&) = default;
    };
    struct Pause {
        friend bool operator==(Pause, Pause) { return true; }
    };

    std::variant<Navigate, Automation, SettingsPane, Profile, RestoreDesk, Pause> value;
    friend bool operator==(const KorvixDeepLink&, const KorvixDeepLink&) = default;

    // The link a URL text stands for under the application's scheme, or none.
    static std::optional<KorvixDeepLink> parse(std::string_view url, std::string_view scheme);
    // The same under the application's own scheme.
    static std::optional<KorvixDeepLink> parse(std::string_view url);
    // <scheme>://profile?name=... or ?id=<UUID>; none when no URL can be formed.
    static std::optional<std::string> profileURL(const settings::ProfileSelector& selector, std::string_view scheme);
    static std::optional<std::string> profileURL(const settings::ProfileSelector& selector);
};

}  // namespace korvix_app::automation

namespace korvix_app::coding {
template <>
struct EnumWords<automation::KorvixDeepLink::Destination> {
    static constexpr std::array<std::string_view, 2> words = {"settings", "profiles"};
};
}  // namespace korvix_app::coding
