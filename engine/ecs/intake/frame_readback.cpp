#include "engine/ecs/intake/frame_readback.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "base/spdlog.h"
#include "ecs/fan_out.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/layout/frame_motion.h"
#include "engine/layout/column_widening.h"

namespace korvix_engine::intake {

namespace frame_readback_detail {

namespace ev = platform::events;
namespace macos = platform::macos;
using layout::Point;
using layout::Size;

// The frame's events of type E, in order.
template <class E>
std::vector<E> events_of(ecs::MessageReader<platform::Event>& events) {
    std::vector<E> taken;
    for (const platform::Event& event : events.read())
        if (const E* e = event.get_if<E>()) taken.push_back(*e);
    return taken;
}

// Window entities by window-server id, built once per frame that has events,
// so a burst of echoes costs one pass over the windows.
std::unordered_map<macos::WindowId, Entity> windows_by_id(const ReadbackWindows& windows) {
    std::unordered_map<macos::WindowId, Entity> by_id;
    for (auto item : windows) by_id.emplace(std::get<1>(item)->id(), std::get<0>(item));
    return by_id;
}

// Whether the window's own change is in the user's hands: a window the engine
// keeps out of the layout for another reason than floating is not followed.
bool follows_user(const model::Unmanaged* unmanaged) {
    return unmanaged == nullptr || unmanaged->reason == model::Unmanaged::Floating;
}

struct StripHit {
    Entity entity;
    const model::LayoutStrip* strip = nullptr;
    std::size_t column = 0;
};

// The first strip whose columns hold the window, and the column.
template <class Strips>
std::optional<StripHit> strip_holding(const Strips& strips, Entity window) {
    for (auto item : strips) {
        const model::LayoutStrip& strip = std::get<const model::LayoutStrip&>(item);
        if (auto index = strip.index_of(window)) return StripHit{std::get<Entity>(item), &strip, *index};
    }
    return std::nullopt;
}

std::string size_text(Size s) { return fmt::format("({}, {})", s.width, s.height); }

// Calls `handle` with each event of type E in the frame and its window; events
// for ids the model does not know are skipped.
template <class E, class Handle>
void for_each_event_window(ecs::MessageReader<platform::Event>& events, const ReadbackWindows& windows,
                           Handle handle) {
    const std::vector<E> taken = events_of<E>(events);
    if (taken.empty()) return;
    const auto by_id = windows_by_id(windows);
    for (const E& event : taken) {
        const auto hit = by_id.find(static_cast<macos::WindowId>(event.window_id));
        if (hit == by_id.end()) continue;
        if (auto found = windows.get(hit->second)) handle(event, *found);
    }
}

}  // namespace frame_readback_detail


void check_resize_timeout(ecs::RemovedComponents<model::ResizeMarker> finished,
                          ecs::Query<Entity, model::Window, model::Position, ecs::Mut<model::Bounds>>
                              windows,
                          ecs::Query<Entity, model::LayoutStrip> strips, model::DisplayBounds displays,
                          ecs::Commands commands) {
    using namespace frame_readback_detail;
    for (Entity entity : finished.read()) {
        auto found = windows.get(entity);
        if (!found) continue;
        auto [e, window, position, bounds] = *found;
        auto frame = window->update_frame();
        if (!frame) continue;
        const Size asked{bounds.get().width, bounds.get().height};
        const Size read{layout::width_of(*frame), layout::height_of(*frame)};
        const Size real = model::size_kept_from_readback(displays, layout::spanned_origin({position.x, position.y}, asked),
                                                         {std::abs(asked.width), std::abs(asked.height)}, read);
        if (layout::resize_landed(asked, real)) continue;

        std::string title = window->title().value_or(std::string());
        spdlog::debug("window '{}'({}) did not fully resized to {}, was {} instead", title, window->id(),
                      size_text(asked), size_text(real));
        *bounds = model::Bounds{real.width, real.height};

        const std::optional<StripHit> hit = strip_holding(strips, entity);
        if (!hit) continue;
        std::vector<layout::WindowSize> column;
        for (Entity member : hit->strip->columns()[hit->column].windows()) {
            auto other = windows.get(member);
            if (!other) continue;  // no longer a window
            const model::Bounds& b = std::get<3>(*other).get();
            column.push_back({member, {b.width, b.height}});
        }
        for (const layout::WindowSize& resize : layout::widen_column_after_refused_resize(column, entity, asked, real))
            model::resize_entity(commands, resize.window, resize.bounds);
    }
}

void window_moved_update_frame(ecs::MessageReader<platform::Event> events, ReadbackWindows windows,
                               ecs::Query<ecs::ChildOf> parents, ecs::Res<ecs::TaskPool> pool) {
    using namespace frame_readback_detail;
    struct Read {
        Entity entity;
        manager::WindowApi* window;
        std::optional<layout::Rect> frame;
    };
    std::vector<Read> reads;
    std::vector<Entity> owners;
    for_each_event_window<ev::WindowMoved>(events, windows, [&](const ev::WindowMoved&, auto item) {
        auto [entity, window, position, bounds, unmanaged, moving, resizing, preferred, place] = item;
        if (!follows_user(unmanaged) || moving != nullptr || (place && place.is_changed())) return;
        reads.push_back({entity, window.window.get(), std::nullopt});
        const ecs::ChildOf* parent = parents.get(entity);
        owners.push_back(parent != nullptr ? parent->parent : Entity::placeholder());
    });
    ecs::fan_out_by_group<Entity>(&*pool, owners, [&](std::size_t i) {
        if (auto frame = reads[i].window->update_frame()) reads[i].frame = *frame;
    });
    for (const Read& read : reads) {
        if (!read.frame) continue;
        auto found = windows.get(read.entity);
        if (!found) continue;
        auto& position = std::get<2>(*found);
        const auto& bounds = std::get<3>(*found);
        const Point origin = layout::spanned_origin({position.get().x, position.get().y},
                                                    {bounds.get().width, bounds.get().height});
        if (read.frame->min != origin) *position = model::Position{read.frame->min.x, read.frame->min.y};
    }
}

void window_resized_update_frame(ecs::MessageReader<platform::Event> events, ReadbackWindows windows,
                                 ReadbackStrips strips, ecs::Query<model::ModifierDrag> drags,
                                 model::DisplayBounds displays) {
    using namespace frame_readback_detail;
    for_each_event_window<ev::WindowResized>(events, windows, [&](const ev::WindowResized& event, auto item) {
        auto [entity, window, position, bounds, unmanaged, moving, resizing, preferred, place] = item;
        if (!follows_user(unmanaged) || resizing != nullptr) return;
        // A modifier drag sets the size every step: an echo of the last one is stale.
        for (const model::ModifierDrag& drag : drags)
            if (drag.resizes(entity)) return;
        // The engine's own echo: the size was read back as it was written, and
        // any move since is the engine's too; the cache holds the window's frame.
        auto frame = event.own_echo ? manager::EngineResult<manager::Frame>(window->frame()) : window->update_frame();
        if (!frame) return;
        const std::int32_t w0 = std::abs(bounds.get().width), h0 = std::abs(bounds.get().height);
        const Point origin0 = layout::spanned_origin({position.get().x, position.get().y},
                                             {bounds.get().width, bounds.get().height});
        // Either way, a size a display's edge held short never becomes the
        // window's: an echo the engine could not match to its own write (one
        // made outside the commit, or answered late) is no user's resize. The
        // engine's own echo is judged where the window stood when its size was
        // read: the layout may have moved it since (a row shown again brings
        // parked windows into view before the echoes of their parked sizes arrive).
        const Size real = event.own_echo
                              ? model::size_kept_from_readback(displays, frame->min, {w0, h0},
                                                               {layout::width_of(*frame), layout::height_of(*frame)})
                              : model::size_kept_from_change(displays, origin0, {w0, h0}, *frame);
        const std::int32_t w = real.width, h = real.height;

        const std::optional<StripHit> hit_strip = strip_holding(strips, entity);
        if (!hit_strip) {
            if (w != w0 || h != h0) *bounds = model::Bounds{w, h};
            return;
        }
        auto strip_item = strips.get(hit_strip->entity);
        if (!strip_item) return;
        auto [strip_entity, strip, strip_position] = *strip_item;
        const layout::StripColumn& column = strip.columns()[hit_strip->column];
        const bool tabbed = strip.is_tabbed(entity);

        if (w != w0 || h != h0) {
            if (strip.axis == core::LayoutAxis::Vertical && preferred) {
                model::PreferredDimensions wanted = preferred.get();
                wanted.height = h;
                *preferred = wanted;
            }
            if (w == w0 && tabbed) {
                // The tab group's width did not change: keep the model quiet.
                bounds.bypass_change_detection() = model::Bounds{w0, h};
                return;
            }
            *bounds = model::Bounds{w, h};
            if (w != w0)
                for (Entity member : column.windows()) {
                    if (member == entity) continue;
                    auto other = windows.get(member);
                    if (!other) continue;
                    ecs::Mut<model::Bounds> other_bounds = std::get<3>(*other);
                    if (other_bounds.get().width != w) other_bounds->width = w;
                }
        }
        if (tabbed) return;

        // A drag of the left edge: shift the strip so the right edge stays put.
        if (frame->min.x != origin0.x) strip_position->x = layout::add_sat(strip_position.get().x, std::int64_t(w0) - w);
        // A drag of the top edge in a stack: the row above gives up the height.
        if (origin0.y != frame->min.y && column.is_stack()) {
            const std::int64_t d = std::int64_t(origin0.y) - frame->min.y;
            const auto row = column.row_of(entity);
            if (row && *row > 0) {
                if (auto above = column.entries()[*row - 1].first_window()) {
                    if (auto other = windows.get(*above)) {
                        ecs::Mut<model::Bounds> above_bounds = std::get<3>(*other);
                        if (std::int64_t(above_bounds.get().height) - d >= 201)
                            above_bounds->height = layout::saturate_i32(above_bounds.get().height - d);
                    }
                }
            }
        }
    });
}

}  // namespace korvix_engine::intake
