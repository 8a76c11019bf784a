#pragma once
// Reading accessibility attributes: the one reader every window and application
// operation shares, and its typed forms.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/manager/macos_alias.h"
#include "engine/platform/engine_result.h"
#include "engine/platform/macos/accessibility_port.h"

namespace korvix_engine::manager {

using platform::EngineError;
using platform::EngineResult;
using platform::EngineStatus;

inline constexpr std::string_view kGetAttribute = "korvix_engine::util::AXUIAttributes::get_attribute";

// A failed read is Generic "<context>: MacOS Error Code: <code>"; a read without a
// value (or a value of another type than asked for) is InvalidInput
// "nullptr while getting attribute <attribute>.".
EngineResult<macos::AxValue> get_attribute(macos::AccessibilityPort& ax, const macos::AxElement& element,
                                           std::string_view attribute,
                                           std::string_view context = kGetAttribute);
EngineResult<std::string> get_text_attribute(macos::AccessibilityPort& ax, const macos::AxElement& element,
                                             std::string_view attribute);
EngineResult<bool> get_bool_attribute(macos::AccessibilityPort& ax, const macos::AxElement& element,
                                      std::string_view attribute);
EngineResult<macos::AxElement> get_element_attribute(macos::AccessibilityPort& ax,
                                                     const macos::AxElement& element,
                                                     std::string_view attribute);
EngineResult<std::vector<macos::AxElement>> get_element_list_attribute(
    macos::AccessibilityPort& ax, const macos::AxElement& element, std::string_view attribute);

// Several attributes of one element in one read: each answer is what
// get_attribute would give for that attribute alone; a call that fails as a
// whole fails every answer.
std::vector<EngineResult<macos::AxValue>> get_attributes(macos::AccessibilityPort& ax,
                                                         const macos::AxElement& element,
                                                         std::span<const std::string> attributes,
                                                         std::string_view context = kGetAttribute);
// One answer of a read as get_attribute gives it.
EngineResult<macos::AxValue> attribute_answer(macos::AxAttributeResult result, std::string_view attribute,
                                              std::string_view context = kGetAttribute);
// One such answer as text, as get_text_attribute gives it.
EngineResult<std::string> text_answer(EngineResult<macos::AxValue> answer, std::string_view attribute);

// The window number an element carries; InvalidInput "...ax_window_id: Unable to
// get window id from element 0x...." when it has none.
EngineResult<macos::WindowId> ax_window_id(macos::AccessibilityPort& ax, const macos::AxElement& element);

}  // namespace korvix_engine::manager
