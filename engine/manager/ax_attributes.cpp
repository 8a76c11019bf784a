/*
 * Reads accessibility attributes and turns what the port replies into either a value or one
 * EngineError. Single and batched reads meet in attribute_answer, which judges the error code
 * first and an absent value second; typed_answer then checks that the value has the type asked
 * for. A caller therefore sees the same kinds of failure whichever way the read was made. Nothing
 * is kept between calls.
 */
#include "engine/manager/ax_attributes.h"

#include "engine/platform/error_texts.h"

namespace korvix_engine::manager {

namespace {

EngineError missing(std::string_view attribute) {
    return EngineError::invalid_input("nullptr while getting attribute " + std::string(attribute) + ".");
}

// A value of the wrong type fails exactly like an absent one. If T is bool and the answer holds a
// string, get_if gives null and the error names the attribute. The value is the function's own
// copy, so its content can be moved out.
template <class T>
EngineResult<T> typed_answer(EngineResult<macos::AxValue> value, std::string_view attribute) {
    if (!value) return korvix::fail(std::move(value).error());
    if (auto* typed_value = std::get_if<T>(&*value)) return std::move(*typed_value);
    return korvix::fail(missing(attribute));
}

template <class T>
EngineResult<T> typed(macos::AccessibilityPort& ax, const macos::AxElement& element,
                      std::string_view attribute) {
    return typed_answer<T>(get_attribute(ax, element, attribute), attribute);
}

}  // namespace

// The error code is tested first, so the value of a failed read is not looked at. A monostate is a
// read that succeeded but brought nothing.
EngineResult<macos::AxValue> attribute_answer(macos::AxAttributeResult result, std::string_view attribute,
                                              std::string_view context) {
    if (result.error != macos::ax_error::success)
        return korvix::fail(platform::macos_error(context, result.error));
    if (std::holds_alternative<std::monostate>(result.value)) return korvix::fail(missing(attribute));
    return std::move(result.value);
}

EngineResult<macos::AxValue> get_attribute(macos::AccessibilityPort& ax, const macos::AxElement& element,
                                           std::string_view attribute, std::string_view context) {
    return attribute_answer(ax.copy_attribute_value(element, attribute), attribute, context);
}

// Answers come back in the order of the attributes and in the same number, even on failure. If
// three are asked for and two values arrive, the reply is marked as failed and the caller gets
// three errors.
std::vector<EngineResult<macos::AxValue>> get_attributes(macos::AccessibilityPort& ax,
                                                         const macos::AxElement& element,
                                                         std::span<const std::string> attributes,
                                                         std::string_view context) {
    macos::AxAttributeValues read = ax.copy_multiple_attribute_values(element, attributes);
    // A reply of another length than asked for is the call's failure too.
    if (read.error == macos::ax_error::success && read.values.size() != attributes.size())
        read.error = macos::ax_error::failure;
    std::vector<EngineResult<macos::AxValue>> answers;
    answers.reserve(attributes.size());
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        // Tested before values is indexed, because on failure that list may be shorter than
        // attributes.
        if (read.error != macos::ax_error::success)
            answers.push_back(korvix::fail(platform::macos_error(context, read.error)));
        else
            answers.push_back(attribute_answer(std::move(read.values[i]), attributes[i], context));
    }
    return answers;
}

EngineResult<std::string> text_answer(EngineResult<macos::AxValue> answer, std::string_view attribute) {
    return typed_answer<std::string>(std::move(answer), attribute);
}

EngineResult<std::string> get_text_attribute(macos::AccessibilityPort& ax, const macos::AxElement& element,
                                             std::string_view attribute) {
    return typed<std::string>(ax, element, attribute);
}

EngineResult<bool> get_bool_attribute(macos::AccessibilityPort& ax, const macos::AxElement& element,
                                      std::string_view attribute) {
    return typed<bool>(ax, element, attribute);
}

// An answer can have the right type and still hold an empty element. That counts as missing too,
// so a successful result can be used without a further test.
EngineResult<macos::AxElement> get_element_attribute(macos::AccessibilityPort& ax,
                                                     const macos::AxElement& element,
                                                     std::string_view attribute) {
    auto value = typed<macos::AxElement>(ax, element, attribute);
    if (value && !*value) return korvix::fail(missing(attribute));
    return value;
}

// An application with an empty list gives success with no elements, which stays distinct from a
// failed read.
EngineResult<std::vector<macos::AxElement>> get_element_list_attribute(
    macos::AccessibilityPort& ax, const macos::AxElement& element, std::string_view attribute) {
    return typed<std::vector<macos::AxElement>>(ax, element, attribute);
}

// Number 0 is a failure even when the call reports success, which keeps 0 free to mean no window
// elsewhere, as in window_of.
EngineResult<macos::WindowId> ax_window_id(macos::AccessibilityPort& ax, const macos::AxElement& element) {
    const auto result = ax.window_id(element);
    if (result.error != macos::ax_error::success || result.window_id == 0)
        return korvix::fail(platform::unable_to_get_window_id(element.address()));
    return result.window_id;
}

}  // namespace korvix_engine::manager
