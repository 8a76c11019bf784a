/*
 * Turns a change event into the words shown for it. The headline comes from visiting the event's
 * variant, and the second line from the first source that applies: the event's own data, then the
 * Dock note. Both are built anew from the event's fields on each call, and nothing is stored.
 */
#include "app/core/notices/change_hud_event.h"

#include <array>

#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/text/text.h"

namespace korvix_app::notices {

using localization::L;

namespace {

// Merges several lambdas into one visitor. Having no catch-all among them, title() stops compiling
// when a new kind is added without a headline.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

std::optional<std::string> dockLine(std::optional<ChangeHUDEvent::DockNote> dock) {
    if (!dock) return std::nullopt;
    return L(*dock == ChangeHUDEvent::DockNote::changed ? "Dock updated" : "Dock restored");
}

// The first three names, then an ellipsis when there are more.
std::string missingLine(const std::vector<std::string>& missing) {
    // Four names A, B, C, D give "A, B, C…"; exactly three get no ellipsis.
    std::string names;
    for (std::size_t i = 0; i < missing.size() && i < 3; ++i) {
        if (i > 0) names += ", ";
        names += text::composable(missing[i]);
    }
    if (missing.size() > 3) names += "\u2026";
    return localization::formatText(L("Missing: %@"), names);
}

}  // namespace

std::string ChangeHUDEvent::title() const {
    using localization::formatCount;
    return std::visit(
        Overloaded{
            [](const Direction& d) { return L(d.vertical ? "Vertical" : "Horizontal"); },
            [](const Profile& p) { return localization::formatText(L("Profile: %@"), text::composable(p.name)); },
            [](const Workspace& w) {
                return formatCount(L(w.moved ? "Moved to workspace %d" : "Workspace %d"), w.number);
            },
            [](const Desk& d) {
                // Equal counts read as arranged, which includes a desk with no slots, 0 of 0.
                if (d.placed == d.total) return L("Desk arranged");
                const std::array<std::int64_t, 2> counts = {d.placed, d.total};
                return localization::formatCounts(L("Desk: %d of %d placed"), counts);
            },
            [](const Notice& n) { return engine_link::EngineNotice::message(n.code); },
            [](const Arranged&) { return L("Windows arranged"); },
            [](const Paused&) { return L("Paused"); },
            [](const Resumed&) { return L("Resumed"); },
            [](const Undone&) { return L("Undone"); },
            [](const FeedbackSent&) { return L("Feedback sent"); },
            [](const Off&) { return L("Korvix is off"); },
        },
        kind);
}

// The order matters: a workspace or arranged event returns here even when it has no text of its
// own, so its Dock note is not shown. A desk reaches the Dock line only when no application is
// missing.
std::optional<std::string> ChangeHUDEvent::detail() const {
    if (const auto* w = std::get_if<Workspace>(&kind)) return w->name;
    if (const auto* a = std::get_if<Arranged>(&kind)) {
        if (!a->undo) return std::nullopt;
        return localization::formatText(L("Undo with %@"), *a->undo);
    }
    if (const auto* d = std::get_if<Desk>(&kind); d && !d->missing.empty()) return missingLine(d->missing);
    return dockLine(dock);
}

}  // namespace korvix_app::notices
