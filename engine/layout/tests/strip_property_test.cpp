// Random sequences of strip operations keep the strip's invariants after every
// step, never lose or invent a window, and a refused step changes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/layout/tests/property.h"
#include "engine/layout/tests/strip_fixture.h"

namespace korvix_engine::layout {
namespace {

using namespace testing;

// Drives a LayoutStrip through random steps and compares it with a simple model, the set of
// windows it should hold. generate draws the steps, apply runs one on the strip and works out the
// expected set and whether the step was refused, and check compares both with the real strip after
// each step. show_op turns a step into text for the property runner. The enumerators' order is
// shared state: generate casts a number to a kind and show_op uses the kind as an index into its
// names, so a new kind needs a change in both and a case in apply.
enum class OpKind {
    Append, Insert, Remove, Move, AddTab, GroupAsTabs, InsertTabs, Stack, Merge, Unstack, UnstackToSide,
    Toggle, AppendTabGroup, AppendColumns, ReplaceColumns, BringTabToFront, SwapRows, TakeColumnsFrom
};

// Each step carries a value for every field, whatever its kind; apply reads those its kind needs
// and ignores the rest.
struct Op {
    OpKind kind;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::size_t index = 0;
    Side side = Side::Previous;
    std::vector<std::uint32_t> list;
};

// Windows are numbered 1 to 10. With so few, steps often name a window that is already in the
// strip, or the same window twice, which is where moving, merging and refusing come into play.
constexpr std::uint32_t kPool = 10;

std::string show_op(const Op& op) {
    // Indexed by the enumerator's value, so the names must stand in the order of OpKind.
    static const char* names[] = {"append",       "insert_window_at", "remove_window",  "move_column",
                                  "add_tab",      "group_as_tabs",    "insert_tabs_at", "stack",
                                  "merge_into_previous", "unstack",   "unstack_to_side", "toggle_tabbed_stack",
                                  "append_tab_group",    "append_columns",  "replace_columns",  "bring_tab_to_front",
                                  "swap_rows",           "take_columns_from"};
    std::string text = names[static_cast<int>(op.kind)];
    text += " a=" + std::to_string(op.a) + " b=" + std::to_string(op.b) + " index=" + std::to_string(op.index);
    text += op.side == Side::Previous ? " previous" : " next";
    if (!op.list.empty()) {
        text += " list=";
        for (auto w : op.list) text += std::to_string(w) + ",";
    }
    return text;
}

std::vector<Op> generate(std::mt19937_64& rng) {
    // Both bounds are inclusive: 17 is the value of the last kind, TakeColumnsFrom. A larger bound
    // would cast to a kind that does not exist and read past the names in show_op.
    std::uniform_int_distribution<int> kind(0, 17);
    std::uniform_int_distribution<std::uint32_t> window(1, kPool);
    // Besides being a position, index picks variants through its remainders: the column shape by
    // 4, the tabbed set by 3 and the giving strip's toggle by 2.
    std::uniform_int_distribution<std::size_t> index(0, 8);
    std::uniform_int_distribution<int> coin(0, 1);
    std::uniform_int_distribution<int> length(1, 4);
    std::vector<Op> ops(60);
    for (Op& op : ops) {
        op.kind = static_cast<OpKind>(kind(rng));
        op.a = window(rng);
        op.b = window(rng);
        op.index = index(rng);
        op.side = coin(rng) ? Side::Previous : Side::Next;
        // At least one window is drawn, so op.list is never empty; columns_of and apply call
        // front() on it unchecked. The draws are independent, so a list may repeat a window.
        const int n = length(rng);
        for (int i = 0; i < n; ++i) op.list.push_back(window(rng));
    }
    return ops;
}

// A set shows windows that are missing or added, but not one held twice, as both copies fall on
// the same index.
std::set<std::uint32_t> window_set(const LayoutStrip& strip) {
    std::set<std::uint32_t> out;
    for (Entity w : strip.all_windows()) out.insert(w.index);
    return out;
}

// Keeps the order and any repeats, so the strip's own handling of duplicates is put to the test.
std::vector<Entity> entities(const std::vector<std::uint32_t>& list) {
    std::vector<Entity> out;
    for (auto w : list) out.push_back(win(w));
    return out;
}

// Columns made of the listed windows, in one of four shapes picked by `shape`;
// a list with a window twice gives columns the strip must refuse.
std::vector<StripColumn> columns_of(const std::vector<std::uint32_t>& list, std::size_t shape) {
    std::vector<StripColumn> columns;
    switch (shape % 4) {
        case 0:
            for (auto w : list) columns.push_back(single(w));
            break;
        case 1: {
            std::vector<StackEntry> rows;
            for (auto w : list) rows.push_back(entry(w));
            columns.push_back(stack(std::move(rows)));  // one row is no stack
            break;
        }
        case 2: columns.push_back(tabs(list)); break;
        // The full-screen column takes just the first listed window; the rest are dropped, and
        // apply has to expect that.
        case 3: columns.push_back(StripColumn::fullscren(win(list.front()))); break;
    }
    return columns;
}

// The strip a step takes columns from: a few windows of the same pool, so some
// are in both strips; or a full-screen strip.
LayoutStrip giving_strip(const Op& op) {
    // Index 0 gives the full-screen strip; the other eight values build an ordinary one below.
    if (op.index == 0) return LayoutStrip::fullscreen(9, win(op.b));
    LayoutStrip giving = LayoutStrip::for_space(9);
    std::vector<StackEntry> rows;
    for (auto w : op.list) rows.push_back(entry(w));
    // a and b may be equal or already be among the rows above, so the giving strip also has to
    // cope with repeats.
    rows.push_back(tab_entry({op.a, op.b}));
    giving.append_columns({stack(std::move(rows))});
    // The result is dropped because either outcome leaves a strip that can be used for the step.
    if (op.index % 2 == 1) (void)giving.toggle_tabbed_stack(win(op.b));
    return giving;
}

// What a step should leave: the windows the strip then holds, and whether the
// step was refused (a refused step leaves the strip as it was).
struct Outcome {
    std::set<std::uint32_t> windows;
    bool refused = false;
    std::optional<std::string> fault;  // one the step itself saw
};

// Applies one step.
Outcome apply(LayoutStrip& strip, const Op& op) {
    // The model starts as what the strip holds now, and each case changes it only as far as the
    // step should. A refused step therefore ends with the starting set, which check then demands.
    std::set<std::uint32_t> expected = window_set(strip);
    bool refused = false;
    auto note = [&refused](const StripStatus& status) { refused = !status.ok(); };
    const Entity a = win(op.a), b = win(op.b);
    switch (op.kind) {
        // Inserting into the set changes nothing when the window is already there, so appending a
        // window twice must not add a second one to the model. Removing an absent window works the
        // same way.
        case OpKind::Append: strip.append_window(a); expected.insert(op.a); break;
        case OpKind::Insert:  // a window already in the strip moves
            strip.insert_window_at(op.index, a);
            expected.insert(op.a);
            break;
        case OpKind::Remove: strip.remove_window(a); expected.erase(op.a); break;
        // Moves a column from 0 … 3 to 0 … 4, so index 5 means from 1 to 2. The strip may have
        // fewer columns than that; in any case the set of windows must stay the same.
        case OpKind::Move: strip.move_column(op.index % 4, op.index / 2); break;
        case OpKind::AddTab:
            if (const StripStatus added = strip.add_tab(a, b); added.ok()) {
                expected.insert(op.b);
            } else {
                refused = true;
            }
            break;
        case OpKind::GroupAsTabs:
            strip.group_as_tabs(entities(op.list));
            expected.insert(op.list.begin(), op.list.end());
            break;
        case OpKind::InsertTabs:
            strip.insert_tabs_at(op.index, entities(op.list));
            expected.insert(op.list.begin(), op.list.end());
            break;
        case OpKind::Stack: note(strip.stack(a, op.side)); break;
        case OpKind::Merge: note(strip.merge_into_previous(a)); break;
        case OpKind::Unstack: note(strip.unstack(a)); break;
        case OpKind::UnstackToSide: note(strip.unstack_to_side(a, op.side)); break;
        // The call returns an optional: an empty one is the refusal, while either contained value
        // counts as done.
        case OpKind::Toggle: refused = !strip.toggle_tabbed_stack(a).has_value(); break;
        case OpKind::AppendTabGroup:
            (void)strip.append_tab_group(entities(op.list));
            expected.insert(op.list.begin(), op.list.end());
            break;
        case OpKind::AppendColumns: {
            std::vector<StackEntry> rows;
            for (auto w : op.list) rows.push_back(entry(w));
            rows.push_back(tab_entry({op.a, op.b}));
            // Both columns name a and b, so this step offers each of them at least twice. The
            // strip must still end up with all the windows and its invariants whole.
            strip.append_columns({stack(std::move(rows)), tabs({op.b, op.a})});
            expected.insert(op.list.begin(), op.list.end());
            expected.insert(op.a);
            expected.insert(op.b);
            break;
        }
        case OpKind::ReplaceColumns: {
            WindowSet tabbed;
            if (op.index % 3 == 0) tabbed.insert(a);
            note(strip.replace_columns(columns_of(op.list, op.index), std::move(tabbed)));
            // Replacing discards what the strip held, so the expected set is rebuilt instead of
            // extended.
            if (!refused) expected = {op.list.begin(), op.list.end()};
            // Must match case 3 of columns_of, where only the first listed window gets a column.
            if (!refused && op.index % 4 == 3) expected = {op.list.front()};
            break;
        }
        case OpKind::BringTabToFront: refused = !strip.bring_tab_to_front(a); break;
        case OpKind::SwapRows: note(strip.swap_rows(a, b)); break;
        case OpKind::TakeColumnsFrom: {
            LayoutStrip giving = giving_strip(op);
            // Both copies are taken before the call: one to show that a refusal left the giving
            // strip alone, the other because a successful take empties it and its windows could no
            // longer be read.
            const LayoutStrip giving_before = giving;
            const std::set<std::uint32_t> given = window_set(giving);
            note(strip.take_columns_from(giving));
            // A fault is returned with an empty window set. That is harmless because check reports
            // the fault before it looks at the windows.
            if (refused && !(giving == giving_before)) return {{}, true, "a refused take changed the giving strip"};
            if (!refused && !giving.columns().empty()) return {{}, false, "the giving strip kept columns"};
            if (!refused) expected.insert(given.begin(), given.end());
            break;
        }
    }
    return {std::move(expected), refused};
}

std::optional<std::string> check(const std::vector<Op>& ops) {
    LayoutStrip strip;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        // A full copy before each step, since a refused one must leave the strip equal to it in
        // every respect, not just in its windows.
        const LayoutStrip before = strip;
        const Outcome outcome = apply(strip, ops[i]);
        if (outcome.fault) return "after step " + std::to_string(i) + ": " + *outcome.fault;
        if (outcome.refused && !(strip == before)) {
            return "after step " + std::to_string(i) + ": a refused step changed " + describe(before) + " into " +
                   describe(strip);
        }
        // Runs before the windows are compared, so a strip that breaks an invariant is reported as
        // that and not as a lost window.
        if (auto broken = broken_invariant(strip)) {
            return "after step " + std::to_string(i) + ": " + *broken + " in " + describe(strip);
        }
        if (window_set(strip) != outcome.windows) {
            return "after step " + std::to_string(i) + ": windows lost or invented in " + describe(strip);
        }
    }
    return std::nullopt;
}

TEST(StripProperties, RandomOperationSequencesKeepTheInvariants) {
    check_property<Op>(400, generate, check, show_op);
}

TEST(StripProperties, GroupedWindowsShareOneColumn) {
    check_property<Op>(
        200, generate,
        [](const std::vector<Op>& ops) -> std::optional<std::string> {
            LayoutStrip strip;
            for (const Op& op : ops) {
                // The outcome is ignored here, as the test above already judges it; the other
                // kinds of step serve to bring the strip into varied states before a grouping.
                apply(strip, op);
                if (op.kind != OpKind::GroupAsTabs) continue;
                std::set<std::size_t> columns;
                // Grouping puts every listed window into the strip, so each has a column index.
                // The set folds equal indices together: for the list 3, 7, 3 it must end up with a
                // single entry.
                for (auto w : op.list) columns.insert(*strip.index_of(win(w)));
                if (columns.size() != 1) return "group split over columns in " + describe(strip);
            }
            return std::nullopt;
        },
        show_op);
}

}  // namespace
}  // namespace korvix_engine::layout
