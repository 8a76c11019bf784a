#pragma once
// The window-rule snippet: the focused window turned into a ready-to-edit rule
// for the engine's configuration (TOML) or its table form (Lua), put on the
// general pasteboard so the user can paste it and uncomment what they need.

#include <optional>
#include <string>
#include <string_view>

#include "engine/commands/command_scene.h"

namespace korvix_engine::commands {

// The rule's key from an application name: ASCII letters in lower case and
// digits, every other run of characters one "_", no "_" at either end, never
// a leading digit (it is spelled out: "1Password" gives "onepassword"), and
// "window" when nothing is left.
std::string rule_key(std::string_view application_name);

// ".*" for an empty title, else the title between "^" and "$" with the
// pattern's special characters escaped.
std::string title_pattern(std::string_view title);

// The escape of a double-quoted snippet string: \t \n \r \" and \\.
std::string snippet_escape(std::string_view text);

// What the snippet is made from; an empty text stands for one that could not be read.
struct SnippetInput {
    std::string application_name;
    std::optional<std::string> bundle_id;
    std::string title;
    std::string role;
    std::string subrole;
};

enum class SnippetForm : std::uint8_t { Toml = 0, Lua = 1 };

// The whole snippet, ending in one line feed.
std::string window_rule_snippet(const SnippetInput& input, SnippetForm form);

struct CopyRuleCommand {
    static constexpr const char* name = "copy_rule_handler";
    static constexpr Gate gate = Gate::Unpaused;
    static constexpr Needs needs = Needs::Nothing;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

}  // namespace korvix_engine::commands
