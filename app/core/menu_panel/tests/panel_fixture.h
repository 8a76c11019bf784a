#pragma once
// A store in virtual time with the panel's rows on it: what the rows are, by
// id, and what running one does.

#include <string>
#include <vector>

#include "app/core/menu_panel/menu_popover.h"
#include "app/core/store/tests/profiles_fixture.h"

namespace korvix_app::menu_panel::testing {

using namespace korvix_app::store::testing;

struct PanelFixture : ProfilesFixture {
    std::vector<std::string> events;  // "dismiss" and what the rows' hooks saw, in order
    UpdateAvailability updates;
    bool updateService = false;
    int updateChecks = 0;
    // Whether management was set to start by itself when the system prompt showed.
    std::optional<bool> flagAtPrompt;

    store::AppEnvironment environment() override {
        auto e = ProfilesFixture::environment();
        e.promptForTrust = [this] {
            ++prompts;
            flagAtPrompt = store && store->enableWhenTrusted();
            return trusted;
        };
        return e;
    }

    MenuPopover makePopover() {
        MenuPopover::Services services;
        if (updateService) services.updates = [this] { return updates; };
        services.checkForUpdates = [this] { ++updateChecks; };
        services.dismiss = [this] { events.push_back("dismiss"); };
        store->presentSettings = [this] { events.push_back("settings"); };
        store->presentFeedback = [this] { events.push_back("feedback"); };
        return MenuPopover(store, std::move(services));
    }

    static std::vector<std::vector<std::string>> ids(const MenuPopoverGroups& groups) {
        std::vector<std::vector<std::string>> out;
        for (const auto& group : groups) {
            out.emplace_back();
            for (const auto& item : group) out.back().push_back(item.id);
        }
        return out;
    }
    static const MenuPopoverItem* find(const MenuPopoverGroups& groups, std::string_view id) {
        for (const auto& group : groups)
            for (const auto& item : group)
                if (item.id == id) return &item;
        return nullptr;
    }
    static const MenuPopoverItem& row(const MenuPopoverGroups& groups, std::string_view id) {
        const auto* item = find(groups, id);
        if (item == nullptr) throw std::runtime_error("no row " + std::string(id));
        return *item;
    }
    static const MenuPopoverItem& row(const std::vector<MenuPopoverItem>& rows, std::string_view id) {
        for (const auto& item : rows)
            if (item.id == id) return item;
        throw std::runtime_error("no row " + std::string(id));
    }
};

}  // namespace korvix_app::menu_panel::testing
