#include "app/core/engine_link/engine_state.h"

#include <algorithm>
#include <array>
#include <map>

#include "app/core/coding/enum_words.h"
#include "app/core/localization/localizer.h"

namespace korvix_app::engine_link {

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

bool EngineState::hasCapability(std::string_view word) const {
    return capabilities && std::find(capabilities->begin(), capabilities->end(), word) != capabilities->end();
}

// Every type of the document reads through one overload set; records list
// their fields once, with the member each key fills and whether it must be there.
namespace state_reading {

namespace json = korvix_engine::json;
using coding::DecodeStatus;
using json::Node;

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

template <class T>
DecodeStatus readValue(const Node& node, std::vector<T>& out);
template <class T>
DecodeStatus readValue(const Node& node, std::map<std::string, T>& out);
template <class T>
DecodeStatus readValue(const Node& node, std::optional<T>& out);

// A value of any type above, as the shared readers want it.
template <class T>
coding::Decoded<T> decoded(const Node& node) {
    T value{};
    if (auto read = readValue(node, value); !read) return korvix::fail(std::move(read).error());
    return value;
}

template <class T>
DecodeStatus readValue(const Node& node, std::vector<T>& out) {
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
    out.emplace();
    return readValue(node, *out);
}

template <class R>
struct Field {
    std::string_view key;
    bool required;
    DecodeStatus (*read)(const Node&, R&);
};

template <class R, auto Member>
DecodeStatus readMember(const Node& node, R& record) {
    return readValue(node, record.*Member);
}

template <class R, auto Member>
constexpr Field<R> required(std::string_view key) {
    return {key, true, &readMember<R, Member>};
}
template <class R, auto Member>
constexpr Field<R> optional(std::string_view key) {
    return {key, false, &readMember<R, Member>};
}

// A required key must be there and not null (null fails as a value of the
// wrong type); an optional one may be missing or null.
template <class R, std::size_t N>
DecodeStatus readRecord(const Node& node, const std::array<Field<R>, N>& fields, R& out) {
    if (auto object = coding::expectObject(node); !object) return object;
    for (const Field<R>& field : fields) {
        const Node* value = node.find(field.key);
        if (value == nullptr) {
            if (field.required) return korvix::fail(coding::missingField(node, field.key));
            continue;
        }
        if (auto read = field.read(*value, out); !read) return korvix::fail(coding::atKey(std::move(read).error(), field.key));
    }
    return {};
}

DecodeStatus readValue(const Node& node, EngineConfiguration::Rule& out) {
    using R = EngineConfiguration::Rule;
    static constexpr std::array<Field<R>, 10> fields = {
        required<R, &R::bundleId>("bundleId"),   required<R, &R::floating>("floating"),
        optional<R, &R::widthRatio>("widthRatio"), optional<R, &R::index>("index"),
        optional<R, &R::grid>("grid"),           optional<R, &R::dontFocus>("dontFocus"),
        optional<R, &R::titleRegex>("titleRegex"), optional<R, &R::displayId>("displayId"),
        optional<R, &R::heightRatio>("heightRatio"), optional<R, &R::workspace>("workspace"),
    };
    return readRecord(node, fields, out);
}

DecodeStatus readValue(const Node& node, EngineConfiguration::Bindings& out) {
    out.values.clear();
    if (node.is_string()) {
        if (!node.text.empty()) out.values.push_back(node.text);
        return {};
    }
    if (!node.is_array()) return korvix::fail(coding::typeError(node, "a string or an array of strings"));
    return readValue(node, out.values);
}

DecodeStatus readValue(const Node& node, EngineConfiguration& out) {
    using C = EngineConfiguration;
    static constexpr std::array<Field<C>, 26> fields = {
        required<C, &C::axis>("axis"),
        optional<C, &C::layoutMode>("layoutMode"),
        optional<C, &C::layoutSlots>("layoutSlots"),
        optional<C, &C::displayLayouts>("displayLayouts"),
        optional<C, &C::workspaceLayouts>("workspaceLayouts"),
        required<C, &C::gap>("gap"),
        required<C, &C::animationMs>("animationMs"),
        required<C, &C::focusFollowsMouse>("focusFollowsMouse"),
        required<C, &C::borderEnabled>("borderEnabled"),
        required<C, &C::dimInactive>("dimInactive"),
        required<C, &C::reducedMotion>("reducedMotion"),
        required<C, &C::trackpadGestures>("trackpadGestures"),
        required<C, &C::modifierScroll>("modifierScroll"),
        required<C, &C::enabledDisplays>("enabledDisplays"),
        required<C, &C::displayAxes>("displayAxes"),
        optional<C, &C::workspaceAxes>("workspaceAxes"),
        required<C, &C::shortcuts>("shortcuts"),
        required<C, &C::rules>("rules"),
        optional<C, &C::mouseFollowsFocus>("mouseFollowsFocus"),
        optional<C, &C::centerMode>("centerMode"),
        optional<C, &C::edgePadding>("edgePadding"),
        optional<C, &C::gestureFingers>("gestureFingers"),
        optional<C, &C::snapToWindows>("snapToWindows"),
        optional<C, &C::dragModifier>("dragModifier"),
        optional<C, &C::borderColor>("borderColor"),
        optional<C, &C::newWindowWidth>("newWindowWidth"),
    };
    return readRecord(node, fields, out);
}

DecodeStatus readValue(const Node& node, EngineState::Frame& out) {
    using F = EngineState::Frame;
    static constexpr std::array<Field<F>, 4> fields = {
        required<F, &F::x>("x"), required<F, &F::y>("y"), required<F, &F::width>("width"),
        required<F, &F::height>("height")};
    return readRecord(node, fields, out);
}

DecodeStatus readValue(const Node& node, EngineState::Group& out) {
    using G = EngineState::Group;
    static constexpr std::array<Field<G>, 15> fields = {
        required<G, &G::id>("id"),
        required<G, &G::windowIds>("windowIds"),
        required<G, &G::tabbed>("tabbed"),
        required<G, &G::focused>("focused"),
        required<G, &G::frame>("frame"),
        required<G, &G::displayId>("displayId"),
        optional<G, &G::spaceId>("spaceId"),
        optional<G, &G::axis>("axis"),
        optional<G, &G::visible>("visible"),
        optional<G, &G::workspace>("workspace"),
        optional<G, &G::widthRatio>("widthRatio"),
        optional<G, &G::heightRatio>("heightRatio"),
        optional<G, &G::layoutMode>("layoutMode"),
        optional<G, &G::slot>("slot"),
        optional<G, &G::selectedWindowId>("selectedWindowId"),
    };
    return readRecord(node, fields, out);
}

DecodeStatus readValue(const Node& node, EngineState::ManagedWindow& out) {
    using W = EngineState::ManagedWindow;
    static constexpr std::array<Field<W>, 9> fields = {
        required<W, &W::id>("id"),
        required<W, &W::appName>("appName"),
        required<W, &W::bundleId>("bundleId"),
        required<W, &W::focused>("focused"),
        optional<W, &W::frame>("frame"),
        optional<W, &W::workspace>("workspace"),
        optional<W, &W::displayId>("displayId"),
        optional<W, &W::floating>("floating"),
        optional<W, &W::floatedByEngine>("floatedByEngine"),
    };
    return readRecord(node, fields, out);
}

DecodeStatus readValue(const Node& node, EngineState::Display& out) {
    using D = EngineState::Display;
    static constexpr std::array<Field<D>, 14> fields = {
        required<D, &D::id>("id"),
        required<D, &D::name>("name"),
        required<D, &D::width>("width"),
        required<D, &D::height>("height"),
        required<D, &D::axis>("axis"),
        required<D, &D::enabled>("enabled"),
        optional<D, &D::spaceId>("spaceId"),
        optional<D, &D::active>("active"),
        optional<D, &D::x>("x"),
        optional<D, &D::y>("y"),
        optional<D, &D::workspace>("workspace"),
        optional<D, &D::workspaces>("workspaces"),
        optional<D, &D::layoutMode>("layoutMode"),
        optional<D, &D::layoutSlots>("layoutSlots"),
    };
    return readRecord(node, fields, out);
}

DecodeStatus readValue(const Node& node, EngineNotice& out) {
    using N = EngineNotice;
    static constexpr std::array<Field<N>, 2> fields = {required<N, &N::code>("code"),
                                                       required<N, &N::serial>("serial")};
    return readRecord(node, fields, out);
}

DecodeStatus readValue(const Node& node, EngineState& out) {
    using S = EngineState;
    static constexpr std::array<Field<S>, 16> fields = {
        optional<S, &S::revision>("revision"),
        required<S, &S::running>("running"),
        required<S, &S::paused>("paused"),
        required<S, &S::axis>("axis"),
        optional<S, &S::layoutMode>("layoutMode"),
        optional<S, &S::layoutSlots>("layoutSlots"),
        optional<S, &S::capabilities>("capabilities"),
        optional<S, &S::focusWindowId>("focusWindowId"),
        required<S, &S::undoCount>("undoCount"),
        required<S, &S::permissionGranted>("permissionGranted"),
        required<S, &S::windows>("windows"),
        required<S, &S::displays>("displays"),
        optional<S, &S::config>("config"),
        optional<S, &S::groups>("groups"),
        optional<S, &S::captureGroups>("captureGroups"),
        optional<S, &S::notice>("notice"),
    };
    return readRecord(node, fields, out);
}

DecodeStatus readValue(const Node& node, EngineReply& out) {
    using R = EngineReply;
    static constexpr std::array<Field<R>, 5> fields = {
        required<R, &R::id>("id"), required<R, &R::version>("version"), required<R, &R::ok>("ok"),
        optional<R, &R::state>("state"), optional<R, &R::error>("error")};
    return readRecord(node, fields, out);
}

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

coding::Decoded<EngineState> decodeEngineState(std::string_view text) {
    return state_reading::decodeDocument<EngineState>(text);
}

}  // namespace korvix_app::engine_link
