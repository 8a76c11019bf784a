#include "engine/ecs/service/desktop_readings.h"

#include <functional>

#include "ecs/query.h"
#include "ecs/task_pool.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"

namespace korvix_engine::service {

std::optional<std::uint64_t> DesktopReadings::space_of(std::uint32_t display) const {
    for (const auto& [id, space] : spaces)
        if (id == display) return space;
    return std::nullopt;
}

std::vector<std::uint32_t> display_ids(ecs::World& world) {
    std::vector<std::uint32_t> ids;
    for (const model::Display& display : ecs::Query<model::Display>(world)) ids.push_back(display.id);
    return ids;
}

// Shared with the workers. The window manager and the trust query are the
// world's; the reading is always read (or dropped, which reads it) before the
// world lets them go.
struct DesktopReading::Questions {
    std::vector<std::uint32_t> displays;
    manager::WindowManagerApi* window_manager = nullptr;
    std::function<bool()> trust;
    DesktopReadings answers;

    // Item 0 is the permission, item 1 + n the Space of display n.
    void ask(std::size_t item) {
        if (item == 0) {
            answers.trusted = trust && trust();
            return;
        }
        auto& [display, space] = answers.spaces[item - 1];
        if (window_manager != nullptr)
            if (auto shown = window_manager->active_display_space(display)) space = *shown;
    }
};

std::shared_ptr<DesktopReading::Questions> DesktopReading::questions_of(ecs::World& world) {
    auto questions = std::make_shared<DesktopReading::Questions>();
    questions->displays = display_ids(world);
    for (std::uint32_t display : questions->displays) questions->answers.spaces.emplace_back(display, std::nullopt);
    if (const auto* manager = world.resource<model::WindowManager>()) questions->window_manager = manager->api.get();
    if (const auto* trust = world.resource<model::AccessibilityTrust>()) questions->trust = trust->query;
    return questions;
}

DesktopReading::DesktopReading(ecs::World& world)
    : questions_(questions_of(world)),
      asking_(world.resource<ecs::TaskPool>(), 1 + questions_->displays.size(),
              [questions = questions_.get()](std::size_t item) { questions->ask(item); }) {}

DesktopReading::DesktopReading(DesktopReading&&) noexcept = default;
DesktopReading::~DesktopReading() = default;

const std::vector<std::uint32_t>& DesktopReading::displays() const { return questions_->displays; }

DesktopReadings DesktopReading::read() {
    asking_.finish();
    return std::move(questions_->answers);
}

DesktopReadings read_desktop(ecs::World& world) { return DesktopReading(world).read(); }

void read_desktop_ahead(ecs::World& world) {
    DesktopReadingAhead& ahead = world.init_resource<DesktopReadingAhead>();
    if (!ahead.reading) ahead.reading.emplace(world);
}

DesktopReadings take_desktop_readings(ecs::World& world) {
    std::optional<DesktopReading> started;
    if (auto ahead = world.resource_mut<DesktopReadingAhead>()) {
        std::optional<DesktopReading>& running = ahead.bypass_change_detection().reading;
        if (running) started.emplace(std::move(*running));
        running.reset();
    }
    if (started && started->displays() == display_ids(world)) return started->read();
    started.reset();
    return read_desktop(world);
}

}  // namespace korvix_engine::service
