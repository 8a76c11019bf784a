/*
 * Lets a walk act on the simulated desktop with the real engine running, and turns what the two
 * report into one Observation. Construction has a fixed order: daemon, wire connection,
 * configuration, the frames before the engine, then the engine itself, and it returns only once
 * every window is known and all is at rest. Steps go to the daemon as "drv." calls, engine
 * requests to the engine's own socket. observe() reads the desktop first and lays the engine's
 * status over it, while rest() polls both until neither changes. stop() ends the engine but leaves
 * the daemon up, so the desktop can still be read afterwards.
 */
#include "tests/e2e/walk/outside_walk.h"

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "app/core/engine_link/unix_socket_transport.h"
#include "base/json/reader.h"
#include "base/json/value.h"
#include "base/json/writer.h"
#include "base/testing/patience.h"
#include "sim/wire/wire_client.h"
#include "tests/e2e/desktop_daemon.h"

namespace korvix::e2e {

namespace {

namespace walk = korvix::walk;
using json::Value;
using walk::Box;
using walk::Observation;

// At rest the desktop's windows, the engine's state and its writes stay as
// they are for this long, over at least two of its frames; a step after
// which they still change after the longest wait never rests.
constexpr auto kQuietFor = 600ms;
constexpr auto kRestLimit = 30s;
// With at least 40 ms between looks, 600 ms of quiet spans at most 15 of them; slow replies make
// it fewer, which is why rest() also counts looks.
constexpr auto kLookEvery = 40ms;

// A missing key or a value of another type reads as the fallback, so an absent id becomes 0.
double number(const Value& object, const char* key, double fallback = 0) {
    const Value* v = object.find(key);
    return v && v->is_number() ? v->as_double() : fallback;
}
bool flag(const Value& object, const char* key) {
    const Value* v = object.find(key);
    return v && v->is_bool() && v->as_bool();
}
// The reference points into the value passed in, or to a shared empty array. Callers therefore
// keep a reply in a local variable while they loop over it.
const json::Array& array(const Value* value) {
    static const json::Array none;
    return value && value->is_array() ? value->as_array() : none;
}

// {"x","y","w","h"} as the desktop lists a frame; {"x","y","width","height"} as the engine does.
Box box(const Value* frame) {
    if (!frame) return {};
    // The presence of "width" decides which pair of names is read. Fractions are cut off by the
    // conversion to whole numbers.
    const bool engine = frame->find("width") != nullptr;
    return {std::int32_t(number(*frame, "x")), std::int32_t(number(*frame, "y")),
            std::int32_t(number(*frame, engine ? "width" : "w")), std::int32_t(number(*frame, engine ? "height" : "h"))};
}

// Frames are sent to the daemon as a four-number array, unlike the objects it lists them as.
Value frame_value(const Box& b) { return Value(json::Array{Value(b.x), Value(b.y), Value(b.w), Value(b.h)}); }

class DeskFromOutside final : public walk::Desk {
public:
    DeskFromOutside() {
        if (!daemon_.ready()) throw std::runtime_error("korvix-sim serve did not start: " + daemon_.daemon_errors());
        auto connection = sim::wire::WireConnection::open(daemon_.socket.string());
        if (!connection) throw std::runtime_error(connection.error().message);
        wire_ = *connection;
        // The configuration Korvix writes by default, with the trackpad's gestures on.
        std::filesystem::create_directories(daemon_.config.parent_path());
        // Access for the owner alone, the mode the engine gives this folder when it creates it.
        std::filesystem::permissions(daemon_.config.parent_path(), std::filesystem::perms::owner_all);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the engine is started.
        std::ofstream(daemon_.config) << R"({"trackpadGestures":true,"gestureFingers":3})";
        // Must come before the engine starts; afterwards the drawn frames are already the engine's
        // work.
        for (const auto& [id, w] : observe_desktop().windows) before_engine_[id] = w.drawn;
        engine_ = daemon_.engine("walk-engine");
        if (!daemon_.engine_listening()) throw std::runtime_error("the engine never listened");
        // Every window taken in before the walk begins.
        const bool taken_in = korvix::testing::wait_until([&] {
            // Each try takes a fresh look, and one window the engine does not know yet is enough
            // to try again.
            const Observation seen = observe();
            for (const auto& [id, w] : seen.windows)
                if (!w.known) return false;
            // An empty desktop does not count as taken in; otherwise a failed listing would pass
            // as success.
            return !seen.windows.empty();
        }, korvix::testing::kBoundToCome, 50ms);
        if (!taken_in) throw std::runtime_error("the engine never took every window in");
        // Knowing a window does not mean it has reached its place, so the start also waits for the
        // moves to end.
        if (auto restless = rest()) throw std::runtime_error("the engine never rested at start: " + *restless);
    }

    ~DeskFromOutside() override {
        // The walk may have called stop() already, which leaves engine_ empty.
        if (engine_) stop();
    }

    // Desktop and engine answer separate calls, so the two halves are sure to agree only while
    // nothing changes between them, as after rest().
    Observation observe() override {
        Observation seen = observe_desktop();
        const Value state = engine_state();
        seen.paused = flag(state, "paused");
        const Value* config = state.find("config");
        const std::int32_t gap = config ? std::int32_t(number(*config, "gap", 12)) : 12;
        const std::int32_t edge = config ? std::int32_t(number(*config, "edgePadding")) : 0;
        // Each side of a window gets half the gap: 20 gives 10, the fallback 12 gives 6, and an
        // odd 15 is cut to 7.
        seen.padding_x = seen.padding_y = gap / 2;
        seen.sliver = 10;  // what Korvix's configuration gives the engine
        for (walk::SeenDisplay& d : seen.displays) {
            // An edge padding of 0 means the gap is used instead. With gap 20, padding 0 insets
            // the display by 20 and padding 8 insets it by 8.
            const std::int32_t margin = edge != 0 ? edge : gap;
            d.usable = d.visible.inset(margin, margin);
        }
        for (const Value& w : array(state.find("windows"))) {
            const std::uint64_t id = std::uint64_t(number(w, "id"));
            auto found = seen.windows.find(id);
            if (found == seen.windows.end()) {
                // Recorded as a fault and not thrown, so the rest of the state is still read; the
                // unknown window is not added to the map.
                seen.model_faults.push_back("the engine lists window " + std::to_string(id) +
                                            ", which the desktop does not have");
                continue;
            }
            found->second.known = true;
            found->second.tiled = !flag(w, "floating");
            found->second.focused = flag(w, "focused");
            // Where the engine says the window belongs, kept apart from `drawn`, which is where
            // the desktop shows it.
            found->second.placed = box(w.find("frame"));
        }
        // One strip for each display, Space and row, its columns in the order its groups come.
        std::map<std::tuple<std::uint32_t, std::uint64_t, std::uint32_t, bool>, std::size_t> strips;
        for (const Value& group : array(state.find("groups"))) {
            // Groups with a slot get strips of their own, marked as not scrolling, even on the
            // same display, Space and row.
            const bool slot = group.find("slot") != nullptr;
            const auto key = std::make_tuple(std::uint32_t(number(group, "displayId")),
                                             std::uint64_t(number(group, "spaceId")),
                                             std::uint32_t(number(group, "workspace", 1)) - 1, slot);
            // The map holds positions in seen.strips, not pointers, because push_back may move the
            // strips. The engine counts workspaces from 1 and rows count from 0, so workspace 3 is
            // row 2 and a missing one is row 0.
            auto [at, added] = strips.emplace(key, seen.strips.size());
            if (added) {
                walk::SeenStrip strip;
                strip.display = std::get<0>(key);
                strip.space = std::get<1>(key);
                strip.row = std::get<2>(key);
                const Value* axis = group.find("axis");
                strip.vertical = axis && axis->is_string() && axis->as_string() == "vertical";
                strip.scrolling = !slot;
                seen.strips.push_back(std::move(strip));
            }
            // Taken only after the push_back above, which could have left an earlier reference
            // dangling.
            walk::SeenStrip& strip = seen.strips[at->second];
            // One visible group is enough to make the whole strip shown.
            strip.shown = strip.shown || flag(group, "visible");
            walk::SeenColumn column;
            std::map<std::uint64_t, std::size_t> by_tab_group;
            for (const Value& id_value : array(group.find("windowIds"))) {
                const std::uint64_t id = std::uint64_t(id_value.as_double());
                const walk::SeenWindow* w = seen.window(id);
                const std::uint64_t tabs = w ? w->tab_group : 0;
                // Windows sharing a frame are listed together. A tabbed group of 5, 6 and 7 gives
                // {5,6,7}; an untabbed one gives {5}, {6}, {7}; and if 5 and 7 share a native tab
                // group, it gives {5,7}, {6}.
                if (flag(group, "tabbed") && !column.frames.empty()) {
                    column.frames.front().push_back(id);
                } else if (tabs != 0 && by_tab_group.contains(tabs)) {
                    column.frames[by_tab_group.at(tabs)].push_back(id);
                } else {
                    // The size is read before the push_back, so it is the position the new frame
                    // is about to take.
                    if (tabs != 0) by_tab_group[tabs] = column.frames.size();
                    column.frames.push_back({id});
                }
            }
            // A group without windows adds no column, though the strip made for it stays.
            if (!column.frames.empty()) strip.columns.push_back(std::move(column));
        }
        return seen;
    }

    // Needs only the daemon, so the constructor can call it before there is an engine. Displays
    // and apps are read ahead of windows, because finding background tabs needs the current Spaces
    // and the hidden apps.
    Observation observe_desktop() override {
        Observation seen;
        std::set<std::uint64_t> current;
        const Value displays = ask("drv.displays");
        for (const Value& d : array(&displays)) {
            if (!flag(d, "connected")) continue;
            walk::SeenDisplay display;
            display.id = std::uint32_t(number(d, "id"));
            display.bounds = box(d.find("frame"));
            // What the menu bar and the Dock leave free. Bounds of height 900 at y 0, with a 25
            // high menu bar and a bottom Dock of 70, give y 25 and height 805.
            Box visible = display.bounds;
            const std::int32_t menu_bar = std::int32_t(number(d, "menuBarHeight"));
            visible.y += menu_bar;
            visible.h -= menu_bar;
            if (const Value* dock = d.find("dock")) {
                const Value* edge = dock->find("edge");
                const std::int32_t size = std::int32_t(number(*dock, "size"));
                const std::string side = edge && edge->is_string() ? edge->as_string() : "hidden";
                if (side == "bottom") visible.h -= size;
                // A Dock on the left both moves the edge and narrows the area; one on the right
                // only narrows it. Any other value takes no room.
                if (side == "left") visible.x += size;
                if (side == "left" || side == "right") visible.w -= size;
            }
            display.visible = visible;
            // Starts as the whole visible area; observe() then takes the engine's margins off it.
            display.usable = visible;
            display.current_space = std::uint64_t(number(d, "currentSpace"));
            for (const Value& s : array(d.find("spaces"))) display.spaces.push_back(std::uint64_t(s.as_double()));
            current.insert(display.current_space);
            seen.displays.push_back(std::move(display));
        }
        std::set<std::int64_t> hidden;
        const Value apps = ask("drv.apps");
        for (const Value& app : array(&apps)) {
            const std::int64_t pid = std::int64_t(number(app, "pid"));
            const Value* policy = app.find("policy");
            // Only regular apps that own a window are offered to the walk, but the hidden and
            // frontmost flags below are read for every app.
            if (policy && policy->is_string() && policy->as_string() == "regular" && !array(app.find("windows")).empty())
                seen.apps.push_back(pid);
            if (flag(app, "hidden")) hidden.insert(pid);
            if (flag(app, "frontmost")) seen.focused_on_desktop = std::uint64_t(number(app, "focusedWindow"));
        }
        const Value windows = ask("drv.windows");
        for (const Value& w : array(&windows)) {
            walk::SeenWindow window;
            window.id = std::uint64_t(number(w, "id"));
            window.pid = std::int64_t(number(w, "pid"));
            if (const Value* title = w.find("title"); title && title->is_string()) window.title = title->as_string();
            window.drawn = box(w.find("frame"));
            window.space = std::uint64_t(number(w, "space"));
            window.on_screen = flag(w, "onScreen");
            window.minimized = flag(w, "minimized");
            window.full_screen = flag(w, "fullScreen");
            window.tab_group = std::uint64_t(number(w, "tabGroup"));
            // Found by elimination: a tabbed window that is off screen although it is not
            // minimized, its Space is current and its app is not hidden must lie behind another
            // tab.
            window.background_tab = window.tab_group != 0 && !window.minimized && !window.on_screen &&
                                    current.contains(window.space) && !hidden.contains(window.pid);
            seen.windows.emplace(window.id, std::move(window));
        }
        return seen;
    }

    void press(const std::string& chord) override { drive("drv.key", {{"chord", chord}}); }
    // Three fingers, to match the gestureFingers value the constructor writes.
    void swipe(double dx) override { drive("drv.swipe", {{"fingers", 3}, {"dx", dx}, {"steps", 8}}); }

    std::pair<std::uint64_t, Box> open_window(std::int64_t pid, const std::optional<Box>& frame) override {
        // The counter gives each window opened by the walk a title of its own: "Walk 1", "Walk 2"
        // and so on.
        json::Object args = json::Object::from_members({{"pid", pid}, {"title", "Walk " + std::to_string(++opened_)}});
        if (frame) args.set("frame", frame_value(*frame));
        auto reply = wire_->request("drv.open_window", Value(std::move(args)));
        // Id 0 tells the caller that no window was opened.
        if (!reply || !reply->is_number()) return {0, {}};
        const std::uint64_t id = std::uint64_t(reply->as_double());
        const Value windows = ask("drv.windows");
        // The frame it opened with is reported on its own, since the engine may have moved the
        // window by the time this listing is read.
        for (const Value& w : array(&windows))
            if (std::uint64_t(number(w, "id")) == id) return {id, box(w.find("openedFrame"))};
        // The window was opened but is gone from the listing, so the id comes back with an empty
        // box.
        return {id, {}};
    }

    void close_window(std::uint64_t id) override { drive("drv.close_window", {{"id", id}}); }
    std::uint64_t add_tab(std::uint64_t id) override {
        // Sent directly and not through drive(), because the reply carries the new tab's id; 0
        // means the call failed.
        auto reply = wire_->request("drv.add_tab", Value(json::Object::from_members({{"id", id}})));
        return reply && reply->is_number() ? std::uint64_t(reply->as_double()) : 0;
    }
    void select_tab(std::uint64_t id) override { drive("drv.select_tab", {{"id", id}}); }
    void close_tab(std::uint64_t id) override { drive("drv.close_tab", {{"id", id}}); }
    void user_frame(std::uint64_t id, const Box& frame) override {
        drive("drv.move_window", {{"id", id}, {"frame", frame_value(frame)}});
    }
    std::uint64_t create_space(std::uint32_t display) override {
        auto reply = wire_->request("drv.create_space", Value(json::Object::from_members({{"display", display}})));
        return reply && reply->is_number() ? std::uint64_t(reply->as_double()) : 0;
    }
    void switch_space(std::uint32_t display, std::uint64_t space) override {
        drive("drv.switch_space", {{"display", display}, {"space", space}});
    }
    void move_to_space(std::uint64_t id, std::uint64_t space) override {
        drive("drv.move_window_to_space", {{"id", id}, {"space", space}});
    }
    void full_screen(std::uint64_t id, bool on) override { drive("drv.full_screen", {{"id", id}, {"on", on}}); }
    void minimize(std::uint64_t id) override { drive("drv.minimize", {{"id", id}}); }
    void deminimize(std::uint64_t id) override { drive("drv.deminimize", {{"id", id}}); }
    void hide(std::int64_t pid) override { drive("drv.hide_app", {{"pid", pid}}); }
    void unhide(std::int64_t pid) override { drive("drv.unhide_app", {{"pid", pid}}); }

    std::uint32_t add_display(std::int32_t width, std::int32_t height, const std::string& side,
                              std::uint32_t beside) override {
        // The side becomes the name of the argument that holds the neighbour's id. Anything but
        // "left" and "above" places the display on the right.
        const char* where = side == "left" ? "leftOf" : side == "above" ? "above" : "rightOf";
        auto reply = wire_->request(
            "drv.add_display", Value(json::Object::from_members({{"width", width}, {"height", height}, {where, beside}})));
        return reply && reply->is_number() ? std::uint32_t(reply->as_double()) : 0;
    }
    void remove_display(std::uint32_t id, bool keep_spaces) override {
        drive("drv.remove_display", {{"id", id}, {"keepSpaces", keep_spaces}});
    }
    void reconnect_display(std::uint32_t id) override { drive("drv.reconnect_display", {{"id", id}}); }

    // The engine's answer is dropped; the walk judges a request by what it observes afterwards.
    void request(const std::string& action, const std::string& args) override { (void)engine_request(action, args); }

    void moment() override { std::this_thread::sleep_for(60ms); }

    // Returns nothing once the desktop rests, or a text saying what was still changing when time
    // ran out.
    std::optional<std::string> rest() override {
        struct Look {
            Value windows;
            std::uint64_t changes = 0;
            Value revision;
            std::chrono::steady_clock::time_point at;
        };
        const auto look = [&] {
            Look now;
            now.windows = ask("drv.windows");
            // Counting writes catches an engine that keeps setting a window to the frame it
            // already has, which the listing alone would not show.
            now.changes = window_changes(calls());
            const Value state = engine_state();
            if (const Value* revision = state.find("revision")) now.revision = *revision;
            // Stamped after all replies are in, so slow answers to this look do not count as quiet
            // time that follows it.
            now.at = std::chrono::steady_clock::now();
            return now;
        };
        const auto deadline = std::chrono::steady_clock::now() + korvix::testing::patient(kRestLimit);
        // `since` is the first look of the present quiet stretch, and `last` the one it replaced,
        // kept for the message below.
        Look since = look();
        Look last = since;
        int turns = 0;  // engine turns seen since the last change: each status answered is one
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kLookEvery);
            Look now = look();
            if (now.windows != since.windows || now.changes != since.changes || now.revision != since.revision) {
                // The old look must be moved to `last` before `since` is overwritten.
                last = std::move(since);
                since = std::move(now);
                turns = 0;
                continue;
            }
            // Both conditions are needed. With looks 45 ms apart, the 13th unchanged one comes at
            // 585 ms and the 14th, at 630 ms, ends the wait; a single slow look after 700 ms is
            // still only one turn.
            if (++turns >= 2 && now.at - since.at >= kQuietFor) return std::nullopt;
        }
        std::ostringstream text;
        text << "still changing after " << std::chrono::duration_cast<std::chrono::seconds>(kRestLimit).count() << " s:";
        std::map<std::uint64_t, Box> before;
        for (const Value& w : array(&last.windows)) before[std::uint64_t(number(w, "id"))] = box(w.find("frame"));
        for (const Value& w : array(&since.windows)) {
            const std::uint64_t id = std::uint64_t(number(w, "id"));
            const Box now = box(w.find("frame"));
            // Only windows present in both looks are named; one that was opened or closed between
            // them has no pair of frames to show.
            if (before.contains(id) && before.at(id) != now)
                text << " window " << id << " drawn " << walk::text_of(before.at(id)) << " then " << walk::text_of(now)
                     << ";";
        }
        if (last.changes != since.changes) text << " " << since.changes - last.changes << " window writes;";
        return text.str();
    }

    std::map<std::uint64_t, Box> frames_before_engine() const override { return before_engine_; }

    // Waits for the process to end, so frames read afterwards are the ones the engine left behind.
    // A second call does nothing.
    void stop() override {
        if (!engine_) return;
        ::kill(engine_->pid(), SIGTERM);
        (void)engine_->wait();
        engine_.reset();
    }

private:
    // A failed call gives null, which array() reads as an empty list.
    Value ask(const char* method) {
        auto reply = wire_->request(method, Value(json::Object()));
        return reply ? *reply : Value();
    }

    // A driver call whose failure (a window gone meanwhile) the walk takes as nothing done.
    void drive(const char* method, std::vector<std::pair<std::string, Value>> args) {
        (void)wire_->request(method, Value(json::Object::from_members(std::move(args))));
    }

    CallCounts calls() {
        CallCounts counts;
        const Value listed = ask("calls");
        // Counts that are not unsigned numbers are left out of the total that rest() compares.
        if (const Value* by_call = listed.find("calls"); by_call && by_call->is_object())
            for (const auto& [name, count] : by_call->as_object())
                if (count.kind() == Value::Kind::Unsigned) counts[name] = count.as_unsigned();
        return counts;
    }

    Value engine_request(const std::string& action, const std::string& args) {
        // Arguments that do not read as JSON are replaced by an empty object, so the request is
        // still sent.
        auto parsed = json::parse_value(args);
        json::Object request = json::Object::from_members(
            {{"action", action}, {"args", parsed ? *parsed : Value(json::Object())}, {"id", "walk"}, {"version", 1}});
        auto reply = korvix_app::engine_link::UnixSocketTransport::exchange(
            daemon_.engine_socket.string(), json::to_compact(Value(std::move(request))), std::chrono::seconds(30));
        // No reply within the time limit and a reply that does not read both come back as null.
        if (!reply) return Value();
        auto value = json::parse_value(*reply);
        return value ? *value : Value();
    }

    Value engine_state() {
        const Value reply = engine_request("status", "{}");
        const Value* state = reply.find("state");
        return state ? *state : Value();
    }

    // Members are destroyed in reverse order, so the engine handle and the connection go before
    // the daemon they depend on.
    DesktopDaemon daemon_;
    std::shared_ptr<sim::wire::WireConnection> wire_;
    std::unique_ptr<Child> engine_;
    int opened_ = 0;
    std::map<std::uint64_t, Box> before_engine_;
};

}  // namespace

// The desk comes back ready for its first step; a failed start throws from the constructor.
std::unique_ptr<walk::Desk> desk_from_outside() { return std::make_unique<DeskFromOutside>(); }

}  // namespace korvix::e2e
