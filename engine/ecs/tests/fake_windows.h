/*
 * Stands in for the desktop behind the window and application interfaces: a window reads its
 * answers from a shared facts record, and a test holding the same record can change them or look
 * up what was asked. Moves and resizes go through one private write, which updates the cached
 * frame, logs the request and, if the window obeys, sets the frame a later read returns. Reads of
 * the actual frame use the same cache step, so both paths report frame changes alike. The
 * application keeps its answers in its own public fields instead.
 */
#pragma once
// Windows and applications that answer from plain fields, for model tests that
// need the window interface without a desktop.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/manager/application_api.h"
#include "engine/manager/window_api.h"

namespace korvix_engine::testing {

namespace macos = platform::macos;
using manager::EngineError;
using manager::EngineResult;
using manager::EngineStatus;
using manager::Frame;

// What a fake window answers; shared with the test so it can change while the
// window sits in the model.
struct WindowFacts {
    macos::WindowId id = 0;
    Frame frame{};               // the cached frame
    std::optional<Frame> actual;  // what update_frame reads; none: the read fails
    bool obeys = true;            // moves and resizes reach `actual`
    std::optional<macos::Pid> pid = 100;
    std::optional<std::string> title = "Untitled";
    std::optional<std::string> identifier;
    std::optional<std::string> role = "AXWindow";
    std::optional<std::string> subrole = "AXStandardWindow";
    std::vector<Frame> repositions;  // every reposition/resize, as the frame asked for
    int frame_reads = 0;
    std::optional<core::Size> size_read_back;  // what size_as_read answers
    // Whether the window reports its frame changes; only the window's own
    // writes and reads are reported, not a test's writes to `frame`.
    bool reports_frame_changes = false;
    // Answered by is_valid alone: pid and update_frame do not look at it, so a test whose closed
    // window should also fail those reads clears `pid` and `actual` itself.
    bool valid = true;        // false once the window is closed
    bool resizable = true;
    int resizable_asks = 0;  // is_resizable calls: each a round trip on macOS
    int title_invalidations = 0;
    // Raise and focus calls in order: "raise", "focus_with_raise", "focus_without_raise".
    std::vector<std::string> calls;
    bool full_screen = false;
    std::int32_t horizontal_padding = 0;
    std::int32_t vertical_padding = 0;
    std::optional<double> border_radius;
    std::optional<bool> drawer_or_sheet = false;  // none: the role cannot be read
};

class FakeWindow final : public manager::WindowApi {
public:
    // `facts` must not be null, since the methods read through it without a check. The window
    // shares ownership, so the record stays alive whichever of test and model lets go first.
    explicit FakeWindow(std::shared_ptr<WindowFacts> facts) : facts_(std::move(facts)) {}

    macos::WindowId id() const override { return facts_->id; }
    Frame frame() const override { return facts_->frame; }
    macos::AxElement element() const override { return {}; }
    EngineResult<std::string> title() const override { return text(facts_->title); }
    void invalidate_title() override { ++facts_->title_invalidations; }
    EngineResult<std::string> identifier() const override { return text(facts_->identifier); }
    EngineResult<bool> is_drawer_or_sheet() const override {
        if (!facts_->drawer_or_sheet) return korvix::fail(EngineError::generic("unreadable role"));
        return *facts_->drawer_or_sheet;
    }
    EngineResult<std::string> role() const override { return text(facts_->role); }
    EngineResult<std::string> subrole() const override { return text(facts_->subrole); }
    bool is_valid() const override { return facts_->valid; }
    bool is_minimized() const override { return false; }
    bool is_full_screen() const override { return facts_->full_screen; }
    bool is_resizable() const override {
        ++facts_->resizable_asks;
        return facts_->resizable;
    }
    EngineStatus set_full_screen(bool full_screen) override {
        // Goes into the same list as raises and focus calls, so a test can check their order
        // against each other. The frames are left alone: entering full screen moves nothing here.
        facts_->calls.push_back(full_screen ? "enter_full_screen" : "exit_full_screen");
        facts_->full_screen = full_screen;
        return {};
    }
    EngineStatus set_minimized(bool minimized) override {
        facts_->calls.push_back(minimized ? "minimize" : "deminimize");
        return {};
    }
    void reposition(std::int32_t x, std::int32_t y) override {
        const auto w = layout::width_of(facts_->frame), h = layout::height_of(facts_->frame);
        write({{x, y}, {x + w, y + h}});
    }
    bool resize(std::int32_t width, std::int32_t height) override {
        // Keeps the cached top-left corner and derives the far one: min (50, 20) resized to 200 x
        // 100 gives (50, 20) - (250, 120). The result is false whether or not the window obeys.
        write({facts_->frame.min, {facts_->frame.min.x + width, facts_->frame.min.y + height}});
        return false;
    }
    void place(const Frame& frame) override { write(frame); }
    EngineResult<Frame> update_frame() override {
        // Counted before the check, so failed reads show in the total too. A failure leaves the
        // cached frame as it was.
        ++facts_->frame_reads;
        if (!facts_->actual) return korvix::fail(EngineError::invalid_window());
        cache(*facts_->actual);
        return *facts_->actual;
    }
    std::optional<core::Size> size_as_read() const override { return facts_->size_read_back; }
    bool report_frame_changes_to(const std::shared_ptr<manager::FrameChangeCount>& changes) override {
        // A refusal stores nothing: if the flag is first turned on later, no change is reported
        // until this is called again.
        if (!facts_->reports_frame_changes) return false;
        frame_changes_ = changes;
        return true;
    }
    void focus_without_raise(macos::Psn, const WindowApi&, macos::Psn) override {
        facts_->calls.push_back("focus_without_raise");
    }
    void focus_with_raise(macos::Psn) override { facts_->calls.push_back("focus_with_raise"); }
    void raise_without_focus() override { facts_->calls.push_back("raise"); }
    EngineResult<macos::Pid> pid() const override {
        if (!facts_->pid) return korvix::fail(EngineError::invalid_window());
        return *facts_->pid;
    }
    void set_padding(int, std::int32_t) override {}
    std::int32_t horizontal_padding() const override { return facts_->horizontal_padding; }
    std::int32_t vertical_padding() const override { return facts_->vertical_padding; }
    std::optional<double> border_radius() const override { return facts_->border_radius; }

private:
    static EngineResult<std::string> text(const std::optional<std::string>& value) {
        if (!value) return korvix::fail(EngineError::generic("unreadable"));
        return *value;
    }
    void cache(const Frame& frame) {
        // An equal frame is not a change, so writing or reading the same rectangle twice in a row
        // notes it once at most.
        if (frame == facts_->frame) return;
        facts_->frame = frame;
        // The flag is checked again here, so a test can silence a window that already accepted a
        // counter.
        if (frame_changes_ && facts_->reports_frame_changes) frame_changes_->note();
    }
    // The request lands in the cache and the log even when the window does not obey. With `obeys`
    // false, a frame at (0, 0) moved to (50, 20) shows (50, 20) in the cache while `actual` stays
    // at (0, 0); the next update_frame then brings the cache back to (0, 0), a second change for
    // the counter.
    void write(const Frame& frame) {
        cache(frame);
        facts_->repositions.push_back(frame);
        if (facts_->obeys) facts_->actual = frame;
    }
    std::shared_ptr<WindowFacts> facts_;
    std::shared_ptr<manager::FrameChangeCount> frame_changes_;
};

class FakeApplication final : public manager::ApplicationApi {
public:
    FakeApplication(macos::Pid pid, macos::Psn psn, std::optional<std::string> bundle)
        : pid_(pid), psn_(psn), bundle_(std::move(bundle)) {}

    macos::Pid pid() const override { return pid_; }
    macos::Psn psn() const override { return psn_; }
    std::optional<macos::ConnectionId> connection() const override { return std::nullopt; }
    EngineResult<macos::WindowId> focused_window_id() const override {
        if (!focused) return korvix::fail(EngineError::not_found("no focused window"));
        return *focused;
    }
    std::unique_ptr<manager::WindowApi> focused_window(const config::Config&) const override { return nullptr; }
    std::vector<std::unique_ptr<manager::WindowApi>> window_list(const config::Config&) const override {
        // Counts the read but lists nothing, whatever `listed_ids` holds, so a test can tell which
        // of the two list calls was used.
        ++window_list_reads;
        return {};
    }
    std::vector<macos::WindowId> window_ids() const override {
        ++window_id_reads;
        return listed_ids;
    }
    EngineResult<bool> observe() override { return true; }
    EngineResult<bool> observe_window(const manager::WindowApi&) override { return true; }
    void unobserve_window(const manager::WindowApi&) override {}
    bool is_frontmost() const override { return frontmost; }
    std::optional<std::string> bundle_id() const override { return bundle_; }
    std::string name() const override { return "app"; }

    // What the application answers.
    bool frontmost = false;
    std::optional<macos::WindowId> focused;
    std::vector<macos::WindowId> listed_ids;  // its accessibility window list
    mutable int window_id_reads = 0;
    mutable int window_list_reads = 0;

private:
    macos::Pid pid_;
    macos::Psn psn_;
    std::optional<std::string> bundle_;
};

// Turns an origin and a size into corners: frame_of(10, 20, 300, 200) is (10, 20) - (310, 220).
inline Frame frame_of(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return {{x, y}, {x + width, y + height}};
}

}  // namespace korvix_engine::testing
