#pragma once
// How long a listener pauses after a failed accept. Running out of
// descriptors or memory lasts until something else lets go, and the waiting
// connection keeps the listening socket readable, so accepting again at once
// would only spin a core; a pause that doubles while failures go on (and ends
// at the first success) keeps the cost small and the recovery quick.

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace korvix {

struct AcceptBackoff {
    std::chrono::milliseconds first{50};
    std::chrono::milliseconds longest{800};
};

// The pause before the next accept, given the error of the failed one and the
// pause taken before it (zero after a success). Failures that concern only the
// one connection (it was aborted, or a signal interrupted the call) retry at once.
inline std::chrono::milliseconds accept_retry_delay(int error_code, std::chrono::milliseconds previous,
                                                    const AcceptBackoff& limits) {
    switch (error_code) {
        case EINTR:
        case ECONNABORTED:
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
        case EPROTO:
        case EPERM:
            return std::chrono::milliseconds{0};
        default: break;
    }
    if (previous <= std::chrono::milliseconds{0}) return limits.first;
    return std::min(previous * 2, std::max(limits.longest, limits.first));
}

}  // namespace korvix
