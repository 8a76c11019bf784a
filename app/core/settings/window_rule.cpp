/*
 * Reads window rules from JSON, writes them back, and changes a list of rules so that an
 * application's windows are tiled. Decoding stops at the first required key that fails and then
 * reads the optional ones; encoding leaves out unset fields, which decoding takes as absent, so
 * the two fit together. Enrolling works on a copy and returns it.
 */
#include "app/core/settings/window_rule.h"

namespace korvix_app::settings {

namespace json = korvix::json;

coding::Decoded<WindowRule> WindowRule::decode(const json::Node& node) {
    // Reading fields makes sense only on an object, so any other node is turned away first.
    if (auto object = coding::expectObject(node); !object) return korvix::fail(std::move(object).error());
    WindowRule rule;
    auto id = coding::readRequiredField(node, "id", coding::readUuid);
    if (!id) return korvix::fail(std::move(id).error());
    rule.id = *id;
    auto bundle = coding::readRequiredField(node, "bundleIdentifier", coding::readString);
    if (!bundle) return korvix::fail(std::move(bundle).error());
    rule.bundleIdentifier = std::move(*bundle);
    auto floating = coding::readRequiredField(node, "floating", coding::readBool);
    if (!floating) return korvix::fail(std::move(floating).error());
    rule.floating = *floating;
    auto width = coding::readRequiredField(node, "preferredWidth", coding::readNumber);
    if (!width) return korvix::fail(std::move(width).error());
    rule.preferredWidth = *width;

    // The list is built in full before the loop starts, so all seven fields are read even if the
    // first one fails. The loop then reports the earliest failure, and the partly filled rule is
    // dropped.
    for (auto status : {
             coding::readOptionalField(node, "index", rule.index, coding::readInteger),
             coding::readOptionalField(node, "grid", rule.grid, coding::readString),
             coding::readOptionalField(node, "dontFocus", rule.dontFocus, coding::readBool),
             coding::readOptionalField(node, "titleRegex", rule.titleRegex, coding::readString),
             coding::readOptionalField(node, "displayId", rule.displayId, coding::readUInt32),
             coding::readOptionalField(node, "heightRatio", rule.heightRatio, coding::readNumber),
             coding::readOptionalField(node, "workspace", rule.workspace, coding::readInteger),
         }) {
        if (!status) return korvix::fail(std::move(status).error());
    }
    return rule;
}

json::Value WindowRule::encode() const {
    json::Object object;
    object.set("id", id.text());
    object.set("bundleIdentifier", bundleIdentifier);
    object.set("floating", floating);
    object.set("preferredWidth", preferredWidth);
    // An unset field gets no key at all, not a null.
    if (index) object.set("index", *index);
    if (grid) object.set("grid", *grid);
    if (dontFocus) object.set("dontFocus", *dontFocus);
    if (titleRegex) object.set("titleRegex", *titleRegex);
    if (displayId) object.set("displayId", *displayId);
    if (heightRatio) object.set("heightRatio", *heightRatio);
    if (workspace) object.set("workspace", *workspace);
    return object;
}

std::vector<WindowRule> enrolling(const std::vector<WindowRule>& rules, std::string_view bundleIdentifier) {
    std::vector<WindowRule> out = rules;
    bool matched = false;
    for (WindowRule& rule : out) {
        // Identifiers are compared exactly, so "com.App" does not match "com.app". A rule with a
        // title pattern covers only some windows and is left as it is.
        if (rule.bundleIdentifier != bundleIdentifier || rule.titleRegex) continue;
        rule.floating = false;
        rule.grid.reset();
        // No break here: several rules may match, and each of them has to stop floating.
        matched = true;
    }
    // Also reached when the application has only titled rules, which do not cover its other
    // windows.
    if (!matched) {
        WindowRule rule;
        rule.id = ids::Uuid::random();
        rule.bundleIdentifier = std::string(bundleIdentifier);
        rule.floating = false;
        // Has to be set, since the field starts at 0; matched rules keep the width they had.
        rule.preferredWidth = 0.6;
        out.push_back(std::move(rule));
    }
    return out;
}

}  // namespace korvix_app::settings
