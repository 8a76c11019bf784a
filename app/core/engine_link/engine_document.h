#pragma once
// The engine configuration document (schema 2, 27 keys) made from the user's
// configuration: the content of engine-config.json, of a validation copy, and
// the arguments of "configure".

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/settings/app_configuration.h"
#include "base/json/value.h"

namespace korvix_app::engine_link {

// The document for the displays connected now. Whole-number keys take the
// value truncated toward zero; reduced motion sends no animation time.
korvix::json::Object engineDictionary(const settings::AppConfiguration& configuration,
                                      const std::vector<std::uint32_t>& connectedDisplays);

// "ctrl+alt+h" → "ctrl + alt - h"; a text that is no chord is lower-cased and
// split at "+", its last piece the key.
std::string engineChord(std::string_view chord);

// bundleId and floating always; widthRatio only for a tiled rule; each
// optional key only when set. The rule's id stays with the application.
korvix::json::Object engineRule(const settings::WindowRule& rule);

// The displays the engine manages: empty (all) when none is switched off;
// otherwise the connected ones not switched off, or [0] (none) when that
// leaves nothing.
std::vector<std::uint32_t> managedDisplayIDs(const std::map<std::string, bool>& enabledDisplays,
                                             const std::vector<std::uint32_t>& connected);

}  // namespace korvix_app::engine_link
