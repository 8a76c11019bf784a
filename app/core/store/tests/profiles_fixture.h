#pragma once
// The store fixture with a scripted Dock (run on the test's scheduler like
// every Dock call), applications that can be opened, quit and give windows,
// and a boot time.

#include <fstream>
#include <iterator>
#include <set>

#include "app/core/dock/tests/scripted_dock.h"
#include "app/core/store/tests/store_fixture.h"

namespace korvix_app::store::testing {

inline std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ProfilesFixture : StoreFixture {
    std::shared_ptr<dock::testing::ScriptedDock> dock = std::make_shared<dock::testing::ScriptedDock>();
    std::set<std::string, std::less<>> runningApps;
    std::set<std::string, std::less<>> installedApps;
    // Applications that refuse to quit (a save dialog) until the test says so.
    std::set<std::string, std::less<>> refusesToQuit;
    std::vector<std::string> launched, terminated;
    // The windows an application brings when it opens.
    std::map<std::string, std::vector<EngineState::ManagedWindow>> windowsOnLaunch;
    std::map<std::int64_t, std::string> titles;
    int titleReadings = 0;
    std::optional<runtime::WallTime> bootedAt;
    // The open panels shown, and what the user picks in the next one (none cancels).
    std::vector<OpenPanelRequest> openPanels;
    std::optional<std::filesystem::path> openPanelChoice;

    AppEnvironment environment() override {
        AppEnvironment e = StoreFixture::environment();
        e.chooseOpenFile = [this](const OpenPanelRequest& request) {
            openPanels.push_back(request);
            return openPanelChoice;
        };
        e.dockStore = dock;
        e.dockQueue = &scheduler;
        e.desk.runningApps = [this] { return runningApps; };
        e.desk.isInstalled = [this](const std::string& id) { return installedApps.contains(id); };
        e.desk.launch = [this](std::string id) -> runtime::Task<bool> {
            launched.push_back(id);
            if (!installedApps.contains(id)) co_return false;
            runningApps.insert(id);
            if (auto windows = windowsOnLaunch.find(id); windows != windowsOnLaunch.end()) {
                EngineState next = engine->held;
                for (const auto& w : windows->second) {
                    next.windows.push_back(w);
                    next.groups->push_back(engine_link::testing::column("g" + std::to_string(w.id), {w.id}, 0));
                }
                engine->change(next);
            }
            co_return true;
        };
        e.desk.terminate = [this](const std::string& id) {
            terminated.push_back(id);
            if (!refusesToQuit.contains(id)) runningApps.erase(id);
        };
        e.desk.titles = [this](std::vector<EngineState::ManagedWindow> windows) -> runtime::Task<desks::WindowTitleMap> {
            ++titleReadings;
            desks::WindowTitleMap found;
            for (const auto& w : windows) {
                if (auto title = titles.find(w.id); title != titles.end()) found[w.id] = title->second;
            }
            co_return found;
        };
        e.desk.bootTime = [this] { return bootedAt; };
        return e;
    }
    // Lets every queued job and the tasks it starts run, in virtual time.
    void settle(runtime::Duration d = std::chrono::seconds(1)) { advance(d); }

    // A profile of the library after a change, by id.
    const settings::LayoutProfile& profile(const ids::Uuid& id) const {
        for (const auto& p : store->settings().profiles)
            if (p.id == id) return p;
        throw std::logic_error("no such profile");
    }
    ids::Uuid addProfile(std::string name, std::optional<dock::ProfileDock> profileDock = std::nullopt,
                         std::optional<desks::WorkDesk> desk = std::nullopt) {
        auto p = settings::LayoutProfile::make(ids::Uuid::random(), std::move(name), store->settings().configuration);
        p.dock = std::move(profileDock);
        p.desk = std::move(desk);
        store->updateSettings([&](settings::PersistedSettings& s) { s.profiles.push_back(p); });
        return p.id;
    }
};

}  // namespace korvix_app::store::testing
