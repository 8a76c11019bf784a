/*
 * Chooses the pause before the next accept: none for a listed set of error codes, otherwise one
 * that doubles from the caller's previous pause.
 */
#include "engine/service/accept_backoff.h"

#include <algorithm>
#include <cerrno>

namespace korvix_engine::service {

std::chrono::milliseconds accept_retry_delay(int error_code, std::chrono::milliseconds previous,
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
    // With first 10 and longest 500, a previous 320 gives 500, not 640.
    return std::min(previous * 2, std::max(limits.longest, limits.first));
}

}  // namespace korvix_engine::service
