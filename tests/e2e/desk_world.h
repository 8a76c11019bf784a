#pragma once
// The desktop the desk tests capture and bring back: Mail and Notes on the
// built-in display, Code on an external one to its right, each installed so a
// desk can open it again after it quit.

#include <array>
#include <filesystem>
#include <string>

#include "engine/formats/tests/scratch_folder.h"
#include "tests/e2e/desktop_daemon.h"

namespace korvix::e2e {

constexpr const char* kDeskWorld = R"({
  "displays": [{"width": 1728, "height": 1117, "menuBarHeight": 37},
               {"x": 1728, "y": 0, "width": 1920, "height": 1080, "menuBarHeight": 24}],
  "apps": [
    {"bundleId": "com.example.mail", "name": "Mail", "windows": [{"title": "Mail", "frame": [100, 100, 600, 400]}]},
    {"bundleId": "com.example.notes", "name": "Notes", "windows": [{"title": "Notes", "frame": [300, 200, 600, 400]}]},
    {"bundleId": "com.example.code", "name": "Code", "windows": [{"title": "Code", "frame": [1900, 100, 800, 600]}]}
  ]})";

struct DeskApp {
    std::string bundle;
    std::string name;
    std::uint32_t display;  // where the world opens its window
};

inline const std::array<DeskApp, 3> kDeskApps = {DeskApp{"com.example.mail", "Mail", 1},
                                                 DeskApp{"com.example.notes", "Notes", 1},
                                                 DeskApp{"com.example.code", "Code", 2}};

// The world written in the folder, as a world file for `korvix-sim serve`.
inline std::string desk_world_file(const korvix_engine::formats::testing::ScratchFolder& folder) {
    korvix_engine::formats::testing::put_file(folder / "world.json", kDeskWorld);
    return (folder / "world.json").string();
}

inline void install_desk_apps(DesktopDaemon& desktop) {
    for (const DeskApp& app : kDeskApps)
        desktop.drive({"install-app", "--bundle-id", app.bundle, "--name", app.name});
}

}  // namespace korvix::e2e
