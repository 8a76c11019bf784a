// A stand-in for korvix-engine with the failures a real engine cannot be made
// to show: it exits at once, starts slowly, ignores SIGTERM, hangs, or answers
// with garbage or an endless line. Built as "korvix-engine" in a folder of its
// own, so the application takes it for the engine.
//
//   korvix-engine run --socket PATH --config FILE
//   korvix-engine validate-config --config FILE
//
// What it does is read from "fake-engine.json" beside the configuration file,
// again for every request, so a test can change it while the engine runs:
//   {"exitWith": 77}            exit at once with this status
//   {"startDelayMs": 600}       wait before listening
//   {"ignoreTerminate": true}   SIGTERM does nothing
//   {"reply": "state"}          answer every request with a state (default), whose
//                               revision rises with every action but reading it;
//            "garbage", "oversize" (a line that never ends), "silent" (read, never answer)
//   {"validate": "ok"}          validate-config: "ok", "error" or "hang"
// Every request line it reads is appended to "fake-engine-requests.log" there.

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "base/json/reader.h"
#include "base/json/writer.h"

namespace {

namespace fs = std::filesystem;
namespace json = korvix::json;

std::atomic<bool> terminateRequested{false};

void onTerminate(int) { terminateRequested = true; }

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Script {
    json::Value value;
    explicit Script(const fs::path& folder) {
        auto parsed = json::parse_value(fileText(folder / "fake-engine.json"));
        if (parsed.ok()) value = std::move(*parsed);
    }
    std::string text(const char* key, std::string fallback) const {
        const json::Value* found = value.find(key);
        return found != nullptr && found->is_string() ? found->as_string() : fallback;
    }
    long number(const char* key, long fallback) const {
        const json::Value* found = value.find(key);
        return found != nullptr && found->is_number() ? static_cast<long>(found->as_double()) : fallback;
    }
    bool flag(const char* key) const {
        const json::Value* found = value.find(key);
        return found != nullptr && found->is_bool() && found->as_bool();
    }
};

void sendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

std::string readLine(int fd) {
    std::string line;
    char byte = 0;
    while (::read(fd, &byte, 1) == 1 && byte != '\n') line.push_back(byte);
    return line;
}

std::string stateText(long revision) {
    return R"({"revision":)" + std::to_string(revision) +
           R"(,"running":true,"paused":false,"axis":"horizontal","undoCount":0,"permissionGranted":true,)"
           R"("capabilities":["fixed-layouts"],"windows":[],"displays":[]})";
}

void serve(int connection, const fs::path& folder, long& revision) {
    const std::string line = readLine(connection);
    // A connection that sends nothing only asked who listens here.
    if (line.empty()) return;
    std::ofstream(folder / "fake-engine-requests.log", std::ios::app) << line << "\n";
    const Script script(folder);
    const std::string reply = script.text("reply", "state");
    if (reply == "silent") {
        while (!terminateRequested) ::pause();
        return;
    }
    if (reply == "garbage") {
        sendAll(connection, "this is not a reply\n");
        return;
    }
    if (reply == "oversize") {
        const std::string chunk(64 * 1024, 'x');
        for (int i = 0; i < 32; ++i) sendAll(connection, chunk);
        return;
    }
    std::string id, action;
    if (auto request = json::parse_value(line); request.ok()) {
        if (const json::Value* found = request->find("id"); found != nullptr && found->is_string())
            id = found->as_string();
        if (const json::Value* found = request->find("action"); found != nullptr && found->is_string())
            action = found->as_string();
    }
    // Reading the state leaves it as it is; any other action changes it. A
    // long poll is answered at once, as by an engine whose wait ran out.
    if (action != "status" && action != "wait-status") ++revision;
    sendAll(connection, R"({"id":)" + json::quote(id) + R"(,"ok":true,"state":)" + stateText(revision) +
                            R"(,"version":1})" + "\n");
}

int run(const fs::path& socketPath, const fs::path& configuration) {
    const fs::path folder = configuration.parent_path();
    const Script script(folder);
    if (const long status = script.number("exitWith", -1); status >= 0) return static_cast<int>(status);
    if (script.flag("ignoreTerminate"))
        ::signal(SIGTERM, SIG_IGN);
    else
        ::signal(SIGTERM, onTerminate);
    std::this_thread::sleep_for(std::chrono::milliseconds(script.number("startDelayMs", 0)));

    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ::unlink(socketPath.c_str());
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0) {
        std::fprintf(stderr, "fake engine: cannot listen at %s: %s\n", socketPath.c_str(), std::strerror(errno));
        return 1;
    }
    std::fprintf(stderr, "fake engine listening at %s\n", socketPath.c_str());
    long revision = 1;
    while (!terminateRequested) {
        pollfd watched{listener, POLLIN, 0};
        if (::poll(&watched, 1, 50) <= 0) continue;
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        serve(connection, folder, revision);
        ::close(connection);
    }
    ::close(listener);
    ::unlink(socketPath.c_str());
    std::fprintf(stderr, "fake engine stopped\n");
    return 0;
}

int validate(const fs::path& configuration) {
    const std::string verdict = Script(configuration.parent_path()).text("validate", "ok");
    if (verdict == "hang") {
        for (;;) ::pause();
    }
    if (verdict == "error") {
        std::printf("{\"ok\":false,\"error\":\"Error: gap must be at most 64\"}\n");
        return 1;
    }
    std::printf("{\"ok\":true,\"config\":%s}\n", fileText(configuration).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    fs::path socketPath, configuration;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--socket") socketPath = argv[i + 1];
        if (option == "--config") configuration = argv[i + 1];
    }
    if (command == "run" && !socketPath.empty() && !configuration.empty()) return run(socketPath, configuration);
    if (command == "validate-config" && !configuration.empty()) return validate(configuration);
    std::fprintf(stderr, "usage: korvix-engine run --socket PATH --config FILE | validate-config --config FILE\n");
    return 2;
}
