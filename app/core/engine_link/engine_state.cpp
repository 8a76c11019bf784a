/*
 * Turns the engine's JSON text into typed records and answers small questions about notices and
 * capabilities. The text is parsed into a tree of nodes, then the readValue overload for the
 * wanted type reads each node. A record's overload hands a table of fields to readRecord, which
 * calls back into readValue for each member, so the recursion follows the nesting of the document.
 * The first failure ends the reading and gains a key at each record on its way up. Nothing is kept
 * between calls: each reader fills an object its caller owns.
 */
#include "app/core/engine_link/engine_state.h"

#include <algorithm>
#include <array>
#include <map>

#include "app/core/coding/enum_words.h"
#include "app/core/localization/localizer.h"

namespace korvix_app::engine_link {

// Compares `code` with the word of each case, so the spelling stays in word() alone. A case added
// to Code has to be added to this list as well, or its notices come back as nullopt. The match is
// exact: "column-full" gives columnFull, "Column-Full" gives nothing.
std::optional<EngineNotice::Code> EngineNotice::known() const {
    for (Code c : {Code::nothingToStack, Code::stackFirst, Code::columnFull}) {
        if (word(c) == code) return c;
    }
    return std::nullopt;
}

std::string_view EngineNotice::word(Code code) {
    switch (code) {
        case Code::nothingToStack: return "nothing-to-stack";
        case Code::stackFirst: return "stack-first";
        case Code::columnFull: return "column-full";
    }
    // Reached only by a value outside the enumerators. There is no default case above, so a
    // compiler that checks switches can point out a new case without a word.
    return {};
}

std::string EngineNotice::message(Code code) {
    switch (code) {
        case Code::nothingToStack: return localization::L("Nothing to stack with");
        case Code::stackFirst: return localization::L("Stack two windows first");
        case Code::columnFull: return localization::L("This column is full");
    }
    return {};
}

// A state without a capability list answers false, just as one with an empty list does. Words are
// compared whole and with their case.
bool EngineState::hasCapability(std::string_view word) const {
    return capabilities && std::find(capabilities->begin(), capabilities->end(), word) != capabilities->end();
}

// Every type of the document reads through one overload set; records list
// their fields once, in the order of their keys, with the member each key
// fills and whether it must be there.
namespace state_reading {

namespace json = korvix::json;
using coding::DecodeStatus;
using json::Node;

// Moves a reader's value into `out`, or hands on its error and leaves `out` as it was. An empty
// status, `{}`, means success throughout this namespace.
template <class T>
DecodeStatus assign(coding::Decoded<T> read, T& out) {
    if (!read) return korvix::fail(std::move(read).error());
    out = std::move(*read);
    return {};
}

DecodeStatus readValue(const Node& node, bool& out) { return assign(coding::readBool(node), out); }
DecodeStatus readValue(const Node& node, std::int64_t& out) { return assign(coding::readInteger(node), out); }
DecodeStatus readValue(const Node& node, std::uint32_t& out) { return assign(coding::readUInt32(node), out); }
DecodeStatus readValue(const Node& node, double& out) { return assign(coding::readNumber(node), out); }
DecodeStatus readValue(const Node& node, std::string& out) { return assign(coding::readString(node), out); }
DecodeStatus readValue(const Node& node, settings::LayoutAxis& out) {
    return assign(coding::readEnum<settings::LayoutAxis>(node), out);
}
DecodeStatus readValue(const Node& node, settings::LayoutMode& out) {
    return assign(coding::readEnum<settings::LayoutMode>(node), out);
}
DecodeStatus readValue(const Node& node, settings::CenterMode& out) {
    return assign(coding::readEnum<settings::CenterMode>(node), out);
}
DecodeStatus readValue(const Node& node, settings::LayoutPolicy& out) {
    return assign(settings::LayoutPolicy::decode(node), out);
}

// These overloads are declared ahead of the templates below because a template finds them only by
// ordinary lookup at its definition. Lookup through the arguments searches the namespaces of Node
// and of the records, and state_reading is neither. A new record type needs its declaration here
// too.
DecodeStatus readValue(const Node& node, EngineConfiguration::Rule& out);
DecodeStatus readValue(const Node& node, EngineConfiguration::Bindings& out);
DecodeStatus readValue(const Node& node, EngineConfiguration& out);
DecodeStatus readValue(const Node& node, EngineState::Frame& out);
DecodeStatus readValue(const Node& node, EngineState::Group& out);
DecodeStatus readValue(const Node& node, EngineState::ManagedWindow& out);
DecodeStatus readValue(const Node& node, EngineState::Display& out);
DecodeStatus readValue(const Node& node, EngineNotice& out);
DecodeStatus readValue(const Node& node, EngineState& out);
DecodeStatus readValue(const Node& node, EngineReply& out);

// Declared before their bodies so that containers can nest in either order: an optional list of
// groups goes from the optional overload to the vector one, which is defined earlier and calls
// decoded for each element.
template <class T>
DecodeStatus readValue(const Node& node, std::vector<T>& out);
template <class T>
DecodeStatus readValue(const Node& node, std::map<std::string, T>& out);
template <class T>
DecodeStatus readValue(const Node& node, std::optional<T>& out);

// A value of any type above, as the shared readers want it.
template <class T>
coding::Decoded<T> decoded(const Node& node) {
    // Each value starts from its defaults in a local of its own. A record that fails halfway is
    // dropped here with what it had already read, and only a complete one is returned.
    T value{};
    if (auto read = readValue(node, value); !read) return korvix::fail(std::move(read).error());
    return value;
}

template <class T>
DecodeStatus readValue(const Node& node, std::vector<T>& out) {
    // The elements are gathered in a new vector that replaces `out` only once all of them have
    // been read, so a list given twice is replaced, not extended.
    return assign(coding::readArray(node, decoded<T>), out);
}

template <class T>
DecodeStatus readValue(const Node& node, std::map<std::string, T>& out) {
    return assign(coding::readMap(node, decoded<T>), out);
}

// Null is absent.
template <class T>
DecodeStatus readValue(const Node& node, std::optional<T>& out) {
    if (node.is_null()) {
        out.reset();
        return {};
    }
    // Starts from a fresh value, so a key given twice does not mix the two. With "slot": 2
    // followed by "slot": null, the branch above empties the member again. If the read fails, the
    // optional stays engaged with an unfinished value, which goes when the enclosing record is
    // dropped.
    out.emplace();
    return readValue(node, *out);
}

// One row of a record's table. The plain function pointer gives members of different types the
// same row type, so they fit in one constexpr array.
template <class R>
struct Field {
    std::string_view key;
    // Governs only a missing key. What null does depends on the member's type: std::optional takes
    // it as absent, a plain value refuses it.
    bool required;
    DecodeStatus (*read)(const Node&, R&);
};

// The member pointer is a template argument, so each field gets a function of its own with the one
// signature Field needs, and the member's type selects the readValue overload at compile time.
template <class R, auto Member>
DecodeStatus readMember(const Node& node, R& record) {
    return readValue(node, record.*Member);
}

template <class R, auto Member>
constexpr Field<R> required(std::string_view key) {
    return {key, true, &readMember<R, Member>};
}
// Meant for std::optional members. With a plain member, a missing key would leave the default
// unnoticed and a null would fail.
template <class R, auto Member>
constexpr Field<R> optional(std::string_view key) {
    return {key, false, &readMember<R, Member>};
}

// A required key must be there and not null (null fails as a value of the
// wrong type); an optional one may be missing or null. The engine writes its
// keys sorted, as the tables list them, so the search for a member's field
// starts after the field found last and mostly hits at once. A key given twice:
// the later one counts.
template <class R, std::size_t N>
DecodeStatus readRecord(const Node& node, const std::array<Field<R>, N>& fields, R& out) {
    // `seen` holds one bit per field, and shifting a 64-bit value by 64 or more is undefined.
    static_assert(N <= 64);
    if (auto object = coding::expectObject(node); !object) return object;
    std::uint64_t seen = 0;
    std::size_t next = 0;
    for (const json::NodeMember& member : node.members) {
        for (std::size_t step = 0; step < N; ++step) {
            // Wraps around the table. For Frame (height, width, x, y), finding "width" at 1 sets
            // `next` to 2, so "x" hits at step 0; after "y" `next` is 4 and 4 % 4 starts again at
            // "height". An unknown key tries all N fields, matches none and leaves `next` alone.
            const std::size_t i = (next + step) % N;
            if (fields[i].key != member.key) continue;
            seen |= std::uint64_t{1} << i;
            // The key is added while the recursion unwinds, so the path grows from the inside out:
            // a bad width gets "width" from its frame's record, then "frame" from the window's.
            if (auto read = fields[i].read(member.value, out); !read)
                return korvix::fail(coding::atKey(std::move(read).error(), fields[i].key));
            next = i + 1;
            break;
        }
    }
    // Keys may come in any order, so a missing one is known only after the last member. A bad
    // value is therefore reported ahead of a missing key, and of several missing keys the first in
    // the table is named.
    for (std::size_t i = 0; i < N; ++i) {
        if (fields[i].required && !(seen & (std::uint64_t{1} << i)))
            return korvix::fail(coding::missingField(node, fields[i].key));
    }
    return {};
}

DecodeStatus readValue(const Node& node, EngineConfiguration::Rule& out) {
    using R = EngineConfiguration::Rule;
    // The count must equal the number of rows. One too small does not compile, but one too large
    // does, and adds rows with an empty key and a null `read`.
    static constexpr std::array<Field<R>, 10> fields = {
        required<R, &R::bundleId>("bundleId"),
        optional<R, &R::displayId>("displayId"),
        optional<R, &R::dontFocus>("dontFocus"),
        required<R, &R::floating>("floating"),
        optional<R, &R::grid>("grid"),
        optional<R, &R::heightRatio>("heightRatio"),
        optional<R, &R::index>("index"),
        optional<R, &R::titleRegex>("titleRegex"),
        optional<R, &R::widthRatio>("widthRatio"),
        optional<R, &R::workspace>("workspace"),
    };
    return readRecord(node, fields, out);
}

DecodeStatus readValue(const Node& node, EngineConfiguration::Bindings& out) {
    // Cleared first because the single-string branch appends: a key given twice would otherwise
    // keep the earlier bindings.
    out.values.clear();
    if (node.is_string()) {
        // An empty string means no binding and gives an empty list. Inside an array it is kept:
        // "a" gives one value, ["a", ""] gives two.
        if (!node.text.empty()) out.values.push_back(node.text);
        return {};
    }
    // Checked here so that the error names both accepted shapes.
    if (!node.is_array()) return korvix::fail(coding::typeError(node, "a string or an array of strings"));
    return readValue(node, out.values);
}

// EngineState may lack its configuration as a whole, but one that is given must read completely,
// or the state around it fails too.
DecodeStatus readValue(const Node& node, EngineConfiguration& out) {
    using C = EngineConfiguration;
    static constexpr std::array<Field<C>, 26> fields = {
        required<C, &C::animationMs>("animationMs"),
        required<C, &C::axis>("axis"),
        optional<C, &C::borderColor>("borderColor"),
        required<C, &C::borderEnabled>("borderEnabled"),
        optional<C, &C::centerMode>("centerMode"),
        required<C, &C::dimInactive>("dimInactive"),
        required<C, &C::displayAxes>("displayAxes"),
        optional<C, &C::displayLayouts>("displayLayouts"),
        optional<C, &C::dragModifier>("dragModifier"),
        optional<C, &C::edgePadding>("edgePadding"),
        required<C, &C::enabledDisplays>("enabledDisplays"),
        required<C, &C::focusFollowsMouse>("focusFollowsMouse"),
        required<C, &C::gap>("gap"),
        optional<C, &C::gestureFingers>("gestureFingers"),
        optional<C, &C::layoutMode>("layoutMode"),
        optional<C, &C::layoutSlots>("layoutSlots"),
        required<C, &C::modifierScroll>("modifierScroll"),
        optional<C, &C::mouseFollowsFocus>("mouseFollowsFocus"),
        optional<C, &C::newWindowWidth>("newWindowWidth"),
        required<C, &C::reducedMotion>("reducedMotion"),
        required<C, &C::rules>("rules"),
        required<C, &C::shortcuts>("shortcuts"),
        optional<C, &C::snapToWindows>("snapToWindows"),
        required<C, &C::trackpadGestures>("trackpadGestures"),
        optional<C, &C::workspaceAxes>("workspaceAxes"),
        optional<C, &C::workspaceLayouts>("workspaceLayouts"),
    };
    return readRecord(node, fields, out);
}

// All four sides are required, so a window may come without a frame but never with part of one.
DecodeStatus readValue(const Node& node, EngineState::Frame& out) {
    using F = EngineState::Frame;
    static constexpr std::array<Field<F>, 4> fields = {
        required<F, &F::height>("height"),
        required<F, &F::width>("width"),
        required<F, &F::x>("x"),
        required<F, &F::y>("y"),
    };
    return readRecord(node, fields, out);
}

// `axis` is read as a plain string, so an unfamiliar word passes through to the user of the group,
// while an unknown `layoutMode` fails the document.
DecodeStatus readValue(const Node& node, EngineState::Group& out) {
    using G = EngineState::Group;
    static constexpr std::array<Field<G>, 15> fields = {
        optional<G, &G::axis>("axis"),
        required<G, &G::displayId>("displayId"),
        required<G, &G::focused>("focused"),
        required<G, &G::frame>("frame"),
        optional<G, &G::heightRatio>("heightRatio"),
        required<G, &G::id>("id"),
        optional<G, &G::layoutMode>("layoutMode"),
        optional<G, &G::selectedWindowId>("selectedWindowId"),
        optional<G, &G::slot>("slot"),
        optional<G, &G::spaceId>("spaceId"),
        required<G, &G::tabbed>("tabbed"),
        optional<G, &G::visible>("visible"),
        optional<G, &G::widthRatio>("widthRatio"),
        required<G, &G::windowIds>("windowIds"),
        optional<G, &G::workspace>("workspace"),
    };
    return readRecord(node, fields, out);
}

// An absent flag stays distinct from false. canBeAddedToStrip relies on this: without `floating`
// it answers false, while a missing `floatedByEngine` counts as not floated by the engine.
DecodeStatus readValue(const Node& node, EngineState::ManagedWindow& out) {
    using W = EngineState::ManagedWindow;
    static constexpr std::array<Field<W>, 9> fields = {
        required<W, &W::appName>("appName"),
        required<W, &W::bundleId>("bundleId"),
        optional<W, &W::displayId>("displayId"),
        optional<W, &W::floatedByEngine>("floatedByEngine"),
        optional<W, &W::floating>("floating"),
        required<W, &W::focused>("focused"),
        optional<W, &W::frame>("frame"),
        required<W, &W::id>("id"),
        optional<W, &W::workspace>("workspace"),
    };
    return readRecord(node, fields, out);
}

// `x` and `y` are optional independently of each other, so code that places a display has to check
// both.
DecodeStatus readValue(const Node& node, EngineState::Display& out) {
    using D = EngineState::Display;
    static constexpr std::array<Field<D>, 14> fields = {
        optional<D, &D::active>("active"),
        required<D, &D::axis>("axis"),
        required<D, &D::enabled>("enabled"),
        required<D, &D::height>("height"),
        required<D, &D::id>("id"),
        optional<D, &D::layoutMode>("layoutMode"),
        optional<D, &D::layoutSlots>("layoutSlots"),
        required<D, &D::name>("name"),
        optional<D, &D::spaceId>("spaceId"),
        required<D, &D::width>("width"),
        optional<D, &D::workspace>("workspace"),
        optional<D, &D::workspaces>("workspaces"),
        optional<D, &D::x>("x"),
        optional<D, &D::y>("y"),
    };
    return readRecord(node, fields, out);
}

// The code stays a string here, so a notice with a new word still reads, and known() decides later
// whether it has a case.
DecodeStatus readValue(const Node& node, EngineNotice& out) {
    using N = EngineNotice;
    static constexpr std::array<Field<N>, 2> fields = {
        required<N, &N::code>("code"),
        required<N, &N::serial>("serial"),
    };
    return readRecord(node, fields, out);
}

DecodeStatus readValue(const Node& node, EngineState& out) {
    using S = EngineState;
    // A member of EngineState without a row here still compiles and silently keeps its default.
    // For the optional lists, a missing key or null gives no list, while [] gives an empty one.
    static constexpr std::array<Field<S>, 16> fields = {
        required<S, &S::axis>("axis"),
        optional<S, &S::capabilities>("capabilities"),
        optional<S, &S::captureGroups>("captureGroups"),
        optional<S, &S::config>("config"),
        required<S, &S::displays>("displays"),
        optional<S, &S::focusWindowId>("focusWindowId"),
        optional<S, &S::groups>("groups"),
        optional<S, &S::layoutMode>("layoutMode"),
        optional<S, &S::layoutSlots>("layoutSlots"),
        optional<S, &S::notice>("notice"),
        required<S, &S::paused>("paused"),
        required<S, &S::permissionGranted>("permissionGranted"),
        optional<S, &S::revision>("revision"),
        required<S, &S::running>("running"),
        required<S, &S::undoCount>("undoCount"),
        required<S, &S::windows>("windows"),
    };
    return readRecord(node, fields, out);
}

// Only the shape is read. `ok`, `state` and `error` are not checked against each other, nor `id`
// and `version` against any expected value; that is left to the caller.
DecodeStatus readValue(const Node& node, EngineReply& out) {
    using R = EngineReply;
    static constexpr std::array<Field<R>, 5> fields = {
        optional<R, &R::error>("error"),
        required<R, &R::id>("id"),
        required<R, &R::ok>("ok"),
        optional<R, &R::state>("state"),
        required<R, &R::version>("version"),
    };
    return readRecord(node, fields, out);
}

// The parsed tree ends with this call, so no member of a record may point into it.
template <class T>
coding::Decoded<T> decodeDocument(std::string_view text) {
    auto document = coding::parseDocument(text);
    if (!document) return korvix::fail(std::move(document).error());
    return decoded<T>(*document);
}

}  // namespace state_reading

coding::Decoded<EngineReply> decodeEngineReply(std::string_view line) {
    return state_reading::decodeDocument<EngineReply>(line);
}

// Reads a bare state without the envelope, so error paths start at the state's own keys; through
// decodeEngineReply the same path begins with "state".
coding::Decoded<EngineState> decodeEngineState(std::string_view text) {
    return state_reading::decodeDocument<EngineState>(text);
}

}  // namespace korvix_app::engine_link
