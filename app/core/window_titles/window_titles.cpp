/*
 * Finds titles by going from the wanted windows to their bundles, from each bundle to its running
 * applications, and from each application to its window elements, which are matched back by window
 * number. Trust and the window-number lookup are checked before any application is asked. After
 * that, a failed step skips one application or one window and the loop goes on.
 */
#include "app/core/window_titles/window_titles.h"

#include <set>
#include <variant>

namespace korvix_app::window_titles {

std::map<std::int64_t, std::string> WindowTitles::readTitles(
    const std::vector<engine_link::EngineState::ManagedWindow>& windows) {
    std::map<std::int64_t, std::string> titles;
    // Asked on every call and ahead of the lookup, so trust granted later takes effect on the same
    // object.
    if (!accessibility_.isProcessTrusted()) return titles;
    // Calls may come from several threads; call_once makes one of them ask and the others wait
    // until the answer is stored.
    std::call_once(lookup_, [&] { lookupAvailable_ = accessibility_.windowNumberLookupAvailable(); });
    if (!lookupAvailable_) return titles;

    std::set<std::int64_t> wanted;
    std::set<std::string> bundles;
    for (const auto& window : windows) {
        wanted.insert(window.id);
        bundles.insert(window.bundleId);
    }
    for (const std::string& bundle : bundles) {
        for (const ports::RunningApplication& app : workspace_.runningApplicationsWithBundleIdentifier(bundle)) {
            ports::AxElement element = accessibility_.createApplication(app.pid);
            accessibility_.setMessagingTimeout(element, messagingTimeoutSeconds);
            auto list = accessibility_.copyAttributeValue(element, ports::ax_attribute::windows);
            const auto* elements = std::get_if<std::vector<ports::AxElement>>(&list.value);
            if (list.error != ports::ax_error::success || !elements) continue;
            for (const ports::AxElement& window : *elements) {
                auto number = accessibility_.windowNumber(window);
                if (number.error != ports::ax_error::success) continue;
                // Tested before the title is requested, which saves a blocking call for each
                // window nobody wants.
                if (!wanted.contains(std::int64_t(number.windowID))) continue;
                auto title = accessibility_.copyAttributeValue(window, ports::ax_attribute::title);
                const auto* text = std::get_if<std::string>(&title.value);
                if (title.error != ports::ax_error::success || !text || text->empty()) continue;
                titles[std::int64_t(number.windowID)] = *text;
            }
        }
    }
    return titles;
}

}  // namespace korvix_app::window_titles
