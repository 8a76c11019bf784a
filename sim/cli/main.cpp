// korvix-sim: serves a simulated macOS desktop on a Unix socket, and drives it.
//   korvix-sim serve [--socket PATH] [--world empty|default|FILE.json]
//   korvix-sim [--socket PATH] launch-app --bundle-id ID --name NAME [--windows N]
//   korvix-sim [--socket PATH] press X,Y | drag X,Y X2,Y2 --modifiers ctrl+cmd | type TEXT | …
//   korvix-sim [--socket PATH] windows | displays | apps | snapshot --out FILE.png | …
// Exit status: 0 done, 1 the request failed, 2 the command line is wrong.

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "base/json/value.h"
#include "base/json/writer.h"
#include "sim/cli/app_commands.h"
#include "sim/render/snapshot_renderer.h"
#include "sim/sim_desktop.h"
#include "sim/wire/driver_requests.h"
#include "sim/wire/sim_server.h"
#include "sim/wire/socket_io.h"
#include "sim/wire/wire_client.h"

// The font library keeps a cache for the life of the process; the leak checker of
// sanitizer builds should not count it as ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig"; }

namespace {

namespace json = korvix::json;
namespace sim = korvix::sim;
namespace wire = korvix::sim::wire;

// Reports the message on stderr and hands back exit status 1, so a caller can end with "return
// fail(...)". Inside this namespace the plain name means this function; korvix::fail builds a
// failed Result instead and prints nothing.
int fail(const std::string& message) {
    std::fprintf(stderr, "korvix-sim: %s\n", message.c_str());
    return 1;
}

// "1,2,3,4" → four numbers; "1440x900" with 'x' as the separator.
korvix::Result<std::vector<double>> numbers(const std::string& text, char separator,
                                            std::size_t count) {
    // Splits at the separator and converts part by part, stopping at the first part that is not a
    // number. "10,20,300,200" with ',' and a count of 4 gives 10, 20, 300 and 200; "1,,2" fails
    // because std::stod throws on the empty middle part.
    std::vector<double> out;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) {
        try {
            std::size_t used = 0;
            out.push_back(std::stod(part, &used));
            // std::stod stops quietly at the first character it cannot use: "10px" yields 10 with
            // used at 2, while the part is 4 long. The throw lands in the catch just below, so
            // half-read parts get the same error as unreadable or out-of-range ones.
            if (used != part.size()) throw std::invalid_argument(part);
        } catch (const std::exception&) {
            return korvix::fail("\"" + text + "\" is not a list of numbers");
        }
    }
    // The count is exact, so both "1,2,3" and "1,2,3,4,5" are refused where four numbers are
    // needed. An empty text gives no parts at all and is refused here too.
    if (out.size() != count)
        return korvix::fail("\"" + text + "\" needs " + std::to_string(count) + " numbers");
    return out;
}

// Runs the daemon in the foreground until a signal or a stop request ends it. The world is loaded
// first, so a bad world name ends the command before any socket is opened.
int serve(const std::string& socket, const std::string& world_name) {
    auto world = sim::load_world(world_name);
    if (!world) return fail(world.error().message);
    sim::render::prepare();
    auto desktop = std::make_shared<sim::SimDesktop>(*world, false);
    // Only tests in process read the desktop's logs of calls and inputs.
    desktop->keep_log_entries(0);
    // The server shares ownership of the desktop and gets the renderer as a plain function.
    wire::SimServer server(desktop, &sim::render::render_png);

    // Signals arrive through a descriptor, so every thread made later leaves them alone.
    sigset_t signals;
    // The set is built, blocked and turned into a descriptor before server.start, because a thread
    // inherits the signal mask of the thread that creates it. Blocking is also what makes signalfd
    // work: an unblocked SIGINT or SIGTERM would take its default action and kill the process,
    // skipping server.stop.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    int signal_fd = ::signalfd(-1, &signals, SFD_CLOEXEC);

    // A failed start returns before the "serving" line, so whoever reads that line knows the start
    // succeeded.
    if (auto started = server.start(socket); !started) return fail(started.error().message);
    std::printf("korvix-sim: serving %s\n", socket.c_str());
    // Output to a pipe is buffered in full, so without the flush a script waiting for this line
    // would not see it while the daemon runs.
    std::fflush(stdout);
    while (!server.stop_requested()) {
        // A signal makes the descriptor readable and ends the loop at once. A stop request does
        // not touch the descriptor, so it is noticed when the 100 ms wait runs out. The signal
        // itself is not read, since its arrival is all that matters here.
        pollfd fd{signal_fd, POLLIN, 0};
        if (::poll(&fd, 1, 100) > 0) break;
    }
    server.stop();
    ::close(signal_fd);
    return 0;
}

// Sends one driver request and prints its answer: nothing, a number, a text, or JSON.
int drive(const std::string& socket, const std::string& method, const json::Value& args) {
    // Each command opens a connection for itself, which lasts until the function returns.
    auto connection = wire::WireConnection::open(socket);
    if (!connection)
        return fail(connection.error().message + " (is \"korvix-sim serve\" running?)");
    auto reply = (*connection)->request(method, args);
    if (!reply) return fail(reply.error().message);
    // The kind of the reply decides the form: a string is printed bare, without JSON quotes, so
    // that a script can use it directly, and arrays and objects are indented for reading. Null and
    // booleans print nothing, and the command still succeeds.
    if (reply->is_number())
        std::cout << json::to_compact(*reply) << "\n";
    else if (reply->is_string())
        std::cout << reply->as_string() << "\n";
    else if (reply->is_array() || reply->is_object())
        std::cout << json::to_indented(*reply) << "\n";
    return 0;
}

// click-element: an element scrolled out of view is brought in a wheel step at
// a time, each answered by the daemon at once, as a UI-test driver scrolls
// before it taps; then it is clicked.
int click_element(const std::string& socket, const json::Value& args) {
    auto connection = wire::WireConnection::open(socket);
    if (!connection)
        return fail(connection.error().message + " (is \"korvix-sim serve\" running?)");
    // The limit of ten seconds covers the whole run of scroll steps, not a single one. The steady
    // clock keeps it right if the system time is changed meanwhile.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        // The same request is repeated unchanged; the "scrolled" member of the reply tells whether
        // it only moved the element closer or finished.
        auto reply = (*connection)->request("drv.app.click_element", args);
        if (!reply) return fail(reply.error().message);
        const json::Value* scrolled = reply->find("scrolled");
        // Anything but a true "scrolled" ends the loop: a missing member, a value that is not a
        // boolean, or false. That reply is the one printed; replies to scroll steps are not shown.
        if (!scrolled || !scrolled->is_bool() || !scrolled->as_bool()) {
            std::cout << json::to_indented(*reply) << "\n";
            return 0;
        }
        // The time is checked only after a reply that scrolled, so at least one request is made,
        // and a final reply that comes late still counts as success. The message reads "element"
        // from args without a check, so the caller must have put a string there.
        if (std::chrono::steady_clock::now() > until)
            return fail("the element \"" + args.find("element")->as_string() + "\" did not scroll into view");
        // The pause leaves the program time to react to the wheel step before the next one. At 20
        // ms a step, ten seconds allow about 500 steps at most.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Fetches the picture as base64 text in the reply's "png" member, decodes it and writes the bytes
// to the file named by out.
int snapshot(const std::string& socket, const std::string& out) {
    auto connection = wire::WireConnection::open(socket);
    if (!connection)
        return fail(connection.error().message + " (is \"korvix-sim serve\" running?)");
    auto reply = (*connection)->request("drv.snapshot", json::Object());
    if (!reply) return fail(reply.error().message);
    const json::Value* text = reply->find("png");
    if (!text || !text->is_string()) return fail("the daemon sent no picture");
    auto png = wire::base64_decode(text->as_string());
    if (!png) return fail(png.error().message);
    // The file is opened only once the picture is decoded, because opening truncates it: a request
    // that fails leaves an older picture in place.
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    // One check covers the open as well, since writing to a stream that did not open leaves it in
    // a failed state.
    if (!file) return fail("cannot write " + out);
    return 0;
}

}  // namespace

// Works in three stages: declare the options, parse, then turn the one subcommand given into a
// method name and a JSON object for drive. Three kinds of command leave before that last stage:
// serve, which is the daemon itself, the commands of AppCommands, and snapshot, which writes a
// file.
int main(int argc, char** argv) {
    CLI::App app{"The simulated macOS desktop: serve it, drive it, look at it."};
    // Exactly one subcommand must be given. The dispatch below relies on it: one parsed() test at
    // most can hold, and the variables shared between subcommands cannot be set by two of them.
    app.require_subcommand(1);
    // Lets a subcommand pass options it does not know up to the main command, so --socket works
    // after the subcommand as well as before it. Subcommands copy this setting when they are
    // created, so it has to come before the first add_subcommand.
    app.fallthrough();
    std::string socket = wire::default_socket_path();
    app.add_option("--socket", socket,
                   "the daemon's socket (default: $KORVIX_SIM_SOCKET or a private folder)");

    std::string world = "default";
    auto* serve_cmd = app.add_subcommand("serve", "serve a desktop on the socket until stopped");
    serve_cmd->add_option("--world", world, "empty, default, or a JSON world file");

    // Commands without arguments, such as sleep or windows, leave args as it is here and send an
    // empty object.
    json::Object args;
    std::string method;
    // The parser writes into these variables, so they must outlive app.parse, and many are bound
    // to several subcommands. text, for one, holds what to type, a position, a Dock edge or an
    // on/off state, depending on the command.
    std::string text, frame, size;
    std::string bundle_id, name, title, chord, out;
    std::string modifiers, target, answer;
    // An initial value here is what gets sent when an option is left out: launch-app asks for 0
    // windows, and swipe and drag both use 10 steps. Changing one changes each command bound to
    // that variable.
    int windows = 0, fingers = 3, steps = 10;
    // A zero in these does not tell whether an option was given, so the optional ones, such as
    // --to and --right-of, are looked up by count() before they are sent.
    long long pid = 0, id = 0, to = 0, right_of = 0, left_of = 0, below = 0, above = 0, display = 0, space = 0;
    int spaces = 1;
    double dock_size = 0;
    bool keep_spaces = false;
    double dx = 0, dy = 0;
    bool quiet = false, right = false, drawer = false;

    auto* launch =
        app.add_subcommand("launch-app", "launch an app and bring it forward; prints its pid");
    launch->add_option("--bundle-id", bundle_id)->required();
    launch->add_option("--name", name)->required();
    // Values outside a Range, like words outside an IsMember list further down, are refused while
    // parsing. They end the command with status 2 and nothing reaches the daemon.
    launch->add_option("--windows", windows)->check(CLI::Range(0, 100));
    auto* open = app.add_subcommand("open-window", "open a window of an app; prints the window id");
    open->add_option("--pid", pid)->required();
    open->add_option("--title", title)->required();
    open->add_option("--frame", frame, "X,Y,W,H");
    auto* close = app.add_subcommand("close-window", "close a window");
    close->add_option("id", id)->required();
    close->add_flag("--quiet", quiet, "it just vanishes: no notification, its element stops answering");
    auto* move = app.add_subcommand("move-window", "move and resize a window as the user would");
    move->add_option("id", id)->required();
    move->add_option("frame", frame, "X,Y,W,H")->required();
    move->add_flag("--quiet", quiet, "the app does it without telling anyone: no notification");
    auto* sheet = app.add_subcommand("open-sheet", "open a sheet (or drawer) of a window; prints its id");
    sheet->add_option("id", id, "the parent window")->required();
    sheet->add_option("--title", title);
    sheet->add_flag("--drawer", drawer, "a drawer instead of a sheet");
    auto* add_tab = app.add_subcommand("add-tab", "open a native tab in a window; it comes to the front; prints its id");
    add_tab->add_option("id", id, "a window, or a tab of its group")->required();
    add_tab->add_option("--title", title);
    auto* select_tab = app.add_subcommand("select-tab", "bring a native tab to the front of its window");
    select_tab->add_option("id", id)->required();
    auto* close_tab = app.add_subcommand("close-tab", "close a native tab; the next tab of its window comes forward");
    close_tab->add_option("id", id)->required();
    auto* focus_answer =
        app.add_subcommand("focus-answer", "how an app answers focus requests from other programs");
    focus_answer->add_option("pid", pid)->required();
    focus_answer->add_option("answer", answer)->required()->check(CLI::IsMember({"obey", "ignore", "redirect"}));
    focus_answer->add_option("--to", to, "the window a redirect focuses instead");
    auto* minimize = app.add_subcommand("minimize", "minimise a window");
    minimize->add_option("id", id)->required();
    auto* deminimize = app.add_subcommand("deminimize", "bring a minimised window back from the Dock");
    deminimize->add_option("id", id)->required();
    auto* focus = app.add_subcommand("focus", "click a window: bring it and its app forward");
    focus->add_option("id", id)->required();
    auto* key = app.add_subcommand("key", "press a chord, such as ctrl+alt+h");
    key->add_option("chord", chord)->required();
    auto* type = app.add_subcommand("type", "type text, one key press a character");
    type->add_option("text", text)->required();
    auto* swipe = app.add_subcommand("swipe", "swipe on the trackpad; dx in trackpad widths");
    swipe->add_option("--fingers", fingers)->required()->check(CLI::Range(1, 5));
    swipe->add_option("--dx", dx)->required();
    swipe->add_option("--steps", steps)->check(CLI::Range(1, 1000));
    auto* scroll = app.add_subcommand("scroll", "turn the scroll wheel, in lines");
    // Both directions are optional and start at 0, so a vertical scroll needs --dy alone.
    scroll->add_option("--dx", dx);
    scroll->add_option("--dy", dy);
    auto* pointer = app.add_subcommand("pointer", "move the pointer (a drag while a button is held)");
    pointer->add_option("position", text, "X,Y")->required();
    pointer->add_option("--modifiers", modifiers, "keys held, such as ctrl+cmd");
    auto* press = app.add_subcommand("press", "press a mouse button");
    press->add_option("position", text, "X,Y")->required();
    press->add_flag("--right", right, "the right button");
    press->add_option("--modifiers", modifiers, "keys held, such as ctrl+cmd");
    auto* release = app.add_subcommand("release", "release a mouse button");
    release->add_option("position", text, "X,Y")->required();
    release->add_flag("--right", right, "the right button");
    release->add_option("--modifiers", modifiers, "keys held, such as ctrl+cmd");
    auto* drag = app.add_subcommand("drag", "press, move in steps, release");
    drag->add_option("from", text, "X,Y")->required();
    drag->add_option("to", target, "X,Y")->required();
    drag->add_option("--steps", steps)->check(CLI::Range(1, 1000));
    drag->add_flag("--right", right, "the right button");
    drag->add_option("--modifiers", modifiers, "keys held, such as ctrl+cmd");
    auto* add_display = app.add_subcommand("add-display", "plug in a display; prints its id");
    add_display->add_option("size", size, "WxH")->required();
    auto* right_of_option = add_display->add_option("--right-of", right_of, "the display it stands right of");
    auto* left_of_option = add_display->add_option("--left-of", left_of, "the display it stands left of");
    auto* below_option = add_display->add_option("--below", below, "the display it stands below");
    auto* above_option = add_display->add_option("--above", above, "the display it stands above");
    // Allows at most one of the four sides. excludes works in both directions, so naming each of
    // the six pairs once is enough: three here, two on the next line and one on the last.
    right_of_option->excludes(left_of_option)->excludes(below_option)->excludes(above_option);
    left_of_option->excludes(below_option)->excludes(above_option);
    below_option->excludes(above_option);
    add_display->add_option("--spaces", spaces, "its Spaces")->check(CLI::Range(1, 16));
    auto* remove_display = app.add_subcommand(
        "remove-display", "unplug a display; its Spaces join another display until reconnect-display");
    remove_display->add_option("id", id)->required();
    remove_display->add_flag("--keep-spaces", keep_spaces, "its Spaces go away with it instead");
    auto* reconnect_display =
        app.add_subcommand("reconnect-display", "plug an unplugged display back in, with its Spaces and windows");
    reconnect_display->add_option("id", id)->required();
    auto* move_display = app.add_subcommand("move-display", "move a display in the arrangement");
    move_display->add_option("id", id)->required();
    move_display->add_option("position", text, "X,Y")->required();
    auto* resize_display = app.add_subcommand("resize-display", "change a display's resolution");
    resize_display->add_option("id", id)->required();
    resize_display->add_option("size", size, "WxH")->required();
    auto* active_display = app.add_subcommand("set-active-display", "give a display the active menu bar");
    active_display->add_option("id", id)->required();
    auto* dock = app.add_subcommand("set-dock", "put the Dock on an edge of a display (the main one by default)");
    dock->add_option("edge", text)->required()->check(CLI::IsMember({"bottom", "left", "right", "hidden"}));
    dock->add_option("size", dock_size, "its thickness in points");
    // The option itself is kept so that the dispatch can ask whether a display was named; without
    // one, no display is sent.
    auto* dock_display_option = dock->add_option("--display", display, "the display it is on");
    auto* sleep = app.add_subcommand("sleep", "put the Mac to sleep: its displays go dark");
    auto* wake = app.add_subcommand("wake", "wake the Mac");
    auto* create_space = app.add_subcommand("create-space", "add a Space to a display; prints its id");
    create_space->add_option("display", display)->required();
    auto* destroy_space = app.add_subcommand("destroy-space", "remove a Space; its windows go to another");
    destroy_space->add_option("space", space)->required();
    auto* switch_space = app.add_subcommand("switch-space", "show a Space on its display");
    switch_space->add_option("display", display)->required();
    switch_space->add_option("space", space)->required();
    auto* move_to_space =
        app.add_subcommand("move-window-to-space", "drag a window to another Space, as in Mission Control");
    move_to_space->add_option("id", id)->required();
    move_to_space->add_option("space", space)->required();
    auto* full_screen = app.add_subcommand("full-screen", "put a window into native full screen or take it out");
    full_screen->add_option("id", id)->required();
    full_screen->add_option("state", text)->required()->check(CLI::IsMember({"on", "off"}));
    auto* keyboard = app.add_subcommand("keyboard-layout", "print the keyboard layout in use, or put another in use");
    keyboard->add_option("name", name, "U.S. (us), German (de) or French (fr)");
    auto* trust = app.add_subcommand("set-trust", "grant or withdraw the Accessibility permission");
    trust->add_option("state", text)->required()->check(CLI::IsMember({"on", "off"}));
    auto* quit = app.add_subcommand("quit-app", "quit an app");
    quit->add_option("pid", pid)->required();
    auto* hide = app.add_subcommand("hide-app", "hide an app (Command-H): its windows go from the screen");
    hide->add_option("pid", pid)->required();
    auto* unhide = app.add_subcommand("unhide-app", "show a hidden app again");
    unhide->add_option("pid", pid)->required();
    auto* list_windows = app.add_subcommand("windows", "list the windows as JSON, front to back");
    auto* list_displays = app.add_subcommand("displays", "list the displays as JSON");
    auto* list_apps = app.add_subcommand("apps", "list the applications as JSON");
    auto* list_calls = app.add_subcommand("calls", "count the port calls the clients made, by call, as JSON");
    auto* snap = app.add_subcommand("snapshot", "draw the desktop into a PNG file");
    snap->add_option("--out", out)->required();
    auto* stop = app.add_subcommand("stop", "stop the daemon");
    // Works on the same CLI::App, so it must exist before app.parse for its subcommands to be
    // recognised. It also owns the variables they fill, and so has to live until request() is
    // called.
    korvix::sim::cli::AppCommands app_commands(app);

    try {
        // Fills the variables above and throws when the command line is wrong or when only help
        // was asked for.
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // A request for help arrives as CLI::Success, which derives from ParseError. This handler
        // must therefore stand first, or asking for help would exit with status 2.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Called for the message it prints. The library's own exit code is dropped, because this
        // program promises 2 for each wrong command line.
        app.exit(e);
        return 2;
    }

    // Comes before everything that talks to a daemon, since this process is about to become one.
    if (serve_cmd->parsed()) return serve(socket, world);
    // Two layers to tell apart: an empty optional means the subcommand is not one of AppCommands'
    // and the search goes on below, while a failed Result means it is, but its arguments are
    // wrong.
    if (auto request = app_commands.request()) {
        if (!*request) return fail(request->error().message);
        // This method may need many requests before it is done, so it gets its own loop instead of
        // the single request of drive. The arguments are moved out, which is fine because both
        // paths return.
        if ((*request)->method == "drv.app.click_element")
            return click_element(socket, json::Value(std::move((*request)->args)));
        return drive(socket, (*request)->method, json::Value(std::move((*request)->args)));
    }
    if (snap->parsed()) return snapshot(socket, out);

    // Turns "10,20,300,200" into the JSON array [10,20,300,200]. The error is wrapped again
    // because the two Result types differ.
    auto frame_arg = [&](const std::string& value) -> korvix::Result<json::Value> {
        auto v = numbers(value, ',', 4);
        if (!v) return korvix::fail(v.error().message);
        return json::Value(json::Array(v->begin(), v->end()));
    };
    if (launch->parsed()) {
        method = "drv.launch_app";
        args = json::Object::from_members(
            {{"bundleId", bundle_id}, {"name", name}, {"windows", windows}});
    } else if (open->parsed()) {
        method = "drv.open_window";
        args = json::Object::from_members({{"pid", pid}, {"title", title}});
        // The frame is sent only when one was given, so the daemon can tell a missing frame from a
        // chosen one.
        if (!frame.empty()) {
            auto f = frame_arg(frame);
            if (!f) return fail(f.error().message);
            args.set("frame", *f);
        }
    } else if (close->parsed() || minimize->parsed() || deminimize->parsed() || focus->parsed()) {
        // Four commands that need nothing but a window id share a branch; the last name is the
        // fallback, so a fifth command added to the condition needs its own test here.
        method = close->parsed()        ? "drv.close_window"
                 : minimize->parsed()   ? "drv.minimize"
                 : deminimize->parsed() ? "drv.deminimize"
                                        : "drv.focus";
        args = json::Object::from_members({{"id", id}});
        // Of these four only close-window declares --quiet, so for the others the flag stays false
        // and the member is left out.
        if (quiet) args.set("quiet", true);
    } else if (move->parsed()) {
        // The frame is checked before any connection is opened, so a malformed one leaves the
        // window alone.
        auto f = frame_arg(frame);
        if (!f) return fail(f.error().message);
        method = "drv.move_window";
        args = json::Object::from_members({{"id", id}, {"frame", *f}});
        if (quiet) args.set("quiet", true);
    } else if (sheet->parsed()) {
        method = "drv.open_sheet";
        args = json::Object::from_members({{"id", id}, {"drawer", drawer}});
        // An empty title counts as no title here. add-tab below asks count() instead, so there an
        // explicitly empty title is still sent.
        if (!title.empty()) args.set("title", title);
    } else if (add_tab->parsed()) {
        method = "drv.add_tab";
        args = json::Object::from_members({{"id", id}});
        if (add_tab->count("--title")) args.set("title", title);
    } else if (select_tab->parsed() || close_tab->parsed()) {
        method = select_tab->parsed() ? "drv.select_tab" : "drv.close_tab";
        args = json::Object::from_members({{"id", id}});
    } else if (focus_answer->parsed()) {
        method = "drv.focus_answer";
        args = json::Object::from_members({{"pid", pid}, {"answer", answer}});
        // Asked by count(), so a window id of 0 given on purpose is sent too. The option is
        // accepted with any answer, not just redirect.
        if (focus_answer->count("--to")) args.set("to", to);
    } else if (key->parsed()) {
        method = "drv.key";
        args = json::Object::from_members({{"chord", chord}});
    } else if (type->parsed()) {
        method = "drv.type";
        args = json::Object::from_members({{"text", text}});
    } else if (swipe->parsed()) {
        method = "drv.swipe";
        args = json::Object::from_members({{"fingers", fingers}, {"dx", dx}, {"steps", steps}});
    } else if (scroll->parsed()) {
        method = "drv.scroll";
        args = json::Object::from_members({{"dx", dx}, {"dy", dy}});
    } else if (pointer->parsed() || press->parsed() || release->parsed() || drag->parsed()) {
        // All four commands keep their position in text; for drag it is the starting point.
        // "100,200" becomes x 100 and y 200.
        auto v = numbers(text, ',', 2);
        if (!v) return fail(v.error().message);
        method = pointer->parsed() ? "drv.pointer" : press->parsed() ? "drv.press" : release->parsed() ? "drv.release" : "drv.drag";
        args = json::Object::from_members({{"x", (*v)[0]}, {"y", (*v)[1]}});
        if (!modifiers.empty()) args.set("modifiers", modifiers);
        // pointer only moves, so it names no button. The other three send "left" unless --right
        // was given.
        if (!pointer->parsed()) args.set("button", right ? "right" : "left");
        if (drag->parsed()) {
            // The end point was kept apart in target because text already holds the start. Both
            // are checked before anything is sent, so a bad end point cannot leave a button
            // pressed.
            auto w = numbers(target, ',', 2);
            if (!w) return fail(w.error().message);
            args.set("toX", (*w)[0]);
            args.set("toY", (*w)[1]);
            args.set("steps", steps);
        }
    } else if (add_display->parsed()) {
        // "1440x900" splits at the 'x' into width 1440 and height 900.
        auto v = numbers(size, 'x', 2);
        if (!v) return fail(v.error().message);
        method = "drv.add_display";
        args = json::Object::from_members({{"width", (*v)[0]}, {"height", (*v)[1]}, {"spaces", spaces}});
        // The parser let at most one of these sides through, so no more than one of the four
        // members is set; with none, the request names no neighbour.
        if (add_display->count("--right-of")) args.set("rightOf", right_of);
        if (add_display->count("--left-of")) args.set("leftOf", left_of);
        if (add_display->count("--below")) args.set("below", below);
        if (add_display->count("--above")) args.set("above", above);
    } else if (remove_display->parsed() || reconnect_display->parsed() || active_display->parsed()) {
        method = remove_display->parsed()      ? "drv.remove_display"
                 : reconnect_display->parsed() ? "drv.reconnect_display"
                                               : "drv.set_active_display";
        args = json::Object::from_members({{"id", id}});
        // Only remove-display declares --keep-spaces, so the member never goes out with the other
        // two methods.
        if (keep_spaces) args.set("keepSpaces", true);
    } else if (move_display->parsed()) {
        auto v = numbers(text, ',', 2);
        if (!v) return fail(v.error().message);
        method = "drv.move_display";
        args = json::Object::from_members({{"id", id}, {"x", (*v)[0]}, {"y", (*v)[1]}});
    } else if (resize_display->parsed()) {
        auto v = numbers(size, 'x', 2);
        if (!v) return fail(v.error().message);
        method = "drv.resize_display";
        args = json::Object::from_members({{"id", id}, {"width", (*v)[0]}, {"height", (*v)[1]}});
    } else if (dock->parsed()) {
        method = "drv.set_dock";
        // The size is sent even when it was not given, and is then 0.
        args = json::Object::from_members({{"edge", text}, {"size", dock_size}});
        if (dock_display_option->count()) args.set("display", display);
    } else if (sleep->parsed() || wake->parsed()) {
        // One method name is all these need; args stays empty.
        method = sleep->parsed() ? "drv.sleep" : "drv.wake";
    } else if (create_space->parsed()) {
        method = "drv.create_space";
        args = json::Object::from_members({{"display", display}});
    } else if (destroy_space->parsed()) {
        method = "drv.destroy_space";
        args = json::Object::from_members({{"space", space}});
    } else if (switch_space->parsed()) {
        method = "drv.switch_space";
        args = json::Object::from_members({{"display", display}, {"space", space}});
    } else if (move_to_space->parsed()) {
        method = "drv.move_window_to_space";
        args = json::Object::from_members({{"id", id}, {"space", space}});
    } else if (full_screen->parsed()) {
        method = "drv.full_screen";
        // The parser accepts only "on" and "off", so anything that is not "on" is "off" and
        // becomes false.
        args = json::Object::from_members({{"id", id}, {"on", text == "on"}});
    } else if (keyboard->parsed()) {
        method = "drv.keyboard_layout";
        // Without a name the request has no arguments, which asks for the layout in use instead of
        // changing it.
        if (!name.empty()) args.set("name", name);
    } else if (trust->parsed()) {
        method = "drv.set_trust";
        args = json::Object::from_members({{"on", text == "on"}});
    } else if (quit->parsed() || hide->parsed() || unhide->parsed()) {
        method = quit->parsed() ? "drv.quit_app" : hide->parsed() ? "drv.hide_app" : "drv.unhide_app";
        args = json::Object::from_members({{"pid", pid}});
    } else if (list_windows->parsed()) {
        // The listing commands send no arguments; drive prints the array or object that comes back
        // as indented JSON.
        method = "drv.windows";
    } else if (list_displays->parsed()) {
        method = "drv.displays";
    } else if (list_apps->parsed()) {
        method = "drv.apps";
    } else if (list_calls->parsed()) {
        // "calls", like "stop" below, goes out without the "drv." prefix that the other methods
        // carry.
        method = "calls";
    } else if (stop->parsed()) {
        method = "stop";
    }
    // The common end of the branches above. A subcommand added without a branch of its own would
    // arrive here with an empty method name.
    return drive(socket, method, json::Value(std::move(args)));
}
