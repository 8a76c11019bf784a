/*
 * Works out the application's folders from an environment passed in as a value, so the same rules
 * run on the real process or on a made-up one. Data and log folders are only computed, never
 * created or checked here. The runtime folder is different: a candidate is returned only after it
 * passes the privacy check, and the fallback is created on demand. The socket and lock paths are
 * then built from that folder.
 */
#include "app/core/places/user_places.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/os_error.h"

namespace korvix_app::places {

namespace fs = std::filesystem;

namespace {

// An XDG variable counts only when it holds an absolute path.
std::optional<fs::path> absoluteVariable(const UserEnvironment& environment, std::string_view name) {
    // Calling an empty std::function would throw, so an environment without a lookup counts as
    // having no variables.
    if (!environment.variable) return std::nullopt;
    auto value = environment.variable(name);
    if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
    return fs::path(*value);
}

}  // namespace

UserEnvironment UserEnvironment::current() {
    UserEnvironment environment;
    environment.variable = [](std::string_view name) -> std::optional<std::string> {
        // getenv needs a terminated string, which a string_view does not promise, hence the copy.
        const char* value = ::getenv(std::string(name).c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
    environment.uid = ::getuid();
    // getpwuid returns storage that later calls may overwrite, so the folder is copied out at
    // once.
    if (const passwd* account = ::getpwuid(environment.uid); account != nullptr && account->pw_dir != nullptr)
        environment.accountHome = account->pw_dir;
    return environment;
}

fs::path UserEnvironment::home() const {
    // A relative or empty HOME is treated like a missing one and gives way to the account's
    // folder.
    if (auto fromVariable = absoluteVariable(*this, "HOME")) return *fromVariable;
    return accountHome;
}

fs::path dataFolder(const UserEnvironment& environment) {
    if (auto base = absoluteVariable(environment, "XDG_DATA_HOME")) return *base / "Korvix";
    return environment.home() / ".local" / "share" / "Korvix";
}

fs::path logFolder(const UserEnvironment& environment) {
    if (auto base = absoluteVariable(environment, "XDG_STATE_HOME")) return *base / "Korvix";
    return environment.home() / ".local" / "state" / "Korvix";
}

korvix::Status checkPrivateFolder(const fs::path& folder, uid_t uid) {
    struct stat info {};
    // lstat describes a link itself where stat would follow it, so a link to a folder fails the
    // directory test below.
    if (::lstat(folder.c_str(), &info) != 0)
        return korvix::fail(folder.string() + ": " + korvix::os_error_text(errno));
    if (!S_ISDIR(info.st_mode)) return korvix::fail(folder.string() + " is not a folder");
    if (info.st_uid != uid) return korvix::fail(folder.string() + " belongs to another user");
    // The mask 077 covers all group and other bits: 0700 gives 0 and passes, 0750 gives 050 and
    // fails.
    if ((info.st_mode & 077) != 0) return korvix::fail(folder.string() + " is open to other users");
    return {};
}

korvix::Result<fs::path> runtimeFolder(const UserEnvironment& environment) {
    // An XDG folder that fails the check is not an error; its message is dropped and the fallback
    // is tried.
    if (auto xdg = absoluteVariable(environment, "XDG_RUNTIME_DIR"); xdg && checkPrivateFolder(*xdg, environment.uid))
        return *xdg;
    const fs::path temporary = absoluteVariable(environment, "TMPDIR").value_or(fs::path("/tmp"));
    const fs::path own = temporary / ("korvix-" + std::to_string(environment.uid));
    // An existing folder is fine when it passes the check below; its mode is
    // never widened or narrowed here.
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST)
        return korvix::fail(own.string() + ": " + korvix::os_error_text(errno));
    // Runs for a new folder and a found one alike, because after EEXIST nothing is known yet about
    // what holds the name.
    if (auto check = checkPrivateFolder(own, environment.uid); !check) return korvix::fail(check.error());
    return own;
}

fs::path engineSocketPath(const fs::path& runtime, uid_t uid) {
    return runtime / ("korvix-" + std::to_string(uid) + ".sock");
}

fs::path instanceLockPath(const fs::path& runtime, uid_t uid) {
    return runtime / ("korvix-" + std::to_string(uid) + ".lock");
}

}  // namespace korvix_app::places
