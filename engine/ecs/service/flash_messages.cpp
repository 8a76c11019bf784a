/*
 * Each run reduces the live messages to one and redraws it in a single overlay window whose handle
 * stays in the FlashMessageWindow resource between runs. Expired and superseded messages are
 * despawned through commands, while the window is changed directly through the UI port. The fade
 * comes from running again: every pass computes the opacity from the timer and builds a new view
 * with it.
 */
#include "engine/ecs/service/flash_messages.h"

#include <string>
#include <vector>

#include "engine/ecs/focus/decoration_layout.h"
#include "engine/platform/overlay_geometry.h"
#include "engine/platform/overlay_windows.h"

namespace korvix_engine::service {

namespace flash_messages_detail {

namespace macos = platform::macos;

// Above the dimming overlays, which sit at the floating level.
constexpr int kFlashWindowLevel = 4;

// Forgets the handle even when there are no ports to close the window through; with no window held
// it does nothing, so callers may repeat it.
void release_flash_window(model::FlashMessageWindow& slot) {
    if (!slot.window) return;
    if (slot.ports) {
        slot.ports->ui().window_order_out(*slot.window);
        slot.ports->ui().window_release(*slot.window);
    }
    slot.window.reset();
}

// The error is queued because the calling system holds no World; the text moves into the closure,
// which outlives this call.
void report(ecs::Commands& commands, std::string message) {
    commands.queue([message = std::move(message)](ecs::World& world) { world.report_error(message); });
}

}  // namespace flash_messages_detail


void show_flash_messages(ecs::Query<Entity, ecs::Ref<model::FlashMessage>, model::Timeout> messages,
                         ecs::Query<model::Display, ecs::With<model::ActiveDisplayMarker>> active_display,
                         ecs::ResMut<model::FlashMessageWindow> slot, ecs::Commands commands) {
    using namespace flash_messages_detail;
    if (messages.is_empty()) {
        // The timers despawn a message when it runs out: its window goes with it.
        if (slot.get().window) release_flash_window(*slot);
        return;
    }
    // Without exactly one active display the messages and any window stay as they are, and the
    // next run tries again.
    auto display = active_display.single();
    if (!display) {
        report(commands, "show_flash_messages: " + display.error().message);
        return;
    }

    struct Live {
        Entity entity;
        const model::FlashMessage* message;
        const model::Timeout* timeout;
    };
    // Both vectors are filled in step, so the index chosen from the candidates also selects the
    // entry in live.
    std::vector<Live> live;
    std::vector<focus::FlashCandidate> candidates;
    for (auto [entity, message, timeout] : messages) {
        if (timeout.timer.finished()) {
            commands.entity(entity).try_despawn();
            continue;
        }
        live.push_back({entity, &message.get(), &timeout});
        candidates.push_back({timeout.timer.remaining(), message.last_changed()});
    }
    const std::optional<std::size_t> kept = focus::newest_flash(candidates);
    // With three live messages and kept at 2, entries 0 and 1 go.
    for (std::size_t i = 0; i < live.size(); ++i)
        if (i != kept) commands.entity(live[i].entity).try_despawn();
    if (!kept) {
        release_flash_window(*slot);
        return;
    }
    if (!slot.get().ports) return;  // nowhere to draw

    macos::Ports& ports = *slot.get().ports;
    const model::FlashMessage& message = *live[*kept].message;
    const model::Timeout& timeout = *live[*kept].timeout;
    const float opacity = focus::flash_opacity(timeout.timer.elapsed(), timeout.timer.duration());
    const std::size_t length = focus::code_point_count(message.text);
    const bool short_text = length <= focus::short_flash_limit;
    const double text_width = short_text ? 0.0 : ports.ui().measure_text(message.text, macos::Font{focus::flash_font_size}).width;
    const layout::Size size = focus::flash_size(length, text_width);

    const model::Display& screen = **display;
    const layout::Point origin = focus::flash_origin(manager::display::frame_below_menu_bar(screen), size);
    // AppKit measures upwards from the bottom of the primary screen, so the flip needs that
    // screen's height even when the message shows on another display.
    const macos::Rect frame = platform::to_appkit(
        macos::Rect{{double(origin.x), double(origin.y)}, {double(size.width), double(size.height)}},
        platform::primary_screen_height(ports.displays()));
    const macos::ViewSpec view = platform::new_flash_message_view(
        macos::Rect{{0, 0}, {double(size.width), double(size.height)}}, message.text, short_text, opacity);

    macos::UiPort& ui = ports.ui();
    // The frame is set again on reuse because the text, and so the size, may differ from the last
    // pass.
    if (slot.get().window) {
        ui.window_set_content_view(*slot.get().window, view);
        ui.window_set_frame(*slot.get().window, frame, true);
        ui.window_order_front(*slot.get().window);
        return;
    }
    const macos::OverlayWindowRef window = platform::new_overlay_window(ui, frame);
    ui.window_set_level(window, kFlashWindowLevel);
    ui.window_set_content_view(window, view);
    ui.window_order_front(window);
    // Without the stored handle the next pass would open a second window and this one could not be
    // released.
    slot->window = window;
}

}  // namespace korvix_engine::service
