/*
 * Turns the focused window into the text of a configuration rule and puts it on the pasteboard.
 * CopyRuleCommand reads the window and its parent application from the world, gathers their texts
 * in a SnippetInput and picks TOML or Lua from the SnippetDialect resource. window_rule_snippet
 * then builds the lines: rule_key makes the table key, title_pattern followed by snippet_escape
 * makes the title value, and one_line keeps the description inside its comment. The text functions
 * hold no state between calls.
 */
#include "engine/commands/rule_snippet.h"

#include <array>
#include <vector>

#include "base/spdlog.h"
#include "base/utf8/utf8.h"
#include "ecs/hierarchy.h"
#include "engine/commands/command_handler.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"

namespace korvix_engine::commands {

namespace {

bool ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

constexpr std::array<const char*, 10> kDigitWords = {"zero", "one", "two", "three", "four",
                                                     "five", "six", "seven", "eight", "nine"};

// The description is outside text placed in a comment: a line break in an
// application's name must not end the comment and start live lines.
std::string one_line(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = korvix::utf8::decode(text, at);
        if (!decoded) {
            out += ' ';
            // Ill-formed bytes become one space per sequence. The step is at least 1 so that the
            // loop advances even if the reported length is 0.
            at += std::max<std::size_t>(1, korvix::utf8::ill_formed_length(text, at));
            continue;
        }
        const char32_t c = decoded->code_point;
        // Beyond the C0 controls and DEL this covers the C1 range, which holds the next-line
        // character U+0085, and the Unicode line and paragraph separators.
        const bool control = c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029;
        if (control) {
            out += ' ';
        } else {
            out.append(text.substr(at, decoded->length));
        }
        at += decoded->length;
    }
    return out;
}

std::string or_question_mark(const std::string& text) { return text.empty() ? "?" : text; }

}  // namespace

// A single pass over the code points. "1Password - 7" gives "one" for the leading digit, then
// "password", a single "_" for the run " - ", and "7", so "onepassword_7".
std::string rule_key(std::string_view name) {
    std::string key;
    bool leading = true;
    for (std::size_t at = 0; at < name.size();) {
        const auto decoded = korvix::utf8::decode(name, at);
        // Malformed bytes are read as U+FFFD, which is neither letter nor digit, so they act as a
        // separator like punctuation.
        const char32_t c = decoded ? decoded->code_point : 0xFFFD;
        at += decoded ? decoded->length : std::max<std::size_t>(1, korvix::utf8::ill_formed_length(name, at));
        const bool letter = ascii_letter(c);
        const bool digit = ascii_digit(c);
        if (leading) {
            // Letters and digits of other scripts are dropped here like punctuation:
            // the key keeps ASCII only and its first character is never a digit.
            if (!letter && !digit) continue;
            leading = false;
            if (digit) {
                key += kDigitWords[c - '0'];
                continue;
            }
        }
        if (letter) {
            key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        } else if (digit) {
            key += static_cast<char>(c);
        } else if (key.empty() || key.back() != '_') {
            key += '_';
        }
    }
    while (!key.empty() && key.back() == '_') key.pop_back();
    // The position must be tested before substr, which throws when it is given npos.
    const std::size_t start = key.find_first_not_of('_');
    key = start == std::string::npos ? std::string() : key.substr(start);
    // Reached with an empty key when the name has no ASCII letter or digit, for example one
    // written wholly in another script.
    return key.empty() ? "window" : key;
}

// The result matches the whole title literally: "a.b (1)" becomes ^a\.b \(1\)$. Without the
// escapes the dot would match any character and the parentheses would form a group.
std::string title_pattern(std::string_view title) {
    if (title.empty()) return ".*";
    static constexpr std::string_view kSpecial = "\\.+*?()|[]{}^$#&-~";
    std::string out = "^";
    for (char c : title) {
        // Going byte by byte is enough, since the bytes of a multi-byte UTF-8 character are 0x80
        // or above and cannot equal an ASCII special character.
        if (kSpecial.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    out += '$';
    return out;
}

std::string snippet_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
    return out;
}

std::string window_rule_snippet(const SnippetInput& input, SnippetForm form) {
    const std::string key = rule_key(input.application_name);
    // The order matters: the pattern's own backslashes must be escaped again for the quoted
    // string. The title a.b becomes ^a\.b$ and then ^a\\.b$, which a TOML or Lua reader turns back
    // into ^a\.b$.
    const std::string title = snippet_escape(title_pattern(input.title));
    const std::string description = one_line(fmt::format("app: {}  role: {}  subrole: {}", or_question_mark(input.application_name),
                                                         or_question_mark(input.role), or_question_mark(input.subrole)));
    const bool has_bundle = input.bundle_id && !input.bundle_id->empty();
    std::vector<std::string> lines;
    if (form == SnippetForm::Toml) {
        lines.push_back(fmt::format("[windows.{}]", key));
        lines.push_back(has_bundle ? fmt::format("bundle_id = \"{}\"", snippet_escape(*input.bundle_id))
                                   : "# bundle_id = \"\"   # unknown; rule matches every app");
        lines.push_back(fmt::format("title = \"{}\"", title));
        // With an empty title the live line above is already ".*", so the alternative is left out.
        if (!input.title.empty()) lines.push_back("# title = \".*\"   # all windows of this app");
        // snippet_escape turns a line feed or carriage return in the role into a two-character
        // escape, which keeps this commented line whole.
        if (!input.role.empty()) lines.push_back(fmt::format("# role = \"{}\"", snippet_escape(input.role)));
        if (!input.subrole.empty()) lines.push_back(fmt::format("# subrole = \"{}\"", snippet_escape(input.subrole)));
        lines.push_back("# " + description);
        lines.push_back("# floating = true");
        lines.push_back("# manage = true");
        lines.push_back("# width = 0.5");
    } else {
        lines.push_back("windows = {");
        lines.push_back(fmt::format("  {} = {{", key));
        lines.push_back(has_bundle ? fmt::format("    bundle_id = \"{}\",", snippet_escape(*input.bundle_id))
                                   : "    -- bundle_id = \"\",   -- unknown; rule matches every app");
        lines.push_back(fmt::format("    title = \"{}\",", title));
        if (!input.title.empty()) lines.push_back("    -- title = \".*\",   -- all windows of this app");
        if (!input.role.empty()) lines.push_back(fmt::format("    -- role = \"{}\",", snippet_escape(input.role)));
        if (!input.subrole.empty()) lines.push_back(fmt::format("    -- subrole = \"{}\",", snippet_escape(input.subrole)));
        lines.push_back("    -- " + description);
        lines.push_back("    -- floating = true,");
        lines.push_back("    -- manage = true,");
        lines.push_back("    -- width = 0.5,");
        lines.push_back("  },");
        lines.push_back("}");
    }
    // The empty last element makes the join below end the text with one line feed.
    lines.emplace_back();
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

bool CopyRuleCommand::accepts(const types::Command& command) {
    return window_operation<types::Operation::CopyRule>(command) != nullptr;
}

void CopyRuleCommand::operator()(const types::Command&, Scene& scene) {
    if (!scene.focused) {
        spdlog::debug("no focused window to copy a rule for");
        return;
    }
    const auto* window = scene.world.get<model::Window>(*scene.focused);
    const auto* parent = scene.world.get<ecs::ChildOf>(*scene.focused);
    // The application is the window's parent entity, so a window without ChildOf yields null here
    // and is dropped by the check below.
    const auto* application = parent ? scene.world.get<model::Application>(parent->parent) : nullptr;
    if (window == nullptr || !window->window || application == nullptr || !application->application) return;

    // A text that cannot be read becomes empty; the snippet then leaves out its role or subrole
    // line, or uses ".*" for the title.
    auto text = [](const auto& read) { return read ? *read : std::string(); };
    SnippetInput input{(*application)->name(), (*application)->bundle_id(), text((*window)->title()),
                       text((*window)->role()), text((*window)->subrole())};
    const auto* dialect = scene.world.resource<model::SnippetDialect>();
    // A missing resource, or a form other than 1, gives TOML.
    const SnippetForm form = dialect && dialect->form == 1 ? SnippetForm::Lua : SnippetForm::Toml;
    const std::string snippet = window_rule_snippet(input, form);

    const auto* ui = scene.world.resource<model::EngineUserInterface>();
    bool written = false;
    if (ui && ui->ui) {
        // macOS expects the contents to be cleared before new data is written.
        ui->ui->pasteboard_clear_contents();
        written = ui->ui->pasteboard_set_string(snippet, "public.utf8-plain-text");
    }
    // Covers a missing interface as well as a refused write; returning here keeps the success
    // message from being shown.
    if (!written) {
        spdlog::warn("unable to write to the general pasteboard");
        spdlog::error("unable to copy the window rule to the clipboard");
        return;
    }
    spdlog::info("copied window rule for {}", input.application_name);
    model::flash_message(scene.commands, "Window rule copied", 1.5f);
}

}  // namespace korvix_engine::commands
