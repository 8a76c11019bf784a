#pragma once
// The per-user lock that keeps a second copy of the application from managing
// windows: the first copy holds it for its whole life and writes its process
// id into it, so a second copy knows whom to hand its work to.
//
// The file lives in the private runtime folder and is opened without following
// links. A lock that cannot be opened at all is reported as such, never as held.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace korvix_app::single_instance {

class InstanceLock {
public:
    enum class Outcome : std::uint8_t {
        held,         // this object holds the lock
        busy,         // another holder has it
        unavailable,  // the file cannot be opened or locked; nobody is known to hold it
    };

    // "<name>-<uid>.lock" in the runtime folder.
    InstanceLock(std::string_view name, const std::filesystem::path& runtimeFolder);
    explicit InstanceLock(std::filesystem::path path);
    // Closing the descriptor releases the lock; the file stays.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool isHeld() const { return descriptor_ >= 0; }

    Outcome acquire();
    // Why the last acquire() found the lock unavailable (an errno value; 0 when
    // the file is there but not a private regular file of this user).
    int unavailableBecause() const { return unavailableBecause_; }
    // The process id written in the file, or absent.
    std::optional<pid_t> ownerPID() const;

private:
    std::filesystem::path path_;
    int descriptor_ = -1;
    int unavailableBecause_ = 0;
};

}  // namespace korvix_app::single_instance
