/*
 * Drives one window through the accessibility port, with the window server used for focus and
 * corner radii. The factories resolve the window id, read title, role and subrole, and let admit
 * refuse windows the engine should not manage. Moves and resizes store the requested frame at
 * once, and frame_from later replaces it with what the window reports; both go through
 * cache_frame, which notes real changes. The title has its own lock, but the frame and paddings
 * have none here, so calls that touch them must not overlap on one window.
 */
#include "engine/manager/window_os.h"

#include <chrono>
#include <limits>

#include "base/spdlog.h"
#include "engine/manager/ax_attributes.h"
#include "engine/manager/enhanced_ui_guard.h"
#include "engine/manager/event_record.h"
#include "engine/manager/window_admission.h"
#include "engine/manager/window_frame.h"
#include "engine/platform/error_texts.h"

namespace korvix_engine::manager::windows {

namespace {

constexpr std::string_view kUpdateFrame = "korvix_engine::manager::windows::WindowOS::update_frame";
constexpr std::string_view kSetAxBool = "korvix_engine::manager::windows::WindowOS::set_ax_bool";
constexpr std::string_view kUnknown = "AXUnknown";
constexpr std::uint32_t kFrontProcessOptions = 0x200;
// Bounds the staged writes in resize, so an application that never grants the width cannot hold
// the caller in the loop.
constexpr int kStagingAttempts = 3;
constexpr auto kFocusHandOverPause = std::chrono::milliseconds(20);

std::string or_empty(const EngineResult<std::string>& text) { return text ? *text : std::string(); }

std::optional<std::string_view> present(const EngineResult<std::string>& text) {
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

// A point or a size as update_frame takes it from a read.
template <class T>
EngineResult<T> geometry_answer(const macos::AxAttributeResult& result) {
    if (result.error != macos::ax_error::success)
        return korvix::fail(platform::macos_error(kUpdateFrame, result.error));
    if (const auto* value = std::get_if<T>(&result.value)) return *value;
    return korvix::fail(platform::nullptr_passed());
}

std::int32_t width(const Frame& frame) { return core::width_of(frame); }
std::int32_t height(const Frame& frame) { return core::height_of(frame); }

}  // namespace

std::int64_t WindowOS::os_major_version() const {
    if (const auto cached = os_major_version_.get()) return *cached;
    // A version that does not fit 32 bits is replaced by 16, and the result is cached either way,
    // so the workspace is asked only until the first answer.
    std::int64_t major = ports_.workspace().operating_system_version().major;
    if (major < std::numeric_limits<std::int32_t>::min() || major > std::numeric_limits<std::int32_t>::max())
        major = 16;
    return os_major_version_.set(major);
}

EngineResult<std::unique_ptr<WindowOS>> WindowOS::new_with_config(
    macos::Ports& ports, const macos::AxElement& element, const config::Config& config,
    std::optional<std::string> bundle_id) {
    auto id = ax_window_id(ports.accessibility(), element);
    // The id comes first because everything else is tied to it: an element without one never
    // becomes a WindowOS.
    if (!id) return korvix::fail(std::move(id).error());
    std::unique_ptr<WindowOS> window(new WindowOS(ports, *id, element));
    // Title, role and subrole in one round trip; cached as their own reads cache them.
    if (auto admitted = window->admit(window->read_identity(), config, bundle_id); !admitted)
        return korvix::fail(std::move(admitted).error());
    return window;
}

EngineResult<WindowOS::Observed> WindowOS::new_observed(macos::Ports& ports, const macos::AxElement& element,
                                                        const config::Config& config,
                                                        std::optional<std::string> bundle_id,
                                                        ApplicationApi& application) {
    auto id = ax_window_id(ports.accessibility(), element);
    if (!id) return korvix::fail(std::move(id).error());
    std::unique_ptr<WindowOS> window(new WindowOS(ports, *id, element));
    // Registered before the state is read, so a change in between still arrives as a notification.
    // A failed registration is only logged, and the window goes on without it.
    if (!application.observe_window(*window)) spdlog::warn("Error observing window {}.", *id);

    // The order matters: texts are picked by indices 0 to 2, and the snapshot starts at 3 and
    // takes position, size, minimized and full screen from 3, 4, 5 and 6.
    static const std::string attributes[] = {"AXTitle", "AXRole",      "AXSubrole",   "AXPosition",
                                             "AXSize",  "AXMinimized", "AXFullScreen"};
    auto answers = ports.accessibility().copy_multiple_attribute_values(element, attributes);
    // A successful answer with the wrong number of values is turned into a failure, because
    // everything below indexes into them without checking.
    if (answers.error == macos::ax_error::success && answers.values.size() != std::size(attributes))
        answers.error = macos::ax_error::failure;
    // If the whole call failed, each text carries that error; otherwise one unreadable attribute
    // leaves the others usable.
    auto text = [&](std::size_t i) -> EngineResult<std::string> {
        if (answers.error != macos::ax_error::success)
            return korvix::fail(platform::macos_error(kGetAttribute, answers.error));
        return text_answer(attribute_answer(answers.values[i], attributes[i]), attributes[i]);
    };
    const WindowIdentity identity = window->remember(WindowIdentity{text(0), text(1), text(2)});
    if (auto admitted = window->admit(identity, config, bundle_id); !admitted) {
        // The refused window is about to be destroyed, so its notifications are taken back while
        // it still exists.
        application.unobserve_window(*window);
        return korvix::fail(std::move(admitted).error());
    }
    auto state = window->snapshot_from(answers, 3);
    if (!state) return korvix::fail(std::move(state).error());
    return Observed{std::move(window), *state};
}

EngineStatus WindowOS::admit(const WindowIdentity& identity, const config::Config& config,
                             const std::optional<std::string>& bundle_id) const {
    // One matching rule that sets manage is enough, and a later rule without it does not undo
    // this. Without a readable title no rule is consulted at all.
    bool managed_by_rule = false;
    if (identity.title) {
        for (const auto& rule : config.find_window_params(*identity.title, bundle_id.value_or(""),
                                                          present(identity.role), present(identity.subrole))) {
            if (rule.manage.value_or(false)) managed_by_rule = true;
        }
    }
    // Asked again only while it answers "AXUnknown", which is never cached.
    const auto subrole = this->subrole();
    const EngineResult<std::string>& role = identity.role;
    // A role or subrole that could not be read is passed as absent, not as an empty string, so the
    // decision can tell the two apart.
    switch (window_admission(present(role), present(subrole), managed_by_rule)) {
        case Admission::Accept: break;
        case Admission::RefuseUnknown:
            spdlog::debug("Ignoring AXUnknown window, id: {}, role {}, subrole {}", id_, or_empty(role),
                          or_empty(subrole));
            return korvix::fail(EngineError::invalid_window());
        case Admission::RefuseNotReal:
            spdlog::debug("Ignoring non-real window, id: {}, role {}, subrole {}", id_, or_empty(role),
                          or_empty(subrole));
            return korvix::fail(EngineError::invalid_window());
    }
    spdlog::trace("created {} title: {} role: {} subrole: {}", id_, or_empty(identity.title), or_empty(role),
                  or_empty(subrole));
    return {};
}

WindowOS::WindowIdentity WindowOS::read_identity() {
    static const std::string attributes[] = {"AXTitle", "AXRole", "AXSubrole"};
    auto answers = get_attributes(ports_.accessibility(), element_, attributes);
    return remember(WindowIdentity{text_answer(std::move(answers[0]), attributes[0]),
                                   text_answer(std::move(answers[1]), attributes[1]),
                                   text_answer(std::move(answers[2]), attributes[2])});
}

// Fills the caches but returns the identity just read, errors included. A title already cached is
// kept, and "AXUnknown" is left out so that a later call asks the application again.
WindowOS::WindowIdentity WindowOS::remember(WindowIdentity identity) {
    if (identity.title) {
        std::unique_lock lock(title_mutex_);
        if (!title_) title_ = *identity.title;
    }
    if (identity.role && *identity.role != kUnknown) role_.fill(*identity.role);
    if (identity.subrole && *identity.subrole != kUnknown) subrole_.fill(*identity.subrole);
    return identity;
}

EngineResult<std::unique_ptr<WindowOS>> WindowOS::new_window(macos::Ports& ports,
                                                             const macos::AxElement& element) {
    return new_with_config(ports, element, config::Config{}, std::nullopt);
}

EngineResult<std::string> WindowOS::title() const {
    {
        // Readers share the lock, and it is released before the accessibility call so that a slow
        // application does not block other threads. Two threads may therefore both ask, and the
        // first to come back fills the cache.
        std::shared_lock lock(title_mutex_);
        if (title_) return *title_;
    }
    auto title = get_text_attribute(ports_.accessibility(), element_, "AXTitle");
    if (title) {
        std::unique_lock lock(title_mutex_);
        if (!title_) title_ = *title;
    }
    return title;
}

void WindowOS::invalidate_title() {
    std::unique_lock lock(title_mutex_);
    title_.reset();
}

EngineResult<std::string> WindowOS::identifier() const {
    return get_text_attribute(ports_.accessibility(), element_, "AXIdentifier");
}

EngineResult<std::string> WindowOS::cached_text(OnceCell<std::string>& cell, std::string_view attribute) const {
    if (auto cached = cell.get()) return std::move(*cached);
    auto text = get_text_attribute(ports_.accessibility(), element_, attribute);
    // A failed read and "AXUnknown" are both returned uncached, as the application may give a
    // proper answer later.
    if (!text || *text == kUnknown) return text;
    return cell.set(std::move(*text));
}

EngineResult<std::string> WindowOS::role() const { return cached_text(role_, "AXRole"); }
EngineResult<std::string> WindowOS::subrole() const { return cached_text(subrole_, "AXSubrole"); }

EngineResult<bool> WindowOS::is_drawer_or_sheet() const {
    auto role = this->role();
    if (!role) return korvix::fail(std::move(role).error());
    return *role == "AXDrawer" || *role == "AXSheet";
}

bool WindowOS::is_valid() const {
    // Goes past the role cache on purpose: a cached role would still answer after the window is
    // gone.
    return get_text_attribute(ports_.accessibility(), element_, "AXRole").ok();
}

bool WindowOS::is_minimized() const {
    const bool minimized = get_bool_attribute(ports_.accessibility(), element_, "AXMinimized").value_or(false);
    spdlog::debug("is_minimized {}: {}", id_, minimized);
    return minimized;
}

bool WindowOS::is_full_screen() const {
    return get_bool_attribute(ports_.accessibility(), element_, "AXFullScreen").value_or(false);
}

bool WindowOS::is_resizable() const {
    if (const auto cached = resizable_.get()) return *cached;
    const auto answer = ports_.accessibility().is_attribute_settable(element_, "AXSize");
    // A failed question is answered with true but not cached, so the next call tries again. Only a
    // real answer is kept.
    if (answer.error != macos::ax_error::success) return true;
    return resizable_.set(answer.settable);
}

EngineStatus WindowOS::set_ax_bool(std::string_view attribute, bool value) {
    const macos::AxError result = ports_.accessibility().set_attribute_value(element_, attribute, value);
    if (result != macos::ax_error::success) return korvix::fail(platform::macos_error(kSetAxBool, result));
    return {};
}

EngineStatus WindowOS::set_full_screen(bool full_screen) { return set_ax_bool("AXFullScreen", full_screen); }
EngineStatus WindowOS::set_minimized(bool minimized) { return set_ax_bool("AXMinimized", minimized); }

// The cached frame takes the requested size even if the write fails or the application picks
// another, so size_is_read_ is cleared until the next read. The origin stays: with min.x 100 and w
// 500, max.x becomes 600.
void WindowOS::set_size(std::int32_t w, std::int32_t h) {
    (void)ports_.accessibility().set_attribute_value(
        element_, "AXSize", ax_size_for(w, h, horizontal_padding_, vertical_padding_));
    cache_frame({frame_.min, {core::add_sat(frame_.min.x, w), core::add_sat(frame_.min.y, h)}});
    size_is_read_ = false;
}

void WindowOS::set_position(std::int32_t x, std::int32_t y) {
    (void)ports_.accessibility().set_attribute_value(
        element_, "AXPosition", ax_position_for(x, y, horizontal_padding_, vertical_padding_));
    // The size is carried over from the cached frame, and size_is_read_ is left alone because a
    // move does not change the size.
    const std::int32_t w = width(frame_);
    const std::int32_t h = height(frame_);
    cache_frame({{x, y}, {core::add_sat(x, w), core::add_sat(y, h)}});
}

EngineResult<Frame> WindowOS::update_frame() {
    // Position and size in one round trip: the frame is read back after every
    // size written, and two calls a window add up at a thousand windows.
    static const std::string attributes[] = {"AXPosition", "AXSize"};
    auto answers = ports_.accessibility().copy_multiple_attribute_values(element_, attributes);
    if (answers.error == macos::ax_error::success && answers.values.size() != std::size(attributes))
        answers.error = macos::ax_error::failure;
    return frame_from(answers, 0);
}

EngineResult<WindowSnapshot> WindowOS::read_snapshot() {
    static const std::string attributes[] = {"AXPosition", "AXSize", "AXMinimized", "AXFullScreen"};
    auto answers = ports_.accessibility().copy_multiple_attribute_values(element_, attributes);
    if (answers.error == macos::ax_error::success && answers.values.size() != std::size(attributes))
        answers.error = macos::ax_error::failure;
    return snapshot_from(answers, 0);
}

EngineResult<Frame> WindowOS::frame_from(const macos::AxAttributeValues& answers, std::size_t first) {
    // Position and size must both be readable before anything is stored, so after a failure the
    // cached frame and size_is_read_ are as they were.
    if (answers.error != macos::ax_error::success)
        return korvix::fail(platform::macos_error(kUpdateFrame, answers.error));
    const auto position = geometry_answer<macos::Point>(answers.values[first]);
    if (!position) return korvix::fail(position.error());
    const auto size = geometry_answer<macos::Size>(answers.values[first + 1]);
    if (!size) return korvix::fail(size.error());
    cache_frame(frame_from_ax(*position, *size, horizontal_padding_, vertical_padding_));
    size_is_read_ = true;
    return frame_;
}

EngineResult<WindowSnapshot> WindowOS::snapshot_from(const macos::AxAttributeValues& answers, std::size_t first) {
    // The frame is required and its failure ends the snapshot, while the two flags that follow it
    // in the answers fall back to false.
    if (auto frame = frame_from(answers, first); !frame) return korvix::fail(std::move(frame).error());
    // As is_minimized and is_full_screen answer: false when unreadable.
    auto flag = [&](std::size_t i) {
        const auto* value = std::get_if<bool>(&answers.values[i].value);
        return answers.values[i].error == macos::ax_error::success && value != nullptr && *value;
    };
    return WindowSnapshot{frame_, flag(first + 2), flag(first + 3)};
}

void WindowOS::reposition(std::int32_t x, std::int32_t y) {
    // An empty function tests as false, which is how "already there" is told apart from a write
    // still to be done.
    if (auto write = reposition_later(x, y))
        write();
    else
        spdlog::trace("already in position.");
}

std::function<void()> WindowOS::reposition_later(std::int32_t x, std::int32_t y) {
    if (frame_.min == core::Point{x, y}) return {};
    // The value is made here: the paddings may change before the write runs.
    auto value = ax_position_for(x, y, horizontal_padding_, vertical_padding_);
    cache_frame({{x, y}, {core::add_sat(x, width(frame_)), core::add_sat(y, height(frame_))}});
    // The write refers to this window and does not keep it alive, so it has to run before the
    // window is destroyed. The Enhanced UI guard is taken when the write runs, not when it is
    // prepared.
    return [this, value = std::move(value)] {
        auto guard = EnhancedUiGuard::acquire(*this);
        (void)ports_.accessibility().set_attribute_value(element_, "AXPosition", value);
    };
}

void WindowOS::place(const Frame& frame) {
    // Origin first: a size written where the window stands now could stop at the
    // far edge of that display.
    auto guard = EnhancedUiGuard::acquire(*this);
    set_position(frame.min.x, frame.min.y);
    // The size is written even when it equals the cached one, as the cache may be wrong here.
    // set_size builds on the origin that set_position has just cached.
    set_size(width(frame), height(frame));
}

bool WindowOS::resize(std::int32_t w, std::int32_t h) {
    // The origin is saved now because staging overwrites it, and the window is put back there at
    // the end.
    const core::Point origin = frame_.min;
    const std::int32_t before = width(frame_);
    const std::int32_t before_height = height(frame_);
    if (before == w && before_height == h) {
        spdlog::trace("already correct size.");
        return false;
    }
    // Held in a local, so it covers every write below and is let go on each way out.
    auto guard = EnhancedUiGuard::acquire(*this);
    set_size(w, h);
    auto read = update_frame();
    if (!read) return false;
    std::int32_t reached = width(*read);
    // Growing from 500 to 1000 and reaching 800 goes on to staging. Reaching 1000, or staying at
    // 500, ends here: a width that did not move at all suggests a limit of the application's own,
    // which another origin would not lift. The result is true if either dimension changed.
    if (reached <= before || reached >= w) return reached != before || height(*read) != before_height;

    // The window grew but was held short, at a screen edge: try again from an
    // origin far enough left for the whole width to fit, unless the window
    // would reach onto another display there (a display to the left): a Mac
    // would hand it to that display's Space.
    const std::vector<Frame> displays = display_frames();
    for (int attempt = 1; attempt <= kStagingAttempts; ++attempt) {
        // Keeps the right edge where it was read and extends to the left: with max.x 1440 and a
        // wanted width of 1000, the staging origin is 440.
        const std::int32_t staging_x = core::sub_sat(read->max.x, w);
        const std::int32_t staging_y = read->min.y;
        const Frame staged = core::rect_at(staging_x, staging_y, w, h);
        // Paddings are taken off first, because only the real window counts when macOS assigns it
        // to a display; padding alone may overlap a neighbour.
        if (reaches_another_display(unpadded_frame(*read, horizontal_padding_, vertical_padding_),
                                    unpadded_frame(staged, horizontal_padding_, vertical_padding_), displays)) {
            // On the first attempt nothing has been staged yet, so there was a single write and
            // the usual answer still holds. Later the window has already been moved and must go
            // through the restore below.
            if (attempt == 1) return reached != before || height(*read) != before_height;
            break;
        }
        spdlog::debug(
            "retrying partially constrained AX resize from an offscreen origin attempt={} "
            "requested_width={} actual_width={} staging_x={}",
            attempt, w, reached, staging_x);
        set_position(staging_x, staging_y);
        set_size(w, h);
        // The last attempt needs no comparison, and its result is read after the loop.
        if (attempt == kStagingAttempts) break;
        auto next = update_frame();
        if (!next) break;
        const std::int32_t next_width = width(*next);
        // Another attempt is worth it only while the width still rises and falls short. From 800
        // to 900 of 1000 goes on; staying at 800 or reaching 1000 stops.
        const bool grew = next_width > reached && next_width < w;
        read = next;
        reached = next_width;
        if (!grew) break;
    }
    // Read before moving back, so that the cache holds the size really reached, and set_position
    // then carries that size to the saved origin.
    if (const auto final_read = update_frame())
        spdlog::debug("completed staged AX resize requested_width={} actual_width={}", w, width(*final_read));
    set_position(origin.x, origin.y);
    return false;  // several writes: their notifications are not counted
}

std::vector<Frame> WindowOS::display_frames() const {
    std::vector<Frame> frames;
    auto& displays = ports_.displays();
    // The list is read afresh for each staged resize, so displays plugged in or removed since are
    // taken into account. One without bounds is left out.
    for (const macos::DisplayId display : displays.active_display_list().displays)
        if (const auto bounds = displays.display_bounds(display)) frames.push_back(frame_from_rect(*bounds));
    return frames;
}

void WindowOS::make_key_window(macos::Psn psn) {
    // Only version 14 is skipped; the fallback of 16 from os_major_version takes the normal path.
    if (os_major_version() == 14) {
        spdlog::debug("make_key_window: skipped on macOS 14 (Sonoma) to prevent crash");
        return;
    }
    auto& window_server = ports_.window_server();
    // Both records are needed and go out in this order, addressed to the process that owns the
    // window.
    for (const std::uint8_t step : {std::uint8_t{1}, std::uint8_t{2}})
        (void)window_server.post_event_record_to(psn, key_window_record(id_, step));
}

void WindowOS::focus_with_raise(macos::Psn psn) {
    spdlog::debug("focus_with_raise {}", id_);
    (void)ports_.window_server().set_front_process_with_options(psn, id_, kFrontProcessOptions);
    // The process is brought to the front first, then the window is made key, and only then raised
    // through accessibility. Failures along the way are ignored, so one refused step does not stop
    // the next.
    make_key_window(psn);
    (void)ports_.accessibility().perform_action(element_, "AXRaise");
}

void WindowOS::focus_without_raise(macos::Psn psn, const WindowApi& focused, macos::Psn focused_psn) {
    spdlog::debug("focus_without_raise {}", id_);
    auto& window_server = ports_.window_server();
    // Within a single process, bringing it to the front changes nothing by itself, so the focus is
    // handed over explicitly: one record for the window losing it, a short pause, then one for
    // this window. The pause goes through the clock port and blocks the calling thread.
    if (psn == focused_psn) {
        (void)window_server.post_event_record_to(focused_psn, focus_record(focused.id(), 0x02));
        ports_.clock().sleep_for(kFocusHandOverPause);
        (void)window_server.post_event_record_to(psn, focus_record(id_, 0x01));
    }
    (void)window_server.set_front_process_with_options(psn, id_, kFrontProcessOptions);
    // AXRaise is left out here, unlike in focus_with_raise, so the stacking order is not asked to
    // change.
    make_key_window(psn);
}

void WindowOS::raise_without_focus() {
    spdlog::debug("raise_without_focus {}", id_);
    (void)ports_.accessibility().perform_action(element_, "AXRaise");
}

EngineResult<macos::Pid> WindowOS::pid() const {
    if (auto cached = pid_.get()) return std::move(*cached);
    // The element carries its process id; an element that carries none never will.
    const auto result = ports_.accessibility().element_pid(element_);
    // The failure is cached as well, so an element without a process id is asked only once, and
    // pid 0 counts as a failure.
    if (result.error != macos::ax_error::success || result.pid == 0)
        return pid_.set(korvix::fail(EngineError::invalid_input("can not get pid from AXUIWrapper.")));
    return pid_.set(result.pid);
}

std::optional<macos::AxElement> WindowOS::app_reference() const {
    if (const auto cached = app_reference_.get()) return *cached;
    // A missing pid returns without filling this cell, so an owner given later through adopt_owner
    // can still take effect here.
    const auto pid = this->pid();
    if (!pid) {
        spdlog::warn("error getting app reference: {}", pid.error().display());
        return std::nullopt;
    }
    auto element = ports_.accessibility().create_application(*pid);
    if (!element || !*element) {
        spdlog::warn("error getting app reference: {}", platform::nullptr_passed().display());
        // An empty element is normalised to none and cached, so the creation is not tried again
        // for this window.
        element.reset();
    }
    return app_reference_.set(element);
}

std::shared_ptr<core::EnhancedUiState> WindowOS::enhanced_ui_state(macos::Pid pid) const {
    if (auto cached = enhanced_ui_state_.get()) return *cached;
    // The state is looked up by process id, and the pid passed on later calls is ignored once one
    // is cached.
    return enhanced_ui_state_.set(core::enhanced_ui_state_for(pid));
}

void WindowOS::adopt_owner(macos::Pid pid, const macos::AxElement& application) {
    // Lets the owning application supply what pid and app_reference would otherwise ask for. A
    // zero pid or an empty element is refused, so that neither blocks a later proper lookup.
    if (pid == 0 || !application) return;
    pid_.fill(EngineResult<macos::Pid>(pid));
    app_reference_.fill(application);
}

void WindowOS::set_padding(int side, std::int32_t value) {
    // The frame last read stays the window's real frame, seen with the new paddings.
    const Frame real = unpadded_frame(frame_, horizontal_padding_, vertical_padding_);
    if (side == 1)
        horizontal_padding_ = value;
    else
        vertical_padding_ = value;
    cache_frame(padded_frame(real, horizontal_padding_, vertical_padding_));
}

// The one place that assigns the cached frame and notes the change. Writing an equal frame is not
// counted, so a count that has not moved means the cached frame is the same.
void WindowOS::cache_frame(const Frame& frame) {
    if (frame == frame_) return;
    frame_ = frame;
    if (frame_changes_) frame_changes_->note();
}

bool WindowOS::report_frame_changes_to(const std::shared_ptr<FrameChangeCount>& changes) {
    if (frame_changes_ != changes) frame_changes_ = changes;
    return true;
}

std::optional<double> WindowOS::border_radius() const {
    if (const auto cached = border_radius_.get()) return *cached;
    auto& window_server = ports_.window_server();
    std::optional<double> radius;
    if (window_server.has_corner_radii()) {
        const auto radii = window_server.copy_corner_radii(window_server.main_connection_id(), id_);
        // Only the first radius is used, for the whole window. None is cached too, whether the
        // system has no such call or gave no answer, so the window server is asked at most until
        // the first result.
        if (radii && !radii->empty()) radius = static_cast<double>(radii->front());
    }
    return border_radius_.set(radius);
}

}  // namespace korvix_engine::manager::windows
