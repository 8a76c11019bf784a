#pragma once
// Runs a test's scope with the soft limit on open files lowered so that no
// descriptor can be opened (the lowest free one is over the limit); puts the
// limit back at the end of the scope, or earlier with restore().

#include <sys/resource.h>
#include <unistd.h>

namespace korvix::testing {

class NoFreeDescriptors {
public:
    NoFreeDescriptors() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const int lowest_free = ::dup(0);
        ::close(lowest_free);
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(lowest_free);
        lowered_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~NoFreeDescriptors() { restore(); }
    NoFreeDescriptors(const NoFreeDescriptors&) = delete;
    NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

    // Whether the limit could be lowered.
    bool lowered() const { return lowered_; }
    void restore() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_{};
    bool lowered_ = false;
};

}  // namespace korvix::testing
