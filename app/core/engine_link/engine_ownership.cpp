/*
 * Answers questions about a process id from /proc and from a null signal. isEngineProcess combines
 * the others: the process must be running, its program file must carry the engine's name, and its
 * effective user must be the given owner. No state is kept, so an answer holds for the moment of
 * the call and the id may be reused afterwards. What cannot be read comes back as absent or as a
 * refusal, except in isRunning.
 */
#include "app/core/engine_link/engine_ownership.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

namespace korvix_app::engine_link {

namespace {

// A file that cannot be opened gives an empty text, which the callers below turn into an absent
// result.
std::string procFile(pid_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ProcessStat {
    char state = '?';
    pid_t parent = -1;
};

// "<pid> (<name>) <state> <ppid> ...": the name may hold spaces and
// parentheses, so the fields are read after its last ')'.
std::optional<ProcessStat> processStat(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    const std::string stat = procFile(pid, "stat");
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return std::nullopt;
    // For "42 (a) b) S 7 1" the text read here is " S 7 1", giving state S and parent 7.
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string state;
    long parentId = -1;
    if (!(fields >> state >> parentId) || parentId < 0 || state.empty()) return std::nullopt;
    return ProcessStat{state.front(), static_cast<pid_t>(parentId)};
}

}  // namespace

std::optional<pid_t> EngineOwnership::parent(pid_t pid) {
    const auto stat = processStat(pid);
    if (!stat) return std::nullopt;
    return stat->parent;
}

bool EngineOwnership::isRunning(pid_t pid) {
    if (!exists(pid)) return false;
    const auto stat = processStat(pid);
    // An existing process whose stat cannot be read counts as running; only one seen to be a
    // zombie counts as ended.
    return !stat || stat->state != 'Z';
}

bool EngineOwnership::exists(pid_t pid) {
    // kill(0) and negative ids address process groups, never one process.
    if (pid <= 0) return false;
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

bool EngineOwnership::isAbandoned(std::optional<pid_t> parent, pid_t own,
                                  const std::function<bool(pid_t)>& parentIsLiveHost) {
    // The callback is reached only with a parent id of 2 or more that is not our own.
    if (!parent || *parent < 2 || *parent == own) return true;
    return !parentIsLiveHost(*parent);
}

std::optional<std::filesystem::path> EngineOwnership::executable(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    std::error_code error;
    std::string target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
    if (error || target.empty()) return std::nullopt;
    // A program replaced on disk while it runs (a rebuilt engine) still counts.
    constexpr std::string_view deleted = " (deleted)";
    if (target.ends_with(deleted)) target.resize(target.size() - deleted.size());
    return std::filesystem::path(target);
}

std::optional<uid_t> EngineOwnership::user(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    // "Uid:\t<real>\t<effective>\t<saved>\t<filesystem>"
    std::istringstream status(procFile(pid, "status"));
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("Uid:")) continue;
        std::istringstream ids(line.substr(4));
        unsigned long real = 0, effective = 0;
        if (ids >> real >> effective) return static_cast<uid_t>(effective);
        return std::nullopt;
    }
    return std::nullopt;
}

bool EngineOwnership::isEngineProcess(pid_t pid, uid_t owner) {
    if (!isRunning(pid)) return false;
    const auto program = executable(pid);
    if (!program || program->filename() != engineProgramName) return false;
    // An absent user equals no owner, so a process whose status cannot be read is refused.
    return user(pid) == owner;
}

}  // namespace korvix_app::engine_link
