/*
 * Builds the text lines that describe windows, reading the geometry and texts from the window
 * object and the bundle from the parent's Application component. describe_other_windows walks the
 * world and hands each remaining window to describe_window, so both ways in give the same format.
 * Values that cannot be read become empty text, and the line is still written.
 */
#include "engine/commands/window_description.h"

#include <fmt/format.h>

#include "base/utf8/utf8.h"
#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "engine/ecs/model/components.h"

namespace korvix_engine::commands {

namespace {

constexpr std::size_t kTitleCharacters = 70;

std::string text_or_empty(const manager::EngineResult<std::string>& text) { return text ? *text : std::string(); }

// The first characters of a text, whole UTF-8 sequences only.
std::string first_characters(const std::string& text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t taken = 0; taken < count && at < text.size(); ++taken) {
        const auto decoded = korvix::utf8::decode(text, at);
        // A decoded character moves on by its full byte length, so the cut never splits one. An
        // ill-formed run also counts as one character and stays in the result.
        at += decoded ? decoded->length : korvix::utf8::ill_formed_length(text, at);
    }
    return text.substr(0, at);
}

const char* reason_word(std::uint8_t reason) {
    switch (reason) {
        case model::Unmanaged::Floating: return "Floating";
        case model::Unmanaged::Minimized: return "Minimized";
        case model::Unmanaged::Hidden: return "Hidden";
        // Every reason other than the three above is printed as Fullscreen, so a newly added one
        // needs its own case.
        default: return "Fullscreen";
    }
}

}  // namespace

std::string describe_window(const ecs::World& world, const manager::WindowApi& window, ecs::Entity entity,
                            ecs::Entity parent, std::optional<ecs::Entity> focused,
                            std::optional<std::uint8_t> reason) {
    const layout::Rect frame = window.frame();
    std::string bundle;
    // Both the component and the application it holds may be absent; the bundle then stays empty.
    if (const auto* application = world.get<model::Application>(parent); application && application->application)
        bundle = (*application)->bundle_id().value_or("");
    return fmt::format("\tid: {}, {}, {}:{}, {}x{}{}{}, bundle: {}, role: {}, subrole: {}, title: '{}'", window.id(),
                       entity.to_string(), frame.min.x, frame.min.y, layout::width_of(frame), layout::height_of(frame),
                       focused == entity ? ", focused" : "",
                       reason ? std::string(", ") + reason_word(*reason) : std::string(), bundle,
                       text_or_empty(window.role()), text_or_empty(window.subrole()),
                       first_characters(text_or_empty(window.title()), kTitleCharacters));
}

std::vector<std::string> describe_other_windows(ecs::World& world, const std::unordered_set<ecs::Entity>& described,
                                                std::optional<ecs::Entity> focused) {
    std::vector<std::string> lines;
    for (auto [entity, window, parent, unmanaged] :
         ecs::Query<ecs::Entity, model::Window, ecs::ChildOf, ecs::Maybe<model::Unmanaged>>(world)) {
        // An entity whose Window component holds no window object is passed over, since the next
        // line dereferences it.
        if (described.contains(entity) || !window.window) continue;
        // A window without an Unmanaged component passes no reason, which leaves that word out of
        // its line.
        lines.push_back(describe_window(world, *window.window, entity, parent.parent, focused,
                                        unmanaged ? std::optional(unmanaged->reason) : std::nullopt));
    }
    return lines;
}

}  // namespace korvix_engine::commands
