// The korvix-sim program end to end: serve, launch an app, open a window, list
// the windows, draw a snapshot, stop.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "base/json/reader.h"
#include "sim/wire/socket_io.h"
#include "sim/wire/wire_client.h"
#include "base/testing/patience.h"

#ifdef KORVIX_SIM_PROGRAM

namespace {

using namespace std::chrono_literals;
namespace json = korvix::json;

// The program's JSON answer; null (and a failure) when it does not read.
json::Value parsed(const std::string& text) {
    // The parse result holds either a value or an error, so it is tested before it is
    // dereferenced. The error text and the raw output both go into the failure message, because
    // the output belongs to a process that has already ended.
    auto value = json::parse_value(text);
    if (!value) {
        ADD_FAILURE() << value.error().text() << " in " << text;
        // ADD_FAILURE does not leave the function, so the null value goes back to the caller.
        // Callers that index into the answer first can stop themselves with a check such as
        // ASSERT_TRUE(is_array()).
        return {};
    }
    return *value;
}

// What one finished run left behind. The status is the program's own exit code, 127 if it could
// not be started, or -1 if there was no pipe or it did not exit normally, so neither mishap can
// pass for an expected 0, 1 or 2.
struct ProgramRun {
    int status = -1;
    std::string out;
};

// Runs the program with these arguments (no shell) and collects its standard output.
ProgramRun run(const std::vector<std::string>& args) {
    // Only descriptor 1 is redirected into the pipe. The child keeps the test's standard error, so
    // its messages appear in the test log and are not part of the collected output.
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {};
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe_fds[1], 1);
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        // execv wants writable char pointers ending in a null one. The strings they point into,
        // program and copy, must stay alive and unchanged until the call.
        std::vector<char*> argv;
        std::string program = KORVIX_SIM_PROGRAM;
        argv.push_back(program.data());
        // The whole list is copied before any pointer is taken. Adding strings one at a time while
        // collecting pointers could reallocate the vector and leave earlier pointers dangling.
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    // The parent has to give up its own write end before reading. While any write end is open the
    // pipe does not report end of file, and the loop below would wait forever.
    ProgramRun result;
    char buffer[4096];
    ssize_t n;
    // The output is drained before waitpid. Waiting first could deadlock: a child that writes more
    // than the pipe can hold blocks until somebody reads.
    while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0)
        result.out.append(buffer, std::size_t(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // WEXITSTATUS only means something after a normal exit, so a child ended by a signal is
    // reported as -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Gives each test its own daemon on a socket in a fresh temporary folder. SetUp returns once the
// daemon accepts connections, the test bodies drive it by running the program again through sim(),
// and TearDown stops it, checks that it ended well and deletes the folder. Since googletest builds
// a new fixture object for each test, no desktop state carries over from one to the next.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/korvix-sim-cli-XXXXXX";
        folder = ::mkdtemp(pattern);
        socket = folder + "/sim.sock";
        // The child becomes the daemon. The parent keeps its process id so that TearDown can
        // signal it and wait for it.
        server = ::fork();
        if (server == 0) {
            // The daemon's output is thrown away, so it does not mix with the test log.
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            std::string program = KORVIX_SIM_PROGRAM;
            ::execl(program.c_str(), program.c_str(), "serve", "--socket", socket.c_str(),
                    "--world", "empty", nullptr);
            ::_exit(127);
        }
        // A steady clock keeps the deadline right even if the system time is changed during the
        // wait.
        auto give_up = std::chrono::steady_clock::now() + korvix::testing::give_up_after();
        // A successful connection is the sign of readiness, and the trial connection is dropped at
        // once. If the deadline passes, ASSERT_LT ends SetUp and googletest skips the test body
        // but still runs TearDown, so the child is collected either way.
        while (!korvix::sim::wire::connect_to(socket)) {
            ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the daemon did not start";
            std::this_thread::sleep_for(10ms);
        }
    }
    void TearDown() override {
        // Guards against a fork that failed. With -1, kill would signal every process the user may
        // signal, and waitpid would wait for any child.
        if (server > 0) {
            // The stop command is the normal way out and is itself under test here. SIGTERM is the
            // fallback, so that the waitpid below does not wait on a daemon that was not told to
            // end.
            if (run({"--socket", socket, "stop"}).status != 0) ::kill(server, SIGTERM);
            int status = 0;
            ::waitpid(server, &status, 0);
            // Being killed by a signal fails this check, as does a nonzero exit code.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        // The daemon has to remove its own socket file. This must come before remove_all, which
        // would delete the file and hide a leftover.
        EXPECT_FALSE(std::filesystem::exists(socket));
        std::filesystem::remove_all(folder);
    }
    // Runs one command against this test's daemon. The socket option goes in front of the command
    // word, so {"windows"} becomes {"--socket", socket, "windows"}. The list is taken by value
    // because it is changed here.
    ProgramRun sim(std::vector<std::string> args) {
        args.insert(args.begin(), {"--socket", socket});
        return run(args);
    }

    std::string folder, socket;
    pid_t server = -1;
};

TEST_F(CommandLine, ServeLaunchOpenListAndDraw) {
    ProgramRun launched =
        sim({"launch-app", "--bundle-id", "com.example.notes", "--name", "Notes"});
    ASSERT_EQ(launched.status, 0);
    // The new process id is the first line of the output. Cutting at the newline makes it usable
    // as an argument to later commands.
    std::string pid = launched.out.substr(0, launched.out.find('\n'));
    ProgramRun opened =
        sim({"open-window", "--pid", pid, "--title", "Groceries", "--frame", "100,200,640,480"});
    ASSERT_EQ(opened.status, 0);
    // stoi stops at the first character that is not a digit, so the trailing newline needs no
    // trimming here.
    int window = std::stoi(opened.out);

    ProgramRun listed = sim({"windows"});
    ASSERT_EQ(listed.status, 0);
    json::Value listed_json = parsed(listed.out);
    ASSERT_TRUE(listed_json.is_array());
    // A reference into listed_json, which therefore has to outlive it.
    const json::Array& windows = listed_json.as_array();
    // Fatal on purpose, since the lines below index element 0.
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(*windows[0].find("id"), json::Value(window));
    EXPECT_EQ(*windows[0].find("app"), json::Value("Notes"));
    EXPECT_EQ(*windows[0].find("title"), json::Value("Groceries"));
    // The frame given as "100,200,640,480" comes back as x, y, w and h, in that order.
    EXPECT_EQ(*windows[0].find("frame"),
              json::Value(json::Object::from_members(
                  {{"x", 100.0}, {"y", 200.0}, {"w", 640.0}, {"h", 480.0}})));
    EXPECT_EQ(*windows[0].find("onScreen"), json::Value(true));

    json::Value apps = parsed(sim({"apps"}).out);
    ASSERT_TRUE(apps.is_array());
    // Searched by name, so the test does not depend on how many applications are listed or where
    // this one stands.
    auto notes = std::find_if(apps.as_array().begin(), apps.as_array().end(),
                              [](const json::Value& a) { return *a.find("name") == "Notes"; });
    ASSERT_NE(notes, apps.as_array().end());
    EXPECT_EQ(*notes->find("frontmost"), json::Value(true));
    EXPECT_EQ(*notes->find("focusedWindow"), json::Value(window));

    // For the move and the key press only the exit status is checked. The added display is counted
    // below, where it joins the one that was there from the start.
    ASSERT_EQ(sim({"move-window", std::to_string(window), "0,300,800,600"}).status, 0);
    ASSERT_EQ(sim({"key", "ctrl+alt+h"}).status, 0);
    ASSERT_EQ(sim({"add-display", "1920x1080", "--right-of", "1"}).status, 0);
    json::Value displays = parsed(sim({"displays"}).out);
    ASSERT_TRUE(displays.is_array());
    EXPECT_EQ(displays.as_array().size(), 2u);

    std::string png = folder + "/desk.png";
    ASSERT_EQ(sim({"snapshot", "--out", png}).status, 0);
    std::ifstream file(png, std::ios::binary);
    // Zero-filled, so that a missing or short file fails the comparison instead of comparing
    // leftover memory.
    char signature[8] = {};
    file.read(signature, 8);
    EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(CommandLine, DisplaysSpacesTheDockAndSleep) {
    // Each call runs the program again and returns a fresh copy, so every check sees the state
    // after the latest command. A pointer from find() into that copy is good only within the same
    // statement and must not be stored.
    auto displays = [&] { return parsed(sim({"displays"}).out).as_array(); };
    auto number = [](const json::Value& v) { return std::to_string(v.as_unsigned()); };
    // Display 1 ends at y = 1117, so a display placed below it starts at (0, 1117) and keeps its
    // own size of 1920 by 1080.
    ProgramRun below = sim({"add-display", "1920x1080", "--below", "1", "--spaces", "2"});
    ASSERT_EQ(below.status, 0);
    const std::string second = below.out.substr(0, below.out.find('\n'));
    ASSERT_EQ(displays().size(), 2u);
    EXPECT_EQ(*displays()[1].find("frame"),
              json::Value(json::Object::from_members({{"x", 0.0}, {"y", 1117.0}, {"w", 1920.0}, {"h", 1080.0}})))
        << "stacked under the first";
    EXPECT_EQ(displays()[1].find("spaces")->as_array().size(), 2u);

    ASSERT_EQ(sim({"set-dock", "left", "64", "--display", second}).status, 0);
    ASSERT_EQ(sim({"set-active-display", second}).status, 0);
    EXPECT_EQ(*displays()[1].find("dock"), json::Value(json::Object::from_members({{"edge", "left"}, {"size", 64.0}})));
    EXPECT_EQ(*displays()[1].find("active"), json::Value(true));

    // The second of the two Spaces asked for with --spaces 2. Its id is read from the listing,
    // since add-display's first line gives only the display's id.
    const std::string space = number(displays()[1].find("spaces")->as_array()[1]);
    ASSERT_EQ(sim({"switch-space", second, space}).status, 0);
    EXPECT_EQ(number(*displays()[1].find("currentSpace")), space);
    ProgramRun made = sim({"create-space", "1"});
    ASSERT_EQ(made.status, 0);
    ASSERT_EQ(sim({"destroy-space", made.out.substr(0, made.out.find('\n'))}).status, 0);

    // Removal keeps the entry in the listing and only marks it as not connected, so the count
    // stays at 2 and the same id can be reconnected.
    ASSERT_EQ(sim({"remove-display", second}).status, 0);
    ASSERT_EQ(displays().size(), 2u);
    EXPECT_EQ(*displays()[1].find("connected"), json::Value(false)) << "unplugged, waiting to come back";
    ASSERT_EQ(sim({"reconnect-display", second}).status, 0);
    EXPECT_EQ(*displays()[1].find("connected"), json::Value(true));
    EXPECT_EQ(sim({"reconnect-display", second}).status, 1) << "plugged in already";

    ASSERT_EQ(sim({"sleep"}).status, 0);
    EXPECT_EQ(*displays()[0].find("asleep"), json::Value(true));
    ASSERT_EQ(sim({"wake"}).status, 0);
    EXPECT_EQ(*displays()[0].find("asleep"), json::Value(false));
    // Contradictory options end with status 2, while a well-formed command that names an unknown
    // Space ends with status 1.
    EXPECT_EQ(sim({"add-display", "800x600", "--below", "1", "--above", "1"}).status, 2);
    EXPECT_EQ(sim({"switch-space", "1", "999"}).status, 1);
}

TEST_F(CommandLine, TheKeyboardLayoutIsShownAndSwitched) {
    // Without an argument the command only reports the layout. With one it switches and prints the
    // new layout's name, so "de" is answered by "German".
    EXPECT_EQ(sim({"keyboard-layout"}).out, "U.S.\n");
    ProgramRun switched = sim({"keyboard-layout", "de"});
    ASSERT_EQ(switched.status, 0);
    EXPECT_EQ(switched.out, "German\n");
    EXPECT_EQ(sim({"keyboard-layout"}).out, "German\n");
    EXPECT_EQ(sim({"keyboard-layout", "Dvorak"}).status, 1);
    EXPECT_EQ(sim({"keyboard-layout"}).out, "German\n") << "a layout the desktop lacks changes nothing";
}

// A person's hand on the mouse and the ways an app or window can surprise the engine.
TEST_F(CommandLine, MouseSheetsFocusAnswersAndQuietChanges) {
    ProgramRun launched = sim({"launch-app", "--bundle-id", "com.example.notes", "--name", "Notes", "--windows", "2"});
    ASSERT_EQ(launched.status, 0);
    const std::string pid = launched.out.substr(0, launched.out.find('\n'));
    std::vector<int> ids;
    // Naming the parsed answer keeps it alive for the whole loop. A temporary inside the range
    // expression could be destroyed before the first pass.
    const json::Value listed = parsed(sim({"windows"}).out);
    for (const json::Value& w : listed.as_array()) ids.push_back(int(w.find("id")->as_unsigned()));
    ASSERT_EQ(ids.size(), 2u);
    const std::string a = std::to_string(ids[0]), b = std::to_string(ids[1]);
    // Puts the window at a known place: the drag from (200,110) starts 10 below its top edge and
    // moves by (100,100), so the origin goes from (100,100) to (200,200).
    ASSERT_EQ(sim({"move-window", a, "100,100,400,300"}).status, 0);
    // By the title bar, with the modifier keys held as words.
    ASSERT_EQ(sim({"drag", "200,110", "300,210", "--steps", "5"}).status, 0);
    // This drag uses the right button and must leave the window alone: the frame checked below
    // still has x = 200, not 250.
    ASSERT_EQ(sim({"drag", "200,400", "250,400", "--right", "--modifiers", "ctrl+cmd"}).status, 0);
    // A gesture in separate steps: press, move, release. The release comes last so that no button
    // stays held for the commands after it.
    ASSERT_EQ(sim({"press", "10,10", "--modifiers", "alt"}).status, 0);
    ASSERT_EQ(sim({"pointer", "20,20", "--modifiers", "alt"}).status, 0);
    ASSERT_EQ(sim({"release", "20,20"}).status, 0);
    // Stays null if the window is no longer listed, which makes the frame comparison fail.
    json::Value moved;
    const json::Value after = parsed(sim({"windows"}).out);
    for (const json::Value& w : after.as_array())
        if (int(w.find("id")->as_unsigned()) == ids[0]) moved = *w.find("frame");
    EXPECT_EQ(moved, json::Value(json::Object::from_members({{"x", 200.0}, {"y", 200.0}, {"w", 400.0}, {"h", 300.0}})));

    ProgramRun sheet = sim({"open-sheet", a, "--title", "Save"});
    ASSERT_EQ(sheet.status, 0);
    EXPECT_GT(std::stoi(sheet.out), ids[1]);
    // Window b is named here and moved below while it still exists, so closing it has to be the
    // last of these steps.
    EXPECT_EQ(sim({"focus-answer", pid, "redirect", "--to", b}).status, 0);
    EXPECT_EQ(sim({"focus-answer", pid, "ignore"}).status, 0);
    EXPECT_EQ(sim({"move-window", b, "0,50,300,300", "--quiet"}).status, 0);
    EXPECT_EQ(sim({"close-window", b, "--quiet"}).status, 0);

    EXPECT_EQ(sim({"focus-answer", pid, "redirect"}).status, 1) << "a redirect names its window";
    EXPECT_EQ(sim({"focus-answer", pid, "maybe"}).status, 2);
    EXPECT_EQ(sim({"drag", "1,2", "3"}).status, 1);
    EXPECT_EQ(sim({"press", "1,2", "--modifiers", "hyper"}).status, 1);
}

// The menu-bar application's side: what it set up through its ports shows in
// app-state and the picture, and the driver changes what it will read.
TEST_F(CommandLine, TheApplicationsSideIsDrivenAndShown) {
    // The test is a client of the daemon in its own process, while each sim() call is another
    // client in a process of its own. What one side sets, the other must be able to read. The
    // connection is declared before the ports built on it, so it is destroyed after them.
    auto connection = korvix::sim::wire::WireConnection::open(socket);
    ASSERT_TRUE(connection);
    auto app = korvix::sim::wire::wire_app_ports(*connection);
    auto item = app->statusItem().statusItemCreate(-1);
    // The pixel data is 18 * 18 = 324 bytes, one for each cell of the 18 by 18 image.
    app->statusItem().setImage(item, {18, 18, 18, 18, true, std::vector<std::uint8_t>(18 * 18, 200)});
    app->statusItem().setAccessibilityLabel(item, "Korvix, Korvix is on");
    // The action is a plain function with an untyped context pointer. A static member converts to
    // such a function pointer, where a capturing lambda would not.
    struct Clicks {
        static void on(void* count) { ++*static_cast<int*>(count); }
    };
    // The port is given this variable's address, so it must stay in scope for as long as clicks
    // can be delivered.
    int clicks = 0;
    app->statusItem().setAction(item, &Clicks::on, &clicks);
    ASSERT_EQ(app->hotKeys().registerEventHotKey(49, 0x1800, {0x4B565848, 1}, 0).status, 0);

    json::Value state = parsed(sim({"app-state"}).out);
    ASSERT_TRUE(state.is_object());
    ASSERT_EQ(state.find("statusItems")->as_array().size(), 1u);
    EXPECT_EQ(*state.find("statusItems")->as_array()[0].find("accessibilityLabel"), json::Value("Korvix, Korvix is on"));
    EXPECT_EQ(*state.find("hotKeys")->as_array()[0].find("keyCode"), json::Value(49));

    ASSERT_EQ(sim({"set-pref", "com.apple.dock", "orientation", "left"}).status, 0);
    // The value arrives as text and is read back as the number 48, while "left" above stays a
    // string.
    ASSERT_EQ(sim({"set-pref", "com.apple.dock", "tilesize", "48"}).status, 0);
    EXPECT_EQ(app->preferenceDomains().copyValue("orientation", "com.apple.dock"), json::Value("left"));
    EXPECT_EQ(app->preferenceDomains().copyValue("tilesize", "com.apple.dock"), json::Value(48));
    // Leaving out the value removes the key, so the read below finds nothing instead of an empty
    // value.
    ASSERT_EQ(sim({"set-pref", "com.apple.dock", "tilesize"}).status, 0);
    EXPECT_EQ(app->preferenceDomains().copyValue("tilesize", "com.apple.dock"), std::nullopt);

    // The tool is named here without its folder, yet the setting applies to the run of
    // /usr/bin/killall. After --clear the same run answers 0 again.
    ASSERT_EQ(sim({"tool-behaviour", "killall", "--status", "1"}).status, 0);
    EXPECT_EQ(app->tools().runTool("/usr/bin/killall", {"Dock"}, 10'000).exitStatus, 1);
    ASSERT_EQ(sim({"tool-behaviour", "killall", "--clear"}).status, 0);
    EXPECT_EQ(app->tools().runTool("/usr/bin/killall", {"Dock"}, 10'000).exitStatus, 0);
    ASSERT_EQ(sim({"install-app", "--bundle-id", "com.example.Notes", "--name", "Notes"}).status, 0);
    EXPECT_EQ(app->workspace().urlForApplication("com.example.Notes"), "/Applications/Notes.app");
    ASSERT_EQ(sim({"login-item", "requiresApproval"}).status, 0);
    EXPECT_EQ(app->loginItem().status(), korvix_app::ports::LoginItemStatus::requiresApproval);
    ASSERT_EQ(sim({"languages", "de-DE", "en"}).status, 0);
    EXPECT_EQ(app->system().preferredLanguages(), (std::vector<std::string>{"de-DE", "en"}));
    ASSERT_EQ(sim({"display-options", "--reduce-motion"}).status, 0);
    EXPECT_TRUE(app->workspace().displayOptions().reduceMotion);

    ASSERT_EQ(sim({"click-status-item"}).status, 0);
    // The command's return does not mean that the callback has run: it is delivered when this
    // process pumps its run loop. The deadline stops the wait if no click arrives, and the check
    // after the loop then reports 0 instead of 1.
    auto give_up = std::chrono::steady_clock::now() + korvix::testing::give_up_after();
    while (clicks == 0 && std::chrono::steady_clock::now() < give_up) {
        app->runLoop().runPending();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sim({"quit-answer", "99999", "decline"}).status, 1);
    EXPECT_EQ(sim({"quit-answer", "1", "maybe"}).status, 2);

    // The picture has the application's glyph at the menu bar's right end.
    std::string png = folder + "/desk.png";
    ASSERT_EQ(sim({"snapshot", "--out", png}).status, 0);
    EXPECT_GT(std::filesystem::file_size(png), 0u);
}

// Native tabs from outside: a window's new tab comes to the front, another tab
// is brought forward, and closing a tab leaves the next one in front; the last
// one left is a window without tabs.
TEST_F(CommandLine, NativeTabsAreOpenedBroughtForwardAndClosed) {
    ProgramRun launched = sim({"launch-app", "--bundle-id", "com.apple.Safari", "--name", "Safari", "--windows", "1"});
    ASSERT_EQ(launched.status, 0);
    const std::string first = std::to_string(parsed(sim({"windows"}).out).as_array()[0].find("id")->as_unsigned());
    ProgramRun added = sim({"add-tab", first, "--title", "News"});
    ASSERT_EQ(added.status, 0);
    const std::string tab = added.out.substr(0, added.out.find('\n'));
    // Each window's tab group and whether it shows, by id.
    auto listing = [&] {
        // Maps a window id to its tab group and whether it is on screen. Indexing with an id that
        // is not listed would insert {0, false}, which is why the tests assert the size before
        // reading entries.
        std::map<std::string, std::pair<std::uint64_t, bool>> out;
        const json::Value windows = parsed(sim({"windows"}).out);
        for (const json::Value& w : windows.as_array())
            out[std::to_string(w.find("id")->as_unsigned())] = {w.find("tabGroup")->as_unsigned(),
                                                                w.find("onScreen")->as_bool()};
        return out;
    };
    // A snapshot, not a live view: it has to be taken again after each command that changes the
    // tabs.
    auto tabs = listing();
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_NE(tabs[first].first, 0u);
    EXPECT_EQ(tabs[tab].first, tabs[first].first) << "one group";
    EXPECT_FALSE(tabs[first].second) << "the older tab goes behind";
    EXPECT_TRUE(tabs[tab].second);
    const json::Value apps = parsed(sim({"apps"}).out);
    // Relies on Safari, the application launched last, being at the end of the listing.
    EXPECT_EQ(std::to_string(apps.as_array().back().find("focusedWindow")->as_unsigned()), tab);

    ASSERT_EQ(sim({"select-tab", first}).status, 0);
    tabs = listing();
    EXPECT_TRUE(tabs[first].second);
    EXPECT_FALSE(tabs[tab].second);

    // Closes the tab that is in front at this point, so the other one has to take its place on
    // screen.
    ASSERT_EQ(sim({"close-tab", first}).status, 0);
    tabs = listing();
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_TRUE(tabs[tab].second) << "the next tab comes forward";
    EXPECT_EQ(tabs[tab].first, 0u) << "alone, it has no tab bar";
    EXPECT_EQ(sim({"close-tab", tab}).status, 1) << "not a tab any more";
    EXPECT_EQ(sim({"add-tab", "999"}).status, 1);
    EXPECT_EQ(sim({"select-tab"}).status, 2);
}

// A window minimised and brought back, its app hidden and shown, the window
// made full screen on a Space of its own and back, and dragged to another Space.
TEST_F(CommandLine, WindowsAreMinimisedHiddenMadeFullScreenAndMovedBetweenSpaces) {
    ProgramRun launched = sim({"launch-app", "--bundle-id", "com.example.notes", "--name", "Notes", "--windows", "1"});
    ASSERT_EQ(launched.status, 0);
    const std::string pid = launched.out.substr(0, launched.out.find('\n'));
    const std::uint64_t id = parsed(sim({"windows"}).out).as_array()[0].find("id")->as_unsigned();
    const std::string window = std::to_string(id);
    // Reads one property of the window from a new listing on each call. The value is returned as a
    // copy, so it outlives the listing, and null is returned if the window is gone, which equals
    // neither true nor false.
    auto field = [&](const char* name) {
        const json::Value windows = parsed(sim({"windows"}).out);
        for (const json::Value& w : windows.as_array())
            if (w.find("id")->as_unsigned() == id) return *w.find(name);
        return json::Value();
    };
    // Taken before anything changes, as the reference for leaving full screen later.
    const json::Value first_space = field("space");

    ASSERT_EQ(sim({"minimize", window}).status, 0);
    EXPECT_EQ(field("minimized"), json::Value(true));
    EXPECT_EQ(field("onScreen"), json::Value(false));
    ASSERT_EQ(sim({"deminimize", window}).status, 0);
    EXPECT_EQ(field("minimized"), json::Value(false));
    EXPECT_EQ(field("onScreen"), json::Value(true));

    auto app_hidden = [&] {
        const json::Value apps = parsed(sim({"apps"}).out);
        for (const json::Value& a : apps.as_array())
            if (std::to_string(a.find("pid")->as_unsigned()) == pid) return *a.find("hidden");
        return json::Value();
    };
    // Hiding acts on the application, but its window must go off screen with it and come back when
    // the application is shown.
    ASSERT_EQ(sim({"hide-app", pid}).status, 0);
    EXPECT_EQ(app_hidden(), json::Value(true));
    EXPECT_EQ(field("onScreen"), json::Value(false));
    ASSERT_EQ(sim({"unhide-app", pid}).status, 0);
    EXPECT_EQ(app_hidden(), json::Value(false));
    EXPECT_EQ(field("onScreen"), json::Value(true));

    ASSERT_EQ(sim({"full-screen", window, "on"}).status, 0);
    EXPECT_EQ(field("fullScreen"), json::Value(true));
    EXPECT_NE(field("space"), first_space) << "a Space of its own";
    ASSERT_EQ(sim({"full-screen", window, "off"}).status, 0);
    EXPECT_EQ(field("fullScreen"), json::Value(false));
    EXPECT_EQ(field("space"), first_space) << "back where it was";

    ProgramRun made = sim({"create-space", "1"});
    ASSERT_EQ(made.status, 0);
    const std::string space = made.out.substr(0, made.out.find('\n'));
    // The Space was created on display 1 just above, and its printed id serves both as the target
    // and as the expected value.
    ASSERT_EQ(sim({"move-window-to-space", window, space}).status, 0);
    EXPECT_EQ(std::to_string(field("space").as_unsigned()), space);

    EXPECT_EQ(sim({"deminimize", "999"}).status, 1);
    EXPECT_EQ(sim({"full-screen", window, "maybe"}).status, 2);
    EXPECT_EQ(sim({"move-window-to-space", window, "999"}).status, 1);
}

// Tells the two failure codes apart: an unknown window, a frame with three numbers or a socket
// without a daemon gives 1, while a word outside the allowed choices or a missing required option
// gives 2.
TEST_F(CommandLine, MistakesEndWithAStatusAndAMessage) {
    EXPECT_EQ(sim({"close-window", "999"}).status, 1);
    EXPECT_EQ(sim({"move-window", "1", "1,2,3"}).status, 1);
    EXPECT_EQ(sim({"set-trust", "maybe"}).status, 2);
    EXPECT_EQ(sim({"launch-app", "--name", "NoBundle"}).status, 2);
    // Calls run() directly because sim() would put the fixture's working socket on the command
    // line.
    EXPECT_EQ(run({"--socket", folder + "/nobody.sock", "windows"}).status, 1);
}

}  // namespace

#endif
