#pragma once
// The window server as a whole, answering from plain fields and recording the
// calls that change something, for model tests without a desktop.

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/manager/window_manager_api.h"

namespace korvix_engine::testing {

namespace macos = platform::macos;

class FakeWindowManager final : public manager::WindowManagerApi {
public:
    using Watch = std::function<manager::EngineResult<std::unique_ptr<platform::ConfigFileWatcher>>(
        const std::filesystem::path&)>;

    // Answers. A Space missing from `spaces` cannot be listed.
    std::map<macos::SpaceId, std::vector<macos::WindowId>> spaces;
    std::optional<std::vector<macos::WindowId>> on_screen;
    // The Space each display shows; a display missing here has none that can be read.
    std::map<macos::DisplayId, macos::SpaceId> shown_spaces;
    std::atomic<int> space_reads{0};  // the readers may ask from any thread
    // The display set: the next scripted reads first, then `displays` on every read.
    std::vector<manager::DisplaySpaces> displays;
    std::vector<std::vector<manager::DisplaySpaces>> next_reads;
    // The display of the active menu bar; none: it cannot be read.
    std::optional<macos::DisplayId> active_display = 1;
    // Displays whose current Space is a native full-screen one.
    std::vector<macos::DisplayId> full_screen_displays;
    // Windows the window server no longer has ordered in.
    std::vector<macos::WindowId> ordered_out;
    Watch watch;  // none: every watch fails
    // The window under the pointer, whatever the point; none: the hit test fails.
    std::optional<macos::WindowId> under_pointer;
    std::map<macos::WindowId, std::vector<macos::WindowId>> associated;
    std::optional<macos::Point> cursor;  // none: the pointer cannot be read

    // Records.
    std::vector<std::pair<std::vector<macos::WindowId>, float>> dims;
    std::vector<std::filesystem::path> watched;
    std::vector<macos::Point> hit_tests;
    std::vector<macos::WindowId> ordered_out_questions;
    std::vector<std::pair<std::int32_t, std::int32_t>> warps;
    int display_reads = 0;
    int quits = 0;

    manager::EngineResult<std::unique_ptr<manager::ApplicationApi>> new_application(
        const manager::ProcessApi&) override {
        return korvix::fail(manager::EngineError::not_found("no applications here"));
    }
    std::vector<macos::WindowId> get_associated_windows(macos::WindowId window) override {
        auto found = associated.find(window);
        return found == associated.end() ? std::vector<macos::WindowId>{} : found->second;
    }
    std::vector<manager::DisplaySpaces> present_displays() override {
        ++display_reads;
        if (next_reads.empty()) return displays;
        std::vector<manager::DisplaySpaces> read = std::move(next_reads.front());
        next_reads.erase(next_reads.begin());
        return read;
    }
    manager::EngineResult<macos::DisplayId> active_display_id() override {
        if (!active_display) return korvix::fail(manager::EngineError::not_found("no active display"));
        return *active_display;
    }
    manager::EngineResult<macos::SpaceId> active_display_space(macos::DisplayId display) override {
        ++space_reads;
        auto found = shown_spaces.find(display);
        if (found == shown_spaces.end()) return korvix::fail(manager::EngineError::not_found("no Space"));
        return found->second;
    }
    bool is_fullscreen_space(macos::DisplayId display) override {
        return std::find(full_screen_displays.begin(), full_screen_displays.end(), display) !=
               full_screen_displays.end();
    }
    void warp_mouse(std::int32_t x, std::int32_t y) override { warps.emplace_back(x, y); }
    manager::EngineResult<manager::ApplicationWindows> existing_application_window_list(
        manager::ApplicationApi&, std::span<const macos::SpaceId>, const config::Config&) override {
        return manager::ApplicationWindows{};
    }
    manager::EngineResult<macos::WindowId> find_window_at_point(macos::Point point) override {
        hit_tests.push_back(point);
        if (!under_pointer) return korvix::fail(manager::EngineError::not_found("no window there"));
        return *under_pointer;
    }
    manager::EngineResult<std::vector<macos::WindowId>> windows_in_space(macos::SpaceId space) override {
        auto found = spaces.find(space);
        if (found == spaces.end()) return korvix::fail(manager::EngineError::not_found("no such Space"));
        return found->second;
    }
    bool is_window_ordered_out(macos::WindowId window) override {
        ordered_out_questions.push_back(window);
        return std::find(ordered_out.begin(), ordered_out.end(), window) != ordered_out.end();
    }
    manager::EngineStatus quit() override {
        ++quits;
        return {};
    }
    manager::EngineResult<std::unique_ptr<platform::ConfigFileWatcher>> watch_config_file(
        const std::filesystem::path& path) override {
        watched.push_back(path);
        if (!watch) return korvix::fail(manager::EngineError::not_found("no watcher"));
        return watch(path);
    }
    std::optional<macos::Point> cursor_position() override { return cursor; }
    void dim_windows(std::span<const macos::WindowId> windows, float level) override {
        dims.emplace_back(std::vector<macos::WindowId>(windows.begin(), windows.end()), level);
    }
    std::optional<std::vector<macos::WindowId>> on_screen_window_ids() override {
        ++on_screen_reads;
        return on_screen;
    }
    std::function<std::optional<std::vector<macos::WindowId>>()> on_screen_window_ids_reader() override {
        if (off_thread_reader) return off_thread_reader;
        return WindowManagerApi::on_screen_window_ids_reader();
    }
    int on_screen_reads = 0;
    // What the task pool is handed to read the list with; none: this fake answers.
    std::function<std::optional<std::vector<macos::WindowId>>()> off_thread_reader;
};

}  // namespace korvix_engine::testing
