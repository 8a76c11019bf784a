/*
 * Ties each glyph kind to the name of the symbol that draws it, and picks a kind for a change
 * notice. One compile-time table holds the pairs, and a kind's numeric value is its row, so a
 * lookup is a plain array access. The list of kinds is copied from that table and so shares its
 * order. A change event goes through glyphFor to a kind, then through symbol to the name the
 * painter looks up.
 */
#include "app/ui/glyphs/glyph_kind.h"

#include <type_traits>

namespace korvix_ui::glyphs {

namespace {

// The kind is stored although the row number already implies it, so that the order can be checked
// at compile time.
struct GlyphEntry {
    GlyphKind kind;
    std::string_view symbol;
};

// A new kind needs its enumerator, a row at the same position and a higher glyphKindCount
// together. With a row too few, the last element is value-initialised to general, which is 0, and
// the order check fails. Kinds may share a symbol, as shortcuts and cheatSheet do, so a name
// doesn't lead back to one kind.
constexpr std::array<GlyphEntry, glyphKindCount> glyphTable{{
    {GlyphKind::general, "gearshape"},
    {GlyphKind::layout, "rectangle.split.3x1"},
    {GlyphKind::displays, "display.2"},
    {GlyphKind::shortcuts, "keyboard"},
    {GlyphKind::rules, "macwindow.on.rectangle"},
    {GlyphKind::profiles, "square.stack.3d.up"},
    {GlyphKind::appearance, "sun.max"},
    {GlyphKind::diagnostics, "waveform.path.ecg"},
    {GlyphKind::undo, "arrow.uturn.backward"},
    {GlyphKind::minimap, "map"},
    {GlyphKind::overview, "square.grid.2x2"},
    {GlyphKind::tutorial, "graduationcap"},
    {GlyphKind::cheatSheet, "keyboard"},
    {GlyphKind::feedback, "bubble.left"},
    {GlyphKind::power, "power"},
    {GlyphKind::updates, "arrow.triangle.2.circlepath"},
    {GlyphKind::search, "magnifyingglass"},
    {GlyphKind::chevron, "chevron.right"},
    {GlyphKind::check, "checkmark"},
    {GlyphKind::more, "ellipsis"},
    {GlyphKind::dock, "dock.rectangle"},
    {GlyphKind::floatWindow, "macwindow.on.rectangle"},
    {GlyphKind::fullWidth, "arrow.left.and.right"},
    {GlyphKind::stack, "square.split.1x2"},
    {GlyphKind::unstack, "square.split.2x1"},
    {GlyphKind::tabs, "rectangle.stack"},
    {GlyphKind::fullScreen, "arrow.up.left.and.arrow.down.right"},
    {GlyphKind::minimize, "arrow.down.to.line"},
    {GlyphKind::center, "rectangle.center.inset.filled"},
    {GlyphKind::close, "xmark"},
    {GlyphKind::clear, "xmark.circle.fill"},
    {GlyphKind::warning, "exclamationmark.triangle.fill"},
    {GlyphKind::error, "xmark.octagon.fill"},
    {GlyphKind::info, "info.circle"},
    {GlyphKind::pause, "pause.fill"},
    {GlyphKind::pauseCircle, "pause.circle"},
    {GlyphKind::play, "play.fill"},
    {GlyphKind::trash, "trash"},
    {GlyphKind::remove, "minus.circle"},
    {GlyphKind::hint, "lightbulb"},
    {GlyphKind::app, "app"},
    {GlyphKind::returnKey, "return"},
    {GlyphKind::person, "person"},
    {GlyphKind::desk, "rectangle.3.group"},
    {GlyphKind::vertical, "arrow.up.and.down"},
    {GlyphKind::horizontal, "arrow.left.and.right"},
    {GlyphKind::workspace, "square.on.square"},
    {GlyphKind::sendToWorkspace, "arrow.up.right.square"},
    {GlyphKind::compress, "arrow.down.right.and.arrow.up.left"},
    {GlyphKind::plus, "plus"},
    {GlyphKind::chevronDown, "chevron.down"},
    {GlyphKind::arrowLeft, "arrow.left"},
    {GlyphKind::arrowRight, "arrow.right"},
    {GlyphKind::arrowUp, "arrow.up"},
    {GlyphKind::arrowDown, "arrow.down"},
    {GlyphKind::swapH, "arrow.left.arrow.right"},
    {GlyphKind::swapV, "arrow.up.arrow.down"},
    {GlyphKind::eye, "eye"},
    {GlyphKind::eyeOff, "eye.slash"},
}};

// The table lists the kinds in declaration order, so a kind is its own index.
constexpr bool glyphTableInOrder() {
    for (std::size_t i = 0; i < glyphTable.size(); ++i)
        if (std::size_t(glyphTable[i].kind) != i) return false;
    return true;
}
// Swapping the stack and unstack rows, for example, would put value 24 at index 23 and stop the
// build.
static_assert(glyphTableInOrder());

}  // namespace

const std::array<GlyphKind, glyphKindCount>& allGlyphKinds() {
    // Filled on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::array<GlyphKind, glyphKindCount> kinds = [] {
        std::array<GlyphKind, glyphKindCount> out{};
        for (std::size_t i = 0; i < glyphTable.size(); ++i) out[i] = glyphTable[i].kind;
        return out;
    }();
    return kinds;
}

// The kind must be a declared enumerator, since its value is the index. The view points at a
// string literal and can be kept without copying.
std::string_view symbol(GlyphKind kind) { return glyphTable[std::size_t(kind)].symbol; }

GlyphKind glyphFor(const korvix_app::notices::ChangeHUDEvent& event) {
    using Event = korvix_app::notices::ChangeHUDEvent;
    using Code = korvix_app::engine_link::EngineNotice::Code;
    // std::visit needs one result type, so each branch returns a GlyphKind. The last else takes
    // whatever alternative isn't named above it: a type added to the variant compiles and shows
    // power until it gets a branch.
    return std::visit(
        [](const auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            // K has lost the parameter's const and reference; otherwise no comparison here would
            // match.
            if constexpr (std::is_same_v<K, Event::Direction>) {
                return kind.vertical ? GlyphKind::vertical : GlyphKind::horizontal;
            } else if constexpr (std::is_same_v<K, Event::Profile>) {
                return GlyphKind::profiles;
            } else if constexpr (std::is_same_v<K, Event::Workspace>) {
                return kind.moved ? GlyphKind::sendToWorkspace : GlyphKind::workspace;
            } else if constexpr (std::is_same_v<K, Event::Desk>) {
                // 3 placed of 4 gives the warning; 4 of 4 gives desk, and so does 0 of 0, as the
                // counts are equal.
                return kind.placed == kind.total ? GlyphKind::desk : GlyphKind::warning;
            } else if constexpr (std::is_same_v<K, Event::Notice>) {
                // Codes without a case leave the switch and get info.
                switch (kind.code) {
                    case Code::nothingToStack: return GlyphKind::unstack;
                    case Code::stackFirst: return GlyphKind::stack;
                    case Code::columnFull: return GlyphKind::compress;
                }
                return GlyphKind::info;
            } else if constexpr (std::is_same_v<K, Event::Arranged>) {
                return GlyphKind::layout;
            } else if constexpr (std::is_same_v<K, Event::Paused>) {
                return GlyphKind::pause;
            } else if constexpr (std::is_same_v<K, Event::Resumed>) {
                return GlyphKind::play;
            } else if constexpr (std::is_same_v<K, Event::Undone>) {
                return GlyphKind::undo;
            } else if constexpr (std::is_same_v<K, Event::FeedbackSent>) {
                return GlyphKind::check;
            } else {
                return GlyphKind::power;
            }
        },
        event.kind);
}

}  // namespace korvix_ui::glyphs
