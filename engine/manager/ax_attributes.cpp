#include "engine/manager/ax_attributes.h"

#include "engine/platform/error_texts.h"

namespace korvix_engine::manager {

namespace {

EngineError missing(std::string_view attribute) {
    return EngineError::invalid_input("nullptr while getting attribute " + std::string(attribute) + ".");
}

template <class T>
EngineResult<T> typed(macos::AccessibilityPort& ax, const macos::AxElement& element,
                      std::string_view attribute) {
    auto value = get_attribute(ax, element, attribute);
    if (!value) return korvix::fail(std::move(value).error());
    if (auto* typed_value = std::get_if<T>(&*value)) return std::move(*typed_value);
    return korvix::fail(missing(attribute));
}

}  // namespace

EngineResult<macos::AxValue> get_attribute(macos::AccessibilityPort& ax, const macos::AxElement& element,
                                           std::string_view attribute, std::string_view context) {
    auto result = ax.copy_attribute_value(element, attribute);
    if (result.error != macos::ax_error::success)
        return korvix::fail(platform::macos_error(context, result.error));
    if (std::holds_alternative<std::monostate>(result.value)) return korvix::fail(missing(attribute));
    return std::move(result.value);
}

EngineResult<std::string> get_text_attribute(macos::AccessibilityPort& ax, const macos::AxElement& element,
                                             std::string_view attribute) {
    return typed<std::string>(ax, element, attribute);
}

EngineResult<bool> get_bool_attribute(macos::AccessibilityPort& ax, const macos::AxElement& element,
                                      std::string_view attribute) {
    return typed<bool>(ax, element, attribute);
}

EngineResult<macos::AxElement> get_element_attribute(macos::AccessibilityPort& ax,
                                                     const macos::AxElement& element,
                                                     std::string_view attribute) {
    auto value = typed<macos::AxElement>(ax, element, attribute);
    if (value && !*value) return korvix::fail(missing(attribute));
    return value;
}

EngineResult<std::vector<macos::AxElement>> get_element_list_attribute(
    macos::AccessibilityPort& ax, const macos::AxElement& element, std::string_view attribute) {
    return typed<std::vector<macos::AxElement>>(ax, element, attribute);
}

EngineResult<macos::WindowId> ax_window_id(macos::AccessibilityPort& ax, const macos::AxElement& element) {
    const auto result = ax.window_id(element);
    if (result.error != macos::ax_error::success || result.window_id == 0)
        return korvix::fail(platform::unable_to_get_window_id(element.address()));
    return result.window_id;
}

}  // namespace korvix_engine::manager
